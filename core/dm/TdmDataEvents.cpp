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

bool Exists(TConnection& db, const QString& sql, const QVariantMap& params)
{
    return ScalarQuery(db, sql, params).toLongLong() > 0;
}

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
    if (field.AsBoolean() != value || field.IsNull())
        field.SetAsBoolean(value);
}

QString BatchQuestion(const TDataset& dataset, const char* opening, const char* action)
{
    return QString::fromLatin1(opening) +
           QStringLiteral(
               "\rIt might be a good idea to contact Corvanel Support first...\r\rAre you SURE you "
               "want to ") +
           QString::fromLatin1(action).arg(dataset.FieldValue(QStringLiteral("BATCH_NUMBER")).toString());
}

} // namespace

void TdmData::InstallEvents()
{
    auto bind = [this](void (TdmData::*handler)(TDataset&)) {
        return [this, handler](TDataset& dataset) { (this->*handler)(dataset); };
    };
    auto newRecord = [this](TDataset& ds) { m_rules.NewRecord(ds); };
    auto beforePost = [this](TDataset& ds) { m_rules.BeforePost(ds); };

    // The datasets bound to the common new-row and before-post rules.
    for (TDataset* dataset : {&Clients, &Claims, &Fittings, &Notes, &Recalls, &Repairs, &Orders,
                              &Consumable_Issues, &Documents, &MailOuts, &Reports, &eClaims_Log, &qBrowse}) {
        dataset->Events().NewRecord = newRecord;
        dataset->Events().BeforePost = beforePost;
    }
    // Test records and report copies belong to the current report and client.
    for (TDataset* dataset :
         {&Reports_PTA, &Reports_Speech, &Reports_Impedance, &Reports_ABR, &Reports_ECoG, &Reports_Copies}) {
        dataset->Events().NewRecord = [this](TDataset& ds) { m_rules.Reports_CopiesNewRecord(ds); };
        dataset->Events().BeforeInsert = [this](TDataset& ds) { m_rules.Reports_CopiesBeforeInsert(ds); };
        dataset->Events().BeforePost = beforePost;
    }

    Clients.Events().BeforeDelete = bind(&TdmData::ClientsBeforeDelete);
    Clients.Events().AfterDelete = bind(&TdmData::ClientsAfterDelete);
    Clients.Events().AfterScroll = bind(&TdmData::ClientsAfterScroll);
    Devices.Events().BeforeDelete = bind(&TdmData::DevicesBeforeDelete);
    Reports.Events().BeforeEdit = bind(&TdmData::ReportsBeforeEdit);
    Noise_Surveys.Events().AfterInsert = bind(&TdmData::Noise_SurveysAfterInsert);
    Noise_Surveys.Events().BeforePost = bind(&TdmData::Noise_SurveysBeforePost);
    PMI.Events().BeforePost = bind(&TdmData::PMIBeforePost);
    Address_Book.Events().BeforePost = bind(&TdmData::Address_BookBeforePost);
    Address_Book.Events().AfterPost = bind(&TdmData::Address_BookAfterPost);
    Address_Book.Events().AfterEdit = bind(&TdmData::Address_BookAfterPost);
    Companies.Events().AfterPost = bind(&TdmData::CompaniesAfterPost);
    Practitioners.Events().AfterPost = bind(&TdmData::PractitionersAfterPost);
    Practitioners.Events().AfterDelete = bind(&TdmData::PractitionersAfterPost);
    for (TDataset* dataset : {&Sites, &ClientLocation}) {
        dataset->Events().AfterPost = bind(&TdmData::SitesAfterPost);
        dataset->Events().AfterDelete = bind(&TdmData::SitesAfterPost);
    }
    eClaims_Log.Events().BeforeEdit = bind(&TdmData::eClaims_LogBeforeEdit);
    eClaims_Log.Events().BeforeDelete = bind(&TdmData::eClaims_LogBeforeDelete);
    Documents.Events().DataChange = [this](TDataset& ds, TField* field) { dsDocumentsDataChange(ds, field); };
    Items.Events().DataChange = [this](TDataset& ds, TField* field) { dsItemsDataChange(ds, field); };
}

void TdmData::ClientsBeforeDelete(TDataset& dataset)
{
    const QVariant key = dataset.FieldValue(QStringLiteral("CLIENT_PK"));
    const QVariantMap params{{QStringLiteral("CLIENT_PK"), key}};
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
    m_deletedListName = dataset.FieldValue(QStringLiteral("LIST_NAME")).toString();
    if (m_skipArchiveOnce) {
        m_skipArchiveOnce = false;
        return;
    }
    if (BackupClientData)
        BackupClientData(key.toLongLong());
}

void TdmData::ClientsAfterDelete(TDataset&)
{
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
    if (Exists(m_db, QStringLiteral("SELECT COUNT(*) FROM FITTINGS WHERE DEVICE_PK = :DEVICE_PK"),
               {{QStringLiteral("DEVICE_PK"), dataset.FieldValue(QStringLiteral("DEVICE_PK"))}}))
        StopWithError(QStringLiteral("This device is used in Fitting records and cannot be deleted!\r\r"
                                     "Un-tick the \"Active\" box instead..."));
}

