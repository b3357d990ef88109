/*
 * Converts input to a column's type before it is stored, formats stored values back for editing
 * and display, and reads them as typed values. A TField keeps no value of its own: Value, OldValue
 * and SetValue reach the dataset's row by the field's index, and every As… reader works from
 * Value. Converted holds all the input checks. Each refusal goes through Refuse, which throws
 * ERefusal with a message naming the display label. ParseDate and the local ParseTime do the date
 * and time parsing for Converted.
 */
#include "core/data/TField.h"

#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TextRules.h"
#include "core/messages/TMessenger.h"
#include "platform/FormatPatterns.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

bool IsNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool IsIntegerType(const QVariant& v)
{
    // Bool and Char are not counted here; Converted turns a Bool into 1 or 0 in a branch of its
    // own.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// "13:05", "1:05 pm", "13:05:30".
bool ParseTime(const QString& input, QTime& time)
{
    // Takes an hour of one or two digits, two-digit minutes and optional seconds, separated by ":"
    // or ".". An optional am, pm, a or p may follow after blanks, in any case.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})[:.](\\d{2})(?:[:.](\\d{2}))?\\s*(am|pm|a|p)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(input.trimmed());
    if (!match.hasMatch())
        return false;
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const QString half = match.captured(4).toLower();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return false;
        // Applies the 12-hour clock: 12 am becomes 0, 12 pm stays 12 and 1 pm becomes 13. Without
        // a suffix the hour is read as 24-hour, and an hour of 24 or more fails the validity test
        // below.
        hour = hour % 12 + (half.startsWith(u'p') ? 12 : 0);
    }
    time = QTime(hour, minute, second);
    return time.isValid();
}

} // namespace

TField::TField(TDataset& dataset, int index, const TColumn& column, TKind kind)
    : m_dataset(dataset), m_index(index), m_kind(kind), m_column(column),
      m_name(column.Alias.isEmpty() ? column.Name : column.Alias)
{
}

bool TField::ParseDate(const QString& input, QDate& date, const QString& shortDateFormat)
{
    // The order of day, month and year is the short date format's; any of "/", "-", "." or a blank
    // separates them, and a two-digit year falls within fifty years of today.
    const QString format = shortDateFormat.toLower();
    // Only the first d, m and y count, so "dd/mm/yyyy" gives d, m, y. A format lacking one of the
    // three falls back to day, month, year.
    QList<QChar> order;
    for (const QChar c : format)
        if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c))
            order << c;
    if (order.size() != 3)
        order = {u'd', u'm', u'y'};
    static const QRegularExpression separators(QStringLiteral("[/\\-. ]+"));
    // A run of separators counts once and leading or trailing ones are dropped, so "3//4/25" has
    // three parts.
    const QStringList parts = input.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int day = 0, month = 0, year = QDate::currentDate().year();
    bool yearGiven = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        // Each part must be a plain non-negative whole number. A day or month of zero is caught
        // later by QDate's validity test.
        const int value = parts.at(i).toInt(&ok);
        if (!ok || value < 0)
            return false;
        const QChar what = order.at(i);
        if (what == u'd')
            day = value;
        else if (what == u'm')
            month = value;
        else {
            // A year of one or three digits is refused. yearGiven is set only for two digits,
            // which still need a century.
            if (parts.at(i).size() != 2 && parts.at(i).size() != 4)
                return false;
            year = value;
            yearGiven = parts.at(i).size() == 2;
        }
    }
    // Two parts fill the first two places of the order, so "3/4" under d/m/y is day 3, month 4 of
    // the current year. Under y/m/d a two-part entry is refused.
    if (parts.size() == 2 && order.at(2) != u'y')
        return false; // a missing year can only be the last part
    if (yearGiven) {
        const int thisYear = QDate::currentDate().year();
        // The year lands in (thisYear - 50, thisYear + 50]. With this year 2030, "81" gives 2081,
        // above 2080, so 1981, while "80" stays 2080. With this year 2070, "20" gives 2020, which
        // is not above 2020, so 2120.
        year += thisYear / 100 * 100;
        if (year > thisYear + 50)
            year -= 100;
        else if (year <= thisYear - 50)
            year += 100;
    }
    // A day or month out of range, such as 31 in a 30-day month or month 13, makes an invalid date
    // and returns false.
    date = QDate(year, month, day);
    return date.isValid();
}

void TField::Refuse(const QString& text) const
{
    throw ERefusal(text);
}

