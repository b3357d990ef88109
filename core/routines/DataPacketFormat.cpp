/*
 * Converts field values to and from the text forms a data packet stores, and maps field types to
 * their names and fields to unique XML attribute names. Encode and Decode both switch on the
 * field's type. Encode accepts loosely typed input, such as numbers in strings, booleans as T or
 * F, and dates for timestamps, and throws EDataPacketError through Refuse when the value does not
 * fit. Decode accepts only the exact forms Encode writes and reports failure by returning false.
 * Both use the same date and time parsers and the same millisecond time format, so written dates
 * and times read back to their types.
 */
#include "core/routines/DataPacketFormat.h"

#include "core/db/TDecimal.h"
#include "core/routines/EDataPacketError.h"

#include <QDateTime>
#include <QSet>
#include <QStringView>
#include <cmath>
#include <limits>

namespace DataPacketFormat {

namespace {

// One entry of the type-name table. The table is the only place a type and its name are paired, so
// TypeName and TypeFromName stay inverses.
struct TTypeName
{
    TFieldType Type;
    const char* Name;
};

// Unknown is not listed, so TypeName gives empty text for it and no name ever maps back to it.
constexpr TTypeName TypeNames[] = {
    {TFieldType::SmallInt, "SmallInt"}, {TFieldType::Integer, "Integer"},
    {TFieldType::BigInt, "BigInt"},     {TFieldType::Float, "Float"},
    {TFieldType::Numeric, "Numeric"},   {TFieldType::Char, "Char"},
    {TFieldType::VarChar, "VarChar"},   {TFieldType::Date, "Date"},
    {TFieldType::Time, "Time"},         {TFieldType::Timestamp, "Timestamp"},
    {TFieldType::TextBlob, "TextBlob"}, {TFieldType::BinaryBlob, "BinaryBlob"},
    {TFieldType::Boolean, "Boolean"},
};

// Always writes milliseconds, which the ISODateWithMs form in ParseTime reads back.
const QString TimeFormat = QStringLiteral("HH:mm:ss.zzz");

// This is the Char production of XML 1.0. Other control characters, lone surrogates, U+FFFE and
// U+FFFF all fall outside it and are refused.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Takes only values that are exactly whole numbers: signed and narrow unsigned types directly, a
// trimmed numeric string, or a TDecimal that is unchanged by rescaling to scale 0. Doubles reach
// the default case and are refused. A qulonglong above the qint64 maximum, such as 2^63, is
// refused rather than wrapped to a negative.
bool ToInteger(const QVariant& value, qint64& result)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
        result = value.toLongLong();
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        result = qint64(value.toULongLong());
        return true;
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
            return false;
        result = qint64(unsignedValue);
        return true;
    }
    case QMetaType::QString: {
        bool ok = false;
        result = value.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    default:
        if (value.metaType() == QMetaType::fromType<TDecimal>()) {
            const TDecimal decimal = value.value<TDecimal>();
            const TDecimal whole = decimal.Rescaled(0);
            if (whole != decimal)
                return false;
            result = whole.Units();
            return true;
        }
        return false;
    }
}

// BigInt needs no check because a qint64 cannot exceed it. SmallInt and Integer are held to 16 and
// 32 bits, so 40000 fits Integer but not SmallInt.
bool InRange(TFieldType type, qint64 value)
{
    if (type == TFieldType::SmallInt)
        return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
    if (type == TFieldType::Integer)
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    return true;
}

// Takes only sources that keep every digit: a TDecimal as it is, a trimmed decimal string, or any
// whole number ToInteger accepts.
bool ToDecimal(const QVariant& value, TDecimal& result)
{
    if (value.metaType() == QMetaType::fromType<TDecimal>()) {
        result = value.value<TDecimal>();
        return true;
    }
    // A double has already lost the exact amount: money never comes through one.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return false;
    if (value.typeId() == QMetaType::QString)
        return TDecimal::TryParse(value.toString().trimmed(), result);
    qint64 whole = 0;
    if (!ToInteger(value, whole))
        return false;
    result = TDecimal::FromInt(whole);
    return true;
}

