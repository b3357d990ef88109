/*
 * Turns a client's row into display facts and builds the texts of the client strip and the window
 * title from them, as plain functions with no shared state. ClientFactsOf reads the dataset's
 * current row once; ClientKind and CurrentClientText then work only on the resulting TClientFacts
 * and the date passed in. The rest builds SQL text: ClientWhere joins the View, Status and
 * Location choices into one WHERE clause, and the lookup and box functions return complete SELECT
 * statements for the combo boxes and the type-ahead.
 */
#include "core/shell/ClientStrip.h"

#include "core/data/TDataset.h"
#include "core/routines/TextRoutines.h"

TClientFacts ClientFactsOf(const TDataset& c)
{
    // Reads a column as trimmed text, so a value of only spaces comes back empty.
    auto text = [&c](const char* name) { return c.FieldValue(QString::fromLatin1(name)).toString().trimmed(); };
    // A three-state flag: unknown when the column is null or reads as empty text, otherwise true
    // or false.
    auto flag = [&c](const char* name) -> std::optional<bool> {
        const QVariant value = c.FieldValue(QString::fromLatin1(name));
        if (value.isNull() || value.toString().isEmpty())
            return std::nullopt;
        // A real bool column gives its own value. Any other type counts as true only for the exact
        // text "T", so "t" or "Y" read as false.
        return value.typeId() == QMetaType::Bool ? value.toBool() : value.toString() == QLatin1String("T");
    };
    TClientFacts facts;
    facts.AddressName = text("ADDRESS_NAME");
    facts.ListName = text("LIST_NAME");
    // Because the text is trimmed, an OHS number of only spaces counts as no number.
    facts.HasOhsNumber = !text("OHS_NUMBER").isEmpty();
    // An unknown COMPLEX flag is treated as not complex.
    facts.Complex = flag("COMPLEX").value_or(false);
    // Only nullness is tested, so any stored key, including 0, marks the client as having a
    // company.
    facts.HasCompany = !c.FieldValue(QStringLiteral("COMPANY_PK")).isNull();
    facts.HasInsurer = !c.FieldValue(QStringLiteral("INSURER_PK")).isNull();
    // A null column converts to an invalid QDate, which ClientKind reads as "not set".
    facts.MaintenanceDate = c.FieldValue(QStringLiteral("MAINTENANCE_DATE")).toDate();
    facts.MaintenanceExpires = c.FieldValue(QStringLiteral("MAINTENANCE_EXPIRES")).toDate();
    // Eligible and Active stay unknown rather than defaulting, so ClientKind warns only on an
    // explicit false. Location is not read here and stays empty.
    facts.Eligible = flag("ELIGIBLE");
    facts.Active = flag("ACTIVE_CLIENT");
    return facts;
}

QString ClientKind(const TClientFacts& client, QDate today)
{
    // With no address name the kind is empty whatever the other facts say, and CurrentClientText
    // then shows "[]".
    if (client.AddressName.isEmpty())
        return {};
    QString kind;
    // An OHS number decides first. Only without one do company, then insurer, choose the kind, and
    // "Private" is the fallback.
    if (!client.HasOhsNumber)
        kind = client.HasCompany   ? QStringLiteral("Company")
               : client.HasInsurer ? QStringLiteral("Insurance")
                                   : QStringLiteral("Private");
    else
        kind = client.Complex ? QStringLiteral("OHS - Complex") : QStringLiteral("OHS");
    // Both warnings need a maintenance date. Without one, an expiry date or lost eligibility is
    // not reported.
    if (client.MaintenanceDate.isValid()) {
        // An expiry on today's date already counts as expired.
        if (client.MaintenanceExpires.isValid() && client.MaintenanceExpires <= today)
            kind += QStringLiteral(": Maintenance has expired!");
        if (client.Eligible.has_value() && !*client.Eligible)
            kind += QStringLiteral(": Lost eligibility!");
    }
    // Prepended last so it leads the whole text. For example, OHS, complex, expired and inactive
    // gives "Inactive Client - OHS - Complex: Maintenance has expired!".
    if (client.Active.has_value() && !*client.Active)
        kind.prepend(QStringLiteral("Inactive Client - "));
    return kind;
}

