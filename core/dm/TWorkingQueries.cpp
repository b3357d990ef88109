/*
 * Defines the scratch queries and one-off questions; none of them opens at start.
 */
#include "core/dm/TWorkingQueries.h"

TWorkingQueries::TWorkingQueries(TDataSession& session, TDatasetRegistry& registry) : TDataPart(session)
{
    using enum TDatasetRegistry::TFlags;
    // The statements of the scratch queries are set by whoever uses them.
    registry.Define(qrySearch, QStringLiteral("SELECT * FROM CLIENTS WHERE 1 = 0"), None);
    // RDB$DATABASE is the Firebird system table with exactly one row, so this placeholder returns
    // one row.
    registry.Define(qryQuery, QStringLiteral("SELECT * FROM RDB$DATABASE"), None);
    // 1 = 0 matches no row, so the placeholder opens empty but with the CLIENTS columns.
    registry.Define(qBrowse, QStringLiteral("SELECT * FROM CLIENTS WHERE 1 = 0"), None);
    registry.Define(
        qryBatch,
        QStringLiteral("SELECT CLAIMS.* FROM CLAIMS WHERE CLAIMS.PROCESSING = 'F' AND 1 = 0 ORDER BY "
                       "CLAIMS.CLIENT_PK, CLAIMS.SERVICE_DATE"),
        ReadOnly);
    // How many paired items (777, 888) a claim of the batch has on its service date.
    registry.Define(
        qryItems,
        QStringLiteral("SELECT CLAIMS.CLIENT_PK FROM CLAIMS WHERE (CLAIMS.CLIENT_PK = :CLIENT_PK) AND "
                       "(CLAIMS.SERVICE_DATE = :SERVICE_DATE) AND (CLAIMS.ITEM IN ('777', '888'))"),
        ReadOnly, &qryBatch, {QStringLiteral("CLIENT_PK"), QStringLiteral("SERVICE_DATE")});
    registry.Define(qryMailMerge, QStringLiteral("SELECT * FROM CLIENTS WHERE 1 = 0"), ReadOnly);
    registry.Define(QuickForm, QStringLiteral("SELECT * FROM CLIENTS WHERE CLIENT_PK = :CLIENT_PK"),
                    ReadOnly);
    // Editable and with no master, so nothing here binds :USER_NAME.
    registry.Define(User_Access, QStringLiteral("SELECT * FROM USER_ACCESS WHERE USER_NAME = :USER_NAME"),
                    None);
    // COUNT(*) returns one row even for an empty CLIENTS, with CLIENT_COUNT 0.
    registry.Define(Client_Count, QStringLiteral("SELECT COUNT(*) AS CLIENT_COUNT FROM CLIENTS"), ReadOnly);
}
