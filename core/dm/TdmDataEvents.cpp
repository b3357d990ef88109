/*
 * Implements the data module's dataset events. InstallEvents subscribes each handler once at the
 * DataModule tier and keeps every token in m_ruleTokens. The handlers refuse deletes that would
 * orphan records, derive computed columns, ask before risky edits, and tell the main window or
 * refresh lookup datasets after changes. They end an operation either through StopWithError with a
 * message or by throwing ESilentAbort without one. Client deletion spans two events, which share
 * m_deletedListName and m_skipArchiveOnce.
 */
#include "core/data/DatasetRoutines.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/ScalarQuery.h"
#include "core/dm/TMainWindowLink.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/routines/LookupRoutines.h"

#include <cmath>

namespace {

// A count above zero means a row exists; a null result converts to 0 and reads as no row.
bool Exists(TConnection& db, const QString& sql, const QVariantMap& params)
{
    return ScalarQuery(db, sql, params).toLongLong() > 0;
}

// One row of the item-kind table: when the Flag column is switched on, each column in SetTrue is
// set true and each column in SetFalse is set false.
struct TItemKindRule
{
    const char* Flag;
    QList<const char*> SetTrue;
    QList<const char*> SetFalse;
};

// Kinds of item that cannot go together: switching one on switches the others off. A replacement
// or a spare is always also a fitting.
const QList<TItemKindRule>& ItemKindRules()
{
    // A function-local static, built on first use and shared by every later call.
    static const QList<TItemKindRule> rules{
        {"FITTING_ITEM", {}, {"REHAB_ITEM", "TEST_ITEM", "REPROGRAM_ITEM"}},
        {"REPLACEMENT_ITEM", {"FITTING_ITEM"}, {"SPARE_ITEM", "REPROGRAM_ITEM", "REHAB_ITEM", "TEST_ITEM"}},
        {"REPROGRAM_ITEM", {}, {"FITTING_ITEM", "REPLACEMENT_ITEM", "SPARE_ITEM", "REHAB_ITEM", "TEST_ITEM"}},
        {"REHAB_ITEM", {}, {"FITTING_ITEM", "TEST_ITEM", "REPLACEMENT_ITEM", "REPROGRAM_ITEM", "SPARE_ITEM"}},
        {"TEST_ITEM", {}, {"FITTING_ITEM", "REPLACEMENT_ITEM", "REPROGRAM_ITEM", "REHAB_ITEM", "SPARE_ITEM"}},
        {"SPARE_ITEM", {"FITTING_ITEM"}, {"REPLACEMENT_ITEM", "REPROGRAM_ITEM", "REHAB_ITEM", "TEST_ITEM"}},
    };
    return rules;
}

void SetFlag(TDataset& dataset, const char* name, bool value)
{
    TField& field = dataset.FieldByName(QString::fromLatin1(name));
    // A null field is always written, even when its AsBoolean already matches; a field that
    // already holds the value is left untouched.
    if (field.AsBoolean() != value || field.IsNull())
        field.SetAsBoolean(value);
}

QString BatchQuestion(const TDataset& dataset, const char* opening, const char* action)
{
    // The opening, then a fixed warning paragraph, then the action with %1 replaced by the row's
    // BATCH_NUMBER, e.g. "delete Batch 17 from the Batch Log?".
    return QString::fromLatin1(opening) +
           QStringLiteral(
               "\rIt might be a good idea to contact Corvanel Support first...\r\rAre you SURE you "
               "want to ") +
           QString::fromLatin1(action).arg(dataset.FieldValue(QStringLiteral("BATCH_NUMBER")).toString());
}

} // namespace

