/*
 * Holds default expressions keyed by upper-cased column or domain name, read from NAME=VALUE text,
 * and picks the expression a new row's column should get. Parse and FromFile fill the list through
 * Set, which also records each name containing "*" as a pattern. The two ExpressionFor overloads
 * look up by exact name, by domain and by pattern, and the column overload also drops values that
 * Fits says the column cannot store. Evaluate turns the chosen expression into a value, and Fits
 * uses it to measure literal text.
 */
#include "core/data/TDefaultValues.h"

#include "core/routines/ObjectId.h"

#include <QDateTime>
#include <algorithm>
#include <QFile>
#include <QStringList>
#include <stdexcept>

TDefaultValues TDefaultValues::Parse(const QString& text)
{
    TDefaultValues list;
    int lineNumber = 0;
    // lineNumber counts every line, including blank and comment lines, so an error names the line
    // as it stands in the text. Trimming also drops the "\r" of CRLF text.
    for (QString line : text.split(u'\n')) {
        ++lineNumber;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // With no "=", or "=" as the first character, the name is empty and the line is refused.
        // The value may be empty and keeps any further "=", so "A=B=C" gives A the value "B=C".
        const QString name = eq < 0 ? QString() : line.left(eq).trimmed();
        if (name.isEmpty())
            throw std::runtime_error(QStringLiteral("Line %1 of the default values is not NAME=VALUE: %2")
                                         .arg(lineNumber)
                                         .arg(line)
                                         .toStdString());
        // A name given twice keeps its last value.
        list.Set(name, line.mid(eq + 1).trimmed());
    }
    return list;
}

TDefaultValues TDefaultValues::FromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read " + path + ": " + file.errorString()).toStdString());
    // Latin-1 maps each byte to one character, so decoding cannot fail.
    return Parse(QString::fromLatin1(file.readAll()));
}

QString TDefaultValues::ExpressionFor(const TColumn& column, const QString& domain, bool isFlag) const
{
    const QString byName = m_values.value(column.Name.toUpper());
    if (!byName.isEmpty() && Fits(byName, column, isFlag))
        return byName;
    if (!domain.isEmpty()) {
        const QString byDomain = m_values.value(domain.toUpper());
        if (!byDomain.isEmpty() && Fits(byDomain, column, isFlag))
            return byDomain;
    }
    // Patterns are tried only when the name itself has no value, so a name whose value Fits
    // rejected never falls back to a pattern.
    if (byName.isEmpty()) {
        const QString byPattern = ExpressionFor(column.Name);
        if (!byPattern.isEmpty() && Fits(byPattern, column, isFlag))
            return byPattern;
    }
    return {};
}

bool TDefaultValues::Fits(const QString& expression, const TColumn& column, bool isFlag)
{
    const QString e = expression.trimmed();
    const QString upper = e.toUpper();
    const TFieldType type = column.Type;
    const bool isText = column.IsText();
    const bool isNumber = type == TFieldType::SmallInt || type == TFieldType::Integer ||
                          type == TFieldType::BigInt || type == TFieldType::Float ||
                          type == TFieldType::Numeric;
    const bool isMemo = type == TFieldType::TextBlob;
    isFlag = isFlag || type == TFieldType::Boolean;
    // A memo takes text of any length, and a text column with no positive length has no limit.
    auto textFits = [&](qsizetype length) {
        return isMemo || (isText && (column.Length <= 0 || length <= column.Length));
    };

    if (upper == u"CURRENT_DATE" || upper == u"TODAY" || upper == u"'TODAY'" ||
        upper == u"CURRENT_TIMESTAMP" || upper == u"NOW" || upper == u"'NOW'")
        return type == TFieldType::Date || type == TFieldType::Timestamp;
    if (upper == u"USER" || upper == u"CURRENT_USER")
        return textFits(1);
    if (upper == u"GETGUID()" || upper == u"GETGUID")
        return textFits(36);

    const bool quoted = e.size() >= 2 && (e.startsWith(u'\'') || e.startsWith(u'"')) && e.endsWith(e.at(0));
    if (!quoted) {
        bool isNumeral = false;
        e.toDouble(&isNumeral);
        if (isNumeral)
            return isNumber || (!isFlag && textFits(e.size()));
    }
    // A clinic's "Defaults.txt" may give a flag bare (BOOLEANN=T) as well as quoted.
    if (upper == u"'T'" || upper == u"'F'" || upper == u"\"T\"" || upper == u"\"F\"" || upper == u"T" ||
        upper == u"F")
        return isFlag || (isText && column.Length == 1);
    // Anything else is literal text, measured after Evaluate strips its quotes. It fits only a
    // memo or a long enough text column, and never a flag.
    return !isFlag && textFits(Evaluate(e, QString()).toString().size());
}

QList<QPair<QString, QString>> TDefaultValues::Entries() const
{
    QList<QPair<QString, QString>> entries;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        entries.append({it.key(), it.value()});
    // Sorted by name, then by expression; names come back upper-cased, as Set stored them.
    std::sort(entries.begin(), entries.end());
    return entries;
}

QString TDefaultValues::ExpressionFor(const QString& column, const QString& domain) const
{
    const auto it = m_values.constFind(column.toUpper());
    if (it != m_values.constEnd())
        return *it;
    // contains rather than a non-empty test: a domain listed with an empty value returns that
    // empty value here, before any pattern is tried.
    if (!domain.isEmpty() && m_values.contains(domain.toUpper()))
        return m_values.value(domain.toUpper());
    // Names with "*" stand for any run of characters.
    if (m_patterns.isEmpty())
        return {};
    const QString name = column.toUpper();
    // Patterns are tried in the order they were first set, and the first match wins. Only the
    // first "*" is a wildcard; a later "*" must appear literally in the name.
    for (const QString& pattern : m_patterns) {
        const qsizetype star = pattern.indexOf(u'*');
        const QStringView head = QStringView(pattern).left(star);
        const QStringView tail = QStringView(pattern).mid(star + 1);
        // The size test keeps head and tail from overlapping: "A*A" does not match "A", while
        // "*_DATE" matches "VISIT_DATE".
        if (name.size() >= head.size() + tail.size() && name.startsWith(head) && name.endsWith(tail))
            return m_values.value(pattern);
    }
    return {};
}

QVariant TDefaultValues::Evaluate(const QString& expression, const QString& userName)
{
    const QString e = expression.trimmed();
    const QString upper = e.toUpper();
    if (upper == u"CURRENT_DATE" || upper == u"TODAY" || upper == u"'TODAY'")
        return QDate::currentDate();
    if (upper == u"CURRENT_TIMESTAMP" || upper == u"NOW" || upper == u"'NOW'")
        return QDateTime::currentDateTime();
    if (upper == u"USER" || upper == u"CURRENT_USER")
        return userName;
    if (upper == u"GETGUID()" || upper == u"GETGUID")
        return NewObjectId();
    if (e.size() >= 2 && (e.startsWith(u'\'') || e.startsWith(u'"')) && e.endsWith(e.at(0)))
        return e.mid(1, e.size() - 2).replace(QString(2, e.at(0)), QString(e.at(0)));
    return e;
}
