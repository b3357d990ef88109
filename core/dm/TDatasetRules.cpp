/*
 * Keeps new and posted rows tied to the current client and report by filling OBJECT_ID, the
 * CLIENT_ and REPORT_ keys and the UPDATED stamp. The values come from the Clients and Reports
 * datasets given by SetClients and SetReports. The Install methods subscribe these rules to a
 * dataset's events at the data-module tier and keep the returned tokens in m_tokens. Until
 * SetClients or SetReports is called, HasClient and HasReport are false, so NewRecord stops any
 * row that needs a client or report.
 */
#include "core/dm/TDatasetRules.h"

#include "core/data/TDataset.h"
#include "core/messages/TMessenger.h"
#include "core/routines/ObjectId.h"

#include <QDateTime>

namespace {

// Null for a field the dataset lacks or cannot update, so every rule below passes over absent or
// read-only columns without error.
TField* Writable(TDataset& dataset, const char* name)
{
    TField* field = dataset.FindField(QString::fromLatin1(name));
    return field && field->Updatable() ? field : nullptr;
}

bool Is(const TDataset& dataset, const char* name)
{
    return dataset.Name().compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0;
}

// The client tables themselves, by whatever dataset they are edited (the table browser's too): their
// CLIENT_PK is the row's own key, never the current client's. The same for the reports table.
bool OwnsClients(const TDataset& dataset)
{
    // UpdateTable is compared exactly, so only the upper-case table names match, while the dataset
    // names match in any case.
    return Is(dataset, "Clients") || Is(dataset, "PMI") || dataset.UpdateTable() == QLatin1String("CLIENTS") ||
           dataset.UpdateTable() == QLatin1String("EXTERNAL_CLIENTS");
}

bool OwnsReports(const TDataset& dataset)
{
    return Is(dataset, "Reports") || dataset.UpdateTable() == QLatin1String("REPORTS");
}

} // namespace

bool TDatasetRules::HasClient() const
{
    // A Clients row still in Insert state does not count as the current client, and neither does a
    // closed or unpositioned dataset.
    return m_clients && m_clients->IsOpen() && m_clients->CurrentRow() >= 0 &&
           m_clients->State() != TDataset::TState::Insert;
}

bool TDatasetRules::HasReport() const
{
    return m_reports && m_reports->IsOpen() && m_reports->CurrentRow() >= 0;
}

void TDatasetRules::NewRecord(TDataset& dataset) const
{
    if (TField* id = Writable(dataset, "OBJECT_ID"))
        id->SetValue(NewObjectId());
    // A writable CLIENT_PK always takes the current client's key, while CLIENT_ID takes its
    // OBJECT_ID only while blank. Example: with CLIENT_ID already set and no writable CLIENT_PK,
    // no client is needed at all.
    if (!OwnsClients(dataset)) {
        TField* clientId = Writable(dataset, "CLIENT_ID");
        TField* clientPk = Writable(dataset, "CLIENT_PK");
        if ((clientId && clientId->IsNull()) || clientPk) {
            if (!HasClient())
                StopWithError(QStringLiteral("Select a client first!"));
            if (clientId && clientId->IsNull())
                clientId->SetValue(m_clients->FieldValue(QStringLiteral("OBJECT_ID")));
            if (clientPk)
                clientPk->SetValue(m_clients->FieldValue(QStringLiteral("CLIENT_PK")));
        }
    }
    if (!OwnsReports(dataset)) {
        // REPORT_ID is set only when REPORT_PK is writable too; otherwise it is left for
        // BeforePost.
        if (TField* reportPk = Writable(dataset, "REPORT_PK")) {
            if (!HasReport())
                StopWithError(QStringLiteral("Select a clinical report first!"));
            reportPk->SetValue(m_reports->FieldValue(QStringLiteral("REPORT_PK")));
            if (TField* reportId = Writable(dataset, "REPORT_ID"))
                reportId->SetValue(m_reports->FieldValue(QStringLiteral("OBJECT_ID")));
        }
    }
}

