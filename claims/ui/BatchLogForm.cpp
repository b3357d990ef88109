#include "claims/ui/BatchLogForm.h"

#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "widgets/TDataGrid.h"

#include <QLayout>
#include <QPlainTextEdit>

namespace {

const QString MoneyFormat = QStringLiteral("$,0.00;-$,0.00");

} // namespace

QStringList TfrmBatchLog::Columns(bool invoiced)
{
    QStringList columns{"MINOR_CSID", "BATCH_NUMBER", "PREPARED",    "DOWNLOADED", "RESPONSE_FILE",
                        "ACCEPTED",   "REJECTED",     "AMOUNT_PAID", "TAX_PAID",   "PAYMENT_DUE"};
    if (invoiced)
        columns << QStringLiteral("INVOICED");
    columns << QStringLiteral("BATCH_FILE") << QStringLiteral("TAG") << QStringLiteral("UPDATED");
    return columns;
}

TfrmBatchLog::TfrmBatchLog(const TBatchScreenContext& context, QWidget* parent)
    : TfrmBrowse(context.Forms, &context.Data->eClaims_Log, parent, QStringLiteral("TfrmBatchLog")),
      m_batch(context)
{
    setWindowTitle(QStringLiteral("Batch Log"));
    if (m_batch.Settings) {
        m_summary = m_batch.Settings->ReadBool(Setting::EClaimSummary);
        const QString accounts = m_batch.Settings->ReadText(Setting::AccountsInterface).trimmed().toUpper();
        m_invoiced = accounts == QLatin1String("MYOB") || accounts == QLatin1String("QUICKBOOKS");
    }
}

void TfrmBatchLog::FormCreate()
{
    TfrmBrowse::FormCreate();
    // The navigator without insert and delete: a batch's row comes from preparing or reconciling it.
    SetCommandGroups(MakeGroupSet({1, 19}));
    TDataset& log = m_batch.Data->eClaims_Log;
    log.SetFieldOrder(Columns(m_invoiced));
    log.SetDisplayLabels({{"MINOR_CSID", "Minor CSID"},
                          {"BATCH_NUMBER", "Batch #"},
                          {"PREPARED", "Date Prepared"},
                          {"DOWNLOADED", "Processed By Medicare"},
                          {"RESPONSE_FILE", "Medicare Response File"},
                          {"ACCEPTED", "Accepted Items"},
                          {"REJECTED", "Rejected Items"},
                          {"AMOUNT_PAID", "Amount Due"},
                          {"TAX_PAID", "Tax"},
                          {"PAYMENT_DUE", "Payment Due"},
                          {"INVOICED", "Invoiced"},
                          {"BATCH_FILE", "Batch"}});
    if (log.IsOpen())
        ShapeFields();
    // The grid takes its columns from the shaped fields, also when the log is opened again.
    connect(&log, &TDataset::Opened, this, [this] { ShapeFields(); });
    SetGridDataset(nullptr);
    SetGridDataset(&log);

    // The batch text of the current row, whole, under the list: in a grid cell it would be one line.
    auto* memo = new QPlainTextEdit(Body());
    memo->setObjectName(QStringLiteral("memBatchFile"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    memo->setFont(fixed);
    memo->setMaximumHeight(160);
    Body()->layout()->addWidget(memo);
    const auto show = [this, memo] {
        TDataset& rows = m_batch.Data->eClaims_Log;
        memo->setPlainText(rows.IsOpen() && !rows.IsEmpty()
                               ? rows.FieldValue(QStringLiteral("BATCH_FILE")).toString()
                               : QString());
    };
    connect(&log, &TDataset::CurrentChanged, memo, show);
    connect(&log, &TDataset::Opened, memo, show);
    show();
}

void TfrmBatchLog::ShapeFields()
{
    TDataset& log = m_batch.Data->eClaims_Log;
    if (!log.IsOpen())
        return;
    QStringList shown = Columns(m_invoiced);
    shown.removeAll(QStringLiteral("BATCH_FILE")); // shown whole under the list
    for (int i = 0; i < log.FieldCount(); ++i) {
        TField& field = log.Field(i);
        const QString name = field.FieldName().toUpper();
        field.SetVisible(shown.contains(name));
        if (name == QLatin1String("UPDATED"))
            field.SetReadOnly(true);
        if (name == QLatin1String("AMOUNT_PAID") || name == QLatin1String("TAX_PAID"))
            field.SetDisplayFormat(MoneyFormat);
    }
}

void TfrmBatchLog::FormShow()
{
    TDataset& log = m_batch.Data->eClaims_Log;
    // The current batch is the log's current row, kept across the refresh that showing brings.
    if (log.IsOpen() && !log.IsEmpty())
        m_batch.State->CurrentBatch = log.FieldValue(QStringLiteral("BATCH_NUMBER")).toInt();
    TfrmBrowse::FormShow();
    ShapeFields();
    if (m_summary) {
        // The sums cover the whole log only when every row is read.
        Grid()->LoadAllRecords();
        QStringList shown = Columns(m_invoiced);
        shown.removeAll(QStringLiteral("BATCH_FILE"));
        Grid()->SetFooterSummaries(
            {{int(shown.indexOf(QStringLiteral("AMOUNT_PAID"))), TSummaryKind::Sum, MoneyFormat},
             {int(shown.indexOf(QStringLiteral("TAX_PAID"))), TSummaryKind::Sum, MoneyFormat}});
    }
    if (m_batch.State->CurrentBatch > 0)
        log.Locate(QStringLiteral("BATCH_NUMBER"), m_batch.State->CurrentBatch);
}

bool TfrmBatchLog::CanPerform(TOperation operation, const QString& command) const
{
    // A copied row would be a batch that was never prepared.
    if (operation == TOperation::Duplicate)
        return false;
    return TfrmBrowse::CanPerform(operation, command);
}