QString CurrentClientText(const TClientFacts& client, QDate today, bool mandatoryLocation)
{
    QString text = QStringLiteral("Selected Client:  ") + client.AddressName + QStringLiteral(" [") +
                   ClientKind(client, today);
    // The site is shown only when the caller asks for it and the facts carry one.
    if (mandatoryLocation && !client.Location.isEmpty())
        text += QStringLiteral(" @ ") + client.Location;
    return text + QLatin1Char(']');
}

QString NoClientText()
{
    return QStringLiteral("Selected Client:  no client");
}

QString ClientCounterText(std::optional<qint64> count, bool filtered)
{
    // No count means the list is closed. A count of 0 still reads "0 Clients", and 1 reads "1
    // Clients".
    if (!count)
        return QStringLiteral("Closed");
    return QString::number(*count) + QStringLiteral(" Clients") + (filtered ? QStringLiteral("*") : QString());
}

QString BaseCaption(const QString& productVersion, const QString& serverName, bool dbNameInTitle,
                    const QString& databasePath)
{
    QString caption = QStringLiteral("Quenvar ") + productVersion;
    // The server name is trimmed and compared ignoring case, so " local " also selects local mode.
    if (serverName.trimmed().compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) == 0)
        caption += QStringLiteral(" - Local Mode");
    if (dbNameInTitle)
        caption += QStringLiteral(" (") + databasePath.toUpper() + QLatin1Char(')');
    return caption;
}

QString WindowCaption(const QString& baseCaption, const QString& listName, bool dbNameInTitle)
{
    // When the caption already names the database, the list name is left out. Otherwise "Quenvar
    // 5" with "Smith, J" gives "Quenvar 5  [Smith, J]".
    if (dbNameInTitle)
        return baseCaption;
    return baseCaption + QStringLiteral("  [") + listName + QLatin1Char(']');
}

QStringList ClientViewNames()
{
    return {QStringLiteral("All Clients"), QStringLiteral("OHS"),           QStringLiteral("OHS Complex"),
            QStringLiteral("Private"),     QStringLiteral("Private & OHS"), QStringLiteral("Company"),
            QStringLiteral("Insurance")};
}

QStringList ClientStatusNames()
{
    return {QStringLiteral("All Clients"), QStringLiteral("Active"), QStringLiteral("Inactive")};
}

namespace {

// The first condition opens the clause with "WHERE" and each later one is joined with " AND ".
// This works after the View cases because each of them already starts with "WHERE".
void AddCondition(QString& where, const QString& condition)
{
    where += (where.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral(" AND ")) + condition;
}

} // namespace

QString ClientWhere(const TClientFilter& filter)
{
    QString where;
    // Each View case replaces the still-empty text with a complete clause. AllClients adds
    // nothing, so with no other filter the result is empty.
    switch (filter.View) {
    case TClientView::AllClients:
        break;
    case TClientView::OHS:
        where = QStringLiteral("WHERE (OHS_NUMBER IS NOT NULL)");
        break;
    case TClientView::OHSComplex:
        where = QStringLiteral("WHERE (OHS_NUMBER IS NOT NULL) AND (COMPLEX = 'T')");
        break;
    case TClientView::Private:
        where = QStringLiteral("WHERE (OHS_NUMBER IS NULL) AND (COMPANY_PK IS NULL) AND (INSURER_PK IS NULL)");
        break;
    case TClientView::PrivateAndOHS:
        where = QStringLiteral("WHERE (COMPANY_PK IS NULL) AND (INSURER_PK IS NULL)");
        break;
    case TClientView::Company:
        where = filter.CompanyKey ? QStringLiteral("WHERE (COMPANY_PK=%1)").arg(*filter.CompanyKey)
                                  : QStringLiteral("WHERE (COMPANY_PK IS NOT NULL)");
        break;
    case TClientView::Insurance:
        where = QStringLiteral("WHERE (INSURER_PK IS NOT NULL)");
        break;
    }
    if (filter.Status == TClientStatus::Active)
        AddCondition(where, QStringLiteral("(ACTIVE_CLIENT = 'T')"));
    else if (filter.Status == TClientStatus::Inactive)
        AddCondition(where, QStringLiteral("(ACTIVE_CLIENT = 'F')"));
    // A chosen site replaces the login's restriction. For example, Company key 42, Active and site
    // 7 give "WHERE (COMPANY_PK=42) AND (ACTIVE_CLIENT = 'T') AND (SITE_PK = 7)".
    if (filter.SiteKey)
        AddCondition(where, QStringLiteral("(SITE_PK = %1)").arg(*filter.SiteKey));
    else if (!filter.LocationRestriction.isEmpty())
        AddCondition(where, filter.LocationRestriction);
    return where;
}

