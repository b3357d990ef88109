/*
 * Checks the database schema the program builds against a live test database. It covers the type
 * class of each column in each table and view, the named generators, procedures, functions, roles
 * and domains, the seeded starter rows, and the behaviour of the triggers, computed columns,
 * stored functions and calendar views. Each test slot (not the _data slots) creates a
 * TTestDatabase and works through TConnection, TTransaction and TStatement, mostly via the Rows,
 * Scalar and Exec helpers, and compares formatted strings. The kRelations and kInserts tables
 * drive the data-driven slots: Catalogue checks each class string against ColumnClasses, and
 * IdentityOnInsert and AuthorIsTheLogin run each minimal insert. Several tests switch triggers off
 * for one attachment with P_SET_TRIGGERS_INACTIVE and turn them back on before their later checks.
 */
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TDecimal.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "schema/TSchema.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

namespace {

using TestSql::Exec;
using TestSql::Scalar;
using TestSql::TParams;

// The rows of a query, each row's columns joined with "|"; nulls read as "<null>".
QStringList Rows(TConnection& db, const QString& sql, const TParams& params = {})
{
    // The statement runs in its own transaction, committed after the last row is read. Callers
    // also pass INSERT … RETURNING statements here, as GivenIdentityIsKept does, and the commit is
    // what makes those writes last.
    TTransaction tr(db);
    TStatement st(tr, sql);
    // Params is a list of name/value pairs bound by name; an empty list binds nothing, so plain
    // queries need no parameters.
    for (const auto& [name, value] : params)
        st.SetParam(name, value);
    st.Execute();
    QStringList rows;
    // Next advances one row at a time; a query with no rows returns an empty list, which several
    // tests compare against directly.
    while (st.Next()) {
        QStringList cells;
        for (int i = 0; i < st.ColumnCount(); ++i) {
            const QVariant v = st.Value(i);
            // Each cell is formatted by its variant type. An invalid variant is SQL null. A
            // TDecimal keeps its scale, so a money zero prints "0.00". Timestamps are cut to the
            // minute so they match strings built from Tomorrow(h, m). Everything else goes through
            // toString and is trimmed, which drops the padding of fixed-length text such as system
            // names and one-letter booleans.
            if (!v.isValid())
                cells << QStringLiteral("<null>");
            else if (v.userType() == qMetaTypeId<TDecimal>())
                cells << v.value<TDecimal>().ToString();
            else if (v.typeId() == QMetaType::QDateTime)
                cells << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
            else
                cells << v.toString().trimmed();
        }
        // Joining with "|" gives one string per row, e.g. "F|T|0.00|true", so a whole result
        // compares with a single QCOMPARE.
        rows << cells.join(QLatin1Char('|'));
    }
    tr.Commit();
    return rows;
}

// Formats one scalar money value the way Rows formats a cell, so an SQL null becomes "<null>"
// instead of a converted zero.
QString Money(const QVariant& v)
{
    return v.isValid() ? v.value<TDecimal>().ToString() : QStringLiteral("<null>");
}

// The type class of every column of a table or view, as the program relies on it: keys and counts
// (int), text, booleans and money by their domains, exact or floating decimals (dec), dates, timestamps
// (stamp), text and binary blobs (memo, blob) and the columns the database computes (calc).
QMap<QString, QString> ColumnClasses(TConnection& db, const QString& relation)
{
    TTransaction tr(db);
    // Returns one row per column: the trimmed name, type code, scale, sub-type, a calc flag and
    // the trimmed domain name. Scale and sub-type are coalesced to 0 so the tests below see 0 for
    // null. The flag is 1 only for computed columns of tables; view columns always get 0 and are
    // classed by their type.
    TStatement st(tr, QStringLiteral(R"(
        SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0),
               COALESCE(F.RDB$FIELD_SUB_TYPE, 0),
               IIF(F.RDB$COMPUTED_BLR IS NULL OR R.RDB$VIEW_BLR IS NOT NULL, 0, 1), TRIM(RF.RDB$FIELD_SOURCE)
        FROM RDB$RELATION_FIELDS RF
        JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
        JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME
        WHERE RF.RDB$RELATION_NAME = :RELATION)"));
    st.SetParam(QStringLiteral("RELATION"), relation);
    st.Execute();
    // A relation with no columns, or a name that matches nothing, gives an empty map, which
    // Catalogue reports as missing.
    QMap<QString, QString> classes;
    while (st.Next()) {
        const int type = st.Value(1).toInt();
        const int scale = st.Value(2).toInt();
        const int subType = st.Value(3).toInt();
        const QString domain = st.Value(5).toString();
        // The checks run in order: computed first, then the named domains, then the raw type
        // codes. So a CURRENCY column is money even though its type would also match dec, and a
        // boolean-domain column is bool even though its type would match text. A column whose type
        // matches nothing stays "?", which never equals an expected class.
        QString cls = QStringLiteral("?");
        if (st.Value(4).toInt() == 1)
            cls = QStringLiteral("calc");
        else if (domain == QLatin1String("CURRENCY"))
            cls = QStringLiteral("money");
        else if (domain == QLatin1String("BOOLEANN") || domain == QLatin1String("BOOLEANY"))
            cls = QStringLiteral("bool");
        else if ((type == 7 || type == 8 || type == 16) && scale == 0)
            cls = QStringLiteral("int");
        else if (type == 7 || type == 8 || type == 16 || type == 27)
            cls = QStringLiteral("dec");
        else if (type == 14 || type == 37)
            cls = QStringLiteral("text");
        else if (type == 12)
            cls = QStringLiteral("date");
        else if (type == 35)
            cls = QStringLiteral("stamp");
        else if (type == 261)
            cls = subType == 1 ? QStringLiteral("memo") : QStringLiteral("blob");
        // The map is keyed by column name, so Catalogue looks each expected column up by name and
        // the order of the class string does not matter.
        classes.insert(st.Value(0).toString(), cls);
    }
    tr.Commit();
    return classes;
}

// Matches an upper-case hexadecimal identity in 8-4-4-4-12 groups with nothing before or after it.
// Lower-case digits or braces fail, so the tests also pin the form the database produces.
const QRegularExpression
    kGuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

// A minimal insert for each table that receives its identity from the database.
struct TInsert
{
    // Table name, also used as the test row name.
    const char* Table;
    const char* Key;       // empty: the insert supplies the key
    const char* Generator; // empty: no generator
    // Whether the table has OBJECT_ID, so IdentityOnInsert asks for it in RETURNING and checks it
    // against kGuid.
    bool HasObjectId;
    // Whether a trigger fills AUTHOR; only these entries become rows of AuthorIsTheLogin.
    bool HasAuthor;
    // The insert must end at its VALUES list because the tests append a RETURNING clause to it.
    const char* Sql;
};

// Each insert leaves out the generated key and OBJECT_ID so the database has to fill them in.
// INSURANCE_COMPANIES names COMPANIES_GEN, the same generator as COMPANIES, in line with
// CompaniesAndInsurersNeverShareKeys. Entries with an empty key supply their own key in the
// insert, so only their identity is checked.
const TInsert kInserts[] = {
    {"ADDRESS_BOOK", "ADDRESS_PK", "ADDRESS_BOOK_GEN", true, false,
     "INSERT INTO ADDRESS_BOOK (FAMILY_NAME) VALUES ('Jones')"},
    {"CALENDAR", "EVENT_PK", "CALENDAR_GEN", true, false, "INSERT INTO CALENDAR (CAPTION) VALUES ('Visit')"},
    {"CALENDAR_REMINDERS", "REMINDER_PK", "CALENDAR_REMINDERS_GEN", false, true,
     "INSERT INTO CALENDAR_REMINDERS (EVENT_PK, CLIENT_PK, CLIENT_NAME, SENT_TO) VALUES (1, 1, 'Ann Lee', "
     "'a@b.au')"},
    {"CALENDAR_RESOURCES", "RESOURCE_PK", "CALENDAR_RESOURCES_GEN", true, false,
     "INSERT INTO CALENDAR_RESOURCES (SITE_PK) VALUES (1)"},
    // The reconciliation re-creates claims with a bare insert like this one.
    {"CLAIMS", "CLAIM_PK", "CLAIMS_GEN", true, true,
     "INSERT INTO CLAIMS (CLIENT_PK, CLIENT_ID, ITEM, SERVICE_DATE, SITE_NUMBER, PRACTITIONER_NUMBER, "
     "AUTHORISED_PERSON, E_CLAIM) VALUES (1, 'X', '700', DATE '2024-03-01', 'UNKNOWN', 'UNKNOWN', 'UNKNOWN', "
     "'T')"},
    {"CLIENTS", "CLIENT_PK", "CLIENTS_GEN", true, true, "INSERT INTO CLIENTS (FAMILY_NAME) VALUES ('Lee')"},
    {"COMPANIES", "COMPANY_PK", "COMPANIES_GEN", true, false,
     "INSERT INTO COMPANIES (COMPANY_NAME) VALUES ('Mine Co')"},
    {"CONSUMABLE_ISSUES", "ISSUE_PK", "CONSUMABLE_ISSUES_GEN", true, true,
     "INSERT INTO CONSUMABLE_ISSUES (CLIENT_PK, CONSUMABLE) VALUES (1, '312')"},
    {"DELETED_RECORD_LOG", "DELETED_PK", "DELETED_RECORD_LOG_GEN", false, false,
     "INSERT INTO DELETED_RECORD_LOG (OBJECT_ID, TABLE_NAME, PRIMARY_KEY) VALUES ('X', 'CALENDAR', 1)"},
    {"DEVICES", "DEVICE_PK", "DEVICES_GEN", true, false, "INSERT INTO DEVICES (MODEL) VALUES ('Aid 1')"},
    {"DOCUMENTS", "DOCUMENT_PK", "DOCUMENTS_GEN", true, true, "INSERT INTO DOCUMENTS (CLIENT_PK) VALUES (1)"},
    // Batch preparation supplies neither key nor identity.
    {"ECLAIMS_LOG", "ELOG_PK", "ECLAIMS_LOG_GEN", true, false,
     "INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, PREPARED, MINOR_CSID, BATCH_FILE) "
     "VALUES (1, CURRENT_TIMESTAMP, 'XXX00001', 'MSH|')"},
    {"EMAIL_LOG", "EMAIL_PK", "EMAIL_LOG_GEN", false, false,
     "INSERT INTO EMAIL_LOG (SUBJECT, EMAIL_ADDRESS, SENT) VALUES ('Hi', 'a@b.au', CURRENT_TIMESTAMP)"},
    {"ERROR_LOG", "ERROR_PK", "ERROR_LOG_GEN", false, false,
     "INSERT INTO ERROR_LOG (ERROR_MESSAGE) VALUES ('Oops')"},
    {"EXTERNAL_CLIENTS", "CLIENT_PK", "EXTERNAL_CLIENTS_GEN", true, false,
     "INSERT INTO EXTERNAL_CLIENTS (FAMILY_NAME) VALUES ('Lee')"},
    {"FITTINGS", "FITTING_PK", "FITTINGS_GEN", true, true,
     "INSERT INTO FITTINGS (CLIENT_PK, PRACTITIONER_PK, SUPPLIER_PK, DEVICE_PK, EAR, CLIENT_ID) "
     "VALUES (1, 1, 1, 1, 'L', 'X')"},
    {"INSURANCE_COMPANIES", "COMPANY_PK", "COMPANIES_GEN", true, false,
     "INSERT INTO INSURANCE_COMPANIES (COMPANY_NAME) VALUES ('Cover Ltd')"},
    {"NOISE_SURVEYS", "SURVEY_PK", "NOISE_SURVEYS_GEN", true, false,
     "INSERT INTO NOISE_SURVEYS (COMPANY_PK) VALUES (1)"},
    {"NOTES", "NOTE_PK", "NOTES_GEN", true, true, "INSERT INTO NOTES (CLIENT_PK, NOTE) VALUES (1, 'Called')"},
    {"ORDERS", "ORDER_PK", "ORDERS_GEN", true, true, "INSERT INTO ORDERS (CLIENT_PK) VALUES (1)"},
    {"ORDERS_FORMS", "FORM_PK", "ORDERS_FORMS_GEN", true, false,
     "INSERT INTO ORDERS_FORMS (FORM_NAME, FORM_IMAGE, SUPPLIER_PK) VALUES ('Form', 'Form.jpg', 1)"},
    {"PRACTITIONERS", "PRACTITIONER_PK", "PRACTITIONERS_GEN", true, false,
     "INSERT INTO PRACTITIONERS (FAMILY_NAME) VALUES ('Ng')"},
    {"PROCESS_LOG", "PROCESS_PK", "PROCESS_LOG_GEN", false, false,
     "INSERT INTO PROCESS_LOG (PROCESS) VALUES ('TEST')"},
    {"PROVIDER_NUMBERS", "", "", true, false,
     "INSERT INTO PROVIDER_NUMBERS (PROVIDER_NUMBER) VALUES ('1234567A')"},
    {"RECALLS", "RECALL_PK", "RECALLS_GEN", true, true, "INSERT INTO RECALLS (CLIENT_PK) VALUES (1)"},
    {"REPAIRS", "REPAIR_PK", "REPAIRS_GEN", true, true, "INSERT INTO REPAIRS (CLIENT_PK) VALUES (1)"},
    {"REPORTS", "REPORT_PK", "REPORTS_GEN", true, true,
     "INSERT INTO REPORTS (CLIENT_PK, PRACTITIONER_PK) VALUES (1, 1)"},
    {"REPORTS_ABR", "", "", true, false, "INSERT INTO REPORTS_ABR (REPORT_PK) VALUES (1)"},
    {"REPORTS_COPIES", "", "", true, false,
     "INSERT INTO REPORTS_COPIES (REPORT_PK, ADDRESS_PK) VALUES (1, 2)"},
    {"REPORTS_ECOG", "", "", true, false, "INSERT INTO REPORTS_ECOG (REPORT_PK) VALUES (1)"},
    {"REPORTS_IMPEDANCE", "", "", true, false, "INSERT INTO REPORTS_IMPEDANCE (REPORT_PK) VALUES (1)"},
    {"REPORTS_PTA", "", "", true, false, "INSERT INTO REPORTS_PTA (REPORT_PK) VALUES (1)"},
    {"REPORTS_SPEECH", "", "", true, false, "INSERT INTO REPORTS_SPEECH (REPORT_PK) VALUES (1)"},
    {"SERVICE_PROVIDER", "", "", true, false, "INSERT INTO SERVICE_PROVIDER (PRIMARY_KEY) VALUES (1)"},
    {"SITES", "SITE_PK", "SITES_GEN", true, false, "INSERT INTO SITES (LOCATION) VALUES ('North')"},
    {"SUPPLIERS", "SUPPLIER_PK", "SUPPLIERS_GEN", true, false,
     "INSERT INTO SUPPLIERS (SUPPLIER) VALUES ('Acme')"},
    {"TAGS", "TAG", "TAGS_GEN", true, false, "INSERT INTO TAGS (DESCRIPTION) VALUES ('VIP')"},
};

// The data model: every table and view with its columns by type class.
struct TRelation
{
    // Table or view name as stored in the catalogue, also used as the test row name.
    const char* Name;
    const char* Columns; // "class: COLUMN COLUMN; class: ..."
};

// Each class name matches a string that ColumnClasses returns. Columns a relation has but that are
// not listed here go unchecked. REPORTS_PTA and REPORTS_SPEECH are not in this array because
// Catalogue_data builds their long lists in code. CALENDAR_ARCHIVE is covered by
// ArchiveHasTheColumnsOfTheCalendar instead.
const TRelation kRelations[] = {
    {"ACCOUNT_MAP", "text: ITEM MAPS_TO"},
    {"ADDRESS_BOOK", "int: ADDRESS_PK TAG; text: OBJECT_ID TITLE FAMILY_NAME GIVEN_NAME ADDRESS_LINE_1 "
                     "ADDRESS_LINE_2 CITY POSTCODE PHONE FAX EMAIL_ADDRESS PROVIDER_NUMBER PDF_KEY; bool: "
                     "USE_EMAIL IS_ACTIVE; calc: LIST_NAME TITLE_NAME ADDRESS_NAME"},
    {"AUDIOGRAM_TYPE", "int: TAG; text: CODE DESCRIPTION"},
    {"AUTHORISED_PERSONS", "text: NAME; blob: SIGNATURE"},
    {"BATTERY_SIZES", "int: TAG; text: BATTERY_SIZE"},
    {"CALENDAR", "int: EVENT_PK PARENT_PK EVENT_TYPE EVENT_LABEL OPTIONS RECURRENCE_INDEX REMINDER_MINUTES "
                 "EVENT_STATE RESOURCE_PK CLIENT_PK ADDRESS_PK PRACTITIONER_PK EVENT_STATUS WHY_CANCELLED "
                 "TAG; text: CAPTION LOCATION RECURRENCE_STRING CLIENT_ID ACCOMPANIED_BY CREATED_BY "
                 "OBJECT_ID; bool: USE_EXTERNAL_ID TASK COMPLETED REMINDER; stamp: EVENT_START "
                 "EVENT_FINISH ACTUAL_START ACTUAL_FINISH REMINDER_START ARRIVED CREATED UPDATED; memo: "
                 "EVENT_MESSAGE RESOURCES; blob: RECURRENCE_INFO"},
    {"CALENDAR_CANCELLED", "int: WHY_CANCELLED TAG; text: DESCRIPTION"},
    {"CALENDAR_HOLIDAYS", "text: HOLIDAY_NAME; date: HOLIDAY_DATE"},
    {"CALENDAR_LABELS", "int: COLOUR DEFAULT_DURATION LIST_ORDER; text: CAPTION; bool: REQUIRE_TAG"},
    {"CALENDAR_REMINDERS",
     "int: REMINDER_PK EVENT_PK CLIENT_PK; text: CLIENT_NAME SENT_TO AUTHOR; stamp: SENT"},
    {"CALENDAR_RESOURCES",
     "int: RESOURCE_PK CAPTION_COLOUR ICON_INDEX SITE_PK TAG; text: OBJECT_ID CAPTION "
     "DEFAULT_LETTER; bool: USE_EXTERNAL_ID IS_ACTIVE IS_VISIBLE IS_EXCLUSIVE IS_MASTER "
     "IS_HOLIDAY NO_OVERLAP READ_ONLY; stamp: UPDATED; memo: TIME_BLOCKS"},
    {"CALENDAR_VIEWS", "text: VIEW_NAME; memo: VIEW_RESOURCES"},
    {"CLAIMS", "int: CLAIM_PK CLIENT_PK L_3FAHL R_3FAHL ELOG_PK TAG; text: OBJECT_ID CLIENT_ID ITEM "
               "SITE_NUMBER PRACTITIONER_NUMBER AUTHORISED_PERSON OHS_NUMBER L_DEVICE_CODE L_TIER "
               "L_SERIAL_NUMBER R_DEVICE_CODE R_TIER R_SERIAL_NUMBER ERROR_CODE AUTHOR; bool: "
               "STILL_ELIGIBLE WILL_PAY_FEE MANUAL_CLAIM E_CLAIM PENDING PROCESSING PAID INVOICED; "
               "money: ITEM_AMOUNT ITEM_TAX ITEM_TOTAL L_AMOUNT L_TAX L_TOTAL L_BTE_FEE L_OHS_PAYS "
               "L_CLIENT_PAYS R_AMOUNT R_TAX R_TOTAL R_BTE_FEE R_OHS_PAYS R_CLIENT_PAYS FITTING_AMOUNT "
               "FITTING_TAX FITTING_TOTAL TOTAL_CLIENT_PAYS MAINTENANCE_AMOUNT; date: SERVICE_DATE "
               "AUTHORISED_PERSON_SIGNED CLIENT_SIGNED L_FITTING_DATE R_FITTING_DATE MAINTENANCE_PAID "
               "REHAB_DATE PAYMENT_DUE; stamp: CREATED UPDATED EXPORTED"},
    {"CLIENTS", "int: CLIENT_PK SITE_PK PRACTITIONER_PK ADDRESS_PK COMPANY_PK INSURER_PK REHAB_PLUS "
                "L_3FAHL R_3FAHL DOCTOR_PK APPLICATION_ID TAG; text: OBJECT_ID EXTERNAL_ID LOOKUP_ID "
                "ACCOUNT_ID CLIENT_TYPE TITLE FAMILY_NAME GIVEN_NAME PREFERRED_NAME SEX ADDRESS_LINE_1 "
                "ADDRESS_LINE_2 CITY POSTCODE PHONE_1 PHONE_2 PHONE_3 FAX EMAIL_ADDRESS CONTACT_NAME "
                "CONTACT_ADDRESS_LINE_1 CONTACT_ADDRESS_LINE_2 CONTACT_CITY CONTACT_POSTCODE "
                "CONTACT_PHONE TRANSFER INSURANCE_CLAIM MAZE_ID MAZE_FAMILY_ID OHS_NUMBER "
                "OHS_VOUCHER_TYPE DVA_NUMBER CENTRELINK_NUMBER MEDICARE_NUMBER COUNTRY_OF_BIRTH "
                "ATSI_STATUS LANGUAGE INCOME LOCATION AUTHOR; bool: ACTIVE_CLIENT ON_MAILING_LIST "
                "OHS_PORTAL_PERMISSION DVA_ELIGIBLE ELIGIBLE HSC TOP_UP BINAURAL COMPLEX VALIDATED "
                "INTERPRETER; money: MAINTENANCE_AMOUNT; date: DOB DATE_OF_INJURY MAINTENANCE_DATE "
                "MAINTENANCE_EXPIRES MAINTENANCE_PAID; stamp: CREATED UPDATED EXPORTED; memo: NOTES "
                "ALERT; calc: LIST_NAME TITLE_NAME ADDRESS_NAME"},
    {"CLIENT_TYPE", "int: TAG; text: CODE DESCRIPTION"},
    {"COLOURS", "int: COLOUR TAG; text: DESCRIPTION"},
    {"COMPANIES", "int: COMPANY_PK TAG; text: OBJECT_ID COMPANY_NAME ADDRESS_LINE_1 ADDRESS_LINE_2 CITY "
                  "POSTCODE PHONE FAX ABN CONTACT_NAME EMAIL_ADDRESS"},
    {"CONNECTORS", "int: TAG; text: CODE DESCRIPTION"},
    {"CONSUMABLES",
     "int: SUPPLIER_PK TAG; text: CODE DESCRIPTION PART_NUMBER; money: OUR_COST OUR_PRICE TAX"},
    {"CONSUMABLE_ISSUES",
     "int: ISSUE_PK CLIENT_PK QUANTITY TAG; text: OBJECT_ID CLIENT_ID CONSUMABLE AUTHOR; bool: "
     "SEND; date: DATE_ISSUED; stamp: CREATED UPDATED EXPORTED"},
    {"DB_VERSION", "text: DB_VERSION"},
    {"DELETED_RECORD_LOG",
     "int: DELETED_PK; text: OBJECT_ID TABLE_NAME PRIMARY_KEY DELETED_BY; stamp: DATE_DELETED"},
    {"DEVICES", "int: DEVICE_PK SUPPLIER_PK MICROPHONES WARRANTY_OHS WARRANTY_PRIVATE WARRANTY_REPAIR "
                "TAG; text: OBJECT_ID MODEL DEVICE_CODE PART_NUMBER STYLE TECHNOLOGY BATTERY_SIZE TIER; "
                "bool: TOP_UP DISPENSING_FEE IS_ACTIVE; money: OHS_PAYS TAX OUR_COST PRICE_MONAURAL "
                "PRICE_BINAURAL PRICE_MONAURAL_TOP_UP PRICE_BINAURAL_TOP_UP"},
    {"DEVICES_TECHNOLOGY", "int: TAG; text: CODE DESCRIPTION"},
    {"DOCUMENTS", "int: DOCUMENT_PK CLIENT_PK TAG; text: OBJECT_ID CLIENT_ID DOCUMENT_NAME DOCUMENT_PATH "
                  "AUTHOR; stamp: CREATED UPDATED EXPORTED; blob: DOCUMENT"},
    {"ECLAIMS_ERRORS", "int: TAG; text: ERROR_CODE ERROR_MESSAGE"},
    {"ECLAIMS_LOG", "int: ELOG_PK BATCH_NUMBER ACCEPTED REJECTED TAG; text: OBJECT_ID MINOR_CSID "
                    "RESPONSE_FILE; bool: INVOICED; money: AMOUNT_PAID TAX_PAID; date: PAYMENT_DUE; stamp: "
                    "PREPARED DOWNLOADED UPDATED; memo: BATCH_FILE"},
    {"EMAIL_LOG", "int: EMAIL_PK; text: SUBJECT EMAIL_ADDRESS USER_NAME; stamp: SENT"},
    {"ERROR_LOG", "int: ERROR_PK; text: USER_NAME; stamp: TIME_STAMP; memo: ERROR_MESSAGE"},
    {"EXTERNAL_CLIENTS",
     "int: CLIENT_PK TAG; text: OBJECT_ID EXTERNAL_ID LOOKUP_ID TITLE FAMILY_NAME GIVEN_NAME "
     "SEX ADDRESS_LINE_1 ADDRESS_LINE_2 CITY POSTCODE PHONE_1 PHONE_2 EMAIL_ADDRESS "
     "CONTACT_NAME; date: DOB; stamp: UPDATED; calc: LIST_NAME TITLE_NAME ADDRESS_NAME"},
    {"FITTINGS", "int: FITTING_PK CLIENT_PK DEVICE_PK SUPPLIER_PK PRACTITIONER_PK TAG; text: OBJECT_ID "
                 "CLIENT_ID EAR SERIAL_NUMBER FITTING_STATUS FITTING_TYPE AUDIOGRAM_TYPE WHY_MONAURAL "
                 "BATTERY_SIZE COLOUR STYLE CUSTOM_SHELL MATERIAL TUBING VENT WAX_CONTROL RECEIVER_TYPE "
                 "RECEIVER_CONNECTOR RECEIVER_TIP RECEIVER_SERIAL_NUMBER AUTHOR; bool: CURRENT_DEVICE "
                 "RETURNED_FOR_CREDIT; money: CLIENT_PAID_AMOUNT CLIENT_PAID_TAX THIRD_PARTY_PAID_AMOUNT "
                 "THIRD_PARTY_PAID_TAX; date: DATE_FITTED WARRANTY_EXPIRES RECEIVER_WARRANTY_EXPIRES "
                 "DATE_CREDITED; stamp: CREATED UPDATED EXPORTED; memo: NOTE"},
    {"FITTINGS_STATUS", "int: TAG; text: CODE DESCRIPTION"},
    {"FITTINGS_TYPE", "int: TAG; text: CODE DESCRIPTION"},
    {"FITTINGS_WHY_MONAURAL", "int: TAG; text: CODE DESCRIPTION"},
    {"IMPORT_CUSTOMER_CARDS",
     "text: COLASTNAME FIRSTNAME CARDID ADDRESSLINE1 ADDRESSLINE2 CITY POSTCODE PHONE1 PHONE2"},
    {"IMPORT_ITEM_SALES",
     "text: COLASTNAME FIRSTNAME CUSTOMERSNUMBER INVOICENUMBER ITEMNUMBER SALEDATE DESCRIPTION "
     "MEMO JOB CATEGORY; dec: EXTAXPRICE INCTAXPRICE EXTAXTOTAL INCTAXTOTAL GSTAMOUNT"},
    {"INDUSTRIAL_LETTERS", "int: TAG; text: CLASSIFICATION DESCRIPTION; memo: CONTENT"},
    {"INI", "text: PROGRAM_NAME; memo: INI_FILE"},
    {"INSURANCE_COMPANIES",
     "int: COMPANY_PK TAG; text: OBJECT_ID COMPANY_NAME ADDRESS_LINE_1 ADDRESS_LINE_2 CITY "
     "POSTCODE PHONE FAX ABN CONTACT_NAME EMAIL_ADDRESS"},
    {"ITEMS", "int: TAG; text: ITEM DESCRIPTION; bool: FITTING_ITEM MAINTENANCE_ITEM BINAURAL_ITEM "
              "REHAB_ITEM TEST_ITEM REPLACEMENT_ITEM REPROGRAM_ITEM SPARE_ITEM NEED_CURRENT_VOUCHER "
              "IS_ACTIVE; money: ITEM_AMOUNT ITEM_TAX ITEM_TOTAL OLD_ITEM_AMOUNT OLD_ITEM_TAX "
              "OLD_ITEM_TOTAL; dec: TAX_RATE OLD_TAX_RATE; date: SCHEDULE_DATE"},
    {"MAIL_OUTS", "int: CLIENT_PK; text: TEMPLATE; date: DATE_SENT"},
    {"MINOR_CSIDS",
     "int: TAG; text: PROVIDER_NUMBER MINOR_CSID DESCRIPTION DEFAULT_SITE DEFAULT_PRACTITIONER "
     "DEFAULT_AUTHORISED_PERSON; bool: IS_ACTIVE"},
    {"NOISE_SURVEYS", "int: SURVEY_PK COMPANY_PK TAG; text: OBJECT_ID SITE; dec: DBA DBC SLC80 EXPOSURE_TIME "
                      "DOSE; date: SURVEY_DATE; stamp: UPDATED"},
    {"NOTES", "int: NOTE_PK CLIENT_PK PRACTITIONER_PK TAG; text: OBJECT_ID CLIENT_ID NOTE_TYPE AUTHOR; "
              "bool: CONFIDENTIAL; stamp: NOTE_DATE CREATED UPDATED EXPORTED; memo: NOTE"},
    {"NOTES_TYPE", "int: TAG; text: CODE DESCRIPTION"},
    {"OHS_FEES", "money: FEE FEE_TOPUP FEE_DVA_TOPUP DISPENSING_FEE REPLACEMENT_FEE; date: SCHEDULE_DATE"},
    {"ORDERS", "int: ORDER_PK CLIENT_PK CLAIM_PK SUPPLIER_PK SITE_PK PRACTITIONER_PK FORM_PK DELIVERY_PK "
               "TAG; text: OBJECT_ID CLIENT_ID ORDER_TYPE CLIENT_TYPE THIRD_PARTY L_ORDER_CODE L_DEVICE "
               "L_COLOUR L_STYLE L_MATERIAL L_VENT L_TUBING L_WAX_CONTROL L_BATTERY L_CANAL_LENGTH "
               "L_RECEIVER_TYPE L_RECEIVER_CONNECTOR L_RECEIVER_TIP R_ORDER_CODE R_DEVICE R_COLOUR "
               "R_STYLE R_MATERIAL R_VENT R_TUBING R_WAX_CONTROL R_BATTERY R_CANAL_LENGTH "
               "R_RECEIVER_TYPE R_RECEIVER_CONNECTOR R_RECEIVER_TIP SUPPLIER_INVOICE_NUMBER "
               "CLIENT_RECEIPT CLIENT_TIME_PAYMENT_NUMBER CONSIGNMENT_NOTE AUTHOR; bool: L_DIR_MIC "
               "L_T_SWITCH L_VOLUME_CONTROL L_PROGRAM_BUTTON L_REMOVAL_CORD L_TELECOIL R_DIR_MIC "
               "R_T_SWITCH R_VOLUME_CONTROL R_PROGRAM_BUTTON R_REMOVAL_CORD R_TELECOIL REMOTE_CONTROL "
               "FINALISED; money: CLIENT_TO_PAY_L CLIENT_TO_PAY_R CLIENT_TO_PAY OHS_TO_PAY "
               "THIRD_PARTY_TO_PAY SUPPLIER_COST TAX; date: DATE_ORDERED DATE_REQUIRED DATE_RECEIVED "
               "PROCESSED SUPPLIER_INVOICE_DATE; stamp: CREATED UPDATED EXPORTED; memo: NOTE"},
    {"ORDERS_CLIENT_TYPE", "int: TAG; text: CODE DESCRIPTION"},
    {"ORDERS_FORMS", "int: FORM_PK SUPPLIER_PK TAG; text: OBJECT_ID FORM_NAME FORM_IMAGE"},
    {"ORDERS_MATERIAL", "int: TAG; text: CODE DESCRIPTION"},
    {"ORDERS_ORDER_CODE", "int: TAG; text: CODE DESCRIPTION"},
    {"ORDERS_ORDER_TYPE", "int: TAG; text: CODE DESCRIPTION"},
    {"ORDERS_SHELL", "int: TAG; text: CODE DESCRIPTION"},
    {"ORDERS_STYLE", "int: TAG; text: CODE DESCRIPTION"},
    {"ORDERS_THIRD_PARTY", "int: TAG; text: CODE DESCRIPTION"},
    {"ORDERS_TUBING", "int: TAG; text: CODE DESCRIPTION"},
    {"ORDERS_VENT", "int: TAG; text: CODE DESCRIPTION"},
    {"ORDERS_WAX", "int: TAG; text: CODE DESCRIPTION"},
    {"POSTCODES", "int: TAG; text: LOCATION POSTCODE IN_STATE"},
    {"PRACTITIONERS", "int: PRACTITIONER_PK SUPERVISOR_PK TAG; text: OBJECT_ID TITLE FAMILY_NAME GIVEN_NAME "
                      "QUALIFICATIONS PRACTITIONER_NUMBER EMPLOYEE_NUMBER OCCUPATIONAL_HEALTH_NUMBER; bool: "
                      "IS_ACTIVE; blob: SIGNATURE; calc: LIST_NAME TITLE_NAME ADDRESS_NAME QUALIFIED_NAME"},
    {"PROCESS_LOG", "int: PROCESS_PK; text: USER_NAME TABLE_NAME PRIMARY_KEY RECORD_ID PROCESS DESCRIPTION; "
                    "stamp: TIME_STAMP"},
    {"PROGRAM_DEFAULTS",
     "int: PRIMARY_KEY LETTERHEAD_HEIGHT LABELS_ACROSS LABELS_DOWN LABELS_TOP_MARGIN; text: "
     "MINOR_CSID; bool: USE_LETTERHEAD; stamp: LAST_BACKUP"},
    {"PROVIDER_NUMBERS", "int: TAG; text: PROVIDER_NUMBER OBJECT_ID COMPANY TRADING_NAME CONTRACTOR ABN "
                         "ABN_EXTENSION STREET_ADDRESS POSTAL_ADDRESS DELIVERY_ADDRESS PHONE FAX EMAIL URL "
                         "DEFAULT_MINOR_CSID; bool: GST_EXEMPT GST_REGISTERED IS_ACTIVE; stamp: UPDATED"},
    {"RECALLS", "int: RECALL_PK CLIENT_PK RECALL_AFTER TAG; text: OBJECT_ID CLIENT_ID RECALL_CODE PERIOD "
                "AUTHOR; bool: CONTACTED; date: INITIATED RECALL_DUE; stamp: CREATED UPDATED EXPORTED; "
                "memo: NOTE"},
    {"RECALLS_CODE", "int: RECALL_AFTER TAG; text: CODE DESCRIPTION PERIOD; memo: RECALL_LETTER"},
    {"RECEIVERS", "int: TAG; text: CODE DESCRIPTION"},
    {"REPAIRS", "int: REPAIR_PK CLIENT_PK DEVICE_PK SUPPLIER_PK DELIVERY_PK TAG; text: OBJECT_ID "
                "CLIENT_ID SERIAL_NUMBER MODEL SUPPLIER_INVOICE_NUMBER CLIENT_RECEIPT_NUMBER "
                "CLIENT_TIME_PAYMENT_NUMBER CONSIGNMENT_NOTE COMMENT AUTHOR; bool: WARRANTY_REPAIR "
                "CLIENT_NOTIFIED; money: CLIENT_TO_PAY TAX SUPPLIER_COST; date: DATE_SENT DATE_RETURNED "
                "SUPPLIER_INVOICE_DATE; stamp: CREATED UPDATED EXPORTED; memo: NOTE"},
    {"REPORTS", "int: REPORT_PK CLIENT_PK PRACTITIONER_PK COSIGNED_PK ADDRESS_PK COMPANY_PK TAG; text: "
                "OBJECT_ID CLIENT_ID AUTHOR; date: TEST_DATE REPORT_DATE; stamp: CREATED UPDATED "
                "EXPORTED; memo: NOTE"},
    {"REPORTS_ABR", "int: REPORT_PK CLIENT_PK L_4K R_4K L_DB R_DB TAG; text: OBJECT_ID CLIENT_ID REPORT_ID "
                    "SEX BETTER_EAR; dec: L_I L_III L_V R_I R_III R_V; stamp: UPDATED; memo: NOTE"},
    {"REPORTS_COPIES", "int: REPORT_PK ADDRESS_PK CLIENT_PK TAG; text: OBJECT_ID CLIENT_ID REPORT_ID; bool: "
                       "EMAIL; stamp: UPDATED"},
    {"REPORTS_ECOG", "int: REPORT_PK CLIENT_PK TAG; text: OBJECT_ID CLIENT_ID REPORT_ID; dec: L_SPAP R_SPAP; "
                     "stamp: UPDATED; memo: NOTE"},
    {"REPORTS_IMPEDANCE",
     "int: REPORT_PK CLIENT_PK L_MIDDLE_EAR_PRESSURE L_IPSI_500 L_IPSI_1000 L_IPSI_2000 "
     "L_IPSI_4000 L_CONTRA_500 L_CONTRA_1000 L_CONTRA_2000 L_CONTRA_4000 R_MIDDLE_EAR_PRESSURE "
     "R_IPSI_500 R_IPSI_1000 R_IPSI_2000 R_IPSI_4000 R_CONTRA_500 R_CONTRA_1000 R_CONTRA_2000 "
     "R_CONTRA_4000 TAG; text: OBJECT_ID CLIENT_ID REPORT_ID L_TYMPANOGRAM R_TYMPANOGRAM; "
     "bool: L_REFLEX_DECAY R_REFLEX_DECAY; dec: L_STATIC_COMPLIANCE L_RELATIVE_COMPLIANCE "
     "R_STATIC_COMPLIANCE R_RELATIVE_COMPLIANCE; stamp: UPDATED; memo: NOTE"},
    {"SERVICE_PROVIDER",
     "int: PRIMARY_KEY DEFAULT_PRACTITIONER DEFAULT_SITE LETTERHEAD_HEIGHT LABELS_ACROSS "
     "LABELS_DOWN LABELS_TOP_MARGIN; text: OBJECT_ID PROVIDER_NUMBER COMPANY TRADING_NAME "
     "CONTRACTOR ABN ABN_EXTENSION COMPANY_ABN STREET_ADDRESS POSTAL_ADDRESS DELIVERY_ADDRESS "
     "PHONE FAX EMAIL URL MINOR_CSID DEFAULT_AUTHORISED_PERSON; bool: GST_EXEMPT "
     "GST_REGISTERED USE_LETTERHEAD; memo: ORDER_MESSAGE PAYEE_MESSAGE"},
    {"SITES", "int: SITE_PK TAG; text: OBJECT_ID LOCATION SITE_NUMBER ADDRESS_LINE_1 ADDRESS_LINE_2 "
              "CITY POSTCODE DELIVERY_ADDRESS PHONE FAX EMAIL MINOR_CSID; bool: IS_ACTIVE"},
    {"SUPPLIERS", "int: SUPPLIER_PK TAG; text: OBJECT_ID SUPPLIER ADDRESS_LINE_1 ADDRESS_LINE_2 CITY "
                  "POSTCODE PHONE; bool: IS_ACTIVE"},
    {"TAGS", "int: TAG; text: OBJECT_ID DESCRIPTION TABLE_NAME; bool: IS_ACTIVE"},
    {"TEMPLATES", "int: TAG; text: TEMPLATE_NAME TEMPLATE_TYPE; memo: TEMPLATE_TEXT"},
    {"TIERS", "int: TAG; text: CODE TIER DESCRIPTION; bool: IS_ACTIVE; money: TIER_AMOUNT TIER_TAX; "
              "date: SCHEDULE_DATE"},
    {"TIPS", "int: TAG; text: CODE DESCRIPTION"},
    {"TITLES", "text: TITLE"},
    {"TYMPANOGRAM_TYPE", "int: TAG; text: CODE DESCRIPTION"},
    {"USER_ACCESS", "text: USER_NAME; memo: LOCATIONS"},
    {"WORD_LISTS", "int: TAG; text: CODE DESCRIPTION"},
    {"V_CANCELLATIONS", "int: EVENT_PK RESOURCE_PK DURATION; stamp: EVENT_START EVENT_FINISH"},
    {"V_NEXT_TIME_SLOT", "int: RESOURCE_PK; stamp: NEXT_START"},
};

// Appointments for the calendar views, on a day that is always ahead of the test.
QDateTime Tomorrow(int hour, int minute)
{
    // Built from today's date plus one day at a fixed clock time, so the events stay in the future
    // whatever hour the test runs. QDateTime(QDate, QTime) takes local time.
    return QDateTime(QDate::currentDate().addDays(1), QTime(hour, minute));
}

// Inserts one event and returns its generated EVENT_PK. Status and task flag are stored as given,
// with the meaning each calendar test notes beside its calls. The task flag defaults to "F", so
// the event is not a task.
qint64 AddEvent(TConnection& db, int resource, const QDateTime& start, const QDateTime& finish, int status,
                const QString& task = QStringLiteral("F"))
{
    // Scalar yields the first column of the returned row; toLongLong turns it into a key the tests
    // can format into expected rows.
    return Scalar(
               db,
               QStringLiteral("INSERT INTO CALENDAR (RESOURCE_PK, EVENT_START, EVENT_FINISH, EVENT_STATUS, "
                              "TASK) VALUES (:R, :S, :F, :ST, :T) RETURNING EVENT_PK"),
               {{"R", resource}, {"S", start}, {"F", finish}, {"ST", status}, {"T", task}})
        .toLongLong();
}

} // namespace

