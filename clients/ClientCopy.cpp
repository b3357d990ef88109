#include "clients/ClientCopy.h"

#include <utility>
#include <vector>

#include "core/data/DatasetRoutines.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/routines/ObjectId.h"

namespace {

// The copy is made with the target's controls disabled: the rules that follow what a user types (the
// postcode looked up from a city) leave the copied values alone.
class TCopying
{
public:
    explicit TCopying(TDataset& dataset) : m_dataset(dataset) { m_dataset.DisableControls(); }
    ~TCopying() { m_dataset.EnableControls(); }

private:
    TDataset& m_dataset;
};

} // namespace

qint64 CopyClientRecord(TDataset& source, TDataset& target)
{
    if (source.CurrentRow() < 0)
        throw ERefusal(QStringLiteral("Select a client first!"));
    const TTableInfo& table = target.Session().Table(target.UpdateTable());
    TCopying copying(target);
    target.Insert();
    try {
        for (const TTableColumn& column : table.Columns) {
            if (column.Computed || table.PrimaryKey.contains(column.Name) || column.Name == u"OBJECT_ID")
                continue;
            TField* to = target.FindField(column.Name);
            const TField* from = source.FindField(column.Name);
            if (to && from && to->Updatable())
                to->SetValue(from->Value());
        }
        if (TField* id = target.FindField(QStringLiteral("OBJECT_ID")))
            id->SetValue(NewObjectId());
        target.Post();
    } catch (...) {
        target.Discard();
        throw;
    }
    return target.FieldByName(table.PrimaryKey.value(0)).AsInteger();
}

qint64 CopyToExternalClients(TdmData& dm)
{
    // PMI shows a few columns of the table; the copy fills all of them, under PMI's rules.
    TDataset target(dm.Session(), dm.PMI.Name());
    target.SetSql(QStringLiteral("SELECT * FROM EXTERNAL_CLIENTS WHERE 1 = 0"));
    target.SetBlankIsNull(true);
    // The copy's rows go through whatever PMI's handlers do to a new row, whoever subscribed them.
    std::vector<TEventToken> rules;
    TDatasetEvents& pmi = dm.PMI.Events();
    TDatasetEvents& events = target.Events();
    for (auto [from, to] :
         {std::pair{&pmi.NewRecord, &events.NewRecord}, std::pair{&pmi.BeforeInsert, &events.BeforeInsert},
          std::pair{&pmi.AfterInsert, &events.AfterInsert}, std::pair{&pmi.BeforePost, &events.BeforePost},
          std::pair{&pmi.AfterPost, &events.AfterPost}})
        rules.push_back(to->Subscribe([from](TDataset& ds) { (*from)(ds); }, THandlerTier::DataModule));
    rules.push_back(events.DataChange.Subscribe(
        [&pmi](TDataset& ds, TField* field) { pmi.DataChange(ds, field); }, THandlerTier::DataModule));
    target.Open();
    const qint64 key = CopyClientRecord(dm.Clients, target);
    target.Close();
    if (dm.PMI.IsOpen())
        RefreshDataset(dm.PMI, dm.TableSqlFolder());
    return key;
}

qint64 CopyToClients(TdmData& dm, qint64 externalClientPk)
{
    TDataset source(dm.Session(), QStringLiteral("External_Client"));
    source.SetSql(QStringLiteral("SELECT * FROM EXTERNAL_CLIENTS WHERE CLIENT_PK = :CLIENT_PK"));
    source.SetParam(QStringLiteral("CLIENT_PK"), externalClientPk);
    source.SetReadOnly(true);
    source.Open();
    if (!dm.Clients.IsOpen())
        RefreshDataset(dm.Clients, dm.TableSqlFolder());
    return CopyClientRecord(source, dm.Clients);
}
