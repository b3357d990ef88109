/*
 * Shows every client of the client list's current selection in one read-only grid, with rows
 * coloured by the kind of client they are. The grid's model is the colour model below, which this
 * screen's CreateModel hands out. Each time the screen is shown, FormShow copies the client list's
 * WHERE text and values into the screen's own query and reopens the query only when they changed.
 * It then points the shared mail-merge dataset at the same statement. Go to Client, mailing labels
 * and the enabled state of commands all work on that query's open rows.
 */
#include "forms/TableForm.h"

#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "forms/LabelsForm.h"
#include "forms/logic/LabelSheet.h"
#include "widgets/TDataGrid.h"

#include <QAction>

namespace {

// The client table's rows in the colours that tell a client's kind at a glance.
class TClientTableModel : public TDatasetModel
{
public:
    using TDatasetModel::TDatasetModel;

    // Only the two colour roles are worked out here; every other role comes from the dataset model
    // unchanged.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return TDatasetModel::data(index, role);
        TDataset* dataset = Dataset();
        if (!dataset || !index.isValid())
            return {};
        // A column the query lacks reads as an invalid QVariant, so its colour test below simply
        // fails instead of asking for a field that isn't there.
        const auto value = [&](const char* field) {
            return dataset->FindField(QString::fromLatin1(field))
                       ? dataset->RowValue(index.row(), QString::fromLatin1(field))
                       : QVariant();
        };
        // Only an ACTIVE of exactly "F" greys the text; a null or missing ACTIVE, or any other
        // value, keeps the default colour.
        if (role == Qt::ForegroundRole) {
            const QVariant active = value("ACTIVE");
            return active.isValid() && !active.isNull() && active.toString() == QLatin1String("F")
                       ? QVariant(TfrmTable::InactiveFontColour)
                       : QVariant();
        }
        // The background follows the first test that holds, in this order. A row with OHS_NUMBER "
        // " and COMPANY_PK 5 gets CompanyColour, because the blank number trims to empty.
        if (!value("OHS_NUMBER").toString().trimmed().isEmpty())
            return TfrmTable::OhsColour;
        if (!value("COMPANY_PK").isNull() && value("COMPANY_PK").isValid())
            return TfrmTable::CompanyColour;
        if (!value("INSURER_PK").isNull() && value("INSURER_PK").isValid())
            return TfrmTable::InsuredColour;
        return TfrmTable::OtherColour;
    }
};

} // namespace

// The query is read-only and starts from BaseSql with no WHERE text; FormShow fills in the
// selection before the query first opens.
TfrmTable::TfrmTable(const TFormContext& context, QWidget* parent)
    : TfrmBrowse(context, nullptr, parent, QStringLiteral("TfrmTable"))
{
    setWindowTitle(QStringLiteral("Table"));
    SetAsksPassword(false);
    Query().SetSql(QString::fromLatin1(BaseSql));
    Query().SetReadOnly(true);
    SetGridDataset(&Query());
    auto* goTo = new QAction(QStringLiteral("Go to Client"), this);
    goTo->setObjectName(QStringLiteral("GoToClient"));
    // RunGuarded wraps the click, so the action's handler runs inside the screen's guard.
    connect(goTo, &QAction::triggered, this, [this] { RunGuarded([this] { GoToClientClick(); }); });
    Grid()->View()->addAction(goTo);
    Grid()->View()->setContextMenuPolicy(Qt::ActionsContextMenu);
}

TDatasetModel* TfrmTable::CreateModel(TDataset* dataset)
{
    return new TClientTableModel(dataset, this);
}

