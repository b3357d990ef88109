/*
 * Runs single-value lookups by name or key. Each public function passes a query, its one parameter
 * and a not-found value to FirstValue. FirstValue opens a read-only transaction, binds the value,
 * fetches the first column of the first row and commits. The not-found value comes back when no
 * row is found, when the result is NULL, or when a text value is too long for its parameter.
 */
#include "core/routines/LookupRoutines.h"

#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

namespace {

TTransaction::TOptions ReadOnly()
{
    TTransaction::TOptions options;
    options.ReadOnly = true;
    return options;
}

// The first column of the first row, as text; `none` when no row comes.
QString FirstValue(TConnection& db, const QString& sql, const QString& param, const QVariant& value,
                   const QString& none)
{
    TTransaction tr(db, ReadOnly());
    TStatement query(tr, sql);
    // A name longer than the column can match no row; the engine would refuse to take it at all.
    const TColumn& info = query.ParamInfo(param);
    // This check applies only to a text parameter given a QString. With a 40-character column, a
    // 41-character name returns none without the query running.
    if (info.IsText() && value.typeId() == QMetaType::QString && value.toString().size() > info.Length)
        return none;
    query.Bind(param, value);
    QString result = none;
    if (query.ExecuteAndFetch())
        result = query.IsNull(0) ? none : query.Value(0).toString();
    query.CloseCursor();
    tr.Commit();
    return result;
}

} // namespace

QString CompanyKeyByName(TConnection& db, const QString& name)
{
    // Ordering by name and then by key fixes which of several names that differ only in case is
    // taken.
    return FirstValue(db,
                      QStringLiteral("SELECT FIRST 1 COMPANY_PK FROM COMPANIES "
                                     "WHERE UPPER(COMPANY_NAME) = UPPER(:NAME) "
                                     "ORDER BY COMPANY_NAME, COMPANY_PK"),
                      QStringLiteral("NAME"), name, QStringLiteral("-1"));
}

QString SiteKeyByName(TConnection& db, const QString& location)
{
    return FirstValue(db,
                      QStringLiteral("SELECT FIRST 1 SITE_PK FROM SITES "
                                     "WHERE UPPER(LOCATION) = UPPER(:LOCATION) "
                                     "ORDER BY LOCATION, SITE_PK"),
                      QStringLiteral("LOCATION"), location, QStringLiteral("-1"));
}

QString PostcodeForLocality(TConnection& db, const QString& locality)
{
    // Here the stored LOCATION is compared without UPPER and only the parameter is upper-cased, so
    // the match depends on the column holding capitals.
    return FirstValue(db,
                      QStringLiteral("SELECT FIRST 1 POSTCODE FROM POSTCODES "
                                     "WHERE LOCATION = UPPER(:LOCATION) ORDER BY POSTCODE"),
                      QStringLiteral("LOCATION"), locality, QString());
}

QString PractitionerName(TConnection& db, const QVariant& practitionerKey)
{
    // COALESCE stops a missing name part from making the whole result NULL, so a practitioner with
    // no given name yields a leading space.
    return FirstValue(db,
                      QStringLiteral("SELECT COALESCE(GIVEN_NAME, '') || ' ' || COALESCE(FAMILY_NAME, '') "
                                     "FROM PRACTITIONERS WHERE PRACTITIONER_PK = :PRACTITIONER_PK"),
                      QStringLiteral("PRACTITIONER_PK"), practitionerKey, QString());
}