qint64 KeyFromLookup(const QString& text)
{
    bool ok = false;
    const qint64 key = text.trimmed().toLongLong(&ok);
    // Surrounding spaces are ignored. Empty or non-numeric text gives -1, which is the same result
    // as a lookup that returned "-1".
    return ok ? key : -1;
}

QString LocationBoxSql(const QString& locationRestriction)
{
    QString sql = QStringLiteral("SELECT LOCATION FROM SITES WHERE (IS_ACTIVE = 'T')");
    // The restriction is wrapped in parentheses so any OR inside it stays under the AND with
    // IS_ACTIVE.
    if (!locationRestriction.isEmpty())
        sql += QStringLiteral(" AND (") + locationRestriction + QLatin1Char(')');
    return sql + QStringLiteral(" ORDER BY UPPER(LOCATION)");
}

QString CompanyBoxSql()
{
    return QStringLiteral("SELECT COMPANY_NAME FROM COMPANIES ORDER BY COMPANY_NAME");
}

QString ClientLookupSql(bool byLookupId, const QString& condition, int maximum)
{
    // This sort expression is the family name, a comma, the given name, a character-1 separator
    // and the key padded to ten digits. Clients with the same name therefore sort by key, and the
    // same expression is matched against :PREFIX.
    const QString order = QStringLiteral(
        "COALESCE(FAMILY_NAME, '') || ', ' || COALESCE(GIVEN_NAME, '') || ASCII_CHAR(1) || LPAD(CLIENT_PK, 10, '0')");
    // Placeholders are filled in order: the row limit (at least 1, so zero or a negative maximum
    // still returns one row), the matched expression, the optional condition in parentheses, and
    // the sort order. Lookup-ID mode sorts by LOOKUP_ID, then CLIENT_PK.
    return QStringLiteral("SELECT FIRST %1 CLIENT_PK, LIST_NAME, LOOKUP_ID FROM CLIENTS WHERE (%2 STARTING WITH "
                          ":PREFIX)%3 ORDER BY %4")
        .arg(qMax(1, maximum))
        .arg(byLookupId ? QStringLiteral("LOOKUP_ID") : order)
        .arg(condition.isEmpty() ? QString() : QStringLiteral(" AND (") + condition + QLatin1Char(')'))
        .arg(byLookupId ? QStringLiteral("LOOKUP_ID, CLIENT_PK") : order);
}

QString TypeAheadPrefix(const QString& typed)
{
    qsizetype start = 0;
    // Only leading whitespace is dropped. A trailing space stays in the prefix, so "smith "
    // matches only names that continue with a space.
    while (start < typed.size() && typed.at(start).isSpace())
        ++start;
    QString prefix = NameCase(typed.mid(start));
    // NameCase leaves a short last word small; a prefix is mostly a short last word.
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (i == 0 || QStringLiteral(" ,-'(").contains(prefix.at(i - 1)))
            prefix[i] = prefix.at(i).toUpper();
    return prefix;
}