QVariant TField::Converted(const QVariant& input) const
{
    // Null input stays null for every type, before any check.
    if (IsNullValue(input))
        return {};
    const QString label = DisplayLabel();
    const bool isText = input.typeId() == QMetaType::QString;
    QString text = isText ? input.toString() : QString();
    const TFieldType type = Type();
    const bool textColumn = m_column.IsText() || type == TFieldType::TextBlob ||
                            type == TFieldType::BinaryBlob || type == TFieldType::Unknown;
    // Text for non-text columns is trimmed, and blank text means null. Text, memo, binary and
    // unknown columns keep blanks and the empty string as given.
    if (isText && !textColumn) {
        text = text.trimmed();
        if (text.isEmpty())
            return {};
    }
    const int decimal = qMetaTypeId<TDecimal>();

    switch (type) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::BigInt: {
        qint64 value = 0;
        bool ok = true;
        if (IsIntegerType(input)) {
            value = input.toLongLong();
        } else if (input.typeId() == decimal) {
            const TDecimal d = input.value<TDecimal>();
            // A decimal counts as a whole number only when rescaling it to no decimals leaves it
            // equal.
            ok = d.Rescaled(0) == d;
            value = ok ? d.Rescaled(0).Units() : 0;
        } else if (input.typeId() == QMetaType::Double) {
            const double d = input.toDouble();
            // 9.2e18 stays below qint64's limit of about 9.22e18, so the cast cannot overflow.
            // Fractions, NaN and infinities are refused.
            ok = std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.2e18;
            value = ok ? qint64(d) : 0;
        } else if (input.typeId() == QMetaType::Bool) {
            value = input.toBool() ? 1 : 0;
        } else {
            // Any other type goes through its text, so a QDate or unparsable text is refused.
            value = input.toString().trimmed().toLongLong(&ok);
        }
        if (!ok)
            Refuse(QStringLiteral("\"%1\" is not a valid whole number for %2.").arg(input.toString(), label));
        // Ranges are those of signed 16, 32 and 64 bits, so SmallInt takes -32768 to 32767.
        // BigInt's limit equals qint64's, so that test never refuses.
        const qint64 limit = type == TFieldType::SmallInt ? std::numeric_limits<qint16>::max()
                             : type == TFieldType::Integer ? std::numeric_limits<qint32>::max()
                                                           : std::numeric_limits<qint64>::max();
        if (value > limit || value < -limit - 1)
            Refuse(QStringLiteral("%1 must be between %2 and %3.").arg(label).arg(-limit - 1).arg(limit));
        return type == TFieldType::BigInt ? QVariant(qlonglong(value)) : QVariant(int(value));
    }
    case TFieldType::Numeric: {
        TDecimal value;
        if (input.typeId() == decimal) {
            value = input.value<TDecimal>();
        } else if (IsIntegerType(input)) {
            value = TDecimal::FromInt(input.toLongLong());
        } else if (input.typeId() == QMetaType::Double) {
            // A computed figure: rounded to the column's scale as the database would round it.
            if (!std::isfinite(input.toDouble()) ||
                !TDecimal::TryParse(QString::number(input.toDouble(), 'f', std::max(Scale(), 0)), value))
                Refuse(QStringLiteral("\"%1\" is not a valid number for %2.").arg(input.toString(), label));
        } else {
            // Typed money may carry the currency sign and thousands separators.
            QString plain = input.toString().trimmed();
            // Commas are dropped wherever they stand, and a minus may come before the dollar sign:
            // "-$1,234.50" parses as 1234.50 and is then negated.
            plain.remove(u',');
            bool negative = false;
            if (plain.startsWith(u'-')) {
                negative = true;
                plain = plain.mid(1).trimmed();
            }
            if (plain.startsWith(u'$'))
                plain = plain.mid(1);
            // A second sign is refused, so "$-5", "--5" and "+5" all fail.
            if (plain.startsWith(u'-') || plain.startsWith(u'+') || !TDecimal::TryParse(plain, value))
                Refuse(QStringLiteral("\"%1\" is not a valid number for %2.").arg(input.toString(), label));
            if (negative)
                value = -value;
        }
        const int scale = std::max(Scale(), 0);
        // Extra decimals are accepted only when rescaling keeps the value equal. At scale 2,
        // "1.500" passes and "1.505" is refused.
        if (value.Scale() > scale && value.Rescaled(scale) != value)
            Refuse(QStringLiteral("%1 takes at most %2 decimal places.").arg(label).arg(scale));
        try {
            // Any std::exception from Rescaled is reported as the value being too large.
            value = value.Rescaled(scale);
        } catch (const std::exception&) {
            Refuse(QStringLiteral("\"%1\" is too large for %2.").arg(input.toString(), label));
        }
        // The column holds 16, 32 or 64 bits of units.
        const qint64 limit = m_column.Length == 2   ? std::numeric_limits<qint16>::max()
                             : m_column.Length == 4 ? std::numeric_limits<qint32>::max()
                                                    : std::numeric_limits<qint64>::max();
        // The lower bound is -limit, not -limit - 1, so the most negative unit count of each width
        // is refused as well.
        if (value.Units() > limit || value.Units() < -limit)
            Refuse(QStringLiteral("\"%1\" is too large for %2.").arg(input.toString(), label));
        return QVariant::fromValue(value);
    }
    case TFieldType::Float: {
        if (input.typeId() == decimal)
            return input.value<TDecimal>().ToString().toDouble();
        bool ok = false;
        const double value = isText ? text.toDouble(&ok) : input.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            Refuse(QStringLiteral("\"%1\" is not a valid number for %2.").arg(input.toString(), label));
        return value;
    }
    case TFieldType::Date: {
        if (input.typeId() == QMetaType::QDate)
            return input;
        if (input.typeId() == QMetaType::QDateTime)
            return input.toDateTime().date();
        const QString lower = input.toString().trimmed().toLower();
        // The input is already lower-cased, so "Today" and "NOW" work; both give today's date.
        if (lower == u"today" || lower == u"now")
            return QDate::currentDate();
        QDate date;
        // ParseDate uses its default English short date format here, whatever the column.
        if (!ParseDate(lower, date))
            Refuse(QStringLiteral("\"%1\" is not a valid date for %2.").arg(input.toString(), label));
        return date;
    }
    case TFieldType::Timestamp: {
        if (input.typeId() == QMetaType::QDateTime)
            return input;
        if (input.typeId() == QMetaType::QDate)
            return input.toDate().startOfDay();
        const QString lower = input.toString().trimmed().toLower();
        if (lower == u"now")
            return QDateTime::currentDateTime();
        if (lower == u"today")
            return QDate::currentDate().startOfDay();
        // A date, then a time when one is given.
        static const QRegularExpression split(QStringLiteral("^(\\S+)(?:\\s+(.+))?$"));
        const auto match = split.match(lower);
        QDate date;
        QTime time(0, 0);
        if (!match.hasMatch() || !ParseDate(match.captured(1), date) ||
            (!match.captured(2).isEmpty() && !ParseTime(match.captured(2), time)))
            Refuse(QStringLiteral("\"%1\" is not a valid date and time for %2.").arg(input.toString(), label));
        return QDateTime(date, time);
    }
    case TFieldType::Time: {
        if (input.typeId() == QMetaType::QTime)
            return input;
        if (input.typeId() == QMetaType::QDateTime)
            return input.toDateTime().time();
        const QString lower = input.toString().trimmed().toLower();
        if (lower == u"now")
            return QTime::currentTime();
        QTime time;
        if (!ParseTime(lower, time))
            Refuse(QStringLiteral("\"%1\" is not a valid time for %2.").arg(input.toString(), label));
        return time;
    }
    case TFieldType::Boolean: {
        if (input.typeId() == QMetaType::Bool)
            return input;
        // Only T, TRUE, F and FALSE are accepted, in any case and with surrounding blanks; 1 and 0
        // are refused.
        const QString upper = input.toString().trimmed().toUpper();
        if (upper == u"T" || upper == u"TRUE")
            return true;
        if (upper == u"F" || upper == u"FALSE")
            return false;
        Refuse(QStringLiteral("%1 must be \"T\" or \"F\".").arg(label));
    }
    case TFieldType::Char:
    case TFieldType::VarChar: {
        // A text column used as a flag stores only "T" or "F". Blank text becomes null here,
        // because text columns skipped the trimming above.
        if (m_boolean) {
            if (input.typeId() == QMetaType::Bool)
                return input.toBool() ? QStringLiteral("T") : QStringLiteral("F");
            const QString upper = input.toString().trimmed().toUpper();
            if (upper.isEmpty())
                return {};
            if (upper == u"T" || upper == u"F")
                return upper;
            Refuse(QStringLiteral("%1 must be \"T\" or \"F\".").arg(label));
        }
        QString value = input.typeId() == decimal ? input.value<TDecimal>().ToString() : input.toString();
        // When the session trims this column, the length test measures the trimmed text; the value
        // returned is the one given.
        const QString stored =
            m_dataset.Session().IsTrimmedColumn(m_column.Name) ? TrimColumnText(value) : value;
        // A Size of zero or less sets no limit.
        if (Size() > 0 && stored.size() > Size())
            Refuse(QStringLiteral("%1 may hold at most %2 characters.\r\r\"%3\" is %4 characters long.")
                       .arg(label)
                       .arg(Size())
                       .arg(stored)
                       .arg(stored.size()));
        return value;
    }
    case TFieldType::TextBlob:
        // A byte array for a memo is decoded as UTF-8.
        return input.typeId() == QMetaType::QByteArray ? QString::fromUtf8(input.toByteArray())
                                                       : QVariant(input.toString());
    default:
        // Binary blobs and unknown types pass through unconverted.
        return input;
    }
}

