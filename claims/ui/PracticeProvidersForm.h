#pragma once

#include "claims/ui/SetupListForm.h"

// "Lists|Practice & Providers": the practice's contracted service providers. The provider's default Minor
// CSID is chosen from the Minor CSIDs on file, shown with their descriptions. The provider rules (no "&" or
// "|" in the batch fields, "NONE" for an empty number, one provider owning every Minor CSID) are the
// subsystem's and hold here as wherever the table is edited.
class TfrmPracticeProviders : public TfrmSetupList
{
    Q_OBJECT
public:
    explicit TfrmPracticeProviders(const TFormContext& context, QWidget* parent = nullptr);
};