QString DateText(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

QDate ParseDate(const QString& text)
{
    // Exactly yyyy-MM-dd: the ISO parser alone would also take a trailing time.
    if (text.size() != 10)
        return {};
    // Any other length gives an invalid QDate, which both Encode and Decode treat as a refusal.
    return QDate::fromString(text, Qt::ISODate);
}

QTime ParseTime(const QString& text)
{
    // An invalid QTime is how both callers learn that the parse failed.
    return QTime::fromString(text, Qt::ISODateWithMs);
}

// Timestamps are the practice's wall-clock times: kept as written, also in a daylight-saving gap.
QDateTime WallClock(const QDate& date, const QTime& time)
{
    QDateTime local(date, time);
    // In a daylight-saving gap the local time does not exist and the QDateTime is invalid. The UTC
    // fallback keeps the same date and time fields rather than giving a null value.
    return local.isValid() ? local : QDateTime(date, time, Qt::UTC);
}

[[noreturn]] void Refuse(const TDataPacketField& field, const QVariant& value)
{
    // Only the first 60 characters of the value are shown, with its QVariant type name, so a long
    // note or blob cannot flood the message.
    throw EDataPacketError(QStringLiteral("The value \"%1\" (%2) does not fit field %3 of type %4.")
                               .arg(value.toString().left(60), QString::fromLatin1(value.typeName()),
                                    field.Name, TypeName(field.Type)));
}

} // namespace

QString TypeName(TFieldType type)
{
    for (const TTypeName& entry : TypeNames) {
        if (entry.Type == type)
            return QString::fromLatin1(entry.Name);
    }
    return {};
}

std::optional<TFieldType> TypeFromName(const QString& name)
{
    // The match is exact and case-sensitive, so "integer" gives nullopt.
    for (const TTypeName& entry : TypeNames) {
        if (name == QLatin1String(entry.Name))
            return entry.Type;
    }
    return std::nullopt;
}

bool IsPlainAttributeName(const QString& name)
{
    // Names beginning with "xml" in any case are reserved in XML. These names, and names over 200
    // characters, get a generated attribute name instead.
    if (name.isEmpty() || name.size() > 200 || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // ASCII letters and the underscore may appear anywhere, and digits only after the first
        // character. So "1A", "a b" and "a-b" are not plain.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// Works in two passes. The first keeps each plain name once and leaves a repeat empty. The second
// fills each empty slot with F and the 1-based position, adding underscores until the name is
// unused. Fields F2, "a b" and x give F2, F2_ and x.
QStringList AttributeNames(const QVector<TDataPacketField>& fields)
{
    QStringList names;
    QSet<QString> used;
    // Own names first, so that a generated "F2" can never take a column's real name.
    for (const TDataPacketField& field : fields) {
        const bool own = IsPlainAttributeName(field.Name) && !used.contains(field.Name);
        names.append(own ? field.Name : QString());
        if (own)
            used.insert(field.Name);
    }
    for (int i = 0; i < names.size(); ++i) {
        if (!names.at(i).isEmpty())
            continue;
        QString name = QStringLiteral("F%1").arg(i + 1);
        while (used.contains(name))
            name += u'_';
        used.insert(name);
        names[i] = name;
    }
    return names;
}

bool IsXmlText(const QString& text)
{
    // Walks UTF-16 units. A high surrogate followed by a low one is checked as a single code point
    // and both units are skipped. Any surrogate left unpaired fails.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (!IsXmlChar(QChar::surrogateToUcs4(c, text.at(i + 1))))
                return false;
            ++i;
            continue;
        }
        if (c.isSurrogate() || !IsXmlChar(c.unicode()))
            return false;
    }
    return true;
}

