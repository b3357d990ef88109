/*
 * Encodes each row into m_scratch as a run of tagged values, copies that run into shared blocks
 * and keeps one span (pointer and length) per row. Append, AppendFrom, Insert and Replace all
 * encode into the scratch buffer and then call Store. Replace and Remove hand the old span to
 * Drop, which counts its bytes as dead and calls Compact once they outweigh the live rows. Reads
 * decode with Walk, and Value keeps the last row it decoded. Spans point into m_blocks, so Clear
 * and Compact, which replace the blocks, also replace or drop every span.
 */
#include "core/data/TRowStore.h"

#include "core/db/TDecimal.h"
#include "core/db/TStatement.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace {

// One byte written before each value that says how the bytes after it are laid out. Null, False,
// True and Deferred carry nothing after the tag.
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
    DateTime,    // a QDateTime in local time
    UtcDateTime, // a QDateTime in UTC
    Text,
    Bytes,
    Other,
    Deferred,
    WallClock // a timestamp as read: local time, or UTC where local time has no such hour
};

// Blocks rows are kept in: the first small, for the many code lists of a few rows, each next one twice
// the last up to the largest; a row bigger than a quarter of the largest gets a block of its own.
constexpr size_t FirstBlockSize = 4 * 1024;
// Blocks grow from FirstBlockSize by doubling: 4 KiB, 8 KiB, 16 KiB and so on, reaching 256 KiB
// with the seventh block (4 KiB shifted left by 6).
constexpr size_t BlockSize = 256 * 1024;

// Copies the value's raw bytes in host order, so only Get on the same machine reads them back.
template<class T> void Put(QByteArray& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// memcpy is used because p may sit at any byte offset, not one aligned for T.
template<class T> T Get(const char*& p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return value;
}

// Seven bits a byte, small values first: keys, lengths and dates take two to four bytes, not eight.
void PutVarint(QByteArray& out, quint64 value)
{
    // Ten bytes are enough for 64 bits at seven bits a byte. For example, 300 is written as 0xAC
    // 0x02: the low seven bits with the high bit set, then the remaining 2.
    char bytes[10];
    int n = 0;
    while (value >= 0x80) {
        bytes[n++] = char((value & 0x7F) | 0x80);
        value >>= 7;
    }
    bytes[n++] = char(value);
    out.append(bytes, n);
}

// Reads bytes until it meets one without the high bit, with no end check. It relies on the bytes
// having been written by PutVarint.
quint64 GetVarint(const char*& p)
{
    quint64 value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

void PutSigned(QByteArray& out, qint64 value)
{
    // Zigzag mapping: 0 becomes 0, -1 becomes 1, 1 becomes 2 and -3 becomes 5. Small negative
    // numbers therefore stay one byte long, where their two's complement would take ten. The value
    // >> 63 is all ones for a negative value.
    PutVarint(out, (quint64(value) << 1) ^ quint64(value >> 63));
}

qint64 GetSigned(const char*& p)
{
    const quint64 v = GetVarint(p);
    // Undoes the zigzag: for 5, 5 >> 1 is 2, and the low bit 1 gives all ones, so 2 XOR ~0 is -3.
    return qint64(v >> 1) ^ -qint64(v & 1);
}

// The layout is the tag, then the length as a varint, then the raw bytes. Text, Bytes and Other
// share it.
void PutBytes(QByteArray& out, TTag tag, const char* data, qsizetype size)
{
    out.append(tag);
    PutVarint(out, quint64(size));
    out.append(data, size);
}

// The day is signed because a Julian day can be negative. The milliseconds (at most 86,399,999,
// below 2^28) take up to four varint bytes.
void PutStamp(QByteArray& out, TTag tag, qint64 julianDay, qint32 ms)
{
    out.append(tag);
    PutSigned(out, julianDay);
    PutVarint(out, quint32(ms));
}

// Skips one value; returns the value when `decode` is set.
QVariant Walk(const char*& p, bool decode)
{
    // With decode unset, each case still moves p past the value's bytes but builds nothing.
    // Skipping and decoding therefore stay in step.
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
        const qint64 v = GetSigned(p);
        return decode ? QVariant(int(v)) : QVariant();
    }
    case Int64: {
        const qint64 v = GetSigned(p);
        return decode ? QVariant(qlonglong(v)) : QVariant();
    }
    case Double: {
        const double v = Get<double>(p);
        return decode ? QVariant(v) : QVariant();
    }
    case Decimal: {
        const qint64 units = GetSigned(p);
        // The decimal's scale is one signed byte after its units.
        const qint8 scale = Get<qint8>(p);
        return decode ? QVariant::fromValue(TDecimal(units, scale)) : QVariant();
    }
    case Date: {
        const qint64 jd = GetSigned(p);
        return decode ? QVariant(QDate::fromJulianDay(jd)) : QVariant();
    }
    case Time: {
        const auto ms = qint32(GetVarint(p));
        return decode ? QVariant(QTime::fromMSecsSinceStartOfDay(ms)) : QVariant();
    }
    case DateTime:
    case UtcDateTime:
    case WallClock: {
        const qint64 jd = GetSigned(p);
        const auto ms = qint32(GetVarint(p));
        if (!decode)
            return {};
        const QDate date = QDate::fromJulianDay(jd);
        const QTime time = QTime::fromMSecsSinceStartOfDay(ms);
        if (tag == WallClock)
            return WallClockDateTime(date, time);
        // A DateTime tag is rebuilt in local time from the stored date and time. UtcDateTime is
        // rebuilt with Qt::UTC.
        return QVariant(tag == UtcDateTime ? QDateTime(date, time, Qt::UTC) : QDateTime(date, time));
    }
    case Text:
    case Bytes:
    case Other: {
        // p is moved past the payload before the decode check, so skipping needs the length only.
        const auto size = qsizetype(GetVarint(p));
        const char* data = p;
        p += size;
        if (!decode)
            return {};
        if (tag == Text)
            return QString::fromUtf8(data, size);
        const QByteArray bytes(data, size);
        if (tag == Bytes)
            return bytes;
        // An Other payload is a QVariant written by QDataStream in EncodeValue, and it is read
        // back the same way.
        QDataStream in(bytes);
        QVariant value;
        in >> value;
        return value;
    }
    }
    return {};
}

