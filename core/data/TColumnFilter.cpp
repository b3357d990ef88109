/*
 * Turns the text typed in a grid's filter row into a typed TFilterCondition, or throws ERefusal
 * naming the column's caption when the text is no value of the column's type. ParseFilterText
 * chooses the match by column type. Booleans, integers, decimals, floats, dates and times match
 * exactly, timestamps match by the day, and any other type matches by contained text.
 * ParseDateText serves the two date cases.
 */
#include "core/data/TColumnFilter.h"

#include "core/db/TDecimal.h"
#include "core/messages/TMessenger.h"

#include <QDate>

namespace {

// Quotes the text as the user typed it, before trimming, so the message shows exactly what was
// entered.
[[noreturn]] void Refuse(const QString& text, const QString& caption)
{
    throw ERefusal(QStringLiteral("'%1' is not a valid value for %2.").arg(text, caption));
}

} // namespace

// Formats are tried in order and the first valid parse wins. Surrounding spaces are ignored, and
// anything matching no format gives a null QDate for the caller to refuse.
QDate ParseDateText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(u"now", Qt::CaseInsensitive) == 0 || t.compare(u"today", Qt::CaseInsensitive) == 0)
        return QDate::currentDate();
    for (const char16_t* format : {u"d/M/yyyy", u"d/M/yy", u"yyyy-MM-dd", u"d.M.yyyy", u"d-M-yyyy"}) {
        QDate date = QDate::fromString(t, QString::fromUtf16(format));
        if (date.isValid()) {
            // With the d/M/yy format a two-digit year reads as 19yy. Years before 1950 move a
            // century on, so 1925 becomes 2025 while 1975 stays 1975.
            if (date.year() < 1950 && QString::fromUtf16(format).endsWith(u"/yy"))
                date = date.addYears(100);
            return date;
        }
    }
    return {};
}

TFilterCondition ParseFilterText(const QString& text, TFieldType type, bool storedBoolean, const QString& caption)
{
    const QString t = text.trimmed();
    // A one-letter flag column (storedBoolean) matches the stored letter T or F, while a real
    // boolean column matches the boolean value itself.
    if (storedBoolean || type == TFieldType::Boolean) {
        bool value = false;
        if (t.compare(u"TRUE", Qt::CaseInsensitive) == 0 || t.compare(u"T", Qt::CaseInsensitive) == 0)
            value = true;
        else if (t.compare(u"FALSE", Qt::CaseInsensitive) == 0 || t.compare(u"F", Qt::CaseInsensitive) == 0)
            value = false;
        else
            Refuse(text, caption);
        if (type == TFieldType::Boolean)
            return {TFilterCondition::TMatch::Equals, value};
        return {TFilterCondition::TMatch::Equals, value ? QStringLiteral("T") : QStringLiteral("F")};
    }
    switch (type) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::BigInt: {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (!ok)
            Refuse(text, caption);
        return {TFilterCondition::TMatch::Equals, n};
    }
    case TFieldType::Numeric: {
        TDecimal d;
        QString plain = t;
        // Thousands separators and dollar signs are dropped before parsing, so "$1,250.50" reads
        // as 1250.50. The Float case below drops commas only.
        plain.remove(u',').remove(u'$');
        if (!TDecimal::TryParse(plain, d))
            Refuse(text, caption);
        return {TFilterCondition::TMatch::Equals, QVariant::fromValue(d)};
    }
    case TFieldType::Float: {
        bool ok = false;
        const double d = QString(t).remove(u',').toDouble(&ok);
        if (!ok)
            Refuse(text, caption);
        return {TFilterCondition::TMatch::Equals, d};
    }
    case TFieldType::Date:
    case TFieldType::Timestamp: {
        const QDate date = ParseDateText(t);
        if (!date.isValid())
            Refuse(text, caption);
        // A timestamp carries a time of day, so a typed date matches every moment of that day
        // instead of midnight only.
        return {type == TFieldType::Date ? TFilterCondition::TMatch::Equals : TFilterCondition::TMatch::SameDay,
                date};
    }
    case TFieldType::Time: {
        const QTime time = QTime::fromString(t, QStringLiteral("H:mm"));
        if (!time.isValid())
            Refuse(text, caption);
        return {TFilterCondition::TMatch::Equals, time};
    }
    case TFieldType::BinaryBlob:
        throw ERefusal(QStringLiteral("%1 cannot be filtered.").arg(caption));
    default:
        // Any other type, text included, matches by containing the text exactly as given,
        // untrimmed.
        return {TFilterCondition::TMatch::Contains, text};
    }
}
