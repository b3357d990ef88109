#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The client strip's texts and the selection its filter boxes make of the client list.

// What the current-client field says about a client, read from the client's row.
struct TClientFacts
{
    QString AddressName;
    QString ListName;
    bool HasOhsNumber = false;
    bool Complex = false;
    bool HasCompany = false;
    bool HasInsurer = false;
    QDate MaintenanceDate;    // invalid when not set
    QDate MaintenanceExpires; // invalid when not set
    std::optional<bool> Eligible;
    std::optional<bool> Active;
    QString Location; // the client's site, empty when none is found
};

class TDataset;
// The facts of the client on the current row of a dataset of client rows (CLIENTS' columns).
TClientFacts ClientFactsOf(const TDataset& clients);

// "Private", "OHS - Complex: Maintenance has expired!", "Inactive Client - Company", ...; empty without an
// address name.
QString ClientKind(const TClientFacts& client, QDate today);
// "Selected Client:  " + name + " [" + kind (+ " @ " + site when the practice wants it) + "]".
QString CurrentClientText(const TClientFacts& client, QDate today, bool mandatoryLocation);
// What the field says when the selection holds no client at all.
QString NoClientText();
// "<n> Clients", with "*" when a filter is in force; "Closed" without a count.
QString ClientCounterText(std::optional<qint64> count, bool filtered);

// "Quenvar <version>", " - Local Mode" for a local database, " (<PATH>)" when the user wants the database
// in the title bar.
QString BaseCaption(const QString& productVersion, const QString& serverName, bool dbNameInTitle,
                    const QString& databasePath);
// The window title for the current client: the base caption alone when it carries the database name.
QString WindowCaption(const QString& baseCaption, const QString& listName, bool dbNameInTitle);

enum class TClientView { AllClients = 0, OHS, OHSComplex, Private, PrivateAndOHS, Company, Insurance };
enum class TClientStatus { AllClients = 0, Active, Inactive };

QStringList ClientViewNames();
QStringList ClientStatusNames();

// The selection of the View, Status, Location and Company boxes. Keys are integers by type: nothing
// typed or stored as text reaches the statement.
struct TClientFilter
{
    TClientView View = TClientView::AllClients;
    std::optional<qint64> CompanyKey; // none: "All Companies"
    TClientStatus Status = TClientStatus::AllClients;
    std::optional<qint64> SiteKey; // none: "All Locations"
    // The login's own restriction, made by the data module from site keys; applies to "All Locations".
    QString LocationRestriction;
};

// The WHERE text of the client list and its companions; empty when nothing filters.
QString ClientWhere(const TClientFilter& filter);
// A key that came back from a lookup as text: "-1" (nothing found) and anything unparsable both select no
// row at all.
qint64 KeyFromLookup(const QString& text);

// The "Select Client" box's type-ahead: the first clients whose name (or lookup ID) begins with :PREFIX,
// within the selection `condition` (a WHERE text without its "WHERE"), in list order. The name is matched
// through the list order's own indexed expression, so a keystroke reads only the rows it shows.
QString ClientLookupSql(bool byLookupId, const QString& condition, int maximum);

// What is typed in the type-ahead, cased as names are stored: each word begins with a capital ("smith, j"
// looks for "Smith, J"), "Mc" names as NameCase makes them.
QString TypeAheadPrefix(const QString& typed);

// The location box's statement, with the login's restriction inside the WHERE where it belongs.
QString LocationBoxSql(const QString& locationRestriction);
QString CompanyBoxSql();