void TfrmTable::FormShow()
{
    // The table shows the client list's current selection: its WHERE text and values.
    if (Context().Data) {
        TDataset& clients = Context().Data->Clients;
        const QString where = clients.Sql().Where;
        const QVariantMap params = clients.Params();
        TDataset& query = Query();
        // The query is reopened only when the selection changed or the query is closed, so showing
        // the screen again keeps the rows, the position and the column widths; m_where and
        // m_params remember what it was last opened with.
        if (where != m_where || params != m_params || !query.IsOpen()) {
            query.Close();
            query.Sql().Where = where;
            query.Params() = params;
            m_where = where;
            m_params = params;
            query.Open();
            Grid()->BestFit();
        }
        // The mail-merge commands work on what the table shows.
        TDataset& merge = Context().Data->qryMailMerge;
        const TMergeStatement statement = MergeStatement();
        // The merge dataset is reset only when its statement differs, and it is left closed for
        // the merge commands to open.
        if (merge.Sql().Text() != statement.Sql || merge.Params() != statement.Params) {
            merge.Close();
            merge.SetSql(statement.Sql);
            merge.Params() = statement.Params;
        }
    }
    TfrmBrowse::FormShow();
}

TfrmTable::TMergeStatement TfrmTable::MergeStatement() const
{
    TDataset& query = const_cast<TfrmTable*>(this)->Query();
    return {query.Sql().Text(), query.Params()};
}

// Returns nothing when the grid has no open dataset. The header check passes letters and emailOnly
// as false, so only CLIENT_PK, ADDRESS_NAME, the two address lines, CITY and POSTCODE are
// required.
QList<QStringList> TfrmTable::MailingLabels()
{
    TDataset* table = GridDataset();
    if (!table || !table->IsOpen())
        return {};
    QStringList columns;
    for (int i = 0; i < table->DataFieldCount(); ++i)
        columns << table->Field(i).FieldName();
    // Labels need the address, not the salutation of a letter.
    const QString missing = LabelSheet::MissingMergeColumn(columns, false, false);
    if (!missing.isEmpty())
        StopWithError(LabelSheet::MissingColumnText(missing));
    // Fetches every row first, so that RowCount covers the whole selection and not only the rows
    // read so far.
    table->FetchAll();
    QList<QStringList> labels;
    labels.reserve(table->RowCount());
    for (int row = 0; row < table->RowCount(); ++row) {
        QVariantMap values;
        for (const QString& column : columns)
            values.insert(column.toUpper(), table->RowValue(row, column));
        labels << LabelSheet::AddressLines(values);
    }
    return labels;
}

void TfrmTable::PrintMailingLabels()
{
    const QList<QStringList> labels = MailingLabels();
    PreviewLabels(this, Context().Settings, labels, true);
}

bool TfrmTable::CanPerform(TOperation operation, const QString& command) const
{
    if (operation == TOperation::GoToClient)
        return GridDataset() && GridDataset()->IsOpen() && GridDataset()->CurrentRow() >= 0;
    // Duplicate stays off because the query is read-only.
    if (operation == TOperation::Duplicate)
        return false;
    if (operation == TOperation::Own && command == QLatin1String("dxbMergeLabels"))
        return GridDataset() && GridDataset()->IsOpen();
    // The letters of a mail merge and the quick e-mail window belong to the letters and e-mail
    // subsystems, which are not there yet: their commands stay disabled.
    return TfrmBrowse::CanPerform(operation, command);
}

void TfrmTable::Perform(TOperation operation, const QString& command)
{
    if (operation == TOperation::GoToClient)
        GoToClientClick();
    else if (operation == TOperation::Own && command == QLatin1String("dxbMergeLabels"))
        PrintMailingLabels();
    else
        TfrmBrowse::Perform(operation, command);
}

void TfrmTable::GoToClientClick()
{
    TDataset& query = Query();
    // Without a current row there is no client to go to, and nothing happens.
    if (!query.IsOpen() || query.CurrentRow() < 0)
        return;
    ClientChosen(query.FieldValue(QStringLiteral("CLIENT_PK")).toLongLong());
}

void TfrmTable::ClientChosen(qint64 clientPk)
{
    // The details work area opens only when the GoToClient callback exists and reports success,
    // and an OpenWorkArea callback is set.
    if (Context().GoToClient && Context().GoToClient(clientPk) && Context().OpenWorkArea)
        Context().OpenWorkArea(QStringLiteral("frmDetails"));
}
