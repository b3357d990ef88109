/*
 * Finds a trimmed city's postcodes in POSTCODES and turns the result into a verdict, which Problem
 * words as the card's message. Check keeps each distinct non-blank postcode in ascending order and
 * compares the typed postcode, trimmed, against them.
 */
#include "clients/AddressCheck.h"

#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

namespace AddressCheck {

TResult Check(TConnection& db, const QString& city, const QString& postcode)
{
    TResult result;
    const QString locality = city.trimmed();
    // A blank city returns Nothing without querying.
    if (locality.isEmpty())
        return result;
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    // Locations are stored in capitals, so the comparison can use the key's index.
    TStatement statement(tr, QStringLiteral("SELECT POSTCODE FROM POSTCODES WHERE LOCATION = UPPER(:LOCATION) "
                                            "ORDER BY POSTCODE"));
    statement.SetParam(QStringLiteral("LOCATION"), locality);
    statement.Execute();
    while (statement.Next()) {
        const QString code = statement.Value(0).toString().trimmed();
        if (!code.isEmpty() && !result.Postcodes.contains(code))
            result.Postcodes << code;
    }
    statement.CloseCursor();
    tr.Commit();
    // e.g. postcodes ["2000", "2001"] with " 2001 " agree; a blank or other postcode gives
    // OtherPostcode.
    if (result.Postcodes.isEmpty())
        result.Verdict = TVerdict::UnknownLocality;
    else if (result.Postcodes.contains(postcode.trimmed()))
        result.Verdict = TVerdict::Agrees;
    else
        result.Verdict = TVerdict::OtherPostcode;
    return result;
}

QString Problem(const QString& what, const QString& city, const QString& postcode, const TResult& result)
{
    const QString place = city.trimmed().toUpper();
    switch (result.Verdict) {
    case TVerdict::UnknownLocality:
        return QStringLiteral("%1: \"%2\" is not in the postcode list.").arg(what, place);
    case TVerdict::OtherPostcode:
        // A blank postcode lists the city's codes with commas; otherwise they are joined by "or",
        // e.g. "2000 or 2001, not 3000".
        return postcode.trimmed().isEmpty()
                   ? QStringLiteral("%1: the postcode of %2 (%3) is missing.")
                         .arg(what, place, result.Postcodes.join(QStringLiteral(", ")))
                   : QStringLiteral("%1: the postcode of %2 is %3, not %4.")
                         .arg(what, place, result.Postcodes.join(QStringLiteral(" or ")), postcode.trimmed());
    case TVerdict::Nothing:
    case TVerdict::Agrees:
        break;
    }
    return {};
}

} // namespace AddressCheck
