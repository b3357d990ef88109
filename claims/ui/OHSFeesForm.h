#pragma once

#include "claims/ui/ScheduleForm.h"

// The client fee schedule: one row of fees per financial year.
class TfrmOHSFees : public TfrmSchedule
{
public:
    explicit TfrmOHSFees(const TFormContext& context, QWidget* parent = nullptr);
};