void TdmData::ReportsBeforeEdit(TDataset& dataset)
{
    if (dataset.IsEmpty())
        throw ESilentAbort();
}

void TdmData::Noise_SurveysAfterInsert(TDataset& dataset)
{
    const QString company = m_mainWindow ? m_mainWindow->SelectedCompany() : QString();
    dataset.FieldByName(QStringLiteral("COMPANY_PK")).SetValue(CompanyKeyByName(m_db, company).toInt());
}

void TdmData::Noise_SurveysBeforePost(TDataset& dataset)
{
    // SLC80 is exact (NUMERIC); DOSE is a DOUBLE PRECISION column.
    const TDecimal dbc = dataset.FieldByName(QStringLiteral("DBC")).AsDecimal();
    const TDecimal eighty = TDecimal::FromInt(80);
    dataset.FieldByName(QStringLiteral("SLC80"))
        .SetValue(QVariant::fromValue(eighty < dbc ? dbc - eighty : TDecimal::FromInt(0)));
    const double dba = dataset.FieldByName(QStringLiteral("DBA")).AsFloat();
    const double hours = dataset.FieldByName(QStringLiteral("EXPOSURE_TIME")).AsFloat();
    dataset.FieldByName(QStringLiteral("DOSE"))
        .SetValue(hours / 8.0 * std::pow(10.0, 0.1 * (dba - 70.0) - 2.0));
    m_rules.BeforePost(dataset);
}

void TdmData::PMIBeforePost(TDataset& dataset)
{
    const QString family = dataset.FieldValue(QStringLiteral("FAMILY_NAME")).toString().trimmed();
    const QString given = dataset.FieldValue(QStringLiteral("GIVEN_NAME")).toString().trimmed();
    const QVariant dob = dataset.FieldValue(QStringLiteral("DOB"));
    if (family.isEmpty() || given.isEmpty() || dob.isNull())
        StopWithError(QStringLiteral("Family Name, Given Name(s) and Date of Birth must be entered!"),
                      TMessageKind::Warning);
    const bool inserting = dataset.State() == TDataset::TState::Insert;
    TField& externalId = dataset.FieldByName(QStringLiteral("EXTERNAL_ID"));
    if (inserting) {
        const QString id = externalId.AsString().trimmed();
        if (!id.isEmpty() &&
            Exists(m_db, QStringLiteral("SELECT COUNT(*) FROM EXTERNAL_CLIENTS WHERE EXTERNAL_ID = :ID"),
                   {{QStringLiteral("ID"), id}}) &&
            !AskChoice(QStringLiteral("There is already a client with this External ID...\r\rSave anyway?"),
                       TMessageKind::Question, QStringLiteral("&Yes;&No")))
            throw ESilentAbort();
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
        externalId.Clear();
    }
    m_rules.BeforePost(dataset);
}

void TdmData::Address_BookBeforePost(TDataset& dataset)
{
    TField& given = dataset.FieldByName(QStringLiteral("GIVEN_NAME"));
    if (given.AsString().isEmpty())
        given.SetValue(QStringLiteral(" "));
}

void TdmData::Address_BookAfterPost(TDataset&)
{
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
    if (m_mainWindow)
        m_mainWindow->LocationsChanged();
    RefreshDataset(Site_Addresses, m_tableSqlFolder);
}

void TdmData::eClaims_LogBeforeEdit(TDataset& dataset)
{
    if (AskChoice(BatchQuestion(dataset, "This may be one of the worst ideas you have had all day!",
                                "change Batch %1 in the Batch Log?"),
                  TMessageKind::Question, QStringLiteral("&No;&Yes")))
        throw ESilentAbort();
}

void TdmData::eClaims_LogBeforeDelete(TDataset& dataset)
{
    if (AskChoice(BatchQuestion(dataset, "This may well be the worst idea you have had all day!",
                                "delete Batch %1 from the Batch Log?"),
                  TMessageKind::Question, QStringLiteral("&No;&Yes")))
        throw ESilentAbort();
}

void TdmData::dsDocumentsDataChange(TDataset& dataset, TField*)
{
    if (!dataset.IsOpen())
        return;
    const QString path = dataset.FieldValue(QStringLiteral("DOCUMENT_PATH")).toString();
    if (m_mainWindow)
        m_mainWindow->EnableViewDocument(!path.isEmpty());
    if (!dataset.IsEditing() || path.isEmpty())
        return;
    TField& name = dataset.FieldByName(QStringLiteral("DOCUMENT_NAME"));
    if (name.AsString().compare(QLatin1String("New Document"), Qt::CaseInsensitive) == 0) {
        // Paths may come from Windows workstations, so either separator ends a folder.
        const qsizetype cut =
            std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
        name.SetValue(path.mid(cut + 1));
    }
}

void TdmData::dsItemsDataChange(TDataset& dataset, TField* field)
{
    if (!field || !dataset.IsEditing() || !field->AsBoolean())
        return;
    for (const TItemKindRule& rule : ItemKindRules()) {
        if (field->FieldName() != QLatin1String(rule.Flag))
            continue;
        for (const char* name : rule.SetTrue)
            SetFlag(dataset, name, true);
        for (const char* name : rule.SetFalse)
            SetFlag(dataset, name, false);
    }
}