void EncodeValue(QByteArray& out, const QVariant& value)
{
    // Invalid and null values both become Null. A null QString or QDate therefore reads back as an
    // invalid QVariant.
    if (!value.isValid() || value.isNull()) {
        out.append(Null);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.append(value.toBool() ? True : False);
        break;
    // Short and UShort are stored as Int32 and come back as int. UInt and Long are stored as Int64
    // and come back as qlonglong.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        out.append(Int32);
        PutSigned(out, value.toInt());
        break;
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
        out.append(Int64);
        PutSigned(out, value.toLongLong());
        break;
    case QMetaType::Double:
    // A Float is widened and reads back as a double.
    case QMetaType::Float:
        out.append(Double);
        Put<double>(out, value.toDouble());
        break;
    case QMetaType::QDate:
        out.append(Date);
        PutSigned(out, value.toDate().toJulianDay());
        break;
    case QMetaType::QTime:
        out.append(Time);
        PutVarint(out, quint32(value.toTime().msecsSinceStartOfDay()));
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Only the UTC spec is recorded. Any other spec is stored as its bare date and time and
        // decodes as local time.
        PutStamp(out, dt.timeSpec() == Qt::UTC ? UtcDateTime : DateTime, dt.date().toJulianDay(),
                 dt.time().msecsSinceStartOfDay());
        break;
    }
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        PutBytes(out, Text, utf8.constData(), utf8.size());
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        PutBytes(out, Bytes, bytes.constData(), bytes.size());
        break;
    }
    default:
        // Deferred is tested before the decimal check and stores only its tag, since
        // TDeferredValue holds no data.
        if (IsDeferred(value)) {
            out.append(Deferred);
        } else if (value.typeId() == qMetaTypeId<TDecimal>()) {
            const TDecimal d = value.value<TDecimal>();
            out.append(Decimal);
            PutSigned(out, d.Units());
            Put<qint8>(out, qint8(d.Scale()));
        } else {
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << value;
            PutBytes(out, Other, bytes.constData(), bytes.size());
        }
    }
}