void TdmData::InstallEvents()
{
    // Every rule of the module is subscribed here, once, for the whole run: none depends on which
    // datasets a start opens or which screens have been shown.
    auto on = [this](TDatasetEvents::TEvent& event, void (TdmData::*handler)(TDataset&)) {
        // The handler is a pointer to member called on this, so one lambda shape serves every
        // handler that takes only the dataset.
        m_ruleTokens.push_back(event.Subscribe([this, handler](TDataset& dataset) { (this->*handler)(dataset); },
                                               THandlerTier::DataModule));
    };
    // The same as on, for DataChange events, which also pass the changed field; that field may be
    // null, as dsItemsDataChange checks.
    auto onChange = [this](TDatasetEvent<TDataset&, TField*>& event,
                           void (TdmData::*handler)(TDataset&, TField*)) {
        m_ruleTokens.push_back(event.Subscribe(
            [this, handler](TDataset& dataset, TField* field) { (this->*handler)(dataset, field); },
            THandlerTier::DataModule));
    };

    // Rules that run before the shared new-row and before-post rules of the same dataset.
    on(Noise_Surveys.Events().BeforePost, &TdmData::Noise_SurveysBeforePost);
    on(PMI.Events().BeforePost, &TdmData::PMIBeforePost);

    // The datasets bound to the common new-row and before-post rules.
    for (TDataset* dataset : {&Clients, &Claims, &Fittings, &Notes, &Recalls, &Repairs, &Orders,
                              &Consumable_Issues, &Documents, &MailOuts, &Reports, &eClaims_Log, &qBrowse})
        m_rules.Install(*dataset);
    // Noise_Surveys and PMI get only the shared before-post rule, subscribed after their own
    // BeforePost handlers above.
    for (TDataset* dataset : {&Noise_Surveys, &PMI})
        m_ruleTokens.push_back(dataset->Events().BeforePost.Subscribe(
            [this](TDataset& ds) { m_rules.BeforePost(ds); }, THandlerTier::DataModule));
    // Test records and report copies belong to the current report and client.
    for (TDataset* dataset :
         {&Reports_PTA, &Reports_Speech, &Reports_Impedance, &Reports_ABR, &Reports_ECoG, &Reports_Copies})
        m_rules.InstallTestRecord(*dataset);
    // Every other dataset asks before its changes are thrown away, whether or not it opens at start.
    for (TDataset* dataset : m_registry.All())
        if (dataset->Events().BeforeCancel.IsEmpty())
            m_rules.InstallCancelQuestion(*dataset);

    on(Clients.Events().BeforeDelete, &TdmData::ClientsBeforeDelete);
    on(Clients.Events().AfterDelete, &TdmData::ClientsAfterDelete);
    on(Clients.Events().AfterScroll, &TdmData::ClientsAfterScroll);
    on(Devices.Events().BeforeDelete, &TdmData::DevicesBeforeDelete);
    on(Reports.Events().BeforeEdit, &TdmData::ReportsBeforeEdit);
    on(Noise_Surveys.Events().AfterInsert, &TdmData::Noise_SurveysAfterInsert);
    on(Address_Book.Events().BeforePost, &TdmData::Address_BookBeforePost);
    on(Address_Book.Events().AfterPost, &TdmData::Address_BookAfterPost);
    // AfterEdit reuses the after-post handler, so Address_List is refreshed when editing begins as
    // well as after each post.
    on(Address_Book.Events().AfterEdit, &TdmData::Address_BookAfterPost);
    on(Companies.Events().AfterPost, &TdmData::CompaniesAfterPost);
    on(Practitioners.Events().AfterPost, &TdmData::PractitionersAfterPost);
    // Deleting a practitioner refreshes the same lists as posting one.
    on(Practitioners.Events().AfterDelete, &TdmData::PractitionersAfterPost);
    // Sites and ClientLocation share one handler for both post and delete.
    for (TDataset* dataset : {&Sites, &ClientLocation}) {
        on(dataset->Events().AfterPost, &TdmData::SitesAfterPost);
        on(dataset->Events().AfterDelete, &TdmData::SitesAfterPost);
    }
    on(eClaims_Log.Events().BeforeEdit, &TdmData::eClaims_LogBeforeEdit);
    on(eClaims_Log.Events().BeforeDelete, &TdmData::eClaims_LogBeforeDelete);
    onChange(Documents.Events().DataChange, &TdmData::dsDocumentsDataChange);
    onChange(Items.Events().DataChange, &TdmData::dsItemsDataChange);
}

