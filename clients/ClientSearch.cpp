/*
 * Builds parameterised search statements for the client view and the external client view from
 * their criteria. TConditions collects conditions and their parameter values, prefixing columns
 * with the alias when one is given, and Build or BuildExternal joins them with AND under a fixed
 * select list and ordering. A filled Client PK replaces every other criterion. When no criterion
 * is filled, the statement has no WHERE clause and selects every row.
 */
#include "clients/ClientSearch.h"

#include "core/messages/TMessenger.h"

#include <QStringList>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Conditions joined with AND as they are added; every value a parameter.
class TConditions
{
public:
    explicit TConditions(QString alias) : m_alias(std::move(alias)) {}

    // The upper-cased column starts with the text. The parameter is widened so that a text longer
    // than the column finds nothing instead of being refused by the engine.
    void StartsWith(const char* column, const QString& text)
    {
        const QString value = text.trimmed().toUpper();
        if (value.isEmpty())
            return;
        // The parameter is named after its column, so each column takes one condition; a second
        // condition on the same column would replace the first one's value in m_params.
        const QString name = Param(column);
        // For example, "smi" on FAMILY_NAME gives UPPER(C.FAMILY_NAME) STARTING WITH
        // CAST(:FAMILY_NAME AS VARCHAR(3)), with the value "SMI".
        m_parts << QStringLiteral("UPPER(%1) STARTING WITH CAST(:%2 AS VARCHAR(%3))")
                       .arg(Column(column), name)
                       .arg(std::max<qsizetype>(value.size(), 1));
        m_params.insert(name, value);
    }

    void Equals(const char* column, const QVariant& value)
    {
        // A null value, such as a SitePk left null, adds no condition.
        if (value.isNull())
            return;
        const QString name = Param(column);
        m_parts << QStringLiteral("%1 = :%2").arg(Column(column), name);
        m_params.insert(name, value);
    }

    // Used for conditions the class does not shape itself: the caller supplies the SQL text and
    // its one parameter.
    void Add(const QString& condition, const QString& name, const QVariant& value)
    {
        m_parts << condition;
        m_params.insert(name, value);
    }

    QString Column(const char* column) const
    {
        return m_alias.isEmpty() ? QString::fromLatin1(column) : m_alias + u'.' + QString::fromLatin1(column);
    }

    // Sql is left empty for the caller to fill in.
    TSearchStatement Result() const { return {QString(), m_parts.join(QStringLiteral(" AND ")), m_params}; }

private:
    static QString Param(const char* column) { return QString::fromLatin1(column); }

    QString m_alias;
    QStringList m_parts;
    QVariantMap m_params;
};

// "Client PK" takes digits only; anything else would match nothing or the wrong client.
std::optional<qint64> ClientKey(const QString& text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 key = digits.toLongLong(&ok);
    // toLongLong also accepts forms such as "+5" or "-5", and the digit loop rejects them, so only
    // plain digits pass.
    for (const QChar c : digits)
        ok = ok && c >= u'0' && c <= u'9';
    // Values above the 32-bit maximum are refused as well: "2147483647" passes and "2147483648"
    // throws. Text too long for qint64 makes toLongLong fail and is refused the same way.
    if (!ok || key > std::numeric_limits<qint32>::max())
        throw ERefusal(QStringLiteral("Client PK must be a whole number!"));
    return key;
}

} // namespace

