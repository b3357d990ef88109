#include "core/data/TRowStore.h"

#include "core/db/TDecimal.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <cstring>

namespace {

enum TTag : char {
    Null,
    False,
    True,
    Int32,
    Int64,
    Double,
    Decimal,
    Date,
    Time,
    DateTime,
    UtcDateTime,
    Text,
    Bytes,
    Other,
    Deferred
};

template<class T> void Put(QByteArray& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

template<class T> T Get(const char*& p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return value;
}

void PutBytes(QByteArray& out, TTag tag, const QByteArray& bytes)
{
    out.append(tag);
    Put<quint32>(out, quint32(bytes.size()));
    out.append(bytes);
}

// Skips one value; returns the value when `decode` is set.
QVariant Walk(const char*& p, bool decode)
{
    const TTag tag = TTag(*p++);
    switch (tag) {
    case Null:
        return {};
    case Deferred:
        return decode ? QVariant::fromValue(TDeferredValue()) : QVariant();
    case False:
        return decode ? QVariant(false) : QVariant();
    case True:
        return decode ? QVariant(true) : QVariant();
    case Int32: {
        const qint32 v = Get<qint32>(p);
        return decode ? QVariant(int(v)) : QVariant();
    }
    case Int64: {
        const qint64 v = Get<qint64>(p);
        return decode ? QVariant(qlonglong(v)) : QVariant();
    }
    case Double: {
        const double v = Get<double>(p);
        return decode ? QVariant(v) : QVariant();
    }
    case Decimal: {
        const qint64 units = Get<qint64>(p);
        const qint8 scale = Get<qint8>(p);
        return decode ? QVariant::fromValue(TDecimal(units, scale)) : QVariant();
    }
    case Date: {
        const qint64 jd = Get<qint64>(p);
        return decode ? QVariant(QDate::fromJulianDay(jd)) : QVariant();
    }
    case Time: {
        const qint32 ms = Get<qint32>(p);
        return decode ? QVariant(QTime::fromMSecsSinceStartOfDay(ms)) : QVariant();
    }
    case DateTime:
    case UtcDateTime: {
        const qint64 jd = Get<qint64>(p);
        const qint32 ms = Get<qint32>(p);
        if (!decode)
            return {};
        const QDate date = QDate::fromJulianDay(jd);
        const QTime time = QTime::fromMSecsSinceStartOfDay(ms);
        return QVariant(tag == UtcDateTime ? QDateTime(date, time, Qt::UTC) : QDateTime(date, time));
    }
    case Text:
    case Bytes:
    case Other: {
        const quint32 size = Get<quint32>(p);
        const char* data = p;
        p += size;
        if (!decode)
            return {};
        const QByteArray bytes(data, qsizetype(size));
        if (tag == Text)
            return QString::fromUtf8(bytes);
        if (tag == Bytes)
            return bytes;
        QDataStream in(bytes);
        QVariant value;
        in >> value;
        return value;
    }
    }
    return {};
}

} // namespace

QByteArray TRowStore::Encode(const std::vector<QVariant>& values)
{
    QByteArray out;
    out.reserve(qsizetype(values.size()) * 6);
    for (const QVariant& value : values) {
        if (!value.isValid() || value.isNull()) {
            out.append(Null);
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            out.append(value.toBool() ? True : False);
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
            out.append(Int32);
            Put<qint32>(out, value.toInt());
            break;
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Long:
            out.append(Int64);
            Put<qint64>(out, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            out.append(Double);
            Put<double>(out, value.toDouble());
            break;
        case QMetaType::QDate:
            out.append(Date);
            Put<qint64>(out, value.toDate().toJulianDay());
            break;
        case QMetaType::QTime:
            out.append(Time);
            Put<qint32>(out, value.toTime().msecsSinceStartOfDay());
            break;
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            out.append(dt.timeSpec() == Qt::UTC ? UtcDateTime : DateTime);
            Put<qint64>(out, dt.date().toJulianDay());
            Put<qint32>(out, dt.time().msecsSinceStartOfDay());
            break;
        }
        case QMetaType::QString:
            PutBytes(out, Text, value.toString().toUtf8());
            break;
        case QMetaType::QByteArray:
            PutBytes(out, Bytes, value.toByteArray());
            break;
        default:
            if (IsDeferred(value)) {
                out.append(Deferred);
            } else if (value.typeId() == qMetaTypeId<TDecimal>()) {
                const TDecimal d = value.value<TDecimal>();
                out.append(Decimal);
                Put<qint64>(out, d.Units());
                Put<qint8>(out, qint8(d.Scale()));
            } else {
                QByteArray bytes;
                QDataStream stream(&bytes, QIODevice::WriteOnly);
                stream << value;
                PutBytes(out, Other, bytes);
            }
        }
    }
    return out;
}

QVariant TRowStore::Value(int row, int column) const
{
    if (row != m_cachedRow) {
        m_cached.clear();
        const QByteArray& bytes = m_rows.at(size_t(row));
        const char* p = bytes.constData();
        const char* end = p + bytes.size();
        while (p < end)
            m_cached.push_back(Walk(p, true));
        m_cachedRow = row;
    }
    return column < int(m_cached.size()) ? m_cached[size_t(column)] : QVariant();
}

std::vector<QVariant> TRowStore::Row(int row, int columns) const
{
    std::vector<QVariant> values;
    values.reserve(size_t(columns));
    const QByteArray& bytes = m_rows.at(size_t(row));
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    for (int i = 0; i < columns; ++i)
        values.push_back(p < end ? Walk(p, true) : QVariant());
    return values;
}
