/*
 * Builds the session's column rules: default expressions by column name, per-dataset overrides,
 * columns to trim, columns where a blank is stored as null, and display formats and flag domains.
 * DeclareTableRules hands them all to one session. Each table lives in a function-local static,
 * built once on first call and returned by reference. Defaults are expression text: quoted values
 * such as 'F' are literals, while USER, CURRENT_DATE and GETGUID() stand unquoted.
 */
#include "core/dm/TableRules.h"

TDataConventions DataConventions()
{
    TDataConventions conventions;
    // CURRENCY, BOOLEANN and BOOLEANY also appear in StandardDefaultValues, with defaults 0, 'F'
    // and 'T'.
    conventions.DisplayFormats.insert(QStringLiteral("CURRENCY"), QStringLiteral("$,0.00;-$,0.00"));
    conventions.FlagDomains = {QStringLiteral("BOOLEANN"), QStringLiteral("BOOLEANY")};
    return conventions;
}

const QList<TDatasetDefault>& DatasetDefaults()
{
    // Each entry is dataset name, column and expression. They are set after the general list, per
    // dataset, so the same column can take a different default in one dataset, as WARRANTY_REPAIR
    // does.
    static const QList<TDatasetDefault> defaults{
        // The general list gives WARRANTY_REPAIR the devices' 3 months; on a repair it is a flag.
        {"Repairs", "WARRANTY_REPAIR", "'F'"},
        {"Consumable_Issues", "TAG", "0"},
        {"Calendar", "CREATED_BY", "USER"},
        {"Calendar", "OBJECT_ID", "GETGUID()"},
        {"Calendar_Tasks", "CAPTION", "'New Task'"},
        {"Calendar_Resources", "CAPTION", "'New Resource'"},
        {"Calendar_Resources", "CAPTION_COLOUR", "14024703"},
        {"Resources", "CAPTION", "'New Resource'"},
        {"Resources", "CAPTION_COLOUR", "14024703"},
        // The one row of the current provider: its key is always 1.
        {"Service_Provider", "PRIMARY_KEY", "1"},
    };
    return defaults;
}

const QList<TBlankIsNullColumns>& BlankIsNullColumns()
{
    // Keyed by upper-case table name, unlike DatasetDefaults, which uses dataset names such as
    // Repairs.
    static const QList<TBlankIsNullColumns> columns{
        {"DEVICES", {"MODEL", "STYLE", "DEVICE_CODE", "BATTERY_SIZE", "TIER", "PART_NUMBER"}},
        // A cleared error code must leave no code behind, or the claim still reads as rejected.
        {"CLAIMS", {"ERROR_CODE"}},
    };
    return columns;
}

