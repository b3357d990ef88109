#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

// What the client search view's criteria hold. Texts are entered in upper case; an empty text or an
// invalid date is a criterion left out.
struct TClientSearchCriteria
{
    // The three values of "Active".
    enum class TActive { All, Active, Inactive };

    QString FamilyName;
    QString GivenName;
    QString PreferredName;
    QDate DateOfBirth;
    QString City;
    QString Postcode;
    QString Phone;
    QString OhsNumber;
    QString AccountId;
    QString ClientPk; // digits only; when filled, the only criterion
    QString RecordId;
    QVariant SitePk; // null for any location
    TActive Active = TActive::All;

    // "New": every criterion cleared, Active back to All.
    void Clear() { *this = TClientSearchCriteria(); }
};

// The external client view's criteria. "New" there keeps the family name.
struct TExternalClientSearchCriteria
{
    QString FamilyName;
    QString GivenName;
    QDate DateOfBirth;
    QString City;
    QString Postcode;
    QString LookupId;
    QString ExternalId;
    QString ClientPk;

    void Clear()
    {
        const QString family = FamilyName;
        *this = TExternalClientSearchCriteria();
        FamilyName = family;
    }
};

// A statement and the values of its parameters. Every value the user typed is a parameter: a "%" or
// "_" in a criterion is a plain character.
struct TSearchStatement
{
    QString Sql;
    QString Where; // the condition alone, for a dataset whose statement is kept in parts
    QVariantMap Params;
};

namespace ClientSearch {

// The result's columns, from CLIENTS left-joined to SITES; ordered by LIST_NAME, then the key.
QString SelectList();
QString From();
QString OrderBy();

// The search statement. A "Client PK" that is not a whole number is refused (ERefusal) before
// anything runs.
TSearchStatement Build(const TClientSearchCriteria& criteria);
// The condition on EXTERNAL_CLIENTS for the external client view's dataset.
TSearchStatement BuildExternal(const TExternalClientSearchCriteria& criteria);

// The header over the result.
QString CountText(qint64 count);

} // namespace ClientSearch
