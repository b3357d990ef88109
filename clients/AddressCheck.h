#pragma once

#include <QString>
#include <QStringList>

class TConnection;

// The check behind the client card's address-validation button: does a town or suburb and its postcode
// agree with the practice's postcode list (table POSTCODES)? No outside service is asked; the list the
// city lookup fills postcodes from is the authority.
namespace AddressCheck {

enum class TVerdict {
    Nothing,         // no city entered: nothing to check
    Agrees,          // the postcode is one of the city's
    OtherPostcode,   // the city is known, with other postcodes (or the postcode is blank)
    UnknownLocality, // the city is not in the list
};

struct TResult
{
    TVerdict Verdict = TVerdict::Nothing;
    QStringList Postcodes; // the city's postcodes, in order
};

TResult Check(TConnection& db, const QString& city, const QString& postcode);

// What the card says about an address that does not agree; empty when it does (or there is none).
// `what` names the address ("Address", "Contact Address").
QString Problem(const QString& what, const QString& city, const QString& postcode, const TResult& result);

} // namespace AddressCheck