const QSet<QString>& TrimmedColumns()
{
    // An immediately called lambda fills the set once, and the QSet makes a repeated name
    // harmless.
    static const QSet<QString> columns = [] {
        QSet<QString> set;
        // Names only, with no table, so every column of one of these names, in any table, falls
        // under the rule.
        for (const char* name : {"ABN",
                                 "ACCOUNT_ID",
                                 "ADDRESS_LINE_1",
                                 "ADDRESS_LINE_2",
                                 "AUTHORISED_PERSON",
                                 "BATTERY_SIZE",
                                 "CENTRELINK_NUMBER",
                                 "CITY",
                                 "CODE",
                                 "COMPANY",
                                 "CONTACT_ADDRESS_LINE_1",
                                 "CONTACT_ADDRESS_LINE_2",
                                 "CONTACT_CITY",
                                 "CONTACT_NAME",
                                 "CONTACT_PHONE",
                                 "CONTACT_POSTCODE",
                                 "DELIVERY_ADDRESS",
                                 "DESCRIPTION",
                                 "DEVICE_CODE",
                                 "DVA_NUMBER",
                                 "EMAIL_ADDRESS",
                                 "EMAIL",
                                 "EMPLOYEE_NUMBER",
                                 "EXTERNAL_ID",
                                 "FAMILY_NAME",
                                 "FAX",
                                 "GIVEN_NAME",
                                 "INSURANCE_CLAIM",
                                 "ITEM",
                                 "MEDICARE_NUMBER",
                                 "MODEL",
                                 "NAME",
                                 "OCCUPATIONAL_HEALTH_NUMBER",
                                 "OHS_NUMBER",
                                 "PHONE_1",
                                 "PHONE_2",
                                 "PHONE",
                                 "POSTCODE",
                                 "PRACTITIONER_NUMBER",
                                 "PREFERRED_NAME",
                                 "QUALIFICATIONS",
                                 "SITE_NUMBER",
                                 "SUBJECT",
                                 "SUPPLIER",
                                 "TIER",
                                 "TITLE"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return columns;
}

TDefaultValues StandardDefaultValues()
{
    TDefaultValues list;
    // Splits the names on spaces and gives each the same value. SkipEmptyParts drops the empty
    // pieces left by double spaces.
    const auto all = [&list](const QString& value, const QString& names) {
        for (const QString& name : names.split(u' ', Qt::SkipEmptyParts))
            list.Set(name, value);
    };
    // The adjacent literals join with no separator, so each piece must end in a space. Without the
    // one after CLIENT_NOTIFIED, the name would become CLIENT_NOTIFIEDCOMPLETE.
    all(QStringLiteral("'F'"),
        QStringLiteral(
            "AIDED ALL_DAY ALL_RESOURCES ATTENDED BINAURAL_ITEM BINAURAL BOOLEANN CLIENT_NOTIFIED "
            "COMPLETE CONTACTED E_CLAIM ELIGIBLE EMAIL FINALISED FITTING_ITEM FREE_FIELD GST_EXEMPT "
            "HSC INTERPRETER INVOICED IS_EXCLUSIVE IS_HOLIDAY IS_MASTER LOCK MAINTENANCE_ITEM "
            "MANUAL_CLAIM NEED_CURRENT_VOUCHER NO_OVERLAP ON_MAILING_LIST PAID PENDING PROCESSING "
            "READ_ONLY REHAB_ITEM REMINDER REMOTE_CONTROL RETURNED_FOR_CREDIT TOP_UP USE_EMAIL "
            "USE_EXTERNAL_ID USE_LETTERHEAD"));
    // Prefixing each ear gives names such as L_TELECOIL and R_TOTAL: six flags at 'F' and six
    // amounts at 0 per ear, 24 names in all.
    for (const QString& ear : {QStringLiteral("L_"), QStringLiteral("R_")}) {
        for (const QString& name :
             {QStringLiteral("DIR_MIC"), QStringLiteral("PROGRAM_BUTTON"), QStringLiteral("REFLEX_DECAY"),
              QStringLiteral("REMOVAL_CORD"), QStringLiteral("TELECOIL"), QStringLiteral("VOLUME_CONTROL")})
            list.Set(ear + name, QStringLiteral("'F'"));
        for (const QString& name :
             {QStringLiteral("AMOUNT"), QStringLiteral("BTE_FEE"), QStringLiteral("CLIENT_PAYS"),
              QStringLiteral("OHS_PAYS"), QStringLiteral("TAX"), QStringLiteral("TOTAL")})
            list.Set(ear + name, QStringLiteral("0"));
    }
    all(QStringLiteral("'T'"), QStringLiteral("ACTIVE_CLIENT BOOLEANY CONFIDENTIAL GST_REGISTERED IS_ACTIVE "
                                              "IS_VISIBLE PI STILL_ELIGIBLE VISIBLE WILL_PAY_FEE QUENVAR"));
    // Amounts and counts start at 0, unquoted. BTE_FEE, OHS_PAYS and TAX here are the unprefixed
    // columns, separate from the L_ and R_ ones above.
    all(QStringLiteral("0"),
        QStringLiteral("ACCEPTED AMOUNT_PAID APPLICATION_ID BATCH_NUMBER BTE_FEE CURRENCY DELIVERY_PK "
                       "FITTING_AMOUNT FITTING_TAX FITTING_TOTAL HOURLY_RATE HSC_FEE ITEM_AMOUNT ITEM_TAX "
                       "ITEM_TOTAL L_4K R_4K MAINTENANCE_AMOUNT OHS_PAYS PERCENT_LOSS REJECTED "
                       "REMINDER_LEAD_INDEX REPLACEMENT_FEE SUPPLIER_COST TAX_PAID TAX THIRD_PARTY_TO_PAY "
                       "TIER_AMOUNT TIER_TAX TOTAL_CLIENT_PAYS"));
    all(QStringLiteral("CURRENT_DATE"),
        QStringLiteral(
            "AUTHORISED_PERSON_SIGNED CLIENT_SIGNED DATE_FITTED DATE_ISSUED DATE_ORDERED DATE_SENT "
            "DATES INITIATED REPORT_DATE SERVICE_DATE SURVEY_DATE TEST_DATE"));
    all(QStringLiteral("CURRENT_TIMESTAMP"),
        QStringLiteral("CREATED DATE_DELETED NOTE_DATE SENT UPDATED_STAMP UPDATED"));
    // Values of mixed kinds: quoted text such as 'HL' and plain numbers such as 80. DEVICE_CODE
    // and SITE get placeholder text rather than null.
    const QList<std::pair<const char*, const char*>> others = {{"BETTER_EAR", "'E'"},
                                                               {"DB_UNITS", "'HL'"},
                                                               {"DB", "'HL'"},
                                                               {"DEFAULT_DURATION", "10"},
                                                               {"DELETED_BY", "''"},
                                                               {"DEVICE_CODE", "'NONE'"},
                                                               {"DOCUMENT_NAME", "'New Document'"},
                                                               {"L_DB", "80"},
                                                               {"R_DB", "80"},
                                                               {"LABELS_ACROSS", "3"},
                                                               {"LABELS_DOWN", "8"},
                                                               {"LABELS_TOP_MARGIN", "5"},
                                                               {"LETTERHEAD_HEIGHT", "25"},
                                                               {"PERIOD", "'M'"},
                                                               {"QUANTITY", "2"},
                                                               {"RECALL_AFTER", "3"},
                                                               {"RECURRENCE_PATTERN", "2"},
                                                               {"SEX", "'U'"},
                                                               {"SITE", "'UNKNOWN'"},
                                                               {"TEMPLATE_TYPE", "'R'"},
                                                               {"WARRANTY_OHS", "12"},
                                                               {"WARRANTY_PRIVATE", "12"},
                                                               {"WARRANTY_REPAIR", "3"}};
    for (const auto& [name, value] : others)
        list.Set(QString::fromLatin1(name), QString::fromLatin1(value));
    // Every _MASKED flag of the pure-tone and speech records: a pattern, as "Defaults.txt" may give.
    list.Set(QStringLiteral("L_*_MASKED"), QStringLiteral("'F'"));
    list.Set(QStringLiteral("R_*_MASKED"), QStringLiteral("'F'"));
    return list;
}

// Order matters: assigning to Defaults() replaces the whole default list, so anything set there
// before is lost. The per-dataset defaults and blank-is-null columns are added after it.
void DeclareTableRules(TDataSession& session)
{
    session.Defaults() = StandardDefaultValues();
    session.SetTrimmedColumns(TrimmedColumns());
    session.SetConventions(DataConventions());
    for (const TDatasetDefault& each : DatasetDefaults())
        session.SetDatasetDefault(QLatin1String(each.Dataset), QLatin1String(each.Column),
                                  QLatin1String(each.Expression));
    // Each table's column names come as C strings and are gathered into one list, so
    // SetBlankIsNull is called once per table.
    for (const TBlankIsNullColumns& each : BlankIsNullColumns()) {
        QStringList names;
        for (const char* column : each.Columns)
            names << QLatin1String(column);
        session.SetBlankIsNull(QLatin1String(each.Table), names);
    }
}
