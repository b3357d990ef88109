#include "core/dm/TdmData.h"

#include "core/data/DatasetRoutines.h"
#include "core/db/TConnection.h"
#include "core/dm/TableRules.h"

#include <stdexcept>

namespace {

QString Slashed(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool IsActive(const TDataset& dataset, int row)
{
    return dataset.StoredValue(row, QStringLiteral("IS_ACTIVE")).toString() == QLatin1String("T");
}

bool HasText(const TDataset& dataset, int row, const char* field)
{
    return !dataset.StoredValue(row, QString::fromLatin1(field)).toString().trimmed().isEmpty();
}

} // namespace

TdmData::TdmData(TConnection& db, const QString& tableSqlFolder, QObject* parent)
    : QObject(parent), m_db(db), m_session(db), m_tableSqlFolder(Slashed(tableSqlFolder))
{
    setObjectName(QStringLiteral("dmData"));
    DeclareTableRules(m_session);
    DefineDatasets();
    m_rules.SetClients(&Clients);
    m_rules.SetReports(&Reports);
    InstallEvents();
}

TdmData::~TdmData()
{
    // Details first, so that no master closes under an open detail.
    for (auto it = m_all.rbegin(); it != m_all.rend(); ++it)
        (*it)->Close();
    m_session.Release();
}

void TdmData::SetTableSqlFolder(const QString& folder)
{
    m_tableSqlFolder = Slashed(folder);
}

TDataset& TdmData::Dataset(const QString& name)
{
    TDataset* dataset = m_byName.value(name.toUpper());
    if (!dataset)
        throw std::invalid_argument(("No dataset " + name).toStdString());
    return *dataset;
}

QList<TDataset*> TdmData::OpenAtStart()
{
    QList<TDataset*> list = m_openAtStart;
    if (m_options.UsePMI)
        list << &PMI;
    return list;
}

void TdmData::Define(TDataset& dataset, const QString& sql, int flags, TDataset* master,
                     const QStringList& keys)
{
    dataset.SetSql(sql);
    if (master)
        dataset.SetMaster(master, keys);
    dataset.SetReadOnly(flags & ReadOnly);
    if (flags & Open)
        m_openAtStart << &dataset;
    m_all << &dataset;
    m_byName.insert(dataset.Name().toUpper(), &dataset);
}

void TdmData::DefineDatasets()
{
    const QStringList client{QStringLiteral("CLIENT_PK")};
    const QStringList report{QStringLiteral("REPORT_PK")};
    const QString clientAddress = QStringLiteral(
        "CLIENT_PK, EXTERNAL_ID, LOOKUP_ID, DOB, ADDRESS_LINE_1, ADDRESS_LINE_2, CITY, POSTCODE, PHONE_1, "
        "PHONE_2, LIST_NAME, ADDRESS_NAME, OBJECT_ID, COALESCE(ADDRESS_LINE_1, '') || ' ' || "
        "COALESCE(ADDRESS_LINE_2, '') || ' ' || COALESCE(CITY, '') AS ADDRESS");

    // Client and client-owned data.
    // LIST_NAME, then CLIENT_PK, written as the expression of the index that keeps this order.
    const QString clientOrder = QStringLiteral(
        " ORDER BY COALESCE(FAMILY_NAME, '') || ', ' || COALESCE(GIVEN_NAME, '') || ASCII_CHAR(1) || "
        "LPAD(CLIENT_PK, 10, '0')");
    Define(Clients, "SELECT * FROM CLIENTS" + clientOrder, Open);
    Clients.SetBlankIsNull(true);
    Define(Client_Lookup, "SELECT " + clientAddress + " FROM CLIENTS" + clientOrder, Open | ReadOnly);
    Define(
        Claims,
        QStringLiteral("SELECT * FROM CLAIMS WHERE CLIENT_PK = :CLIENT_PK ORDER BY SERVICE_DATE DESC, ITEM"),
        Open, &Clients, client);
    Define(Claim_List,
           QStringLiteral("SELECT C.CLAIM_PK, C.CLIENT_PK, C.SERVICE_DATE, C.ITEM, L.LIST_NAME FROM CLAIMS C "
                          "JOIN CLIENTS L ON L.CLIENT_PK = C.CLIENT_PK WHERE C.CLIENT_PK = :CLIENT_PK "
                          "ORDER BY C.SERVICE_DATE DESC, C.ITEM"),
           Open | ReadOnly, &Clients, client);
    Define(
        Fittings,
        QStringLiteral("SELECT * FROM FITTINGS WHERE CLIENT_PK = :CLIENT_PK ORDER BY DATE_FITTED DESC, EAR"),
        Open, &Clients, client);
    Define(Fitting_List,
           QStringLiteral("SELECT F.FITTING_PK, F.CLIENT_PK, F.SERIAL_NUMBER, L.LIST_NAME FROM FITTINGS F "
                          "JOIN CLIENTS L ON L.CLIENT_PK = F.CLIENT_PK WHERE F.CLIENT_PK = :CLIENT_PK "
                          "ORDER BY F.SERIAL_NUMBER"),
           Open | ReadOnly, &Clients, client);
    Define(OwnerList,
           QStringLiteral("SELECT F.FITTING_PK, F.CLIENT_PK, F.SERIAL_NUMBER, L.LIST_NAME FROM FITTINGS F "
                          "JOIN CLIENTS L ON L.CLIENT_PK = F.CLIENT_PK "
                          "WHERE F.SERIAL_NUMBER IS NOT NULL AND F.SERIAL_NUMBER <> '' "
                          "ORDER BY F.SERIAL_NUMBER"),
           Open | ReadOnly);
    Define(Notes, QStringLiteral("SELECT * FROM NOTES WHERE CLIENT_PK = :CLIENT_PK ORDER BY NOTE_DATE DESC"),
           Open, &Clients, client);
    Define(Recalls,
           QStringLiteral(
               "SELECT * FROM RECALLS WHERE CLIENT_PK = :CLIENT_PK ORDER BY INITIATED DESC, RECALL_CODE"),
           Open, &Clients, client);
    Define(Repairs,
           QStringLiteral(
               "SELECT * FROM REPAIRS WHERE CLIENT_PK = :CLIENT_PK ORDER BY DATE_SENT DESC, SERIAL_NUMBER"),
           Open, &Clients, client);
    Define(Orders,
           QStringLiteral("SELECT * FROM ORDERS WHERE CLIENT_PK = :CLIENT_PK ORDER BY DATE_ORDERED DESC"),
           Open, &Clients, client);
    Define(Consumable_Issues,
           QStringLiteral(
               "SELECT * FROM CONSUMABLE_ISSUES WHERE CLIENT_PK = :CLIENT_PK ORDER BY DATE_ISSUED DESC"),
           Open, &Clients, client);
    Define(Documents,
           QStringLiteral("SELECT * FROM DOCUMENTS WHERE CLIENT_PK = :CLIENT_PK ORDER BY DOCUMENT_PK"), Open,
           &Clients, client);
    Define(MailOuts,
           QStringLiteral("SELECT CLIENT_PK, DATE_SENT, TEMPLATE FROM MAIL_OUTS WHERE CLIENT_PK = :CLIENT_PK "
                          "ORDER BY DATE_SENT DESC, TEMPLATE"),
           Open, &Clients, client);
    Define(Client_Notes,
           QStringLiteral("SELECT N.*, T.DESCRIPTION, P.PRACTITIONER_NUMBER, "
                          "P.GIVEN_NAME || ' ' || P.FAMILY_NAME AS PRACTITIONER FROM NOTES N "
                          "LEFT JOIN NOTES_TYPE T ON T.CODE = N.NOTE_TYPE "
                          "LEFT JOIN PRACTITIONERS P ON P.PRACTITIONER_PK = N.PRACTITIONER_PK "
                          "WHERE N.CLIENT_PK = :CLIENT_PK ORDER BY N.NOTE_DATE DESC"),
           ReadOnly, &Clients, client);
    Define(
        Appointments,
        QStringLiteral("SELECT E.EVENT_PK, E.RESOURCE_PK, E.EVENT_START, E.EVENT_STATUS, "
                       "E.EVENT_LABEL AS COLOUR, COALESCE((SELECT FIRST 1 L.CAPTION FROM CALENDAR_LABELS L "
                       "WHERE L.COLOUR = E.EVENT_LABEL), E.CAPTION) AS CATEGORY FROM CALENDAR E "
                       "WHERE E.CLIENT_PK = :CLIENT_PK AND E.USE_EXTERNAL_ID = 'F' "
                       "ORDER BY E.EVENT_START DESC"),
        Open | ReadOnly, &Clients, client);
    Define(ClientLocation, QStringLiteral("SELECT * FROM SITES WHERE SITE_PK = :SITE_PK"), None, &Clients,
           {QStringLiteral("SITE_PK")});
    // Opened at start only when the practice keeps external clients (OpenAtStart adds it).
    Define(PMI,
           "SELECT " + clientAddress + ", FAMILY_NAME, GIVEN_NAME FROM EXTERNAL_CLIENTS ORDER BY LIST_NAME",
           None);
    PMI.SetBlankIsNull(true);

    // Reports.
    Define(Reports,
           QStringLiteral("SELECT * FROM REPORTS WHERE CLIENT_PK = :CLIENT_PK ORDER BY TEST_DATE DESC"), Open,
           &Clients, client);
    const std::pair<TDataset*, const char*> tests[] = {{&Reports_PTA, "REPORTS_PTA"},
                                                       {&Reports_Speech, "REPORTS_SPEECH"},
                                                       {&Reports_Impedance, "REPORTS_IMPEDANCE"},
                                                       {&Reports_ABR, "REPORTS_ABR"},
                                                       {&Reports_ECoG, "REPORTS_ECOG"},
                                                       {&Reports_Copies, "REPORTS_COPIES"}};
    for (const auto& [dataset, table] : tests)
        Define(*dataset,
               QStringLiteral("SELECT * FROM %1 WHERE REPORT_PK = :REPORT_PK").arg(QLatin1String(table)),
               Open, &Reports, report);
    Define(
        CopiesTo,
        QStringLiteral("SELECT C.ADDRESS_PK, A.ADDRESS_LINE_1, A.ADDRESS_LINE_2, A.CITY, A.POSTCODE, A.FAX, "
                       "A.EMAIL_ADDRESS, A.USE_EMAIL, A.PDF_KEY, A.ADDRESS_NAME, A.TITLE_NAME "
                       "FROM REPORTS_COPIES C JOIN ADDRESS_BOOK A ON A.ADDRESS_PK = C.ADDRESS_PK "
                       "WHERE C.REPORT_PK = :REPORT_PK AND C.EMAIL = 'F'"),
        Open | ReadOnly, &Reports, report);
    Define(Report_By, QStringLiteral("SELECT * FROM PRACTITIONERS WHERE PRACTITIONER_PK = :PRACTITIONER_PK"),
           Open | ReadOnly, &Reports, {QStringLiteral("PRACTITIONER_PK")});
    Define(CoSigned, QStringLiteral("SELECT * FROM PRACTITIONERS WHERE PRACTITIONER_PK = :COSIGNED_PK"),
           Open | ReadOnly, &Reports, {QStringLiteral("COSIGNED_PK")});
    Define(Referred_By,
           QStringLiteral("SELECT ADDRESS_PK, ADDRESS_NAME, TITLE_NAME, EMAIL_ADDRESS FROM ADDRESS_BOOK "
                          "WHERE ADDRESS_PK = :ADDRESS_PK"),
           Open | ReadOnly, &Reports, {QStringLiteral("ADDRESS_PK")});

    // Lists: the whole table in its listing order.
    const struct
    {
        TDataset* Dataset;
        const char* Sql;
        int Flags;
    } lists[] = {
        {&Account_Map, "SELECT * FROM ACCOUNT_MAP ORDER BY ITEM", Open},
        {&Address_Book, "SELECT * FROM ADDRESS_BOOK ORDER BY LIST_NAME", Open},
        {&Address_List,
         "SELECT ADDRESS_PK, LIST_NAME, COALESCE(ADDRESS_LINE_1, '') || ' ' || COALESCE(ADDRESS_LINE_2, '') "
         "|| "
         "' ' || COALESCE(CITY, '') AS ADDRESS FROM ADDRESS_BOOK WHERE IS_ACTIVE = 'T' "
         "ORDER BY LIST_NAME, ADDRESS",
         Open | ReadOnly},
        {&Audiogram_Type, "SELECT * FROM AUDIOGRAM_TYPE ORDER BY CODE", Open},
        {&Authorised_Persons, "SELECT * FROM AUTHORISED_PERSONS ORDER BY NAME", Open},
        {&Battery_Sizes, "SELECT * FROM BATTERY_SIZES ORDER BY BATTERY_SIZE", Open},
        {&Calendar_Holidays, "SELECT * FROM CALENDAR_HOLIDAYS ORDER BY HOLIDAY_DATE", Open},
        {&Calendar_Labels, "SELECT * FROM CALENDAR_LABELS ORDER BY LIST_ORDER", Open},
        {&Calendar_Views, "SELECT * FROM CALENDAR_VIEWS ORDER BY VIEW_NAME", Open},
        {&Client_Type, "SELECT * FROM CLIENT_TYPE ORDER BY CODE", None},
        {&Colours, "SELECT * FROM COLOURS ORDER BY DESCRIPTION", Open},
        {&Companies, "SELECT * FROM COMPANIES ORDER BY COMPANY_NAME", Open},
        {&Connectors, "SELECT * FROM CONNECTORS ORDER BY CODE", Open},
        {&Consumables, "SELECT * FROM CONSUMABLES ORDER BY DESCRIPTION", Open},
        {&Devices, "SELECT * FROM DEVICES ORDER BY MODEL, SUPPLIER_PK", Open},
        {&Devices_Technology, "SELECT * FROM DEVICES_TECHNOLOGY ORDER BY CODE", Open},
        {&eClaims_Errors, "SELECT * FROM ECLAIMS_ERRORS ORDER BY ERROR_CODE", Open},
        {&eClaims_Log, "SELECT * FROM ECLAIMS_LOG ORDER BY MINOR_CSID, BATCH_NUMBER DESC", Open},
        {&Fittings_Status, "SELECT * FROM FITTINGS_STATUS ORDER BY CODE", Open},
        {&Fittings_Type, "SELECT * FROM FITTINGS_TYPE ORDER BY CODE", Open},
        {&FittingsWhyMonaural, "SELECT * FROM FITTINGS_WHY_MONAURAL ORDER BY CODE", None},
        {&Industrial_Letters, "SELECT * FROM INDUSTRIAL_LETTERS ORDER BY CLASSIFICATION", Open},
        {&Insurance_Companies, "SELECT * FROM INSURANCE_COMPANIES ORDER BY COMPANY_NAME", Open},
        {&Items, "SELECT * FROM ITEMS ORDER BY SCHEDULE_DATE DESC, ITEM", Open},
        {&Minor_CSIDs, "SELECT * FROM MINOR_CSIDS ORDER BY MINOR_CSID", Open},
        {&Notes_Type, "SELECT * FROM NOTES_TYPE ORDER BY CODE", Open},
        {&OHS_Fees, "SELECT * FROM OHS_FEES ORDER BY SCHEDULE_DATE", Open},
        {&Orders_Client_Type, "SELECT * FROM ORDERS_CLIENT_TYPE ORDER BY CODE", Open},
        {&Orders_Forms, "SELECT * FROM ORDERS_FORMS ORDER BY FORM_NAME", Open},
        {&Orders_Material, "SELECT * FROM ORDERS_MATERIAL ORDER BY CODE", Open},
        {&Orders_Order_Code, "SELECT * FROM ORDERS_ORDER_CODE ORDER BY CODE", Open},
        {&Orders_Order_Type, "SELECT * FROM ORDERS_ORDER_TYPE ORDER BY CODE", Open},
        {&Orders_Shell, "SELECT * FROM ORDERS_SHELL ORDER BY CODE", Open},
        {&Orders_Style, "SELECT * FROM ORDERS_STYLE ORDER BY CODE", Open},
        {&Orders_Third_Party, "SELECT * FROM ORDERS_THIRD_PARTY ORDER BY CODE", Open},
        {&Orders_Tubing, "SELECT * FROM ORDERS_TUBING ORDER BY CODE", Open},
        {&Orders_Vent, "SELECT * FROM ORDERS_VENT ORDER BY CODE", Open},
        {&Orders_Wax, "SELECT * FROM ORDERS_WAX ORDER BY CODE", Open},
        {&Postcodes, "SELECT * FROM POSTCODES ORDER BY LOCATION, POSTCODE", Open},
        {&Practitioners, "SELECT * FROM PRACTITIONERS ORDER BY LIST_NAME", Open},
        {&Program_Defaults, "SELECT * FROM PROGRAM_DEFAULTS", Open},
        {&Provider_Numbers, "SELECT * FROM PROVIDER_NUMBERS ORDER BY PROVIDER_NUMBER", Open},
        {&Recalls_Code, "SELECT * FROM RECALLS_CODE ORDER BY CODE", Open},
        {&Receivers, "SELECT * FROM RECEIVERS ORDER BY CODE", Open},
        {&Resources, "SELECT * FROM CALENDAR_RESOURCES ORDER BY CAPTION", Open},
        {&Sites, "SELECT * FROM SITES ORDER BY LOCATION", Open},
        {&Suppliers, "SELECT * FROM SUPPLIERS ORDER BY SUPPLIER", Open},
        {&Tags, "SELECT * FROM TAGS ORDER BY DESCRIPTION", Open},
        {&Templates, "SELECT * FROM TEMPLATES ORDER BY TEMPLATE_NAME, TEMPLATE_TYPE", Open},
        {&Tiers, "SELECT * FROM TIERS ORDER BY SCHEDULE_DATE DESC, CODE", Open},
        {&Tips, "SELECT * FROM TIPS ORDER BY CODE", Open},
        {&Titles, "SELECT * FROM TITLES ORDER BY TITLE", Open},
        {&Tympanogram_Type, "SELECT * FROM TYMPANOGRAM_TYPE ORDER BY CODE", Open},
        {&Word_Lists, "SELECT * FROM WORD_LISTS ORDER BY CODE", Open},
        {&Noise_Surveys,
         "SELECT * FROM NOISE_SURVEYS WHERE COMPANY_PK = :COMPANY_PK AND SURVEY_DATE BETWEEN :START_DATE AND "
         ":END_DATE ORDER BY SURVEY_DATE DESC, SITE",
         Open},

        // Derived lists.
        {&Practitioner_List,
         "SELECT PRACTITIONER_PK, PRACTITIONER_NUMBER, LIST_NAME, QUALIFIED_NAME FROM PRACTITIONERS "
         "WHERE IS_ACTIVE = 'T' ORDER BY LIST_NAME",
         Open | ReadOnly},
        {&Claim_Practitioner_List,
         "SELECT PRACTITIONER_PK, PRACTITIONER_NUMBER, LIST_NAME, QUALIFIED_NAME FROM PRACTITIONERS "
         "WHERE IS_ACTIVE = 'T' AND PRACTITIONER_NUMBER IS NOT NULL AND PRACTITIONER_NUMBER <> '' "
         "ORDER BY LIST_NAME",
         Open | ReadOnly},
        {&Site_Addresses,
         "SELECT * FROM SITES WHERE SITE_NUMBER IS NOT NULL AND SITE_NUMBER <> '' ORDER BY DELIVERY_ADDRESS",
         Open | ReadOnly},
        {&Tier_List, "SELECT DISTINCT CODE, TIER, DESCRIPTION FROM TIERS WHERE IS_ACTIVE = 'T' ORDER BY CODE",
         Open | ReadOnly},
        {&Active_Resources, "SELECT * FROM CALENDAR_RESOURCES WHERE IS_ACTIVE = 'T' ORDER BY CAPTION",
         Open | ReadOnly},
        {&Active_Provider_Numbers,
         "SELECT * FROM PROVIDER_NUMBERS WHERE IS_ACTIVE = 'T' ORDER BY PROVIDER_NUMBER", Open | ReadOnly},
        {&Active_Minor_CSIDs,
         "SELECT * FROM MINOR_CSIDS WHERE IS_ACTIVE = 'T' AND PROVIDER_NUMBER = :PROVIDER_NUMBER "
         "ORDER BY MINOR_CSID",
         Open | ReadOnly},
        {&Table_List,
         "SELECT TRIM(RDB$RELATION_NAME) AS TABLE_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND "
         "RDB$VIEW_BLR IS NULL AND RDB$RELATION_NAME <> 'USER_ACCESS' ORDER BY 1",
         Open | ReadOnly},
        {&Roles,
         "SELECT DISTINCT TRIM(RDB$USER) AS RDB$USER, TRIM(RDB$RELATION_NAME) AS ROLE_NAME "
         "FROM RDB$USER_PRIVILEGES WHERE RDB$PRIVILEGE = 'M' AND RDB$RELATION_NAME IN ('ADMINISTRATOR', "
         "'POWER') ORDER BY 1, 2",
         Open | ReadOnly},
        {&qryPostcode, "SELECT POSTCODE FROM POSTCODES WHERE LOCATION = :LOCATION ORDER BY POSTCODE",
         Open | ReadOnly},

        // Schedule and provider queries.
        {&ActiveFees, "SELECT * FROM OHS_FEES WHERE SCHEDULE_DATE = :SCHEDULE_DATE", Open | ReadOnly},
        {&ActiveItems,
         "SELECT * FROM ITEMS WHERE SCHEDULE_DATE = :SCHEDULE_DATE AND IS_ACTIVE = 'T' ORDER BY ITEM",
         Open | ReadOnly},
        {&ActiveItem,
         "SELECT * FROM ITEMS WHERE SCHEDULE_DATE = :SCHEDULE_DATE AND ITEM = :ITEM AND IS_ACTIVE = 'T'",
         Open | ReadOnly},
        {&ActiveTiers, "SELECT * FROM TIERS WHERE SCHEDULE_DATE = :SCHEDULE_DATE ORDER BY CODE",
         Open | ReadOnly},
        {&Default_Provider,
         "SELECT P.PROVIDER_NUMBER, P.COMPANY, P.TRADING_NAME, P.CONTRACTOR, P.ABN, P.ABN_EXTENSION, "
         "COALESCE(P.COMPANY, '') || ' ' || COALESCE(P.ABN, '') AS COMPANY_ABN, P.GST_EXEMPT, "
         "P.GST_REGISTERED, P.STREET_ADDRESS, P.POSTAL_ADDRESS, P.DELIVERY_ADDRESS, P.PHONE, P.FAX, P.EMAIL, "
         "P.URL, (SELECT FIRST 1 R.PRACTITIONER_PK FROM PRACTITIONERS R WHERE R.PRACTITIONER_NUMBER = "
         "M.DEFAULT_PRACTITIONER) AS DEFAULT_PRACTITIONER, (SELECT FIRST 1 S.SITE_PK FROM SITES S WHERE "
         "S.SITE_NUMBER = M.DEFAULT_SITE) AS DEFAULT_SITE, M.MINOR_CSID, M.DEFAULT_AUTHORISED_PERSON "
         "FROM PROVIDER_NUMBERS P LEFT JOIN MINOR_CSIDS M ON M.PROVIDER_NUMBER = P.PROVIDER_NUMBER AND "
         "M.MINOR_CSID = P.DEFAULT_MINOR_CSID WHERE P.PROVIDER_NUMBER = :PROVIDER_NUMBER",
         Open | ReadOnly},
        {&Service_Provider, "SELECT * FROM SERVICE_PROVIDER", Open},

        // Working datasets: the statements of the scratch queries are set by whoever uses them.
        {&User_Access, "SELECT * FROM USER_ACCESS WHERE USER_NAME = :USER_NAME", None},
        {&Client_Count, "SELECT COUNT(*) AS CLIENT_COUNT FROM CLIENTS", None | ReadOnly},
    };
    for (const auto& list : lists)
        Define(*list.Dataset, QString::fromLatin1(list.Sql), list.Flags);
    Define(qrySearch, QStringLiteral("SELECT * FROM CLIENTS WHERE 1 = 0"), None);
    Define(qryQuery, QStringLiteral("SELECT * FROM RDB$DATABASE"), None);
    Define(qBrowse, QStringLiteral("SELECT * FROM CLIENTS WHERE 1 = 0"), None);
    Define(qryBatch,
           QStringLiteral("SELECT CLAIMS.* FROM CLAIMS WHERE CLAIMS.PROCESSING = 'F' AND 1 = 0 ORDER BY "
                          "CLAIMS.CLIENT_PK, CLAIMS.SERVICE_DATE"),
           None | ReadOnly);
    // How many paired items (777, 888) a claim of the batch has on its service date.
    Define(qryItems,
           QStringLiteral("SELECT CLAIMS.CLIENT_PK FROM CLAIMS WHERE (CLAIMS.CLIENT_PK = :CLIENT_PK) AND "
                          "(CLAIMS.SERVICE_DATE = :SERVICE_DATE) AND (CLAIMS.ITEM IN ('777', '888'))"),
           None | ReadOnly, &qryBatch, {QStringLiteral("CLIENT_PK"), QStringLiteral("SERVICE_DATE")});
    Define(qryMailMerge, QStringLiteral("SELECT * FROM CLIENTS WHERE 1 = 0"), None | ReadOnly);
    Define(QuickForm, QStringLiteral("SELECT * FROM CLIENTS WHERE CLIENT_PK = :CLIENT_PK"), None | ReadOnly);

    // Pick filters: off until a form shows a pick list.
    Address_Book.SetPickFilter([](const TDataset& ds, int row) {
        return !ds.StoredValue(row, QStringLiteral("EMAIL_ADDRESS")).isNull();
    });
    Devices.SetPickFilter([](const TDataset& ds, int row) {
        static const QStringList categories{"C1", "C2", "C3", "ALD", "OTHER"};
        return IsActive(ds, row) &&
               categories.contains(ds.StoredValue(row, QStringLiteral("TIER")).toString().trimmed(),
                                   Qt::CaseInsensitive);
    });
    Items.SetPickFilter([](const TDataset& ds, int row) { return IsActive(ds, row); });
    Tiers.SetPickFilter([](const TDataset& ds, int row) { return IsActive(ds, row); });
    Practitioners.SetPickFilter([](const TDataset& ds, int row) {
        return IsActive(ds, row) && HasText(ds, row, "PRACTITIONER_NUMBER");
    });
    Sites.SetPickFilter(
        [](const TDataset& ds, int row) { return IsActive(ds, row) && HasText(ds, row, "SITE_NUMBER"); });
}