void TdmData::ClientsBeforeDelete(TDataset& dataset)
{
    const QVariant key = dataset.FieldValue(QStringLiteral("CLIENT_PK"));
    const QVariantMap params{{QStringLiteral("CLIENT_PK"), key}};
    // A client with a pending claim, or with a claim still being processed, is refused through
    // StopWithError, with a separate message for each case.
    if (Exists(m_db,
               QStringLiteral("SELECT COUNT(*) FROM CLAIMS WHERE CLIENT_PK = :CLIENT_PK AND PENDING = 'T'"),
               params))
        StopWithError(QStringLiteral("This client has Pending claims and cannot be deleted!"));
    if (Exists(
            m_db,
            QStringLiteral("SELECT COUNT(*) FROM CLAIMS WHERE CLIENT_PK = :CLIENT_PK AND PROCESSING = 'T'"),
            params))
        StopWithError(
            QStringLiteral("This client has claims being processed by Medicare and cannot be deleted!"));
    // The name is recorded before the archive step, so AfterDelete can report it even when
    // archiving is skipped.
    m_deletedListName = dataset.FieldValue(QStringLiteral("LIST_NAME")).toString();
    // The flag covers one deletion: it is cleared as it is used, so the next deletion archives
    // again.
    if (m_skipArchiveOnce) {
        m_skipArchiveOnce = false;
        return;
    }
    // With no archive writer wired, the client is deleted without an archive.
    if (BackupClientData)
        BackupClientData(key.toLongLong());
}

void TdmData::ClientsAfterDelete(TDataset&)
{
    // An empty name is not reported. The name is cleared afterwards so it does not carry over into
    // the next delete.
    if (m_mainWindow && !m_deletedListName.isEmpty())
        m_mainWindow->ClientDeleted(m_deletedListName);
    m_deletedListName.clear();
}

void TdmData::ClientsAfterScroll(TDataset&)
{
    if (m_mainWindow)
        m_mainWindow->CurrentClientChanged();
}

void TdmData::DevicesBeforeDelete(TDataset& dataset)
{
    // A device named by any fitting cannot be deleted; the message points the user to deactivating
    // it instead.
    if (Exists(m_db, QStringLiteral("SELECT COUNT(*) FROM FITTINGS WHERE DEVICE_PK = :DEVICE_PK"),
               {{QStringLiteral("DEVICE_PK"), dataset.FieldValue(QStringLiteral("DEVICE_PK"))}}))
        StopWithError(QStringLiteral("This device is used in Fitting records and cannot be deleted!\r\r"
                                     "Un-tick the \"Active\" box instead..."));
}

void TdmData::ReportsBeforeEdit(TDataset& dataset)
{
    // An edit started on an empty Reports dataset is abandoned with no message.
    if (dataset.IsEmpty())
        throw ESilentAbort();
}

void TdmData::Noise_SurveysAfterInsert(TDataset& dataset)
{
    // With no main window wired, the lookup runs with an empty company name; the key it returns is
    // converted with toInt.
    const QString company = m_mainWindow ? m_mainWindow->SelectedCompany() : QString();
    dataset.FieldByName(QStringLiteral("COMPANY_PK")).SetValue(CompanyKeyByName(m_db, company).toInt());
}

