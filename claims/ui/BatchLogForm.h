#pragma once

#include "claims/ui/BatchScreens.h"
#include "forms/BrowseForm.h"

// Every batch prepared or answered, per Minor CSID and newest first. Cells may be corrected (each edit
// asks first); rows are neither added nor removed here.
class TfrmBatchLog : public TfrmBrowse
{
    Q_OBJECT
public:
    TfrmBatchLog(const TBatchScreenContext& context, QWidget* parent = nullptr);

    void FormShow() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    bool Summary() const { return m_summary; }

    // The columns in their order, and whether the invoiced column shows (only with an accounting package
    // that takes invoices).
    static QStringList Columns(bool invoiced);

protected:
    void FormCreate() override;

private:
    void ShapeFields();
    TBatchScreenContext m_batch;
    bool m_summary = false;
    bool m_invoiced = false;
};
