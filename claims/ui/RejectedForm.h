#pragma once

#include "claims/ui/BatchItemsForm.h"

// The items of the batch current in the batch log that are still rejected: those corrected and sent
// again are counted in the title, not listed.
class TfrmRejected : public TfrmBatchItems
{
    Q_OBJECT
public:
    explicit TfrmRejected(const TBatchScreenContext& context, QWidget* parent = nullptr);
    QString PrintTitle() const override;
    QString HeaderText();

protected:
    void ShowHeader() override;
};
