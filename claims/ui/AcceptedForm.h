#pragma once

#include "claims/ui/BatchItemsForm.h"

// The accepted items of the batch current in the batch log.
class TfrmAccepted : public TfrmBatchItems
{
    Q_OBJECT
public:
    explicit TfrmAccepted(const TBatchScreenContext& context, QWidget* parent = nullptr);
    QString PrintTitle() const override;
};