QString TField::EditText() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return {};
    const TFormatSettings& settings = TFormatSettings::English();
    switch (v.typeId()) {
    case QMetaType::QDate:
        // Without an edit format, dates, timestamps and times fall back to the English short
        // formats.
        return FormatDateTime(m_editFormat.isEmpty() ? settings.ShortDateFormat : m_editFormat, v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime at = v.toDateTime();
        if (!m_editFormat.isEmpty())
            return FormatDateTime(m_editFormat, at);
        const QString date = FormatDateTime(settings.ShortDateFormat, at.date());
        // A timestamp at exactly midnight shows the date alone, so a date typed without a time
        // reads back the same way.
        return at.time() == QTime(0, 0) ? date : date + u' ' + FormatDateTime(settings.ShortTimeFormat, at.time());
    }
    case QMetaType::QTime:
        return FormatDateTime(m_editFormat.isEmpty() ? settings.ShortTimeFormat : m_editFormat, v.toTime());
    default:
        // An edit format applies here only to decimals; other numbers and text go through
        // AsString.
        if (!m_editFormat.isEmpty() && v.typeId() == qMetaTypeId<TDecimal>())
            return FormatFloat(m_editFormat, v.value<TDecimal>());
        return AsString();
    }
}

QVariant TField::Value() const
{
    // Reads slot m_index of the dataset's current row.
    return m_dataset.Current(m_index);
}

