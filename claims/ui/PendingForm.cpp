/*
 * Lists the pending e-claims returned by the installation's Pending.sql in a read-only browse.
 * From it the user can take one client's claims for one service date off the list, or prepare a
 * batch. FormCreate wires the query so that ShapeFields runs before the grid reads a newly opened
 * list, and the record count follows each open. FormShow opens the query, or reads it again on
 * later shows. Each action that changes claims ends in Reread, which reopens the query, updates
 * the count and tells the host to refresh its navigator.
 */
#include "claims/ui/PendingForm.h"

#include "claims/PendingClaims.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/messages/TMessenger.h"
#include "widgets/TDataGrid.h"

TfrmPending::TfrmPending(const TBatchScreenContext& context, QWidget* parent)
    : TfrmCustomBrowse(context.Forms, parent), m_batch(context)
{
    setWindowTitle(QStringLiteral("Pending OHS e-claims"));
    // The SQL is read once here and applied to the query in FormCreate.
    m_sql = ReadQuickReport(m_batch.ReportFolder, QStringLiteral("Pending.sql"));
    // "Prepare Batch Now" shows beside the list it empties.
    SetCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmPending")) | MakeGroupSet({46}));
}

void TfrmPending::FormCreate()
{
    TfrmCustomBrowse::FormCreate();
    TDataset& query = Query();
    query.SetSql(m_sql);
    query.SetReadOnly(true);
    query.SetDisplayLabels({{"LIST_NAME", "Client"},
                            {"SERVICE_DATE", "Service Date"},
                            {"OHS_NUMBER", "Voucher"},
                            {"ITEM", "Item"},
                            {"SITE_NUMBER", "Site"},
                            {"PRACTITIONER_NUMBER", "Practitioner"},
                            {"ITEM_TOTAL", "Item Total"},
                            {"FITTING_TOTAL", "Fitting Total"},
                            {"TOTAL", "Total"}});
    // Shaped before the grid's model reads the columns of a newly opened list.
    connect(&query, &TDataset::Opened, this, [this] { ShapeFields(); });
    SetGridDataset(&query);
    // Connected after the grid takes the dataset, so the header count is refreshed on every open,
    // including the reopen in Reread.
    connect(&query, &TDataset::Opened, this, [this] { ShowCount(); });
}

void TfrmPending::FormShow()
{
    // The flag is read before the base FormShow runs. A first show with the query already open is
    // not read again; later shows are.
    const bool first = FirstShow();
    TfrmCustomBrowse::FormShow();
    TDataset& query = Query();
    if (!query.IsOpen())
        query.Open();
    else if (!first)
        Reread();
    // Also covers a first show of an already-open query, which neither branch above reads.
    ShowCount();
}

void TfrmPending::ShapeFields()
{
    TDataset& query = Query();
    for (int i = 0; i < query.FieldCount(); ++i) {
        TField& field = query.Field(i);
        // Names are compared upper-cased, so the case used in Pending.sql does not matter. Any
        // column ending in TOTAL, such as ITEM_TOTAL, FITTING_TOTAL and TOTAL, gets the money
        // format. The hidden keys stay in the dataset; RemoveFromPending still reads CLIENT_PK
        // from the current row.
        const QString name = field.FieldName().toUpper();
        // The keys find the row's claims; the user reads the client's name and the day.
        if (name == QLatin1String("CLIENT_PK") || name == QLatin1String("CLAIM_PK"))
            field.SetVisible(false);
        else if (name.endsWith(QLatin1String("TOTAL")))
            field.SetDisplayFormat(QStringLiteral("$,0.00;-$,0.00"));
    }
}

void TfrmPending::ShowCount()
{
    TDataset& query = Query();
    // Shows nothing while the query is closed. With 12 rows read, the note is "12 records".
    SetHeaderNote(query.IsOpen() ? QString::number(query.RecordCount()) + QStringLiteral(" records")
                                 : QString());
}

void TfrmPending::Reread()
{
    TDataset& query = Query();
    query.Close();
    query.Open();
    ShowCount();
    // Host can be null when the form is not docked in a host, so the navigator is refreshed only
    // when one exists.
    if (Host())
        Host()->NavigatorChanged();
}

int TfrmPending::RemoveFromPending()
{
    TDataset& query = Query();
    // A closed or empty list returns 0 without touching the database.
    if (!query.IsOpen() || query.IsEmpty())
        return 0;
    // The client key and service date of the current row together choose which pending claims are
    // removed.
    const qint64 client = query.FieldValue(QStringLiteral("CLIENT_PK")).toLongLong();
    const QDate day = query.FieldValue(QStringLiteral("SERVICE_DATE")).toDate();
    int removed = -1;
    // Grid controls are switched off for the removal and switched back on in both the normal and
    // the exception path. A failure therefore does not leave the grid frozen, and the exception
    // still reaches the caller.
    query.DisableControls();
    try {
        removed = PendingClaims::RemoveFromPending(*m_batch.Db, client, day);
    } catch (...) {
        query.EnableControls();
        throw;
    }
    query.EnableControls();
    // The list is read again whatever happened: another workstation may have changed it meanwhile.
    Reread();
    return removed;
}

bool TfrmPending::CanPerform(TOperation operation, const QString& command) const
{
    if (operation == TOperation::UnPending)
        return GridDataset() && GridDataset()->IsOpen() && !GridDataset()->IsEmpty();
    if (operation == TOperation::Own)
        return command == QLatin1String("dxbPrepareBatch");
    return TfrmCustomBrowse::CanPerform(operation, command);
}

void TfrmPending::Perform(TOperation operation, const QString& command)
{
    if (operation == TOperation::UnPending)
        RemoveFromPending();
    else if (operation == TOperation::Own && command == QLatin1String("dxbPrepareBatch")) {
        // Preparing a batch takes the pending claims, so the list is read again straight after.
        PrepareBatchNow(m_batch, this);
        Reread();
    } else
        TfrmCustomBrowse::Perform(operation, command);
}
