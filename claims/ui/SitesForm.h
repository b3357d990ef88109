#pragma once

#include "claims/ui/SetupListForm.h"

// The practice's sites with their OHS site numbers. Choosing a city proposes its postcode; the site rules
// (delivery address, the question before a delete) are the subsystem's and hold wherever sites are edited.
class TfrmSites : public TfrmSetupList
{
    Q_OBJECT
public:
    explicit TfrmSites(const TFormContext& context, QWidget* parent = nullptr);

protected:
    void InstallHandlers() override;
};