QVariant TField::OldValue() const
{
    return m_dataset.Old(m_index);
}

void TField::SetValue(const QVariant& value)
{
    m_dataset.FieldSetValue(m_index, value);
}


bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (v.typeId() == qMetaTypeId<TDecimal>())
        return v.value<TDecimal>().ToString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    return v.toString();
}

qint64 TField::AsInteger() const
{
    const QVariant v = Value();
    if (v.typeId() == qMetaTypeId<TDecimal>())
        return v.value<TDecimal>().Rescaled(0).Units();
    return v.toLongLong();
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QStringLiteral("T"), Qt::CaseInsensitive) == 0;
    // Numbers are true when non-zero; null converts to 0 and so reads as false.
    return v.toLongLong() != 0;
}

void TField::SetAsBoolean(bool value)
{
    if (m_column.Type == TFieldType::Boolean)
        SetValue(value);
    else
        SetValue(value ? QStringLiteral("T") : QStringLiteral("F"));
}

TDecimal TField::AsDecimal() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return TDecimal();
    if (v.typeId() == qMetaTypeId<TDecimal>())
        return v.value<TDecimal>();
    // Other types go through their text, and text that does not parse throws std::invalid_argument
    // rather than ERefusal.
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return TDecimal::FromInt(v.toLongLong());
    TDecimal d;
    if (!TDecimal::TryParse(v.toString(), d))
        throw std::invalid_argument(("Field " + m_name + " does not hold a number").toStdString());
    return d;
}

QDate TField::AsDate() const
{
    const QVariant v = Value();
    // A timestamp gives its date; other values rely on QVariant's conversion.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    return v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (v.typeId() == qMetaTypeId<TDecimal>())
        return v.value<TDecimal>().ToString().toDouble();
    return v.toDouble();
}

QString TField::DisplayTextOf(const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    // Without a display format, a decimal shows the text from ToString.
    if (v.typeId() == qMetaTypeId<TDecimal>())
        return m_format.isEmpty() ? v.value<TDecimal>().ToString()
                                  : FormatFloat(m_format, v.value<TDecimal>());
    switch (v.typeId()) {
    case QMetaType::QDate:
        // Dates, timestamps and times have built-in patterns for fields with no display format.
        return FormatDateTime(m_format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : m_format, v.toDate());
    case QMetaType::QDateTime:
        return FormatDateTime(m_format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : m_format,
                              v.toDateTime());
    case QMetaType::QTime:
        return FormatDateTime(m_format.isEmpty() ? QStringLiteral("hh:nn") : m_format, v.toTime());
    case QMetaType::Double:
        // Doubles always go through FormatFloat, even when the display format is empty.
        return FormatFloat(m_format, v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default:
        return v.toString();
    }
}