void TdmData::Noise_SurveysBeforePost(TDataset& dataset)
{
    // SLC80 is exact (NUMERIC); DOSE is a DOUBLE PRECISION column.
    const TDecimal dbc = dataset.FieldByName(QStringLiteral("DBC")).AsDecimal();
    // SLC80 is DBC minus 80, floored at 0, in decimal arithmetic: DBC 92.5 gives 12.5, and DBC 75
    // gives 0.
    const TDecimal eighty = TDecimal::FromInt(80);
    dataset.FieldByName(QStringLiteral("SLC80"))
        .SetValue(QVariant::fromValue(eighty < dbc ? dbc - eighty : TDecimal::FromInt(0)));
    const double dba = dataset.FieldByName(QStringLiteral("DBA")).AsFloat();
    const double hours = dataset.FieldByName(QStringLiteral("EXPOSURE_TIME")).AsFloat();
    // DOSE is hours/8 × 10^(0.1·(DBA−70)−2). For example, 8 hours at DBA 90 gives an exponent of 0
    // and a dose of 1.0, and 4 hours at DBA 93 gives 0.5 × 10^0.3 ≈ 1.0.
    dataset.FieldByName(QStringLiteral("DOSE"))
        .SetValue(hours / 8.0 * std::pow(10.0, 0.1 * (dba - 70.0) - 2.0));
}

void TdmData::PMIBeforePost(TDataset& dataset)
{
    const QString family = dataset.FieldValue(QStringLiteral("FAMILY_NAME")).toString().trimmed();
    const QString given = dataset.FieldValue(QStringLiteral("GIVEN_NAME")).toString().trimmed();
    const QVariant dob = dataset.FieldValue(QStringLiteral("DOB"));
    // The names are trimmed, so a value made only of spaces counts as missing.
    if (family.isEmpty() || given.isEmpty() || dob.isNull())
        StopWithError(QStringLiteral("Family Name, Given Name(s) and Date of Birth must be entered!"),
                      TMessageKind::Warning);
    // The duplicate checks run only while inserting; edits of an existing row skip them.
    const bool inserting = dataset.State() == TDataset::TState::Insert;
    TField& externalId = dataset.FieldByName(QStringLiteral("EXTERNAL_ID"));
    if (inserting) {
        const QString id = externalId.AsString().trimmed();
        // A non-empty External ID already present in EXTERNAL_CLIENTS leads to a question; unless
        // the answer lets the save go ahead, ESilentAbort ends the post with no further message.
        if (!id.isEmpty() &&
            Exists(m_db, QStringLiteral("SELECT COUNT(*) FROM EXTERNAL_CLIENTS WHERE EXTERNAL_ID = :ID"),
                   {{QStringLiteral("ID"), id}}) &&
            !AskChoice(QStringLiteral("There is already a client with this External ID...\r\rSave anyway?"),
                       TMessageKind::Question, QStringLiteral("&Yes;&No")))
            throw ESilentAbort();
        // The trimmed names are compared case-insensitively and DOB exactly, so "smith" and "jo"
        // match a stored "SMITH" and "Jo" with the same date of birth.
        if (Exists(m_db,
                   QStringLiteral("SELECT COUNT(*) FROM EXTERNAL_CLIENTS WHERE UPPER(FAMILY_NAME) = "
                                  "UPPER(CAST(:FAMILY AS VARCHAR(30))) AND UPPER(GIVEN_NAME) = "
                                  "UPPER(CAST(:GIVEN AS VARCHAR(30))) AND DOB = :DOB"),
                   {{QStringLiteral("FAMILY"), family},
                    {QStringLiteral("GIVEN"), given},
                    {QStringLiteral("DOB"), dob}}) &&
            !AskChoice(QStringLiteral(
                           "There is already a client with this name and date of birth...\r\rSave anyway?"),
                       TMessageKind::Question, QStringLiteral("&Yes;&No")))
            throw ESilentAbort();
    } else if (externalId.AsString().trimmed().isEmpty()) {
        // When editing, an External ID of only blanks becomes null rather than being stored as
        // blank text.
        externalId.Clear();
    }
}

void TdmData::Address_BookBeforePost(TDataset& dataset)
{
    TField& given = dataset.FieldByName(QStringLiteral("GIVEN_NAME"));
    // An empty given name is stored as a single space, so the column never receives empty text
    // from this dataset.
    if (given.AsString().isEmpty())
        given.SetValue(QStringLiteral(" "));
}