// QTest runs each private slot as a test. A slot named X_data fills a table of rows, and X then
// runs once per row, reading the row's values with QFETCH.
class TstSchema : public QObject
{
    Q_OBJECT
private slots:
    void Catalogue_data()
    {
        // "relation" is the name passed to ColumnClasses; "columns" is the class string in the
        // "class: A B; class: …" form that Catalogue parses.
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("columns");
        for (const TRelation& r : kRelations)
            QTest::newRow(r.Name) << r.Name << r.Columns;

        // The audiogram has three columns per ear, path and frequency; speech five points per ear.
        QStringList levels, flags;
        // Level names are ear, path and frequency, e.g. "L_" + "AIR_" + 250 gives L_AIR_250. The
        // air list has ten frequencies and the bone list seven, so each ear has 17 level columns,
        // 34 in all.
        for (const char* ear : {"L_", "R_"}) {
            for (const char* path : {"AIR_", "BONE_"}) {
                const QList<int> frequencies =
                    QByteArray(path) == "AIR_"
                        ? QList<int>{250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000}
                        : QList<int>{250, 500, 1000, 1500, 2000, 3000, 4000};
                for (int f : frequencies) {
                    // arg(ear, path) fills %1 and %2 together, then arg(f) fills the remaining %3.
                    const QString level = QString("%1%2%3").arg(ear, path).arg(f);
                    levels << level;
                    // Each level has two boolean companions, _MASKED and _NR, so the bool group
                    // gets 68 generated columns after its four fixed ones.
                    flags << level + "_MASKED" << level + "_NR";
                }
            }
        }
        // The levels join the int group and the flags join the bool group, space-separated, so
        // Catalogue splits them like any hand-written entry.
        QTest::newRow("REPORTS_PTA")
            << "REPORTS_PTA"
            << "int: REPORT_PK CLIENT_PK TAG " + levels.join(' ') +
                   "; text: OBJECT_ID CLIENT_ID REPORT_ID DB_UNITS CLASSIFICATION; bool: FREE_FIELD BINAURAL "
                   "AIDED BASELINE " +
                   flags.join(' ') + "; dec: PERCENT_LOSS; memo: NOTE; stamp: UPDATED";
        QStringList points, masks;
        for (const char* ear : {"L_", "R_"}) {
            // Five points per ear, each with a LEVEL and a SCORE int column (L_LEVEL1, L_SCORE1,
            // …) and a LEVEL…_MASKED boolean; only levels get a mask. That makes 20 ints and 10
            // flags.
            for (int i = 1; i <= 5; ++i) {
                points << QString("%1LEVEL%2").arg(ear).arg(i) << QString("%1SCORE%2").arg(ear).arg(i);
                masks << QString("%1LEVEL%2_MASKED").arg(ear).arg(i);
            }
        }
        QTest::newRow("REPORTS_SPEECH") << "REPORTS_SPEECH"
                                        << "int: REPORT_PK CLIENT_PK TAG " + points.join(' ') +
                                               "; text: OBJECT_ID CLIENT_ID REPORT_ID WORD_LISTS DB_UNITS; "
                                               "bool: FREE_FIELD BINAURAL AIDED " +
                                               masks.join(' ') + "; memo: NOTE; stamp: UPDATED";
    }
    // Fails first when the relation has no columns at all. Then, for each expected column, it
    // checks presence and class. The message names relation, column and both classes, e.g.
    // "CLIENTS.DOB is stamp, not date".
    void Catalogue()
    {
        QFETCH(QString, relation);
        QFETCH(QString, columns);
        TTestDatabase test;
        const QMap<QString, QString> actual = ColumnClasses(test.Db(), relation);
        QVERIFY2(!actual.isEmpty(), qPrintable(relation + " is missing"));
        // split on ';' skips empty groups, so a trailing ';' is harmless. section(':', 0, 0) takes
        // the class and section(':', 1) takes everything after the first colon. That part is split
        // on spaces with empty parts skipped, so leading blanks and double spaces add no empty
        // names.
        for (const QString& group : columns.split(';', Qt::SkipEmptyParts)) {
            const QString cls = group.section(':', 0, 0).trimmed();
            for (const QString& column : group.section(':', 1).split(' ', Qt::SkipEmptyParts)) {
                QVERIFY2(actual.contains(column), qPrintable(relation + "." + column + " is missing"));
                QVERIFY2(actual.value(column) == cls, qPrintable(relation + "." + column + " is " +
                                                                 actual.value(column) + ", not " + cls));
            }
        }
    }

