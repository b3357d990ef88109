#pragma once

#include "claims/ui/ScheduleForm.h"

// The item schedule: what the OHS pays for each item, and what kind of service the item is.
class TfrmItems : public TfrmSchedule
{
public:
    explicit TfrmItems(const TFormContext& context, QWidget* parent = nullptr);
};
