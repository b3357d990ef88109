#pragma once

#include "core/db/TColumn.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// The values a new row receives by column name or by domain name. The data module gives the list every
// installation starts with (StandardDefaultValues); a clinic may replace it with "Defaults.txt".
class TDefaultValues
{
public:
    // Lines of "NAME=VALUE" as in "Defaults.txt"; blank lines and lines starting with ";" or "#" are
    // skipped. Fails with std::runtime_error naming the line when one has no "=" or no name.
    static TDefaultValues Parse(const QString& text);
    static TDefaultValues FromFile(const QString& path);

    // The expression for a column, looked up by its name first, then by its domain; empty when none.
    QString ExpressionFor(const QString& column, const QString& domain = {}) const;
    // The same for a real column: a name's value that does not fit the column's type (the items' "3"
    // months in the repairs' T/F flag, the flag "F" in a provider's e-mail address) gives way to the
    // domain's, and to nothing when that does not fit either.
    // `isFlag`: the column holds "T" or "F" whatever its width.
    QString ExpressionFor(const TColumn& column, const QString& domain, bool isFlag) const;
    // Whether what the expression gives can be stored in the column: dates and times in date columns,
    // numbers in number columns, text of the column's length in text columns, "T" and "F" in flags
    // and one-character columns only, and nothing but those in a flag.
    static bool Fits(const QString& expression, const TColumn& column, bool isFlag);
    // Evaluates CURRENT_DATE, CURRENT_TIMESTAMP, NOW, TODAY, USER, GETGUID() and quoted or bare text.
    static QVariant Evaluate(const QString& expression, const QString& userName);

    void Set(const QString& name, const QString& expression)
    {
        const QString key = name.toUpper();
        m_values.insert(key, expression);
        if (key.contains(u'*') && !m_patterns.contains(key))
            m_patterns << key;
    }
    int Count() const { return int(m_values.size()); }
    // Every name and its expression, by name.
    QList<QPair<QString, QString>> Entries() const;

private:
    QHash<QString, QString> m_values;
    QStringList m_patterns;
};
