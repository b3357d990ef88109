#pragma once

#include "claims/ui/BatchScreens.h"
#include "forms/CustomBrowseForm.h"

// What one batch brought back, as an installation's quick report over the claims of the batch current
// in the batch log (its ELOG_PK); the log is opened first.
class TfrmBatchItems : public TfrmCustomBrowse
{
    Q_OBJECT
public:
    TfrmBatchItems(const TBatchScreenContext& context, const QString& reportFile, const QString& formClass,
                   QWidget* parent = nullptr);

    void FormShow() override;
    // The batch log's current row's value of a column.
    QVariant LogValue(const QString& column) const;
    int RowCount();
    virtual QString PrintTitle() const = 0;

protected:
    void FormCreate() override;
    // The title strip after the list was read.
    virtual void ShowHeader();
    const TBatchScreenContext& Batch() const { return m_batch; }

private:
    TBatchScreenContext m_batch;
    QString m_sql;
    QString m_formClass;
};