    // Each row pairs a count query with one value bound to :NAME. The test expects exactly 1, so
    // an absent object gives 0 and fails that row.
    void DatabaseObjects_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("name");
        const QString generator = "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :NAME";
        // The names must be single-spaced, because split(' ') keeps empty parts and a double space
        // would add a row for an empty name.
        const QString generators =
            "ADDRESS_BOOK_GEN CALENDAR_GEN CALENDAR_RESOURCES_GEN CLAIMS_GEN CLIENTS_GEN "
            "COMPANIES_GEN CONSUMABLE_ISSUES_GEN DEVICES_GEN DOCUMENTS_GEN ECLAIMS_LOG_GEN "
            "EXTERNAL_CLIENTS_GEN FITTINGS_GEN NOISE_SURVEYS_GEN NOTES_GEN ORDERS_GEN "
            "ORDERS_FORMS_GEN PRACTITIONERS_GEN RECALLS_GEN REPAIRS_GEN REPORTS_GEN "
            "SITES_GEN SUPPLIERS_GEN TAGS_GEN";
        for (const QString& name : generators.split(' '))
            QTest::newRow(qPrintable(name)) << generator << name;
        // The two procedures that turn triggers off and on for one attachment, used by the
        // trigger-switch, archiving and process-log tests.
        for (const char* name : {"P_SET_TRIGGERS_INACTIVE", "P_SET_TRIGGERS_ACTIVE"})
            QTest::newRow(name) << "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :NAME"
                                << name;
        // The stored functions exercised by DateFunctions and Capitalise.
        for (const char* name : {"ADDMINUTE", "ADDDAY", "ADDWEEK", "ADDMONTH", "ADDYEAR", "CAPITALISE"})
            QTest::newRow(name) << "SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = :NAME"
                                << name;
        for (const char* name : {"ADMINISTRATOR", "POWER"})
            QTest::newRow(name) << "SELECT COUNT(*) FROM RDB$ROLES WHERE RDB$ROLE_NAME = :NAME" << name;
        // The domains that ColumnClasses classes by name, and the code domain checked on
        // FITTINGS.CUSTOM_SHELL below.
        for (const char* name : {"BOOLEANN", "BOOLEANY", "CURRENCY", "CODE_10"})
            QTest::newRow(name) << "SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME = :NAME" << name;
        // Table-wide rules are attached by domain name, so this code column must carry its domain.
        QTest::newRow("CUSTOM_SHELL in CODE_10")
            << "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FITTINGS' AND "
               "RDB$FIELD_NAME = 'CUSTOM_SHELL' AND RDB$FIELD_SOURCE = :NAME"
            << "CODE_10";
    }
    void DatabaseObjects()
    {
        QFETCH(QString, query);
        QFETCH(QString, name);
        TTestDatabase test;
        // Scalar returns the count as a variant; toInt makes 0 or 1 directly comparable.
        QCOMPARE(Scalar(test.Db(), query, {{"NAME", name}}).toInt(), 1);
    }

    // Three parts: the stored definitions of three domains, the defaults a bare claim insert
    // receives, and the rejection of a boolean outside T and F.
    void DomainsAndDefaults()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        // ORDER BY 1 sorts by name, giving BOOLEANN, CODE_10, CURRENCY. Unset attributes come back
        // null and print as "<null>". The names are fixed-width text and match only because Rows
        // trims them.
        const QStringList row = Rows(db, R"(
            SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_SCALE, RDB$FIELD_PRECISION, RDB$CHARACTER_LENGTH
            FROM RDB$FIELDS WHERE RDB$FIELD_NAME IN ('BOOLEANN', 'CURRENCY', 'CODE_10') ORDER BY 1)");
        // BOOLEANN is type 14 with length 1 and CODE_10 is type 37 with length 10, both codes that
        // ColumnClasses treats as text. CURRENCY is type 16 with scale -2 and precision 18;
        // ColumnClasses would call that dec if it did not check the domain name first.
        QCOMPARE(row, QStringList(
                          {"BOOLEANN|14|0|<null>|1", "CODE_10|37|0|<null>|10", "CURRENCY|16|-2|18|<null>"}));

        // The insert names only the required columns, so every other column takes its default.
        // SERVICE_DATE is left out too, so its default is compared with today.
        const qint64 key =
            Scalar(db, "INSERT INTO CLAIMS (CLIENT_PK, CLIENT_ID, ITEM, SITE_NUMBER, PRACTITIONER_NUMBER, "
                       "AUTHORISED_PERSON) VALUES (1, 'X', '600', 'S', 'P', 'A') RETURNING CLAIM_PK")
                .toLongLong();
        // Expects PENDING F, STILL_ELIGIBLE T, ITEM_AMOUNT 0.00 at two decimals, and a
        // SERVICE_DATE equal to CURRENT_DATE. The comparison yields an SQL boolean, which prints
        // as "true".
        QCOMPARE(Rows(db,
                      "SELECT PENDING, STILL_ELIGIBLE, ITEM_AMOUNT, SERVICE_DATE = CURRENT_DATE FROM CLAIMS "
                      "WHERE CLAIM_PK = :K",
                      {{"K", key}}),
                 QStringList{"F|T|0.00|true"});
        // A boolean holds "T" or "F" and nothing else.
        QVERIFY_THROWS_EXCEPTION(EDbError,
                                 Exec(db, "UPDATE CLAIMS SET PAID = 'Y' WHERE CLAIM_PK = :K", {{"K", key}}));
    }

    void KeysComeFirst()
    {
        // Imports, synchronisation and record copies take the first column for the key.
        TTestDatabase test;
        // Lists, as TABLE.COLUMN, every primary-key column whose position in its key differs from
        // its position in the table. A key of REPORT_PK, ADDRESS_PK passes only if those are the
        // table's first and second columns.
        const QStringList misplaced = Rows(test.Db(), R"(
            SELECT TRIM(RC.RDB$RELATION_NAME) || '.' || TRIM(S.RDB$FIELD_NAME)
            FROM RDB$RELATION_CONSTRAINTS RC
            JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME
            JOIN RDB$RELATION_FIELDS F ON F.RDB$RELATION_NAME = RC.RDB$RELATION_NAME
                                      AND F.RDB$FIELD_NAME = S.RDB$FIELD_NAME
            WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND F.RDB$FIELD_POSITION <> S.RDB$FIELD_POSITION)");
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(", ")));
        // User tables (system flag 0 or null, and not views) with no primary key. Exactly these
        // three, sorted by name, are allowed.
        const QStringList withoutKey = Rows(test.Db(), R"(
            SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R
            WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL
              AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS RC
                              WHERE RC.RDB$RELATION_NAME = R.RDB$RELATION_NAME
                                AND RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY')
            ORDER BY 1)");
        QCOMPARE(withoutKey, QStringList({"DB_VERSION", "IMPORT_CUSTOMER_CARDS", "IMPORT_ITEM_SALES"}));
    }

    void ArchiveHasTheColumnsOfTheCalendar()
    {
        TTestDatabase test;
        // Compares name, type, sub-type, length, scale, and whether the column uses a
        // system-generated domain (source starting with RDB$), in column order. A column added or
        // retyped in one relation only makes the lists differ.
        const QString columns = R"(
            SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH,
                   F.RDB$FIELD_SCALE, TRIM(RF.RDB$FIELD_SOURCE) STARTING WITH 'RDB$'
            FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
            WHERE RF.RDB$RELATION_NAME = :T ORDER BY RF.RDB$FIELD_POSITION)";
        const QStringList calendar = Rows(test.Db(), columns, {{"T", "CALENDAR"}});
        QCOMPARE(Rows(test.Db(), columns, {{"T", "CALENDAR_ARCHIVE"}}), calendar);
        // Guards against an empty pass: if neither relation existed, both lists would be empty and
        // equal.
        QVERIFY(calendar.size() > 30);
    }

    void EveryTableIsOpenToEveryLogin()
    {
        TTestDatabase test;
        // Covers every non-system relation, views included, and returns those that have no PUBLIC
        // privilege of kind 'S'. An empty result passes.
        const QStringList closed = Rows(test.Db(), R"(
            SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R
            WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0
              AND NOT EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES P
                              WHERE P.RDB$RELATION_NAME = R.RDB$RELATION_NAME AND P.RDB$USER = 'PUBLIC'
                                AND P.RDB$PRIVILEGE = 'S'))");
        QVERIFY2(closed.isEmpty(), qPrintable(closed.join(", ")));
    }

    void StarterRows_data()
    {
        // Each row is a query and the exact list of rows the new database must return, compared
        // whole by StarterRows.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("version") << "SELECT DB_VERSION FROM DB_VERSION"
                                 << QStringList{TSchema::CurrentVersion()};
        // OBJECT_ID IS NOT NULL prints "true", so only the presence of a generated identity is
        // checked, not its value.
        QTest::newRow("provider") << "SELECT PROVIDER_NUMBER, COMPANY, CONTRACTOR, DEFAULT_MINOR_CSID, "
                                     "IS_ACTIVE, OBJECT_ID IS NOT NULL FROM PROVIDER_NUMBERS"
                                  << QStringList{
                                         "000000X|Dummy Company|Dummy Contractor Name|XXX00001|T|true"};
        QTest::newRow("minor csid")
            << "SELECT PROVIDER_NUMBER, MINOR_CSID, DESCRIPTION, DEFAULT_SITE FROM MINOR_CSIDS"
            << QStringList{"000000X|XXX00001|Default Minor CSID|<null>"};
        // The fees of the financial year that holds today: it starts on 1 July.
        const QDate today = QDate::currentDate();
        // July or later uses this year, January to June the year before; e.g. a March day expects
        // 1 July of the previous year. So the expected fee row is computed when the test runs.
        const QDate schedule(today.month() >= 7 ? today.year() : today.year() - 1, 7, 1);
        QTest::newRow("fees") << "SELECT SCHEDULE_DATE, FEE, FEE_TOPUP, FEE_DVA_TOPUP, DISPENSING_FEE, "
                                 "REPLACEMENT_FEE FROM OHS_FEES"
                              << QStringList{schedule.toString(Qt::ISODate) +
                                             "|36.75|36.75|36.75|23.00|31.00"};
        QTest::newRow("program defaults")
            << "SELECT PRIMARY_KEY, LETTERHEAD_HEIGHT, LABELS_ACROSS, LABELS_DOWN, LABELS_TOP_MARGIN FROM "
               "PROGRAM_DEFAULTS"
            << QStringList{"1|25|3|8|5"};
        // IN keeps only these six codes, so other seeded codes do not change the result, and ORDER
        // BY CODE makes the list alphabetical.
        QTest::newRow("order types with a fixed meaning")
            << "SELECT CODE FROM ORDERS_ORDER_TYPE "
               "WHERE CODE IN ('ALD', 'BTE', 'COMBINED', 'RETURN', 'CUSTOM', 'MOULD') ORDER BY CODE"
            << QStringList{"ALD", "BTE", "COMBINED", "CUSTOM", "MOULD", "RETURN"};
        QTest::newRow("default word list")
            << "SELECT CODE FROM WORD_LISTS WHERE CODE = 'AB'" << QStringList{"AB"};
        // The label is found by its colour value, and the test ties that value to the caption.
        QTest::newRow("holiday marker label")
            << "SELECT CAPTION FROM CALENDAR_LABELS WHERE COLOUR = 4707838" << QStringList{"Public Holiday"};
        // Nine comparisons are read from RDB$DATABASE, a single-row table, so the result is one
        // row of booleans. Only TYMPANOGRAM_TYPE needs an exact count; the others need a minimum.
        QTest::newRow("code lists filled")
            << "SELECT (SELECT COUNT(*) FROM TITLES) > 5, (SELECT COUNT(*) FROM NOTES_TYPE) > 3, "
               "(SELECT COUNT(*) FROM DEVICES_TECHNOLOGY) > 1, (SELECT COUNT(*) FROM FITTINGS_TYPE) > 3, "
               "(SELECT COUNT(*) FROM FITTINGS_STATUS) > 3, (SELECT COUNT(*) FROM ORDERS_ORDER_CODE) > 3, "
               "(SELECT COUNT(*) FROM TYMPANOGRAM_TYPE) = 5, (SELECT COUNT(*) FROM CALENDAR_LABELS) > 3, "
               "(SELECT COUNT(*) FROM CALENDAR_CANCELLED) > 3 FROM RDB$DATABASE"
            << QStringList{"true|true|true|true|true|true|true|true|true"};
        // Seeding must leave both logs empty; the deletion and process-log tests expect exact row
        // totals on top of this.
        QTest::newRow("no bookkeeping from the seeding")
            << "SELECT (SELECT COUNT(*) FROM DELETED_RECORD_LOG), (SELECT COUNT(*) FROM PROCESS_LOG) FROM "
               "RDB$DATABASE"
            << QStringList{"0|0"};
    }
    void StarterRows()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        TTestDatabase test;
        QCOMPARE(Rows(test.Db(), query), expected);
    }

    void IdentityOnInsert_data()
    {
        // Key and generator are empty strings for entries whose key the insert supplies, and the
        // test then skips the generator check.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("generator");
        QTest::addColumn<bool>("hasObjectId");
        QTest::addColumn<QString>("sql");
        for (const TInsert& i : kInserts)
            QTest::newRow(i.Table) << i.Table << i.Key << i.Generator << i.HasObjectId << i.Sql;
    }
    void IdentityOnInsert()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, generator);
        QFETCH(bool, hasObjectId);
        QFETCH(QString, sql);
        TTestDatabase test;
        TConnection& db = test.Db();
        // Builds the RETURNING list from two slots and puts the constant 1 in place of an absent
        // key or identity, so Value(0) and Value(1) always exist. E.g. ERROR_LOG gives "ERROR_PK,
        // 1", PROVIDER_NUMBERS gives "1, OBJECT_ID" and CLAIMS gives "CLAIM_PK, OBJECT_ID".
        const QString returning =
            QStringList{key.isEmpty() ? "1" : key, hasObjectId ? "OBJECT_ID" : "1"}.join(", ");
        // The insert is committed in its own transaction before the generator is read with a
        // separate Scalar call.
        TTransaction tr(db);
        TStatement insert(tr, sql + " RETURNING " + returning);
        QVERIFY(insert.ExecuteAndFetch());
        const qint64 given = insert.Value(0).toLongLong();
        const QString id = insert.Value(1).toString();
        tr.Commit();
        if (!generator.isEmpty()) {
            // GEN_ID(name, 0) reads the generator's current value without advancing it. So the
            // returned key must be positive and equal to the value that generator handed out last.
            const qint64 drawn =
                Scalar(db, QString("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator)).toLongLong();
            QVERIFY2(given > 0 && given == drawn, qPrintable(QString("%1 got key %2").arg(table).arg(given)));
        }
        // A row whose table has no identity returned the constant 1 in place of OBJECT_ID, which
        // is why the check is skipped there.
        if (hasObjectId)
            QVERIFY2(kGuid.match(id).hasMatch(), qPrintable(table + " got identity " + id));
    }

    void GivenIdentityIsKept()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        const QString id = "0F8FAD5B-D9CB-469F-A165-70867728950E";
        // The explicit key 700 and the given identity both come back unchanged, so the triggers
        // fill in only values that are absent.
        QCOMPARE(Rows(db,
                      "INSERT INTO CLIENTS (CLIENT_PK, OBJECT_ID, FAMILY_NAME) VALUES (700, :ID, 'Kept') "
                      "RETURNING CLIENT_PK, OBJECT_ID",
                      {{"ID", id}}),
                 QStringList{"700|" + id});
        // A blank identity is no identity.
        const QString blank =
            Scalar(db, "INSERT INTO NOTES (OBJECT_ID) VALUES ('  ') RETURNING OBJECT_ID").toString();
        // The two-blank value must be replaced by a generated identity; matching kGuid shows it
        // was neither kept nor trimmed to empty.
        QVERIFY2(kGuid.match(blank).hasMatch(), qPrintable(blank));
    }

    void AuthorIsTheLogin_data()
    {
        // Rows come from the kInserts entries flagged HasAuthor, plus one insert that names its
        // own author and must be overruled.
        QTest::addColumn<QString>("sql");
        for (const TInsert& i : kInserts)
            if (i.HasAuthor)
                QTest::newRow(i.Table) << i.Sql;
        QTest::newRow("given author overruled")
            << "INSERT INTO NOTES (CLIENT_PK, AUTHOR) VALUES (1, 'SOMEONE')";
    }
    void AuthorIsTheLogin()
    {
        QFETCH(QString, sql);
        TTestDatabase test;
        // AUTHOR must equal the upper-cased login from the test parameters and also CURRENT_USER,
        // so the trigger writes the attachment's user even over a given value.
        const QString author = Scalar(test.Db(), sql + " RETURNING AUTHOR").toString();
        QCOMPARE(author, test.Params().User.toUpper());
        QCOMPARE(author, Scalar(test.Db(), "SELECT CURRENT_USER FROM RDB$DATABASE").toString());
    }

    void DeletionIsLogged_data()
    {
        // Each row holds an insert whose OBJECT_ID is returned, the delete that removes the row,
        // and the table name and key text the log row must carry.
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("primaryKey");
        QTest::newRow("integer key") << "INSERT INTO CLIENTS (CLIENT_PK, FAMILY_NAME) VALUES (424242, 'Gone')"
                                     << "DELETE FROM CLIENTS WHERE CLIENT_PK = 424242"
                                     << "CLIENTS"
                                     << "424242";
        QTest::newRow("text key") << "INSERT INTO PROVIDER_NUMBERS (PROVIDER_NUMBER) VALUES ('2345678B')"
                                  << "DELETE FROM PROVIDER_NUMBERS WHERE PROVIDER_NUMBER = '2345678B'"
                                  << "PROVIDER_NUMBERS"
                                  << "2345678B";
        // A two-column key is logged as both values joined by ';', so 77 and 88 give "77;88". This
        // delete has no WHERE clause, and the single expected log row assumes the inserted row is
        // the table's only one.
        QTest::newRow("two-column key")
            << "INSERT INTO REPORTS_COPIES (REPORT_PK, ADDRESS_PK) VALUES (77, 88)"
            << "DELETE FROM REPORTS_COPIES"
            << "REPORTS_COPIES"
            << "77;88";
        QTest::newRow("calendar") << "INSERT INTO CALENDAR (EVENT_PK, CAPTION) VALUES (5, 'Visit')"
                                  << "DELETE FROM CALENDAR WHERE EVENT_PK = 5"
                                  << "CALENDAR"
                                  << "5";
    }
    void DeletionIsLogged()
    {
        QFETCH(QString, insert);
        QFETCH(QString, remove);
        QFETCH(QString, table);
        QFETCH(QString, primaryKey);
        TTestDatabase test;
        TConnection& db = test.Db();
        // RETURNING OBJECT_ID reads the identity the insert trigger assigned, which the log row
        // must repeat.
        const QString id = Scalar(db, insert + " RETURNING OBJECT_ID").toString();
        Exec(db, remove);
        // Five expected cells: identity, table, key text, whether DELETED_BY is the current login,
        // and whether DATE_DELETED lies within the last 300 seconds. Exactly one log row is
        // expected, so the delete must log once.
        const QString expected = QStringList({id, table, primaryKey, "true", "true"}).join('|');
        QCOMPARE(Rows(db, "SELECT OBJECT_ID, TABLE_NAME, PRIMARY_KEY, DELETED_BY = CURRENT_USER, "
                          "DATEDIFF(SECOND FROM DATE_DELETED TO CURRENT_TIMESTAMP) BETWEEN 0 AND 300 "
                          "FROM DELETED_RECORD_LOG"),
                 QStringList{expected});
    }

    void DeletionWithoutIdentityIsNotLogged()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        Exec(db, "INSERT INTO CLIENTS (CLIENT_PK) VALUES (1)");
        // Clearing OBJECT_ID by an update shows that a row with no identity at delete time is not
        // logged, whatever identity it got on insert.
        Exec(db, "UPDATE CLIENTS SET OBJECT_ID = NULL");
        Exec(db, "DELETE FROM CLIENTS");
        // Archived events move back to the calendar without a deletion of their own.
        Exec(db, "INSERT INTO CALENDAR_ARCHIVE (EVENT_PK, OBJECT_ID) VALUES (1, 'A')");
        Exec(db, "DELETE FROM CALENDAR_ARCHIVE");
        // Neither the client without identity nor the archive row may leave a log entry.
        QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM DELETED_RECORD_LOG").toInt(), 0);
    }

    void CompaniesAndInsurersNeverShareKeys()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        // The set drops duplicates, so a size of 6 proves all six keys are distinct.
        QSet<qint64> keys;
        // The loop alternates the inserts so draws from the two tables interleave; if each table
        // counted on its own from the same start, keys would repeat and the set would shrink.
        for (int i = 0; i < 3; ++i) {
            keys << Scalar(db,
                           "INSERT INTO COMPANIES (COMPANY_NAME) VALUES ('Employer') RETURNING COMPANY_PK")
                        .toLongLong();
            keys << Scalar(db, "INSERT INTO INSURANCE_COMPANIES (COMPANY_NAME) VALUES ('Insurer') RETURNING "
                               "COMPANY_PK")
                        .toLongLong();
        }
        QCOMPARE(keys.size(), 6);
    }

    void TriggerSwitchIsPerAttachment()
    {
        TTestDatabase test;
        TConnection& mine = test.Db();
        // OpenSecond gives a second attachment to the same database, which stands for the other
        // workstation in the notes below.
        std::unique_ptr<TConnection> other = test.OpenSecond();
        Exec(mine, "INSERT INTO CLIENTS (CLIENT_PK, FAMILY_NAME) VALUES (1, 'A')");
        Exec(mine, "INSERT INTO CLIENTS (CLIENT_PK, FAMILY_NAME) VALUES (2, 'B')");
        Exec(mine, "INSERT INTO CLIENTS (CLIENT_PK, FAMILY_NAME) VALUES (3, 'C')");
        // True when exactly one deletion of that client key from CLIENTS has been logged.
        const auto logged = [&](int key) {
            return Scalar(mine,
                          "SELECT COUNT(*) FROM DELETED_RECORD_LOG WHERE TABLE_NAME = 'CLIENTS' "
                          "AND PRIMARY_KEY = :K",
                          {{"K", key}})
                       .toInt() == 1;
        };
        // The login as the database reports it; AUTHOR must take this value whenever the triggers
        // run.
        const QString login = Scalar(mine, "SELECT CURRENT_USER FROM RDB$DATABASE").toString();

        Exec(mine, "EXECUTE PROCEDURE P_SET_TRIGGERS_INACTIVE");
        // Off for this attachment, across its transactions: copies keep their author and log nothing.
        Exec(mine, "DELETE FROM CLIENTS WHERE CLIENT_PK = 1");
        // With triggers off, AUTHOR keeps the given 'ELSEWHERE', yet CLIENT_PK and OBJECT_ID are
        // still filled. So key and identity assignment do not depend on the switch.
        QCOMPARE(Rows(mine, "INSERT INTO CLIENTS (FAMILY_NAME, AUTHOR) VALUES ('Copy', 'ELSEWHERE') "
                            "RETURNING AUTHOR, CLIENT_PK IS NOT NULL, OBJECT_ID IS NOT NULL"),
                 QStringList{"ELSEWHERE|true|true"});
        QVERIFY(!logged(1));
        // ... while the other workstation goes on as before.
        Exec(*other, "DELETE FROM CLIENTS WHERE CLIENT_PK = 2");
        QVERIFY(logged(2));
        // On the other attachment the author trigger still replaces 'ELSEWHERE'. The expected
        // value is the login read on mine, so the test relies on both attachments using the same
        // user.
        QCOMPARE(Scalar(*other, "INSERT INTO CLIENTS (FAMILY_NAME, AUTHOR) VALUES ('New', 'ELSEWHERE') "
                                "RETURNING AUTHOR")
                     .toString(),
                 login);

        // Switching back on restores logging in the same attachment, shown by the logged deletion
        // of client 3.
        Exec(mine, "EXECUTE PROCEDURE P_SET_TRIGGERS_ACTIVE");
        Exec(mine, "DELETE FROM CLIENTS WHERE CLIENT_PK = 3");
        QVERIFY(logged(3));

        // A program that ends with the triggers off leaves them on for the next attachment.
        std::unique_ptr<TConnection> dying = test.OpenSecond();
        Exec(*dying, "EXECUTE PROCEDURE P_SET_TRIGGERS_INACTIVE");
        // Resetting the pointer closes an attachment while its triggers are off. The next
        // attachment must still log client 4's deletion.
        dying.reset();
        std::unique_ptr<TConnection> next = test.OpenSecond();
        Exec(*next, "INSERT INTO CLIENTS (CLIENT_PK) VALUES (4)");
        Exec(*next, "DELETE FROM CLIENTS WHERE CLIENT_PK = 4");
        QVERIFY(logged(4));
    }

    void ArchivingRoundTrip()
    {
        // The archive's own statements: with the triggers off it logs the deletions itself, once each;
        // moving events back logs nothing and keeps their keys and identities.
        TTestDatabase test;
        TConnection& db = test.Db();
        // Events that finished a year ago fall before today's cutoff; spacing them a day apart
        // gives three different start times.
        const QDateTime lastYear = QDateTime::currentDateTime().addYears(-1);
        for (int i = 0; i < 3; ++i)
            Exec(db, "INSERT INTO CALENDAR (EVENT_START, EVENT_FINISH, ACTUAL_FINISH) VALUES (:S, :S, :S)",
                 {{"S", lastYear.addDays(i)}});
        // A task with the same finish must survive, because the archive statements select only
        // TASK = 'F'. It is the one event left in CALENDAR.
        Exec(db, "INSERT INTO CALENDAR (EVENT_START, ACTUAL_FINISH, TASK) VALUES (:S, :S, 'T')",
             {{"S", lastYear}});
        // Keys and identities of the non-task events before archiving, compared after the round
        // trip.
        const QStringList before =
            Rows(db, "SELECT EVENT_PK, OBJECT_ID FROM CALENDAR WHERE TASK = 'F' ORDER BY 1");
        const QDate cutoff = QDate::currentDate();

        // Triggers go off so the DELETE below does not log by itself. The second archive statement
        // writes the log rows instead, so each event is logged exactly once.
        Exec(db, "EXECUTE PROCEDURE P_SET_TRIGGERS_INACTIVE");
        {
            TTransaction tr(db);
            // Order matters: the copy and the log both read the rows from CALENDAR, so they must
            // run before the delete removes them. All three run in one transaction, committed
            // after the last.
            const char* archive[] = {
                R"(INSERT INTO CALENDAR_ARCHIVE SELECT * FROM CALENDAR
                   WHERE (TASK = 'F') AND (ACTUAL_FINISH < :ACTUAL_FINISH))",
                R"(INSERT INTO DELETED_RECORD_LOG (OBJECT_ID, TABLE_NAME, PRIMARY_KEY, DATE_DELETED, DELETED_BY)
                   SELECT OBJECT_ID, 'CALENDAR', EVENT_PK, CURRENT_TIMESTAMP, USER FROM CALENDAR
                   WHERE (TASK = 'F') AND (ACTUAL_FINISH < :ACTUAL_FINISH))",
                R"(DELETE FROM CALENDAR WHERE (TASK = 'F') AND (ACTUAL_FINISH < :ACTUAL_FINISH))"};
            for (const char* sql : archive) {
                TStatement st(tr, sql);
                // The same cutoff is bound to each statement; an event qualifies when its
                // ACTUAL_FINISH is before today.
                st.SetParam("ACTUAL_FINISH", cutoff);
                st.Execute();
            }
            tr.Commit();
        }
        Exec(db, "EXECUTE PROCEDURE P_SET_TRIGGERS_ACTIVE");
        // Three log rows for the three archived appointments, and only the task left in CALENDAR.
        QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM DELETED_RECORD_LOG").toInt(), 3);
        QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM CALENDAR").toInt(), 1);

        // The restore runs with triggers back on. The rows come back with their archived EVENT_PK
        // and OBJECT_ID, and deleting them from the archive logs nothing, as the unchanged count
        // of 3 shows. The 2000-01-01 bound selects every archived row here.
        Exec(db, "INSERT INTO CALENDAR SELECT * FROM CALENDAR_ARCHIVE WHERE (ACTUAL_FINISH > :ACTUAL_FINISH)",
             {{"ACTUAL_FINISH", QDate(2000, 1, 1)}});
        Exec(db, "DELETE FROM CALENDAR_ARCHIVE WHERE (ACTUAL_FINISH > :ACTUAL_FINISH)",
             {{"ACTUAL_FINISH", QDate(2000, 1, 1)}});
        QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM DELETED_RECORD_LOG").toInt(), 3);
        // Identical keys and identities show that the insert triggers keep values that are
        // supplied.
        QCOMPARE(Rows(db, "SELECT EVENT_PK, OBJECT_ID FROM CALENDAR WHERE TASK = 'F' ORDER BY 1"), before);
    }

    void ClaimTotals_data()
    {
        // An empty string in parts binds as null. The third row leaves the right ear, maintenance
        // and client parts null, and the totals treat them as zero.
        QTest::addColumn<QStringList>("parts");  // ITEM_AMOUNT ITEM_TAX L_AMOUNT L_TAX R_AMOUNT R_TAX
                                                 // MAINTENANCE_AMOUNT L_CLIENT_PAYS R_CLIENT_PAYS
        QTest::addColumn<QStringList>("totals"); // ITEM_TOTAL L_TOTAL R_TOTAL FITTING_AMOUNT FITTING_TAX
                                                 // FITTING_TOTAL TOTAL_CLIENT_PAYS
        QTest::newRow("service item with maintenance")
            << QStringList{"180.30", "0", "0", "0", "0", "0", "45.00", "0", "0"}
            << QStringList{"180.30", "0.00", "0.00", "0.00", "0.00", "0.00", "45.00"};
        // Binaural row: L_TOTAL and R_TOTAL are amount plus tax, 1105.00 each. FITTING_AMOUNT sums
        // both amounts to 2210.00 and FITTING_TAX both taxes to 0.00. TOTAL_CLIENT_PAYS adds
        // maintenance and both client parts: 36.75 + 1000.00 + 1000.00 = 2036.75.
        QTest::newRow("binaural top-up fitting")
            << QStringList{"650.00", "0", "1105.00", "0", "1105.00", "0", "36.75", "1000.00", "1000.00"}
            << QStringList{"650.00", "1105.00", "1105.00", "2210.00", "0.00", "2210.00", "2036.75"};
        // One taxed ear: ITEM_TOTAL is 95.40 + 9.54 = 104.94 and L_TOTAL is 330.00. The null right
        // ear gives R_TOTAL 0.00, FITTING_TOTAL is 300.00 + 30.00 = 330.00, and with every client
        // part null TOTAL_CLIENT_PAYS is 0.00.
        QTest::newRow("taxed assistive device in one ear")
            << QStringList{"95.40", "9.54", "300.00", "30.00", "", "", "", "", ""}
            << QStringList{"104.94", "330.00", "0.00", "300.00", "30.00", "330.00", "0.00"};
    }
    void ClaimTotals()
    {
        QFETCH(QStringList, parts);
        QFETCH(QStringList, totals);
        const QStringList partColumns{"ITEM_AMOUNT",  "ITEM_TAX", "L_AMOUNT",           "L_TAX",
                                      "R_AMOUNT",     "R_TAX",    "MAINTENANCE_AMOUNT", "L_CLIENT_PAYS",
                                      "R_CLIENT_PAYS"};
        const QString totalColumns =
            "ITEM_TOTAL, L_TOTAL, R_TOTAL, FITTING_AMOUNT, FITTING_TAX, FITTING_TOTAL, TOTAL_CLIENT_PAYS";
        TTestDatabase test;
        TConnection& db = test.Db();
        // Written as one insert, then again by an update from nothing, as an edited claim would be.
        Exec(db,
             "INSERT INTO CLAIMS (CLAIM_PK, CLIENT_PK, CLIENT_ID, ITEM, SITE_NUMBER, PRACTITIONER_NUMBER, "
             "AUTHORISED_PERSON) VALUES (1, 1, 'X', '700', 'S', 'P', 'A')");
        // Claim 2 gets all parts in its insert, with each parameter named after its column
        // (:ITEM_AMOUNT, :ITEM_TAX, …) so the two lists line up by index.
        Exec(db,
             "INSERT INTO CLAIMS (CLAIM_PK, CLIENT_PK, CLIENT_ID, ITEM, SITE_NUMBER, PRACTITIONER_NUMBER, "
             "AUTHORISED_PERSON, " +
                 partColumns.join(", ") +
                 ") VALUES (2, 1, 'X', '700', 'S', 'P', 'A', :" + partColumns.join(", :") + ")",
             [&] {
                 // Pairs each part column with its value; an empty string becomes an invalid
                 // QVariant, which binds as null.
                 TParams p;
                 for (int i = 0; i < partColumns.size(); ++i)
                     p << qMakePair(partColumns[i], parts[i].isEmpty() ? QVariant() : QVariant(parts[i]));
                 return p;
             }());
        // Claim 1 copies every part from claim 2 in one update, so the totals must also be
        // computed on update, starting from a row with no parts set.
        QStringList sets;
        for (const QString& c : partColumns)
            sets << c + " = (SELECT " + c + " FROM CLAIMS WHERE CLAIM_PK = 2)";
        Exec(db, "UPDATE CLAIMS SET " + sets.join(", ") + " WHERE CLAIM_PK = 1");
        const QString expected = totals.join('|');
        // Both claims must show the same totals, in claim key order.
        QCOMPARE(Rows(db, "SELECT " + totalColumns + " FROM CLAIMS ORDER BY CLAIM_PK"),
                 QStringList({expected, expected}));
    }

    void OrderTaxAndItemTotal_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("tax");
        // Expected tax is one eleventh of the two ears' client amounts together, rounded to the
        // cent: 100.00 / 11 = 9.0909… gives 9.09; 52.50 + 52.50 = 105.00, / 11 = 9.5454… gives
        // 9.55; two nulls give 0.00.
        QTest::newRow("one ear") << "100.00"
                                 << ""
                                 << "9.09";
        QTest::newRow("rounded to the cent") << "52.50"
                                             << "52.50"
                                             << "9.55";
        QTest::newRow("nothing to pay") << ""
                                        << ""
                                        << "0.00";
    }
    void OrderTaxAndItemTotal()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, tax);
        // An empty string stands for a null parameter in both inserts.
        auto value = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        TTestDatabase test;
        TConnection& db = test.Db();
        // TAX is given as 999 but the computed value must come back, so the trigger overwrites a
        // supplied tax. Then ITEM_TOTAL must be ITEM_AMOUNT plus ITEM_TAX with nulls as zero, at
        // two decimals, e.g. 52.50 + 52.50 = 105.00 and 100.00 plus null = 100.00.
        QCOMPARE(
            Money(Scalar(db,
                         "INSERT INTO ORDERS (CLIENT_TO_PAY_L, CLIENT_TO_PAY_R, TAX) VALUES (:L, :R, 999) "
                         "RETURNING TAX",
                         {{"L", value(left)}, {"R", value(right)}})),
            tax);
        // The item schedule keeps its own total the same way.
        QCOMPARE(Money(Scalar(db,
                              "INSERT INTO ITEMS (SCHEDULE_DATE, ITEM, ITEM_AMOUNT, ITEM_TAX) "
                              "VALUES (DATE '2024-07-01', '700', :L, :R) RETURNING ITEM_TOTAL",
                              {{"L", value(left)}, {"R", value(right)}})),
                 TDecimal::Parse(left.isEmpty() ? "0" : left)
                     .
                     operator+(TDecimal::Parse(right.isEmpty() ? "0" : right))
                     .Rescaled(2)
                     .ToString());
    }

    // Takes a claim and its batch through their state changes and expects one log row per change,
    // in PROCESS_PK order.
    void ProcessLogFollowsClaimsAndBatches()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        // Inserting the claim logs nothing; the first expected row belongs to the batch.
        Exec(db, "INSERT INTO CLAIMS (CLAIM_PK, CLIENT_PK, CLIENT_ID, ITEM, SERVICE_DATE, SITE_NUMBER, "
                 "PRACTITIONER_NUMBER, AUTHORISED_PERSON) VALUES (9, 1, 'X', '700', DATE '2024-03-01', 'S', "
                 "'P', 'A')");
        // The batch insert logs BATCH PREPARED for ELOG_PK 3.
        Exec(db, "INSERT INTO ECLAIMS_LOG (ELOG_PK, BATCH_NUMBER, MINOR_CSID) VALUES (3, 12, 'XXX00001')");
        // Setting E_CLAIM and PENDING together logs a single PENDING row.
        Exec(db, "UPDATE CLAIMS SET E_CLAIM = 'T', PENDING = 'T'");
        Exec(db, "UPDATE CLAIMS SET PROCESSING = 'T', ELOG_PK = 3");
        Exec(db, "UPDATE CLAIMS SET OHS_NUMBER = 'ABC1234567'"); // no change of state
        // Clearing PENDING and PROCESSING while setting PAID logs only PAID, described with the
        // previous state as "PROCESSING to PAID".
        Exec(
            db,
            "UPDATE CLAIMS SET PAID = 'T', PENDING = 'F', PROCESSING = 'F', PAYMENT_DUE = DATE '2024-04-02'");
        // Setting ACCEPTED and AMOUNT_PAID on the batch logs BATCH RECONCILED.
        Exec(db,
             "UPDATE ECLAIMS_LOG SET ACCEPTED = 1, AMOUNT_PAID = 180.30, PAYMENT_DUE = DATE '2024-04-02'");
        // Copies written while the triggers are off bring their own history.
        Exec(db, "EXECUTE PROCEDURE P_SET_TRIGGERS_INACTIVE");
        // With triggers off this change of PAID logs nothing, so exactly five rows remain.
        Exec(db, "UPDATE CLAIMS SET PAID = 'F', ERROR_CODE = '123'");
        Exec(db, "EXECUTE PROCEDURE P_SET_TRIGGERS_ACTIVE");
        QCOMPARE(Rows(db,
                      "SELECT TABLE_NAME, PRIMARY_KEY, PROCESS, USER_NAME = CURRENT_USER FROM PROCESS_LOG "
                      "ORDER BY PROCESS_PK"),
                 QStringList({"ECLAIMS_LOG|3|BATCH PREPARED|true", "CLAIMS|9|PENDING|true",
                              "CLAIMS|9|PROCESSING|true", "CLAIMS|9|PAID|true",
                              "ECLAIMS_LOG|3|BATCH RECONCILED|true"}));
        // The description is built from item, service date, client key, the old and new state, and
        // the batch log key.
        QCOMPARE(Scalar(db, "SELECT DESCRIPTION FROM PROCESS_LOG WHERE PROCESS = 'PAID'").toString(),
                 "Item 700 of 2024-03-01, client 1: PROCESSING to PAID, batch log 3");
    }

    void DateFunctions_data()
    {
        // Each row is an SQL expression, an optional value for :D and the expected timestamp; an
        // invalid QDateTime means the result must be SQL null.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QDateTime>("expected");
        const QVariant none;
        auto at = [](int y, int m, int d, int h = 0, int mi = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, mi));
        };
        QTest::newRow("day back over a leap day")
            << "ADDDAY(DATE '2024-03-01', -1)" << none << at(2024, 2, 29);
        QTest::newRow("day forward keeps the time")
            << "ADDDAY(TIMESTAMP '2024-12-31 23:30', 1)" << none << at(2025, 1, 1, 23, 30);
        QTest::newRow("two weeks back") << "ADDWEEK(DATE '2015-03-01', -2)" << none << at(2015, 2, 15);
        // ADDMONTH clamps to the last day of the target month: 31 March minus one month is 29
        // February in a leap year, and 31 January plus one month is 28 February otherwise.
        QTest::newRow("month back from the 31st")
            << "ADDMONTH(DATE '2024-03-31', -1)" << none << at(2024, 2, 29);
        QTest::newRow("three months from 30 November")
            << "ADDMONTH(DATE '2023-11-30', 3)" << none << at(2024, 2, 29);
        QTest::newRow("month into a short February")
            << "ADDMONTH(DATE '2025-01-31', 1)" << none << at(2025, 2, 28);
        QTest::newRow("three months back")
            << "ADDMONTH(:D, -3)" << QVariant(QDate(2024, 5, 31)) << at(2024, 2, 29);
        // ADDYEAR from 29 February lands on 28 February of a common year.
        QTest::newRow("year from a leap day") << "ADDYEAR(DATE '2024-02-29', 1)" << none << at(2025, 2, 28);
        QTest::newRow("year back from a bound date")
            << "ADDYEAR(:D, -1)" << QVariant(QDate(2015, 3, 1)) << at(2014, 3, 1);
        QTest::newRow("minutes back over midnight")
            << "ADDMINUTE(TIMESTAMP '2024-01-01 00:10', -20)" << none << at(2023, 12, 31, 23, 50);
        // A null date in must give null out.
        QTest::newRow("null date") << "ADDDAY(CAST(NULL AS DATE), 1)" << none << QDateTime();
    }
    void DateFunctions()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, argument);
        QFETCH(QDateTime, expected);
        TTestDatabase test;
        TParams params;
        // Only rows with a valid argument bind :D; the other expressions contain no parameter.
        if (argument.isValid())
            params << qMakePair(QStringLiteral("D"), argument);
        // The value is read from RDB$DATABASE, a single-row table. A DATE result turns into a
        // QDateTime at midnight through toDateTime, which matches the at() values without a time.
        const QVariant got = Scalar(test.Db(), "SELECT " + expression + " FROM RDB$DATABASE", params);
        // Validity is compared first, so a null result where a date is expected fails on that
        // line.
        QCOMPARE(got.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(got.toDateTime(), expected);
    }

    void Capitalise_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("expected");
        // Each word's first letter goes upper case and the rest lower case. Blanks, hyphens and
        // '(' start a new word but an apostrophe does not, so o'BRIEN becomes O'brien.
        QTest::newRow("upper case") << QVariant("JOHN SMITH") << QVariant("John Smith");
        QTest::newRow("hyphen and apostrophe")
            << QVariant("mary o'BRIEN-SMITH") << QVariant("Mary O'brien-Smith");
        // Accented letters change case too, so the function must work on characters, not bytes.
        QTest::newRow("accents") << QVariant(QString::fromUtf8("ZOË ÉLODIE"))
                                 << QVariant(QString::fromUtf8("Zoë Élodie"));
        // Runs of blanks, including leading and trailing ones, are kept exactly.
        QTest::newRow("blanks kept") << QVariant("  two  words ") << QVariant("  Two  Words ");
        QTest::newRow("after a parenthesis") << QVariant("unit 4 (rear)") << QVariant("Unit 4 (Rear)");
        QTest::newRow("empty") << QVariant("") << QVariant("");
        QTest::newRow("null") << QVariant() << QVariant();
    }
    void Capitalise()
    {
        QFETCH(QVariant, text);
        QFETCH(QVariant, expected);
        TTestDatabase test;
        // The cast gives the function a typed VARCHAR argument even when :T is bound as null.
        const QVariant got =
            Scalar(test.Db(), "SELECT CAPITALISE(CAST(:T AS VARCHAR(100))) FROM RDB$DATABASE", {{"T", text}});
        // Validity matches null with null; toString then compares the text, where both nulls give
        // empty strings.
        QCOMPARE(got.isValid(), expected.isValid());
        QCOMPARE(got.toString(), expected.toString());
    }

    void ComputedNames_data()
    {
        QTest::addColumn<QVariant>("title");
        QTest::addColumn<QVariant>("family");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("qualifications");
        // LIST_NAME is family, comma, blank, given. TITLE_NAME is title and family, or given and
        // family when there is no title. ADDRESS_NAME is title, given and family with absent parts
        // dropped. QUALIFIED_NAME adds ", " and the qualifications when there are any.
        QTest::addColumn<QStringList>("names"); // LIST_NAME, TITLE_NAME, ADDRESS_NAME, QUALIFIED_NAME
        const QVariant null;
        QTest::newRow("full") << QVariant("Dr") << QVariant("Smith") << QVariant("Jane")
                              << QVariant("B.Sc., M.Aud.")
                              << QStringList{"Smith, Jane", "Dr Smith", "Dr Jane Smith",
                                             "Dr Jane Smith, B.Sc., M.Aud."};
        QTest::newRow("no title") << QVariant("") << QVariant("Smith") << QVariant("John Paul") << null
                                  << QStringList{"Smith, John Paul", "John Paul Smith", "John Paul Smith",
                                                 "John Paul Smith"};
        QTest::newRow("comma in the given names")
            << QVariant("Ms") << QVariant("O'Brien-Smith") << QVariant("Mary, Ann") << null
            << QStringList{"O'Brien-Smith, Mary, Ann", "Ms O'Brien-Smith", "Ms Mary, Ann O'Brien-Smith",
                           "Ms Mary, Ann O'Brien-Smith"};
        // A null given name still leaves the separator, giving "Lee, ".
        QTest::newRow("family name only") << QVariant("Mr") << QVariant("Lee") << null << null
                                          << QStringList{"Lee, ", "Mr Lee", "Mr Lee", "Mr Lee"};
        QTest::newRow("given name only") << null << null << QVariant(QString::fromUtf8("Zoë")) << null
                                         << QStringList{QString::fromUtf8(", Zoë"), QString::fromUtf8("Zoë"),
                                                        QString::fromUtf8("Zoë"), QString::fromUtf8("Zoë")};
        // A given name of one blank counts as absent in the title and address forms but is kept in
        // LIST_NAME, giving "Brown," followed by two blanks.
        QTest::newRow("blank given name of the address book")
            << QVariant("Dr") << QVariant("Brown") << QVariant(" ") << null
            << QStringList{"Brown,  ", "Dr Brown", "Dr Brown", "Dr Brown"};
    }
    void ComputedNames()
    {
        QFETCH(QVariant, title);
        QFETCH(QVariant, family);
        QFETCH(QVariant, given);
        QFETCH(QVariant, qualifications);
        QFETCH(QStringList, names);
        TTestDatabase test;
        TConnection& db = test.Db();
        const TParams params{{"T", title}, {"F", family}, {"G", given}};
        // The same three inputs must give the same computed names in all four tables;
        // PRACTITIONERS runs once more below with qualifications.
        for (const char* table : {"CLIENTS", "EXTERNAL_CLIENTS", "ADDRESS_BOOK", "PRACTITIONERS"}) {
            TTransaction tr(db);
            TStatement st(tr, QString("INSERT INTO %1 (TITLE, FAMILY_NAME, GIVEN_NAME) VALUES (:T, :F, :G) "
                                      "RETURNING LIST_NAME, TITLE_NAME, ADDRESS_NAME")
                                  .arg(table));
            for (const auto& [name, value] : params)
                st.SetParam(name, value);
            QVERIFY(st.ExecuteAndFetch());
            // Only the first three names are compared here, because QUALIFIED_NAME exists only on
            // PRACTITIONERS.
            QCOMPARE(QStringList({st.Value(0).toString(), st.Value(1).toString(), st.Value(2).toString()}),
                     names.mid(0, 3));
            // The list form splits back into family and given names at its first comma.
            const QString list = st.Value(0).toString();
            // "O'Brien-Smith, Mary, Ann" splits at its first comma into O'Brien-Smith and " Mary,
            // Ann", so a comma in the given names survives. A null family reads as empty and
            // matches the empty first section of ", Zoë".
            QCOMPARE(list.section(',', 0, 0), family.toString());
            // Trimming both sides lets a one-blank given name match the two blanks after the comma
            // in "Brown,  ".
            QCOMPARE(list.section(',', 1).trimmed(), given.toString().trimmed());
            tr.Commit();
        }
        // The qualified form is checked on one more practitioner insert that also binds :Q, null
        // in most rows.
        QCOMPARE(Scalar(db,
                        "INSERT INTO PRACTITIONERS (TITLE, FAMILY_NAME, GIVEN_NAME, QUALIFICATIONS) "
                        "VALUES (:T, :F, :G, :Q) RETURNING QUALIFIED_NAME",
                        {{"T", title}, {"F", family}, {"G", given}, {"Q", qualifications}})
                     .toString(),
                 names[3]);
    }

    // Puts cancelled (status 4) and other events on one resource tomorrow and expects only the
    // cancellations that no live event has taken back.
    void CancelledSlotsOnOffer()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        const int r =
            Scalar(db, "INSERT INTO CALENDAR_RESOURCES (CAPTION) VALUES ('Room 1') RETURNING RESOURCE_PK")
                .toInt();
        // The 10:00–10:30 cancellation has no live event at its start, so it is listed with
        // DURATION 30, the minutes from start to finish.
        const qint64 free10 = AddEvent(db, r, Tomorrow(10, 0), Tomorrow(10, 30), 4);
        AddEvent(db, r, Tomorrow(11, 0), Tomorrow(11, 30), 4);
        // Same start and resource as the cancelled 11:00 event but not cancelled, so the NOT
        // EXISTS drops that cancellation.
        AddEvent(db, r, Tomorrow(11, 0), Tomorrow(11, 30), 0); // rebooked
        // Two cancellations at 12:00 with nothing live there are both listed, each under its own
        // key, with DURATION 15.
        const qint64 twice12a = AddEvent(db, r, Tomorrow(12, 0), Tomorrow(12, 15), 4);
        const qint64 twice12b = AddEvent(db, r, Tomorrow(12, 0), Tomorrow(12, 15), 4);
        // A live 13:00 booking is not a cancellation and does not appear.
        AddEvent(db, r, Tomorrow(13, 0), Tomorrow(13, 30), 0);
        // Two days before tomorrow is yesterday. This cancellation is not expected, so
        // V_CANCELLATIONS must leave out past events.
        AddEvent(db, r, Tomorrow(10, 0).addDays(-2), Tomorrow(10, 30).addDays(-2), 4); // yesterday
        // The calendar's own list statement ("All Resources").
        QCOMPARE(
            Rows(db, "SELECT EVENT_PK, RESOURCE_PK, DURATION FROM V_CANCELLATIONS WHERE NOT EXISTS (SELECT * "
                     "FROM  CALENDAR WHERE (V_CANCELLATIONS.EVENT_START = CALENDAR.EVENT_START) AND "
                     "(V_CANCELLATIONS.RESOURCE_PK = CALENDAR.RESOURCE_PK) AND (CALENDAR.EVENT_STATUS <> 4)) "
                     "ORDER BY EVENT_START, EVENT_PK"),
            QStringList({QString("%1|%2|30").arg(free10).arg(r), QString("%1|%2|15").arg(twice12a).arg(r),
                         QString("%1|%2|15").arg(twice12b).arg(r)}));
    }

    void FreeTimeSlots()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        const int r =
            Scalar(db, "INSERT INTO CALENDAR_RESOURCES (CAPTION) VALUES ('Room 1') RETURNING RESOURCE_PK")
                .toInt();
        // An inactive resource whose event must produce no slot.
        const int retired =
            Scalar(db, "INSERT INTO CALENDAR_RESOURCES (CAPTION, IS_ACTIVE) VALUES ('Old', 'F') "
                       "RETURNING RESOURCE_PK")
                .toInt();
        // NEXT_START is an event's finish. The search keeps finishes that start no other event on
        // the same resource, fall between 09:00 and 16:59 and are not an excluded time; 9:30 fails
        // the first test.
        AddEvent(db, r, Tomorrow(9, 0), Tomorrow(9, 30), 0);            // 9:30 is taken by the next one
        AddEvent(db, r, Tomorrow(9, 30), Tomorrow(10, 0), 8);           // 10:00 is free
        AddEvent(db, r, Tomorrow(11, 0), Tomorrow(11, 30), 4);          // cancelled: no slot
        AddEvent(db, r, Tomorrow(12, 0), Tomorrow(12, 30), 0);          // 12:30 is excluded below
        // 13:20 lies inside the search and is not excluded, so its absence means the view offers
        // no slot after a task.
        AddEvent(db, r, Tomorrow(13, 0), Tomorrow(13, 20), 0, "T");     // a task
        // The all-day marker ends at midnight, which the time range and EXCLUDE2 both rule out.
        AddEvent(db, r, Tomorrow(0, 0), Tomorrow(0, 0).addDays(1), -1); // holiday marker
        // BETWEEN includes both bounds, so 16:59 is the second expected slot.
        AddEvent(db, r, Tomorrow(16, 0), Tomorrow(16, 59), 0);          // last minute inside the search
        // 17:00 is after :LATEST, so this finish is not offered.
        AddEvent(db, r, Tomorrow(15, 0), Tomorrow(17, 0), 0);           // ends at the search's end
        // 14:30 is inside the search, so not expecting it means the view must skip inactive
        // resources.
        AddEvent(db, retired, Tomorrow(14, 0), Tomorrow(14, 30), 0);
        // Yesterday's 14:30 finish is not expected either, so only future slots are offered.
        AddEvent(db, r, Tomorrow(14, 0).addDays(-2), Tomorrow(14, 30).addDays(-2), 0); // yesterday
        // The calendar's own search statement, between 09:00 and 17:00 less a minute.
        QCOMPARE(
            Rows(db,
                 "SELECT FIRST 50 DISTINCT RESOURCE_PK, NEXT_START FROM V_NEXT_TIME_SLOT "
                 "WHERE NOT EXISTS(SELECT * FROM CALENDAR C WHERE (V_NEXT_TIME_SLOT.NEXT_START = "
                 "C.EVENT_START) AND (V_NEXT_TIME_SLOT.RESOURCE_PK = C.RESOURCE_PK)) "
                 "AND (CAST(V_NEXT_TIME_SLOT.NEXT_START AS TIME) BETWEEN :EARLIEST AND :LATEST) "
                 "AND (CAST(V_NEXT_TIME_SLOT.NEXT_START AS TIME) NOT IN (:EXCLUDE1, :EXCLUDE2, :EXCLUDE3)) "
                 "ORDER BY NEXT_START",
                 {{"EARLIEST", QTime(9, 0)},
                  {"LATEST", QTime(16, 59)},
                  {"EXCLUDE1", QTime(12, 30)},
                  {"EXCLUDE2", QTime(0, 0)},
                  {"EXCLUDE3", QTime(0, 0)}}),
            QStringList({QString("%1|%2").arg(r).arg(Tomorrow(10, 0).toString("yyyy-MM-dd hh:mm")),
                         QString("%1|%2").arg(r).arg(Tomorrow(16, 59).toString("yyyy-MM-dd hh:mm"))}));
    }
};

// Runs the tests without a GUI application object. The moc include below is needed because
// TstSchema is declared with Q_OBJECT in this source file.
QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
