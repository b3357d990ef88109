#pragma once

#include "claims/ui/BatchScreens.h"
#include "forms/CustomBrowseForm.h"

// The pending e-claims waiting for the next batch (the installation's "Pending.sql"), with "Remove from
// Pending" for the current row's client and day and "Prepare Batch Now".
class TfrmPending : public TfrmCustomBrowse
{
    Q_OBJECT
public:
    TfrmPending(const TBatchScreenContext& context, QWidget* parent = nullptr);

    void FormShow() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    // Takes the pending e-claims of the current row's client and service date off the list, after asking;
    // the list is read again. The number taken off, -1 when declined.
    int RemoveFromPending();
    // Reads the list again (after a batch took its claims).
    void Reread();

protected:
    void FormCreate() override;

private:
    void ShowCount();
    void ShapeFields();
    TBatchScreenContext m_batch;
    QString m_sql;
};