QString Encode(const TDataPacketField& field, const QVariant& value)
{
    // Several source types are accepted for each field type and reduced to one canonical text. A
    // value that cannot be converted goes to Refuse, which throws, so a bad value never yields
    // text.
    switch (field.Type) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::BigInt: {
        qint64 whole = 0;
        if (!ToInteger(value, whole) || !InRange(field.Type, whole))
            Refuse(field, value);
        return QString::number(whole);
    }
    case TFieldType::Float: {
        bool ok = false;
        // Strings are trimmed before they are parsed. Other types use QVariant's own double
        // conversion, whose ok flag catches non-numbers.
        const double number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                                   : value.toDouble(&ok);
        if (!ok)
            Refuse(field, value);
        // 17 significant digits give back the same double.
        return QString::number(number, 'g', 17);
    }
    case TFieldType::Numeric: {
        TDecimal decimal;
        if (!ToDecimal(value, decimal))
            Refuse(field, value);
        // A smaller scale is raised to the field's scale, and a larger one is kept, never rounded.
        // With field Scale 2, a scale-1 value is rescaled to 2 and a scale-3 value stays at 3.
        if (decimal.Scale() < field.Scale)
            decimal = decimal.Rescaled(field.Scale);
        return decimal.ToString();
    }
    case TFieldType::Char:
    case TFieldType::VarChar:
    case TFieldType::TextBlob:
        // Bytes are read as UTF-8. Anything else must convert to QString, so numbers and dates are
        // taken as their text.
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        if (!value.canConvert<QString>())
            Refuse(field, value);
        return value.toString();
    case TFieldType::Date: {
        QDate date;
        // A QDateTime contributes only its date part. Any other type leaves the QDate invalid, and
        // the value is refused.
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (value.typeId() == QMetaType::QString)
            date = ParseDate(value.toString().trimmed());
        if (!date.isValid())
            Refuse(field, value);
        return DateText(date);
    }
    case TFieldType::Time: {
        QTime time;
        if (value.typeId() == QMetaType::QTime)
            time = value.toTime();
        else if (value.typeId() == QMetaType::QDateTime)
            time = value.toDateTime().time();
        else if (value.typeId() == QMetaType::QString)
            time = ParseTime(value.toString().trimmed());
        if (!time.isValid())
            Refuse(field, value);
        return time.toString(TimeFormat);
    }
    case TFieldType::Timestamp: {
        QDate date;
        // Midnight, so a plain QDate becomes a timestamp at 00:00.
        QTime time(0, 0);
        if (value.typeId() == QMetaType::QDateTime) {
            date = value.toDateTime().date();
            time = value.toDateTime().time();
        } else if (value.typeId() == QMetaType::QDate) {
            date = value.toDate();
        } else if (value.typeId() == QMetaType::QString) {
            const QStringList parts = value.toString().trimmed().split(u'T');
            date = ParseDate(parts.value(0));
            // A string without exactly one T gets an invalid time and is refused. So a bare date
            // string is not accepted, even though a QDate is.
            time = parts.size() == 2 ? ParseTime(parts.at(1)) : QTime();
        }
        if (!date.isValid() || !time.isValid())
            Refuse(field, value);
        return DateText(date) + u'T' + time.toString(TimeFormat);
    }
    case TFieldType::BinaryBlob:
        // Only raw bytes are accepted. A string is refused rather than taken as base64 or as text.
        if (value.typeId() != QMetaType::QByteArray)
            Refuse(field, value);
        return QString::fromLatin1(value.toByteArray().toBase64());
    case TFieldType::Boolean:
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (value.typeId() == QMetaType::QString) {
            // Trimmed and upper-cased, so " t " and "True" both give true. Any other text falls
            // through to Refuse below.
            const QString text = value.toString().trimmed().toUpper();
            if (text == u"T" || text == u"TRUE")
                return QStringLiteral("true");
            if (text == u"F" || text == u"FALSE")
                return QStringLiteral("false");
        }
        // Refuse never returns, so the Boolean case cannot fall into Unknown.
        Refuse(field, value);
    case TFieldType::Unknown:
        break;
    }
    // Unknown, and any type not handled in the switch, is refused here.
    Refuse(field, value);
}

bool Decode(const TDataPacketField& field, const QString& text, QVariant& value)
{
    // The strict inverse of Encode. There is no trimming and only the canonical forms are
    // accepted, so " 5" is not an Integer and "TRUE" is not a Boolean. value is assigned only on
    // success and is left as it was when the result is false.
    bool ok = false;
    switch (field.Type) {
    case TFieldType::SmallInt:
    case TFieldType::Integer: {
        const qint64 whole = text.toLongLong(&ok);
        if (!ok || !InRange(field.Type, whole))
            return false;
        // Stored as int for both SmallInt and Integer, because InRange has already held the value
        // to 32 bits.
        value = int(whole);
        return true;
    }
    case TFieldType::BigInt: {
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            value = whole;
        return ok;
    }
    case TFieldType::Float: {
        const double number = text.toDouble(&ok);
        if (ok)
            value = number;
        return ok;
    }
    case TFieldType::Numeric: {
        TDecimal decimal;
        if (!TDecimal::TryParse(text, decimal))
            return false;
        value = QVariant::fromValue(decimal);
        return true;
    }
    case TFieldType::Char:
    case TFieldType::VarChar:
    case TFieldType::TextBlob:
        value = text;
        return true;
    case TFieldType::Date: {
        const QDate date = ParseDate(text);
        if (date.isValid())
            value = date;
        return date.isValid();
    }
    case TFieldType::Time: {
        const QTime time = ParseTime(text);
        if (time.isValid())
            value = time;
        return time.isValid();
    }
    case TFieldType::Timestamp: {
        const QStringList parts = text.split(u'T');
        // The text must split on T into exactly two parts, so a missing or extra T fails.
        if (parts.size() != 2)
            return false;
        const QDate date = ParseDate(parts.at(0));
        const QTime time = ParseTime(parts.at(1));
        if (!date.isValid() || !time.isValid())
            return false;
        value = WallClock(date, time);
        return true;
    }
    case TFieldType::BinaryBlob: {
        // AbortOnBase64DecodingErrors makes an invalid character fail the decode instead of being
        // skipped. Taking the text as Latin-1 loses no base64 character.
        auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        value = *decoded;
        return true;
    }
    case TFieldType::Boolean:
        if (text != u"true" && text != u"false")
            return false;
        value = text == u"true";
        return true;
    case TFieldType::Unknown:
        break;
    }
    return false;
}

} // namespace DataPacketFormat