// Unlike NewRecord, this fills only fields that are still null. It needs no current client or
// report and simply passes over them when absent. UPDATED is overwritten with local time on every
// post.
void TDatasetRules::BeforePost(TDataset& dataset) const
{
    if (TField* id = Writable(dataset, "OBJECT_ID"); id && id->IsNull())
        id->SetValue(NewObjectId());
    if (!OwnsClients(dataset) && HasClient()) {
        if (TField* pk = Writable(dataset, "CLIENT_PK"); pk && pk->IsNull())
            pk->SetValue(m_clients->FieldValue(QStringLiteral("CLIENT_PK")));
        if (TField* id = Writable(dataset, "CLIENT_ID"); id && id->IsNull())
            id->SetValue(m_clients->FieldValue(QStringLiteral("OBJECT_ID")));
    }
    if (!OwnsReports(dataset) && HasReport()) {
        if (TField* pk = Writable(dataset, "REPORT_PK"); pk && pk->IsNull())
            pk->SetValue(m_reports->FieldValue(QStringLiteral("REPORT_PK")));
        if (TField* id = Writable(dataset, "REPORT_ID"); id && id->IsNull())
            id->SetValue(m_reports->FieldValue(QStringLiteral("OBJECT_ID")));
    }
    if (TField* updated = Writable(dataset, "UPDATED"))
        updated->SetValue(QDateTime::currentDateTime());
}

void TDatasetRules::BeforeCancel(TDataset&) const
{
    // When AskChoice returns false, ESilentAbort is thrown out of the BeforeCancel handler.
    if (!AskChoice(QStringLiteral("Discard changes?"), TMessageKind::Question, QStringLiteral("&OK;&Cancel"),
                   TAlignment::Centre))
        throw ESilentAbort();
}

// Never stops the row. Each key is copied only when a current client or report exists, and it
// overwrites whatever the field held.
void TDatasetRules::Reports_CopiesNewRecord(TDataset& dataset) const
{
    if (TField* id = Writable(dataset, "OBJECT_ID"))
        id->SetValue(NewObjectId());
    if (TField* pk = Writable(dataset, "CLIENT_PK"); pk && HasClient())
        pk->SetValue(m_clients->FieldValue(QStringLiteral("CLIENT_PK")));
    if (TField* id = Writable(dataset, "CLIENT_ID"); id && HasClient())
        id->SetValue(m_clients->FieldValue(QStringLiteral("OBJECT_ID")));
    if (TField* pk = Writable(dataset, "REPORT_PK"); pk && HasReport())
        pk->SetValue(m_reports->FieldValue(QStringLiteral("REPORT_PK")));
    if (TField* id = Writable(dataset, "REPORT_ID"); id && HasReport())
        id->SetValue(m_reports->FieldValue(QStringLiteral("OBJECT_ID")));
}

void TDatasetRules::Reports_CopiesBeforeInsert(TDataset&) const
{
    // Runs before the row is added. A copy or test is refused when there is no report row to take
    // keys from, or when that report is itself still being inserted.
    if (!m_reports || !m_reports->IsOpen() || m_reports->IsEmpty())
        StopWithError(QStringLiteral("Add a new report first!"));
    if (m_reports->State() == TDataset::TState::Insert)
        StopWithError(QStringLiteral("Save the new report first!"));
}

void TDatasetRules::Install(TDataset& dataset)
{
    TDatasetEvents& events = dataset.Events();
    constexpr auto tier = THandlerTier::DataModule;
    m_tokens.push_back(events.NewRecord.Subscribe([this](TDataset& ds) { NewRecord(ds); }, tier));
    m_tokens.push_back(events.BeforePost.Subscribe([this](TDataset& ds) { BeforePost(ds); }, tier));
    InstallCancelQuestion(dataset);
}

// Puts Reports_CopiesNewRecord in place of NewRecord. Calling both this and Install on one dataset
// would run both NewRecord handlers.
void TDatasetRules::InstallTestRecord(TDataset& dataset)
{
    TDatasetEvents& events = dataset.Events();
    constexpr auto tier = THandlerTier::DataModule;
    m_tokens.push_back(
        events.BeforeInsert.Subscribe([this](TDataset& ds) { Reports_CopiesBeforeInsert(ds); }, tier));
    m_tokens.push_back(
        events.NewRecord.Subscribe([this](TDataset& ds) { Reports_CopiesNewRecord(ds); }, tier));
    m_tokens.push_back(events.BeforePost.Subscribe([this](TDataset& ds) { BeforePost(ds); }, tier));
    InstallCancelQuestion(dataset);
}

void TDatasetRules::InstallCancelQuestion(TDataset& dataset)
{
    m_tokens.push_back(dataset.Events().BeforeCancel.Subscribe([this](TDataset& ds) { BeforeCancel(ds); },
                                                               THandlerTier::DataModule));
}
