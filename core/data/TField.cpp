#include "core/data/TField.h"

#include "core/data/TDataset.h"
#include "platform/FormatPatterns.h"

#include <stdexcept>

TField::TField(TDataset& dataset, int index, const TColumn& column)
    : m_dataset(dataset), m_index(index), m_column(column),
      m_name(column.Alias.isEmpty() ? column.Name : column.Alias)
{
}

QString TField::Origin() const
{
    return m_column.Relation.isEmpty() || m_column.Name.isEmpty() ? QString()
                                                                  : m_column.Relation + u'.' + m_column.Name;
}

QVariant TField::Value() const
{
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
    if (v.typeId() == qMetaTypeId<TDecimal>())
        return m_format.isEmpty() ? v.value<TDecimal>().ToString()
                                  : FormatFloat(m_format, v.value<TDecimal>());
    switch (v.typeId()) {
    case QMetaType::QDate:
        return FormatDateTime(m_format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : m_format, v.toDate());
    case QMetaType::QDateTime:
        return FormatDateTime(m_format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : m_format,
                              v.toDateTime());
    case QMetaType::QTime:
        return FormatDateTime(m_format.isEmpty() ? QStringLiteral("hh:nn") : m_format, v.toTime());
    case QMetaType::Double:
        return FormatFloat(m_format, v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default:
        return v.toString();
    }
}
