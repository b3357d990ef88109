#pragma once

#include "claims/ui/ScheduleForm.h"

// The device categories: what the OHS pays per category of device fitted. A category saved without a
// name of its own is called by its code.
class TfrmDeviceCategories : public TfrmSchedule
{
public:
    explicit TfrmDeviceCategories(const TFormContext& context, QWidget* parent = nullptr);

protected:
    void BrowseBeforePost(TDataset& dataset) override;
};
