/*
 * Keeps one row's values keyed by upper-case column name. Values are read back under the null rule
 * of the computations. Every typed reader goes through Value, which first turns a stored null into
 * an invalid QVariant.
 */
#include "clinical/TRecordValues.h"

#include "core/db/TDecimal.h"

#include <cmath>

// Any map, even an empty one, marks a record as present. Keys are upper-cased, so "l_air_500" and
// "L_AIR_500" become one entry, and the later one inserted wins.
TRecordValues::TRecordValues(const QVariantMap& values) : m_hasRecord(true)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_values.insert(it.key().toUpper(), it.value());
}

void TRecordValues::SetValue(const QString& column, const QVariant& value)
{
    // Setting any value turns a default-constructed instance into one that has a record.
    m_hasRecord = true;
    m_values.insert(column.toUpper(), value);
}

QVariant TRecordValues::Value(const QString& column) const
{
    const QVariant value = m_values.value(column.toUpper());
    return IsNullValue(value) ? QVariant() : value;
}

bool TRecordValues::IsNull(const QString& column) const
{
    return IsNullValue(m_values.value(column.toUpper()));
}

bool TRecordValues::IsNullValue(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

double TRecordValues::ToNumber(const QVariant& value)
{
    if (IsNullValue(value))
        return 0;
    // A TDecimal is converted through its text form.
    if (value.userType() == qMetaTypeId<TDecimal>())
        return value.value<TDecimal>().ToString().toDouble();
    return value.toDouble();
}

int TRecordValues::Integer(const QString& column) const
{
    const QVariant value = Value(column);
    if (IsNullValue(value))
        return 0;
    // Whole-number types are read directly. Anything else goes through ToNumber and is then cut:
    // 12.7 reads as 12 and -12.7 as -12.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value.toInt();
    // A fraction given for a whole-number column is cut toward zero.
    return int(std::trunc(ToNumber(value)));
}

double TRecordValues::Number(const QString& column) const
{
    return ToNumber(Value(column));
}

QString TRecordValues::Text(const QString& column) const
{
    const QVariant value = Value(column);
    return IsNullValue(value) ? QString() : value.toString();
}

bool TRecordValues::Flag(const QString& column) const
{
    const QVariant value = Value(column);
    if (IsNullValue(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Any other type is true only when its text is exactly "T"; "t" and "1" read as false.
    return value.toString() == QLatin1String("T");
}

QDate TRecordValues::Date(const QString& column) const
{
    const QVariant value = Value(column);
    if (IsNullValue(value))
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    // Text must be an ISO date; any other form gives an invalid QDate.
    return QDate::fromString(value.toString(), Qt::ISODate);
}