void EncodeRow(QByteArray& out, const std::vector<QVariant>& values)
{
    // Cleared first so that the scratch buffer holds exactly one row for Store.
    out.clear();
    for (const QVariant& value : values)
        EncodeValue(out, value);
}

} // namespace

void TRowStore::Clear()
{
    m_rows.clear();
    m_blocks.clear();
    m_blockFree = 0;
    m_blockNext = nullptr;
    m_blockBytes = 0;
    m_deadBytes = 0;
    // Row numbers may now name other rows, so the decoded row is forgotten.
    m_cachedRow = -1;
    m_cached.clear();
}

TRowStore::TSpan TRowStore::Store()
{
    const auto size = size_t(m_scratch.size());
    // A row with no values gets an empty span, and nothing is allocated. Value then yields an
    // invalid QVariant for each of its columns.
    if (size == 0)
        return {nullptr, 0};
    char* at;
    // Rows over 64 KiB (a quarter of BlockSize) get a block of exactly their size. m_blockNext is
    // left alone, so small rows keep filling the open block.
    if (size > BlockSize / 4) {
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_blockBytes += qint64(size);
        at = m_blocks.back().get();
    } else {
        // When the row does not fit, the rest of the open block is left unused. It stays counted
        // in m_blockBytes but not in m_deadBytes.
        if (size > m_blockFree) {
            const size_t blockSize =
                std::max(size, std::min(BlockSize, FirstBlockSize << std::min<size_t>(m_blocks.size(), 6)));
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
            m_blockBytes += qint64(blockSize);
            m_blockNext = m_blocks.back().get();
            m_blockFree = blockSize;
        }
        at = m_blockNext;
        m_blockNext += size;
        m_blockFree -= size;
    }
    std::memcpy(at, m_scratch.constData(), size);
    return {at, quint32(size)};
}

// Compaction needs over 1 MiB (4 × BlockSize) of dead bytes, and also more than half of all block
// bytes dead. With 3 MiB held, 1.6 MiB dead triggers it and 1.4 MiB does not.
void TRowStore::Drop(const TSpan& span)
{
    m_deadBytes += span.Size;
    // The dropped or replaced row may be the decoded one, and a removal shifts the row numbers.
    m_cachedRow = -1;
    // Rows edited or given their blobs over a long session leave old copies behind: once they
    // outweigh the rows themselves, the rows move into fresh blocks.
    if (m_deadBytes > qint64(BlockSize) * 4 && m_deadBytes * 2 > m_blockBytes)
        Compact();
}

// The old rows and blocks are moved aside rather than cleared, so they stay readable while each
// live row is copied into new blocks in its order. The old blocks are freed only when `old` goes
// out of scope, after every row has been copied.
void TRowStore::Compact()
{
    std::vector<TSpan> rows;
    rows.swap(m_rows);
    std::vector<std::unique_ptr<char[]>> old;
    old.swap(m_blocks);
    m_blockFree = 0;
    m_blockNext = nullptr;
    m_blockBytes = 0;
    m_deadBytes = 0;
    m_rows.reserve(rows.size());
    for (const TSpan& span : rows) {
        // Goes through m_scratch because Store copies from there.
        m_scratch = QByteArray(span.Data, qsizetype(span.Size));
        m_rows.push_back(Store());
    }
    m_scratch.clear();
}

void TRowStore::Append(const std::vector<QVariant>& values)
{
    EncodeRow(m_scratch, values);
    m_rows.push_back(Store());
}

