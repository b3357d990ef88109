#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QVariant>
#include <memory>
#include <vector>

class TStatement;

// Stands for a value not read yet (a blob that is read when its field is read).
struct TDeferredValue
{
    bool operator==(const TDeferredValue&) const { return true; }
};
Q_DECLARE_METATYPE(TDeferredValue)

inline bool IsDeferred(const QVariant& value)
{
    return value.typeId() == qMetaTypeId<TDeferredValue>();
}

// Rows kept compactly: each row is one string of tagged values (small numbers and lengths in as few
// bytes as they need), and the strings of many rows share large blocks, so that a dataset of a few
// hundred thousand rows of ninety columns stays small and costs no allocation per row. Rows read from
// a statement are encoded straight from its buffer; values are decoded when they are asked for (a
// timestamp, whose local time needs the zone, only then).
class TRowStore
{
public:
    TRowStore() = default;
    TRowStore(const TRowStore&) = delete;
    TRowStore& operator=(const TRowStore&) = delete;

    int Count() const { return int(m_rows.size()); }
    void Clear();
    void Reserve(int rows) { m_rows.reserve(size_t(rows)); }

    void Append(const std::vector<QVariant>& values);
    // The statement's current row; the columns marked in `deferred` are kept as TDeferredValue unless
    // null (their blob is read when the field is read).
    void AppendFrom(const TStatement& statement, const std::vector<bool>& deferred);
    void Insert(int row, const std::vector<QVariant>& values);
    void Replace(int row, const std::vector<QVariant>& values);
    void Remove(int row);

    QVariant Value(int row, int column) const;
    std::vector<QVariant> Row(int row, int columns) const;

    // Bytes held for rows, those of replaced and removed rows not yet given back included.
    qint64 BytesHeld() const { return m_blockBytes; }

private:
    struct TSpan
    {
        const char* Data;
        quint32 Size;
    };
    TSpan Store();
    void Drop(const TSpan& span);
    void Compact();

    std::vector<TSpan> m_rows;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_blockFree = 0;   // bytes left in the last block
    char* m_blockNext = nullptr;
    qint64 m_blockBytes = 0;  // every block's size
    qint64 m_deadBytes = 0;   // of rows replaced or removed
    QByteArray m_scratch;     // the row being encoded
    // Views ask for the cells of one row after another: the last row asked for stays decoded.
    mutable int m_cachedRow = -1;
    mutable std::vector<QVariant> m_cached;
};
