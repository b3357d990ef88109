/*
 * A read-only list of the claims of one batch. The constructor reads the installation's quick
 * report statement. FormCreate puts that statement on the query, sets the labels and, at each
 * open, hides the key columns and formats the money columns. FormShow opens the batch log if
 * needed, reruns the query with the log's current ELOG_PK, then refreshes the header note and the
 * printed title. LogValue reads the log's current row, which subclasses use for their titles.
 */
#include "claims/ui/BatchItemsForm.h"

#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "widgets/TDataGrid.h"

TfrmBatchItems::TfrmBatchItems(const TBatchScreenContext& context, const QString& reportFile,
                               const QString& formClass, QWidget* parent)
    : TfrmCustomBrowse(context.Forms, parent), m_batch(context), m_formClass(formClass)
{
    // ReadQuickReport throws when the file is missing or holds no statement, so the form is never
    // built without one.
    m_sql = ReadQuickReport(m_batch.ReportFolder, reportFile);
    // The invoice hand-off to an accounting package is not part of this program yet: its button stays
    // away rather than pretend.
    TCommandGroups::TWorkAreaTraits traits;
    traits.AccountsInterface = false;
    SetCommandGroups(TCommandGroups::SetFor(formClass, traits));
}

void TfrmBatchItems::FormCreate()
{
    TfrmCustomBrowse::FormCreate();
    TDataset& query = Query();
    query.SetSql(m_sql);
    query.SetReadOnly(true);
    query.SetBlankIsNull(true);
    query.SetDisplayLabels({{"LIST_NAME", "Client"},
                            {"OHS_NUMBER", "Voucher"},
                            {"SERVICE_DATE", "Service Date"},
                            {"ITEM", "Item"},
                            {"ITEM_AMOUNT", "Item Amount"},
                            {"ITEM_TAX", "Item Tax"},
                            {"ITEM_TOTAL", "Item Total"},
                            {"FITTING_AMOUNT", "Fitting Amount"},
                            {"FITTING_TAX", "Fitting Tax"},
                            {"FITTING_TOTAL", "Fitting Total"},
                            {"L_CLIENT_PAYS", "Left Client Pays"},
                            {"R_CLIENT_PAYS", "Right Client Pays"},
                            {"MAINTENANCE_AMOUNT", "Maintenance"},
                            {"SITE_NUMBER", "Site"},
                            {"PRACTITIONER_NUMBER", "Practitioner"},
                            {"PAYMENT_DUE", "Payment Due"},
                            {"ERROR_CODE", "Error"},
                            {"ERROR_MESSAGE", "Error Message"},
                            {"INVOICED", "Invoiced"}});
    // The shaping runs at every open, so it covers whatever columns the installation's statement
    // returns. The suffix test gives the money format to ITEM_TOTAL, L_CLIENT_PAYS,
    // MAINTENANCE_AMOUNT and any other column ending _AMOUNT, _TAX, _TOTAL, _PAYS or _FEE.
    connect(&query, &TDataset::Opened, this, [this] {
        TDataset& q = Query();
        for (int i = 0; i < q.FieldCount(); ++i) {
            TField& field = q.Field(i);
            const QString name = field.FieldName().toUpper();
            if (name == QLatin1String("CLAIM_PK") || name == QLatin1String("CLIENT_PK"))
                field.SetVisible(false); // still there for going to the client
            else if (name.endsWith(QLatin1String("_AMOUNT")) || name.endsWith(QLatin1String("_TAX")) ||
                     name.endsWith(QLatin1String("_TOTAL")) || name.endsWith(QLatin1String("_PAYS")) ||
                     name.endsWith(QLatin1String("_FEE")))
                field.SetDisplayFormat(QStringLiteral("$,0.00;-$,0.00"));
            else if (name == QLatin1String("SERVICE_DATE"))
                field.SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
        }
    });
    SetGridDataset(&query);
}

QVariant TfrmBatchItems::LogValue(const QString& column) const
{
    const TDataset& log = m_batch.Data->eClaims_Log;
    // Gives an empty QVariant when the log is closed or has no rows. Callers such as PrintTitle
    // treat that as a missing value.
    return log.IsOpen() && !log.IsEmpty() ? log.FieldValue(column) : QVariant();
}

int TfrmBatchItems::RowCount()
{
    TDataset& query = Query();
    // Gives 0 while the query is closed, not the count of an earlier read.
    return query.IsOpen() ? int(query.RecordCount()) : 0;
}

void TfrmBatchItems::FormShow()
{
    TDataset& log = m_batch.Data->eClaims_Log;
    if (!log.IsOpen())
        log.Open();
    TfrmCustomBrowse::FormShow();
    // Always the batch current in the log now, which may have moved since the last showing.
    TDataset& query = Query();
    // Closing first makes the new parameter take effect on the open below.
    query.Close();
    const QVariant elog = LogValue(QStringLiteral("ELOG_PK"));
    // With no current log row the parameter is bound to 0, so the statement still runs with a
    // value.
    query.SetParam(QStringLiteral("ELOG_PK"), elog.isValid() ? elog : QVariant(qint64(0)));
    query.Open();
    // Host() may be null. When it is set, it is told, so that its navigator follows the reopened
    // query.
    if (Host())
        Host()->NavigatorChanged();
    ShowHeader();
}

void TfrmBatchItems::ShowHeader()
{
    // Runs after the query opened, so the count and the title match the batch just read.
    SetHeaderNote(QString::number(RowCount()) + QStringLiteral(" records"));
    // The grid prints under its own title.
    Grid()->setWindowTitle(PrintTitle());
}