void TdmData::Address_BookAfterPost(TDataset&)
{
    // Address_List is re-read using the SQL in the table SQL folder.
    RefreshDataset(Address_List, m_tableSqlFolder);
}

void TdmData::CompaniesAfterPost(TDataset&)
{
    if (m_mainWindow)
        m_mainWindow->CompaniesChanged();
}

void TdmData::PractitionersAfterPost(TDataset&)
{
    RefreshDataset(Practitioner_List, m_tableSqlFolder);
    RefreshDataset(Claim_Practitioner_List, m_tableSqlFolder);
}

void TdmData::SitesAfterPost(TDataset&)
{
    // The main window is told first, then Site_Addresses is re-read.
    if (m_mainWindow)
        m_mainWindow->LocationsChanged();
    RefreshDataset(Site_Addresses, m_tableSqlFolder);
}

void TdmData::eClaims_LogBeforeEdit(TDataset& dataset)
{
    // Changing a batch log row needs the user's confirmation; when AskChoice returns true, the
    // edit is abandoned with no further message.
    if (AskChoice(BatchQuestion(dataset, "This may be one of the worst ideas you have had all day!",
                                "change Batch %1 in the Batch Log?"),
                  TMessageKind::Question, QStringLiteral("&No;&Yes")))
        throw ESilentAbort();
}

void TdmData::eClaims_LogBeforeDelete(TDataset& dataset)
{
    // Deleting a batch log row is guarded in the same way as editing one, with a stronger warning.
    if (AskChoice(BatchQuestion(dataset, "This may well be the worst idea you have had all day!",
                                "delete Batch %1 from the Batch Log?"),
                  TMessageKind::Question, QStringLiteral("&No;&Yes")))
        throw ESilentAbort();
}

void TdmData::dsDocumentsDataChange(TDataset& dataset, TField*)
{
    // Data changes can arrive while the dataset is closed; field values are not read then.
    if (!dataset.IsOpen())
        return;
    const QString path = dataset.FieldValue(QStringLiteral("DOCUMENT_PATH")).toString();
    // The View Document command follows whether a path is present, whatever the dataset's state.
    if (m_mainWindow)
        m_mainWindow->EnableViewDocument(!path.isEmpty());
    if (!dataset.IsEditing() || path.isEmpty())
        return;
    TField& name = dataset.FieldByName(QStringLiteral("DOCUMENT_NAME"));
    // Only the placeholder name, in any letter case, is replaced, so a name the user has typed is
    // kept.
    if (name.AsString().compare(QLatin1String("New Document"), Qt::CaseInsensitive) == 0) {
        // Paths may come from Windows workstations, so either separator ends a folder.
        const qsizetype cut =
            std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
        // For "C:\Docs\letter.pdf" the cut is at the last backslash, giving "letter.pdf"; with no
        // separator the cut is -1 and the whole path is used.
        name.SetValue(path.mid(cut + 1));
    }
}

void TdmData::dsItemsDataChange(TDataset& dataset, TField* field)
{
    // Only switching a flag on during an edit triggers the rules; switching one off changes no
    // other flag.
    if (!field || !dataset.IsEditing() || !field->AsBoolean())
        return;
    // Every rule is scanned, and the one whose Flag matches the changed field applies. For
    // example, ticking SPARE_ITEM sets FITTING_ITEM and clears REPLACEMENT_ITEM, REPROGRAM_ITEM,
    // REHAB_ITEM and TEST_ITEM.
    for (const TItemKindRule& rule : ItemKindRules()) {
        if (field->FieldName() != QLatin1String(rule.Flag))
            continue;
        for (const char* name : rule.SetTrue)
            SetFlag(dataset, name, true);
        for (const char* name : rule.SetFalse)
            SetFlag(dataset, name, false);
    }
}
