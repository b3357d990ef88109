#include "forms/TableForm.h"

#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "widgets/TDataGrid.h"

#include <QAction>

namespace {

// The client table's rows in the colours that tell a client's kind at a glance.
class TClientTableModel : public TDatasetModel
{
public:
    using TDatasetModel::TDatasetModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return TDatasetModel::data(index, role);
        TDataset* dataset = Dataset();
        if (!dataset || !index.isValid())
            return {};
        const auto value = [&](const char* field) {
            return dataset->FindField(QString::fromLatin1(field))
                       ? dataset->RowValue(index.row(), QString::fromLatin1(field))
                       : QVariant();
        };
        if (role == Qt::ForegroundRole) {
            const QVariant active = value("ACTIVE");
            return active.isValid() && !active.isNull() && active.toString() == QLatin1String("F")
                       ? QVariant(TfrmTable::InactiveFontColour)
                       : QVariant();
        }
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
        if (where != m_where || params != m_params || !query.IsOpen()) {
            query.Close();
            query.Sql().Where = where;
            query.Params() = params;
            m_where = where;
            m_params = params;
            query.Open();
            Grid()->BestFit();
        }
    }
    TfrmBrowse::FormShow();
}

bool TfrmTable::CanPerform(TOperation operation, const QString& command) const
{
    if (operation == TOperation::GoToClient)
        return GridDataset() && GridDataset()->IsOpen() && GridDataset()->CurrentRow() >= 0;
    if (operation == TOperation::Duplicate)
        return false;
    return TfrmBrowse::CanPerform(operation, command);
}

void TfrmTable::Perform(TOperation operation, const QString& command)
{
    if (operation == TOperation::GoToClient)
        GoToClientClick();
    else
        TfrmBrowse::Perform(operation, command);
}

void TfrmTable::GoToClientClick()
{
    TDataset& query = Query();
    if (!query.IsOpen() || query.CurrentRow() < 0)
        return;
    ClientChosen(query.FieldValue(QStringLiteral("CLIENT_PK")).toLongLong());
}

void TfrmTable::ClientChosen(qint64 clientPk)
{
    if (Context().GoToClient && Context().GoToClient(clientPk) && Context().OpenWorkArea)
        Context().OpenWorkArea(QStringLiteral("frmDetails"));
}
