#pragma once

#include "claims/ui/SetupListForm.h"

// "Lists|Minor CSIDs": the minor customer IDs claim batches are sent under, each with the provider it
// belongs to (shown with the contractor's name) and the site, practitioner and authorised person a new claim
// takes by default, each chosen from its list.
class TfrmMinorCSIDs : public TfrmSetupList
{
    Q_OBJECT
public:
    explicit TfrmMinorCSIDs(const TFormContext& context, QWidget* parent = nullptr);
};
