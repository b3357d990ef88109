#include "platform/FormatPatterns.h"

#include "platform/DateSerial.h"

#include <QLocale>
#include <QVector>
#include <cmath>
#include <cstdlib>

namespace {

const char* const ShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const LongMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
// Indexed by QDate::dayOfWeek() - 1 (Monday first).
const char* const ShortDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const LongDayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                    "Friday", "Saturday", "Sunday"};

QString Padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

bool StartsWithNoCase(const QString& text, qsizetype at, const char* word)
{
    return QStringView(text).mid(at).startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

class TDateTimeWriter
{
public:
    TDateTimeWriter(QDate date, QTime time, const TFormatSettings& settings)
        : m_date(date), m_time(time), m_settings(settings)
    {
    }

    void Write(const QString& format, int depth)
    {
        // The short and long formats may themselves hold "c" or "ddddd"; a pattern that loops ends here.
        if (depth > 2)
            return;
        QChar lastToken;
        qsizetype i = 0;
        const qsizetype n = format.size();
        while (i < n) {
            const QChar starter = format[i];
            QChar token = starter.toUpper();
            ++i;
            if (token >= u'A' && token <= u'Z') {
                if (token == u'M' && lastToken == u'H')
                    token = u'N';
                lastToken = token;
            }
            const auto count = [&]() {
                int c = 1;
                while (i < n && format[i].toUpper() == starter.toUpper()) {
                    ++c;
                    ++i;
                }
                return c;
            };
            switch (token.unicode()) {
            case u'Y': {
                const int c = count();
                m_out += c <= 2 ? Padded(m_date.year() % 100, 2) : Padded(m_date.year(), 4);
                break;
            }
            case u'M': {
                const int c = count();
                if (c <= 2)
                    m_out += Padded(m_date.month(), c);
                else if (c == 3)
                    m_out += QLatin1String(ShortMonthNames[m_date.month() - 1]);
                else
                    m_out += QLatin1String(LongMonthNames[m_date.month() - 1]);
                break;
            }
            case u'D': {
                const int c = count();
                if (c <= 2)
                    m_out += Padded(m_date.day(), c);
                else if (c == 3)
                    m_out += QLatin1String(ShortDayNames[m_date.dayOfWeek() - 1]);
                else if (c == 4)
                    m_out += QLatin1String(LongDayNames[m_date.dayOfWeek() - 1]);
                else if (c == 5)
                    Write(m_settings.ShortDateFormat, depth + 1);
                else
                    Write(m_settings.LongDateFormat, depth + 1);
                break;
            }
            case u'H': {
                const int c = std::min(count(), 2);
                int hour = m_time.hour();
                if (Uses12HourClock(format, i)) {
                    if (hour == 0)
                        hour = 12;
                    else if (hour > 12)
                        hour -= 12;
                }
                m_out += Padded(hour, c);
                break;
            }
            case u'N':
                m_out += Padded(m_time.minute(), std::min(count(), 2));
                break;
            case u'S':
                m_out += Padded(m_time.second(), std::min(count(), 2));
                break;
            case u'Z':
                // "z" is the bare number; "zz" and longer always give three digits.
                m_out += Padded(m_time.msec(), count() == 1 ? 1 : 3);
                break;
            case u'T':
                Write(count() == 1 ? m_settings.ShortTimeFormat : m_settings.LongTimeFormat, depth + 1);
                break;
            case u'C':
                count();
                Write(m_settings.ShortDateFormat, depth + 1);
                if (m_time != QTime(0, 0)) {
                    m_out += u' ';
                    Write(m_settings.LongTimeFormat, depth + 1);
                }
                break;
            case u'A':
                WriteAmPm(format, i);
                break;
            case u'/':
                m_out += m_settings.DateSeparator;
                break;
            case u':':
                m_out += m_settings.TimeSeparator;
                break;
            case u'\'':
            case u'"': {
                const qsizetype close = format.indexOf(starter, i);
                const qsizetype end = close < 0 ? n : close;
                m_out += format.mid(i, end - i);
                i = close < 0 ? n : close + 1;
                break;
            }
            default:
                m_out += starter;
                break;
            }
        }
    }

    QString Result() const { return m_out; }

private:
    // An hour is on the 12-hour clock when an am/pm specifier follows it before the next hour specifier.
    static bool Uses12HourClock(const QString& format, qsizetype from)
    {
        bool quoted = false;
        for (qsizetype p = from; p < format.size(); ++p) {
            const QChar c = format[p];
            if (c == u'\'' || c == u'"') {
                quoted = !quoted;
            } else if (!quoted && (c == u'a' || c == u'A')) {
                return StartsWithNoCase(format, p, "am/pm") || StartsWithNoCase(format, p, "a/p") ||
                       StartsWithNoCase(format, p, "ampm");
            } else if (!quoted && (c == u'h' || c == u'H')) {
                return false;
            }
        }
        return false;
    }

    void WriteAmPm(const QString& format, qsizetype& i)
    {
        const qsizetype at = i - 1;
        const bool pm = m_time.hour() >= 12;
        if (StartsWithNoCase(format, at, "am/pm")) {
            // The pattern's own letters, so "am/pm" gives "pm" and "AM/PM" gives "PM".
            m_out += format.mid(pm ? at + 3 : at, 2);
            i = at + 5;
        } else if (StartsWithNoCase(format, at, "a/p")) {
            m_out += format.mid(pm ? at + 2 : at, 1);
            i = at + 3;
        } else if (StartsWithNoCase(format, at, "ampm")) {
            m_out += pm ? m_settings.TimePMString : m_settings.TimeAMString;
            i = at + 4;
        } else if (StartsWithNoCase(format, at, "aaaa")) {
            m_out += QLatin1String(LongDayNames[m_date.dayOfWeek() - 1]);
            i = at + 4;
        } else if (StartsWithNoCase(format, at, "aaa")) {
            m_out += QLatin1String(ShortDayNames[m_date.dayOfWeek() - 1]);
            i = at + 3;
        } else {
            m_out += format[at];
        }
    }

    QDate m_date;
    QTime m_time;
    const TFormatSettings& m_settings;
    QString m_out;
};

// ---- numbers ----

struct TDecimalDigits
{
    bool negative = false;
    QString whole;    // no leading zeros; empty for zero
    QString fraction; // any length
};

bool ParseDecimalText(const QString& text, TDecimalDigits& digits)
{
    QString t = text.trimmed();
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        digits.negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    const qsizetype point = t.indexOf(u'.');
    QString whole = point < 0 ? t : t.left(point);
    QString fraction = point < 0 ? QString() : t.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    for (QChar c : whole + fraction) {
        if (c < u'0' || c > u'9')
            return false;
    }
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    digits.whole = whole;
    digits.fraction = fraction;
    return true;
}

struct TSectionLayout
{
    int wholePlaceholders = 0;
    int minWhole = 0;
    int decimals = 0;
    int minDecimals = 0;
    bool thousands = false;
    bool hasPoint = false;
};

TSectionLayout ScanSection(const QString& section)
{
    TSectionLayout layout;
    int firstZero = -1;
    bool quoted = false;
    QChar quote;
    for (QChar c : section) {
        if (quoted) {
            quoted = c != quote;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quoted = true;
            quote = c;
        } else if (c == u'.' && !layout.hasPoint) {
            layout.hasPoint = true;
        } else if (c == u',') {
            layout.thousands = true;
        } else if (c == u'0' || c == u'#') {
            if (layout.hasPoint) {
                ++layout.decimals;
                if (c == u'0')
                    layout.minDecimals = layout.decimals;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = layout.wholePlaceholders;
                ++layout.wholePlaceholders;
            }
        }
    }
    if (firstZero >= 0)
        layout.minWhole = layout.wholePlaceholders - firstZero;
    return layout;
}

// Rounds half away from zero to `decimals` places; the result's fraction has exactly that many digits.
TDecimalDigits Rounded(const TDecimalDigits& value, int decimals)
{
    TDecimalDigits result = value;
    QString fraction = value.fraction;
    if (fraction.size() <= decimals) {
        result.fraction = fraction.leftJustified(decimals, u'0');
        return result;
    }
    const bool up = fraction[decimals] >= u'5';
    QString digits = value.whole + fraction.left(decimals);
    if (up) {
        qsizetype k = digits.size() - 1;
        while (k >= 0 && digits[k] == u'9') {
            digits[k] = u'0';
            --k;
        }
        if (k < 0)
            digits.prepend(u'1');
        else
            digits[k] = QChar(digits[k].unicode() + 1);
    }
    result.whole = digits.left(digits.size() - decimals);
    result.fraction = digits.right(decimals);
    while (result.whole.startsWith(u'0'))
        result.whole.remove(0, 1);
    return result;
}

bool IsZero(const TDecimalDigits& d)
{
    for (QChar c : d.whole + d.fraction) {
        if (c != u'0')
            return false;
    }
    return true;
}

QStringList SplitSections(const QString& pattern)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    QChar quote;
    for (QChar c : pattern) {
        if (quoted) {
            quoted = c != quote;
        } else if (c == u'"' || c == u'\'') {
            quoted = true;
            quote = c;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    sections.append(current);
    return sections;
}

QString RenderSection(const QString& section, const TSectionLayout& layout, const TDecimalDigits& value,
                      bool minus, const TFormatSettings& settings)
{
    QString fraction = value.fraction;
    while (fraction.size() > layout.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString whole = value.whole;
    if (whole.size() < layout.minWhole)
        whole = whole.rightJustified(layout.minWhole, u'0');

    QString out;
    if (minus)
        out += u'-';
    const int wholeCount = whole.size();
    int wholeEmitted = 0;
    const auto emitWhole = [&](int upTo) {
        while (wholeEmitted < upTo) {
            out += whole[wholeEmitted];
            ++wholeEmitted;
            const int left = wholeCount - wholeEmitted;
            if (layout.thousands && left > 0 && left % 3 == 0)
                out += settings.ThousandSeparator;
        }
    };

    int placeholder = 0;
    int fractionEmitted = 0;
    bool afterPoint = false;
    bool quoted = false;
    QChar quote;
    for (QChar c : section) {
        if (quoted) {
            if (c == quote)
                quoted = false;
            else
                out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quoted = true;
            quote = c;
        } else if ((c == u'0' || c == u'#') && !afterPoint) {
            ++placeholder;
            // Digits beyond the placeholders all go where the first one stands.
            const int digitsBeforeThis = wholeCount - (layout.wholePlaceholders - placeholder);
            emitWhole(std::max(0, digitsBeforeThis));
        } else if ((c == u'0' || c == u'#') && afterPoint) {
            if (fractionEmitted < fraction.size())
                out += fraction[fractionEmitted++];
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            emitWhole(wholeCount);
            if (!fraction.isEmpty())
                out += settings.DecimalSeparator;
        } else if (c == u',') {
            // a flag, not a character of the output
        } else {
            out += c;
        }
    }
    if (!afterPoint)
        emitWhole(wholeCount);
    return out;
}

// The Windows build's general number form, used when a format pattern is empty: no thousands separators,
// no trailing zeros, a decimal point only when needed, and an exponent ("1.5E-7", "1E20") only when asked.
// `digits` has no leading or trailing zeros and stands for d.ddd x 10^exponent; empty means zero.
QString GeneralForm(bool negative, const QString& digits, int exponent, bool scientific,
                    const TFormatSettings& settings)
{
    if (digits.isEmpty())
        return QStringLiteral("0");
    QString out;
    if (negative)
        out += u'-';
    if (scientific) {
        out += digits[0];
        if (digits.size() > 1)
            out += settings.DecimalSeparator + digits.mid(1);
        out += u'E';
        if (exponent < 0)
            out += u'-';
        out += QString::number(std::abs(exponent));
    } else if (exponent < 0) {
        out += QStringLiteral("0") + settings.DecimalSeparator + QString(-exponent - 1, u'0') + digits;
    } else {
        out += digits.left(exponent + 1).leftJustified(exponent + 1, u'0');
        if (digits.size() > exponent + 1)
            out += settings.DecimalSeparator + digits.mid(exponent + 1);
    }
    return out;
}

// A double in the general form keeps 15 significant digits, as the Windows build did, so that sums such as
// 0.1 + 0.2 read 0.3; values below 0.00001 or with more than 15 whole digits take an exponent.
QString GeneralFloat(double value, const TFormatSettings& settings)
{
    constexpr int Precision = 15;
    const QString text = QString::number(std::fabs(value), 'e', Precision - 1);
    const qsizetype e = text.indexOf(u'e');
    QString digits = text.left(e).remove(u'.');
    const int exponent = text.mid(e + 1).toInt();
    while (digits.endsWith(u'0'))
        digits.chop(1);
    const bool scientific = exponent >= Precision || exponent < -5;
    return GeneralForm(value < 0, digits, exponent, scientific, settings);
}

// An exact decimal in the general form keeps every digit and never takes an exponent: money is never
// rounded by a missing pattern.
QString GeneralDecimal(const TDecimalDigits& value, const TFormatSettings& settings)
{
    const QString all = value.whole + value.fraction;
    qsizetype first = 0;
    while (first < all.size() && all[first] == u'0')
        ++first;
    QString digits = all.mid(first);
    while (digits.endsWith(u'0'))
        digits.chop(1);
    const int exponent = int(value.whole.size() - 1 - first);
    return GeneralForm(value.negative && !digits.isEmpty(), digits, exponent, false, settings);
}

QString FormatDigits(const QString& pattern, const TDecimalDigits& value, const TFormatSettings& settings)
{
    if (pattern.isEmpty())
        return GeneralDecimal(value, settings);
    const QStringList sections = SplitSections(pattern);
    const auto sectionAt = [&](int index) {
        // An empty negative or zero section falls back to the positive one.
        if (index < sections.size() && index < 3 && !sections[index].isEmpty())
            return index;
        return 0;
    };
    int index = value.negative && !IsZero(value) ? sectionAt(1) : 0;
    TSectionLayout layout = ScanSection(sections[index]);
    TDecimalDigits rounded = Rounded(value, layout.decimals);
    if (IsZero(rounded)) {
        // A value that rounds to nothing is zero: no sign, and the zero section when there is one.
        rounded.negative = false;
        const int zeroIndex = sectionAt(2);
        if (zeroIndex != index || index != 0) {
            index = zeroIndex;
            layout = ScanSection(sections[index]);
            rounded = Rounded(TDecimalDigits{false, {}, {}}, layout.decimals);
        }
    }
    const bool minus = rounded.negative && index == 0;
    return RenderSection(sections[index], layout, rounded, minus, settings);
}

} // namespace

const TFormatSettings& TFormatSettings::English()
{
    static const TFormatSettings settings;
    return settings;
}

namespace {

QString FormatWallClock(const QString& pattern, QDate date, QTime time, const TFormatSettings& settings)
{
    TDateTimeWriter writer(date, time, settings);
    writer.Write(pattern.isEmpty() ? QStringLiteral("c") : pattern, 0);
    return writer.Result();
}

} // namespace

QString FormatDateTime(const QString& pattern, const QDateTime& value, const TFormatSettings& settings)
{
    if (!value.isValid())
        return {};
    return FormatWallClock(pattern, value.date(), value.time(), settings);
}

// The date and time overloads never pass through a local QDateTime: a midnight that daylight saving skips
// (some zones change at 00:00) would make it invalid and the date would print as nothing.
QString FormatDateTime(const QString& pattern, QDate value, const TFormatSettings& settings)
{
    if (!value.isValid())
        return {};
    return FormatWallClock(pattern, value, QTime(0, 0), settings);
}

QString FormatDateTime(const QString& pattern, QTime value, const TFormatSettings& settings)
{
    if (!value.isValid())
        return {};
    // A bare time is a time on day 0 of the serial calendar, as it was on Windows.
    return FormatWallClock(pattern, QDate(1899, 12, 30), value, settings);
}

QString FormatFloat(const QString& pattern, double value, const TFormatSettings& settings)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (pattern.isEmpty())
        return GeneralFloat(value, settings);
    // The shortest text that reads back as the same double: 2.675 rounds as 2.675, not as 2.67499999...
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return FormatDecimalText(pattern, text, settings);
}

QString FormatDecimalText(const QString& pattern, const QString& decimalText, const TFormatSettings& settings)
{
    TDecimalDigits digits;
    if (!ParseDecimalText(decimalText, digits))
        return {};
    return FormatDigits(pattern, digits, settings);
}

QString FormatDecimal(const QString& pattern, std::int64_t units, int scale, const TFormatSettings& settings)
{
    TDecimalDigits digits;
    digits.negative = units < 0;
    // Magnitude without overflow for the most negative value.
    const quint64 magnitude = units < 0 ? quint64(-(units + 1)) + 1 : quint64(units);
    QString all = QString::number(magnitude);
    if (scale > 0) {
        if (all.size() <= scale)
            all = all.rightJustified(scale + 1, u'0');
        digits.whole = all.left(all.size() - scale);
        digits.fraction = all.right(scale);
    } else {
        digits.whole = all + QString(-scale, u'0');
    }
    while (digits.whole.startsWith(u'0'))
        digits.whole.remove(0, 1);
    return FormatDigits(pattern, digits, settings);
}

// ---- date serial ----

namespace {
const QDate SerialEpoch(1899, 12, 30);
constexpr qint64 MsecsPerDay = 86400000;
} // namespace

double DateTimeToSerial(const QDateTime& value)
{
    const qint64 days = SerialEpoch.daysTo(value.date());
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(MsecsPerDay);
    return days < 0 ? double(days) - fraction : double(days) + fraction;
}

double DateToSerial(QDate value)
{
    return double(SerialEpoch.daysTo(value));
}

QDateTime SerialToDateTime(double serial)
{
    // Years 100 to 9999, the range the Windows build accepted.
    if (!std::isfinite(serial) || serial < -657434.0 || serial >= 2958466.0)
        return {};
    double whole = std::trunc(serial);
    qint64 msecs = std::llround(std::fabs(serial - whole) * double(MsecsPerDay));
    qint64 days = qint64(whole);
    if (msecs >= MsecsPerDay) {
        msecs -= MsecsPerDay;
        days += serial < 0 ? -1 : 1;
    }
    // -0.25 has a zero whole part but lies before the epoch day's midnight only on paper: it is 06:00 of
    // day 0, the same as +0.25, as on Windows.
    const QDate date = SerialEpoch.addDays(days);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(msecs));
    const QDateTime local(date, time);
    if (local.isValid())
        return local;
    // A serial is a wall-clock reading with no zone. One in the local hour that daylight saving skips names
    // no local instant, and Qt makes such a value invalid; UTC has no gaps, so date() and time() still give
    // the reading as stored.
    return QDateTime(date, time, Qt::UTC);
}
