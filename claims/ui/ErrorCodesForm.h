#pragma once

#include "claims/ui/SetupListForm.h"

// The eClaim error codes the practice keeps, which reading a response looks up.
class TfrmErrorCodes : public TfrmSetupList
{
    Q_OBJECT
public:
    explicit TfrmErrorCodes(const TFormContext& context, QWidget* parent = nullptr);
};