// Encodes the statement's cells directly, without building QVariants, using the same tags as
// EncodeValue so that Walk decodes both alike.
void TRowStore::AppendFrom(const TStatement& statement, const std::vector<bool>& deferred)
{
    using TKind = TRawCell::TKind;
    QByteArray& out = m_scratch;
    out.clear();
    const int columns = statement.ColumnCount();
    for (int i = 0; i < columns; ++i) {
        const TRawCell cell = statement.Cell(i);
        switch (cell.Kind) {
        case TKind::Null:
            out.append(Null);
            break;
        case TKind::Bool:
            out.append(cell.Int ? True : False);
            break;
        case TKind::Int32:
            out.append(Int32);
            PutSigned(out, cell.Int);
            break;
        case TKind::Int64:
            out.append(Int64);
            PutSigned(out, cell.Int);
            break;
        case TKind::Decimal:
            out.append(Decimal);
            PutSigned(out, cell.Int);
            Put<qint8>(out, qint8(cell.Extra));
            break;
        case TKind::Double:
            out.append(Double);
            Put<double>(out, cell.Double);
            break;
        case TKind::Date:
            out.append(Date);
            PutSigned(out, cell.Int);
            break;
        case TKind::Time:
            out.append(Time);
            PutVarint(out, quint32(cell.Extra));
            break;
        case TKind::Timestamp:
            // Stored as WallClock, so the zone is applied only when the value is decoded.
            PutStamp(out, WallClock, cell.Int, cell.Extra);
            break;
        case TKind::Text:
            // Latin-1 text is converted because every Text payload is decoded with
            // QString::fromUtf8.
            if (cell.Latin1) {
                const QByteArray utf8 = QString::fromLatin1(cell.Data, cell.Size).toUtf8();
                PutBytes(out, Text, utf8.constData(), utf8.size());
            } else {
                PutBytes(out, Text, cell.Data, cell.Size);
            }
            break;
        case TKind::Bytes:
            PutBytes(out, Bytes, cell.Data, cell.Size);
            break;
        case TKind::Blob:
            // Only cells of kind Blob can be deferred. A column past the end of `deferred` is read
            // at once through statement.Value.
            if (i < int(deferred.size()) && deferred[size_t(i)])
                out.append(Deferred);
            else
                EncodeValue(out, statement.Value(i));
            break;
        }
    }
    m_rows.push_back(Store());
}

void TRowStore::Insert(int row, const std::vector<QVariant>& values)
{
    EncodeRow(m_scratch, values);
    // row may range from 0 to Count(). Rows after it shift down by one, so the decoded row is
    // forgotten.
    m_rows.insert(m_rows.begin() + row, Store());
    m_cachedRow = -1;
}

void TRowStore::Replace(int row, const std::vector<QVariant>& values)
{
    EncodeRow(m_scratch, values);
    // The new span is put into m_rows before Drop runs. A compaction started by Drop then copies
    // the new row and frees the blocks that held the old one.
    const TSpan old = m_rows[size_t(row)];
    m_rows[size_t(row)] = Store();
    Drop(old);
}

void TRowStore::Remove(int row)
{
    const TSpan old = m_rows[size_t(row)];
    // Erased before Drop so that a compaction does not copy the removed row.
    m_rows.erase(m_rows.begin() + row);
    Drop(old);
}

QVariant TRowStore::Value(int row, int column) const
{
    // Decodes the whole row once. Further calls for the same row only index m_cached and return a
    // copy of the value.
    if (row != m_cachedRow) {
        m_cached.clear();
        const TSpan& span = m_rows.at(size_t(row));
        const char* p = span.Data;
        const char* end = p + span.Size;
        while (p < end)
            m_cached.push_back(Walk(p, true));
        m_cachedRow = row;
    }
    // A column past the row's stored values reads as an invalid QVariant: asking for column 7 of a
    // row stored with 5 values gives one.
    return column < int(m_cached.size()) ? m_cached[size_t(column)] : QVariant();
}

// Decodes at most `columns` values and pads with invalid QVariants. It neither reads nor changes
// the cache of Value. at() throws std::out_of_range for a bad row.
std::vector<QVariant> TRowStore::Row(int row, int columns) const
{
    std::vector<QVariant> values;
    values.reserve(size_t(columns));
    const TSpan& span = m_rows.at(size_t(row));
    const char* p = span.Data;
    const char* end = p + span.Size;
    for (int i = 0; i < columns; ++i)
        values.push_back(p < end ? Walk(p, true) : QVariant());
    return values;
}
