#pragma once

#include "claims/ui/SetupListForm.h"

// The practitioners and staff, with the OHS practitioner numbers claims carry.
class TfrmPractitionersStaff : public TfrmSetupList
{
    Q_OBJECT
public:
    explicit TfrmPractitionersStaff(const TFormContext& context, QWidget* parent = nullptr);
};
