/*
 * Defines the fee-schedule and provider queries from one table of dataset, statement and flags.
 * None has a master, so nothing here binds their parameters.
 */
#include "core/dm/TScheduleData.h"

TScheduleData::TScheduleData(TDataSession& session, TDatasetRegistry& registry) : TDataPart(session)
{
    using enum TDatasetRegistry::TFlags;
    // All but Service_Provider are read-only. In Default_Provider, FIRST 1 turns the default
    // practitioner and site numbers into their keys, taking one row where a number repeats. The
    // LEFT JOIN keeps a provider whose default minor CSID has no row, leaving those columns null.
    const struct
    {
        TDataset* Dataset;
        const char* Sql;
        int Flags;
    } queries[] = {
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
    };
    // Defined in table order, which is the order All gives.
    for (const auto& query : queries)
        registry.Define(*query.Dataset, QString::fromLatin1(query.Sql), query.Flags);
}