namespace ClientSearch {

QString SelectList()
{
    // ADDRESS: each address line that is there, then city and postcode, one a line. PHONE: the two
    // numbers that are there, one a line; null when there is neither.
    return QStringLiteral("C.CLIENT_PK, C.SITE_PK, C.ADDRESS_NAME, C.LIST_NAME, C.DOB, "
                          "TRIM(TRAILING ASCII_CHAR(10) FROM "
                          "COALESCE(NULLIF(TRIM(C.ADDRESS_LINE_1), '') || ASCII_CHAR(10), '') || "
                          "COALESCE(NULLIF(TRIM(C.ADDRESS_LINE_2), '') || ASCII_CHAR(10), '') || "
                          "TRIM(COALESCE(C.CITY, '') || ' ' || COALESCE(C.POSTCODE, ''))) AS ADDRESS, "
                          "NULLIF(COALESCE(NULLIF(TRIM(C.PHONE_1), ''), '') || "
                          "IIF(TRIM(C.PHONE_1) > '' AND TRIM(C.PHONE_2) > '', ASCII_CHAR(10), '') || "
                          "COALESCE(NULLIF(TRIM(C.PHONE_2), ''), ''), '') AS PHONE, "
                          "C.CONTACT_NAME, C.OHS_NUMBER, C.ACCOUNT_ID, C.ACTIVE_CLIENT, S.LOCATION");
}

QString From()
{
    return QStringLiteral("CLIENTS C LEFT JOIN SITES S ON S.SITE_PK = C.SITE_PK");
}

QString OrderBy()
{
    return QStringLiteral("C.LIST_NAME, C.CLIENT_PK");
}

TSearchStatement Build(const TClientSearchCriteria& criteria)
{
    TConditions where(QStringLiteral("C"));
    // A valid key makes the statement select that single client and nothing else.
    if (const std::optional<qint64> key = ClientKey(criteria.ClientPk)) {
        where.Equals("CLIENT_PK", *key);
    } else {
        where.StartsWith("FAMILY_NAME", criteria.FamilyName);
        where.StartsWith("GIVEN_NAME", criteria.GivenName);
        where.StartsWith("PREFERRED_NAME", criteria.PreferredName);
        if (criteria.DateOfBirth.isValid())
            where.Equals("DOB", criteria.DateOfBirth);
        where.StartsWith("OHS_NUMBER", criteria.OhsNumber);
        where.StartsWith("CITY", criteria.City);
        where.StartsWith("POSTCODE", criteria.Postcode);
        // One parameter is tested against both phone columns, and it is cast to the phone text's
        // own length as StartsWith does.
        const QString phone = criteria.Phone.trimmed().toUpper();
        if (!phone.isEmpty())
            where.Add(QStringLiteral("(UPPER(C.PHONE_1) STARTING WITH CAST(:PHONE AS VARCHAR(%1)) OR "
                                     "UPPER(C.PHONE_2) STARTING WITH CAST(:PHONE AS VARCHAR(%1)))")
                          .arg(phone.size()),
                      QStringLiteral("PHONE"), phone);
        where.Equals("SITE_PK", criteria.SitePk);
        where.StartsWith("OBJECT_ID", criteria.RecordId);
        where.StartsWith("ACCOUNT_ID", criteria.AccountId);
        // A client is active unless marked inactive: an unmarked one counts as active here too.
        if (criteria.Active == TClientSearchCriteria::TActive::Active)
            where.Add(QStringLiteral("COALESCE(C.ACTIVE_CLIENT, 'T') = :ACTIVE_CLIENT"),
                      QStringLiteral("ACTIVE_CLIENT"), QStringLiteral("T"));
        else if (criteria.Active == TClientSearchCriteria::TActive::Inactive)
            where.Add(QStringLiteral("C.ACTIVE_CLIENT = :ACTIVE_CLIENT"), QStringLiteral("ACTIVE_CLIENT"),
                      QStringLiteral("F"));
    }
    // The select list, FROM and ORDER BY pieces are the shared ones, while Where and Params remain
    // available on their own.
    TSearchStatement statement = where.Result();
    // With no criteria filled, the result is SELECT … FROM … ORDER BY C.LIST_NAME, C.CLIENT_PK,
    // with no WHERE.
    statement.Sql = QStringLiteral("SELECT ") + SelectList() + QStringLiteral(" FROM ") + From() +
                    (statement.Where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + statement.Where) +
                    QStringLiteral(" ORDER BY ") + OrderBy();
    return statement;
}

TSearchStatement BuildExternal(const TExternalClientSearchCriteria& criteria)
{
    // No alias is given because the external statement selects from EXTERNAL_CLIENTS alone, so its
    // columns stay unqualified.
    TConditions where{QString()};
    if (const std::optional<qint64> key = ClientKey(criteria.ClientPk)) {
        where.Equals("CLIENT_PK", *key);
    } else {
        where.StartsWith("FAMILY_NAME", criteria.FamilyName);
        where.StartsWith("GIVEN_NAME", criteria.GivenName);
        if (criteria.DateOfBirth.isValid())
            where.Equals("DOB", criteria.DateOfBirth);
        where.StartsWith("CITY", criteria.City);
        where.StartsWith("POSTCODE", criteria.Postcode);
        where.StartsWith("LOOKUP_ID", criteria.LookupId);
        where.StartsWith("EXTERNAL_ID", criteria.ExternalId);
    }
    TSearchStatement statement = where.Result();
    // Every column of EXTERNAL_CLIENTS is returned, ordered as the client search is.
    statement.Sql = QStringLiteral("SELECT * FROM EXTERNAL_CLIENTS") +
                    (statement.Where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + statement.Where) +
                    QStringLiteral(" ORDER BY LIST_NAME, CLIENT_PK");
    return statement;
}

QString CountText(qint64 count)
{
    // A count of 1 gives "1 records": the word is never made singular.
    return QString::number(count) + QStringLiteral(" records");
}

} // namespace ClientSearch
