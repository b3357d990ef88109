/*
 * Defines every code and lookup dataset from one table of dataset, SQL and flags, registered in a
 * single loop. It then installs pick filters that decide, row by row from stored values, which
 * rows a pick list offers. Two helpers serve the filters: IsActive tests IS_ACTIVE for exactly
 * 'T', and HasText tests that a field is not blank after trimming. The derived lists apply similar
 * tests in SQL; the pick filters apply them to the full editable tables.
 */
#include "core/dm/TCodeLists.h"

namespace {

// An exact, case-sensitive match: 'T' passes, while 't', 'Y', 'T ' and a null value (an empty
// string here) do not.
bool IsActive(const TDataset& dataset, int row)
{
    return dataset.StoredValue(row, QStringLiteral("IS_ACTIVE")).toString() == QLatin1String("T");
}

// A null value converts to an empty string, so null, '' and all-space values all count as no text.
bool HasText(const TDataset& dataset, int row, const char* field)
{
    return !dataset.StoredValue(row, QString::fromLatin1(field)).toString().trimmed().isEmpty();
}

} // namespace

TCodeLists::TCodeLists(TDataSession& session, TDatasetRegistry& registry) : TDataPart(session)
{
    using enum TDatasetRegistry::TFlags;
    // Code tables are read whole, in their listing order.
    const struct
    {
        // Holds the address of a member, so the loop defines the members themselves rather than
        // copies.
        TDataset* Dataset;
        // Latin-1 SQL text, converted to QString in the loop.
        const char* Sql;
        // An int, so combined flags such as Open | ReadOnly fit; passed to Define unchanged.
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
    };
    // Defines in table order. Client_Type and FittingsWhyMonaural carry None where the others
    // carry Open.
    for (const auto& list : lists)
        registry.Define(*list.Dataset, QString::fromLatin1(list.Sql), list.Flags);

    // Pick filters: off until a form shows a pick list.
    Address_Book.SetPickFilter([](const TDataset& ds, int row) {
        // Offers an address only when EMAIL_ADDRESS is not null; an empty string still passes,
        // unlike the HasText test.
        return !ds.StoredValue(row, QStringLiteral("EMAIL_ADDRESS")).isNull();
    });
    Devices.SetPickFilter([](const TDataset& ds, int row) {
        // Built once, on first call. TIER is trimmed and compared without case, so ' c2 ' passes
        // and 'C4' does not; an inactive device fails whatever its tier.
        static const QStringList categories{"C1", "C2", "C3", "ALD", "OTHER"};
        return IsActive(ds, row) &&
               categories.contains(ds.StoredValue(row, QStringLiteral("TIER")).toString().trimmed(),
                                   Qt::CaseInsensitive);
    });
    // Items and Tiers offer only rows whose IS_ACTIVE is 'T'.
    Items.SetPickFilter([](const TDataset& ds, int row) { return IsActive(ds, row); });
    Tiers.SetPickFilter([](const TDataset& ds, int row) { return IsActive(ds, row); });
    // A practitioner must be active and have a non-blank PRACTITIONER_NUMBER, the same rule
    // Claim_Practitioner_List applies in its WHERE clause.
    Practitioners.SetPickFilter([](const TDataset& ds, int row) {
        return IsActive(ds, row) && HasText(ds, row, "PRACTITIONER_NUMBER");
    });
    // Sites follows the same rule with SITE_NUMBER. Site_Addresses tests SITE_NUMBER in SQL but
    // not IS_ACTIVE.
    Sites.SetPickFilter(
        [](const TDataset& ds, int row) { return IsActive(ds, row) && HasText(ds, row, "SITE_NUMBER"); });
}
