/*
 * Value ordering and summary totals for grid footers and group rows. CompareValues gives the order
 * used for minimum and maximum. TSummaryAccumulator keeps a running count, sum, minimum and
 * maximum, fed either value by value through Add or by database totals through AddAggregate, and
 * Result picks one of them. FormatSummaryValue turns a result into text, with a default pattern
 * for each type when the item has none.
 */
#include "widgets/TGridSummary.h"

#include "core/db/TDecimal.h"
#include "platform/FormatPatterns.h"

#include <QDate>
#include <QDateTime>

namespace {

bool IsNull(const QVariant& v)
{
    // Both an invalid variant and a typed null count as null.
    return !v.isValid() || v.isNull();
}

bool IsExact(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        // TDecimal counts as exact along with the integer types; Double is the only inexact
        // number.
        return v.typeId() == qMetaTypeId<TDecimal>();
    }
}

bool IsNumber(const QVariant& v)
{
    return IsExact(v) || v.typeId() == QMetaType::Double;
}

TDecimal AsDecimal(const QVariant& v)
{
    if (v.typeId() == qMetaTypeId<TDecimal>())
        return v.value<TDecimal>();
    // Integers become decimals through FromInt, so integers and decimals add together exactly.
    return TDecimal::FromInt(v.toLongLong());
}

double AsDouble(const QVariant& v)
{
    if (v.typeId() == qMetaTypeId<TDecimal>())
        return v.value<TDecimal>().ToString().toDouble();
    return v.toDouble();
}

} // namespace

int CompareValues(const QVariant& a, const QVariant& b)
{
    const bool an = IsNull(a), bn = IsNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (IsNumber(a) && IsNumber(b)) {
        // When both are exact they are compared as decimals, so Int 5 equals a TDecimal 5.00; a
        // Double on either side makes both doubles, so Int 10 against 9.5 gives 1.
        if (IsExact(a) && IsExact(b)) {
            const auto order = AsDecimal(a) <=> AsDecimal(b);
            return order < 0 ? -1 : (order > 0 ? 1 : 0);
        }
        const double x = AsDouble(a), y = AsDouble(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == b.typeId() &&
        (a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime || a.typeId() == QMetaType::QTime)) {
        const QPartialOrdering order = QVariant::compare(a, b);
        return order == QPartialOrdering::Less ? -1 : (order == QPartialOrdering::Greater ? 1 : 0);
    }
    // Anything else, mixed types included, is compared by text without regard to case: "apple"
    // comes before "Banana".
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

void TSummaryAccumulator::Add(const QVariant& value)
{
    if (IsNull(value))
        return;
    ++m_count;
    if (IsNumber(value) && m_numeric) {
        // Once an inexact value arrives, the sum stays double from then on: 2 plus TDecimal 1.50
        // is TDecimal 3.50, adding 0.25 as a double gives 3.75 as a double, and m_exact stays
        // false.
        if (m_exact && IsExact(value)) {
            m_sum = QVariant::fromValue(m_sum.isValid() ? m_sum.value<TDecimal>() + AsDecimal(value) : AsDecimal(value));
        } else {
            const double previous = !m_sum.isValid() ? 0.0 : AsDouble(m_sum);
            m_exact = false;
            m_sum = previous + AsDouble(value);
        }
    } else {
        // A value that is not a number makes the sum and average null, but count, minimum and
        // maximum go on.
        m_numeric = false;
    }
    if (!m_min.isValid() || CompareValues(value, m_min) < 0)
        m_min = value;
    if (!m_max.isValid() || CompareValues(value, m_max) > 0)
        m_max = value;
}

void TSummaryAccumulator::AddAggregate(qint64 count, const QVariant& sum, const QVariant& min, const QVariant& max)
{
    if (count <= 0)
        return;
    // The sum joins as one value would (exact while every part is), then counts for all of them.
    const QVariant smallest = m_min, largest = m_max;
    // A null sum means the column is not a number: the rows are counted but no sum joins.
    if (IsNull(sum) || !IsNumber(sum)) {
        m_numeric = false;
        m_count += count;
    } else {
        // Add counts one and also moves min and max by the sum, which is why they were saved above
        // and are restored next. A count of 3 with sum 12 is counted as 1 here plus 2 below.
        Add(sum);
        m_count += count - 1;
    }
    m_min = smallest;
    m_max = largest;
    for (const QVariant& value : {min, max}) {
        if (IsNull(value))
            continue;
        if (!m_min.isValid() || CompareValues(value, m_min) < 0)
            m_min = value;
        if (!m_max.isValid() || CompareValues(value, m_max) > 0)
            m_max = value;
    }
}

QVariant TSummaryAccumulator::Result(TSummaryKind kind) const
{
    switch (kind) {
    case TSummaryKind::Count:
        return m_count;
    case TSummaryKind::Min:
        return m_min;
    case TSummaryKind::Max:
        return m_max;
    case TSummaryKind::Sum:
        // A numeric sum over no values is 0, not null.
        return m_numeric ? (m_sum.isValid() ? m_sum : QVariant(0)) : QVariant();
    case TSummaryKind::Average:
        if (!m_numeric || m_count == 0)
            return {};
        if (m_exact) {
            const TDecimal sum = m_sum.value<TDecimal>();
            // The average keeps at least two decimal places: a sum of 10 over 4 values is divided
            // at scale 2.
            return QVariant::fromValue(sum.DividedBy(TDecimal::FromInt(m_count), std::max(sum.Scale(), 2)));
        }
        return AsDouble(m_sum) / double(m_count);
    }
    return {};
}

QString TSummaryAccumulator::Text(const TSummaryItem& item) const
{
    return FormatSummaryValue(Result(item.Kind), item.Format);
}

QString FormatSummaryValue(const QVariant& value, const QString& format)
{
    if (IsNull(value))
        return {};
    if (value.typeId() == qMetaTypeId<TDecimal>())
        return FormatFloat(format.isEmpty() ? QStringLiteral("#,##0.00") : format, value.value<TDecimal>());
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FormatDecimal(format.isEmpty() ? QStringLiteral("#,##0") : format, value.toLongLong(), 0);
    case QMetaType::Double:
        return FormatFloat(format.isEmpty() ? QStringLiteral("#,##0.##") : format, value.toDouble());
    case QMetaType::QDate:
        return FormatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format, value.toDate());
    case QMetaType::QDateTime:
        return FormatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : format, value.toDateTime());
    default:
        return value.toString();
    }
}
