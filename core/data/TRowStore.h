#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QVariant>
#include <vector>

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

// Rows kept compactly: each row is one byte string of tagged values, so that a dataset of a few
// hundred thousand rows of ninety columns stays small. Values are decoded when they are asked for.
class TRowStore
{
public:
    int Count() const { return int(m_rows.size()); }
    void Clear()
    {
        m_rows.clear();
        m_cachedRow = -1;
    }
    void Reserve(int rows) { m_rows.reserve(rows); }

    void Append(const std::vector<QVariant>& values) { m_rows.push_back(Encode(values)); }
    void Insert(int row, const std::vector<QVariant>& values)
    {
        m_rows.insert(m_rows.begin() + row, Encode(values));
        m_cachedRow = -1;
    }
    void Replace(int row, const std::vector<QVariant>& values)
    {
        m_rows[row] = Encode(values);
        m_cachedRow = -1;
    }
    void Remove(int row)
    {
        m_rows.erase(m_rows.begin() + row);
        m_cachedRow = -1;
    }

    QVariant Value(int row, int column) const;
    std::vector<QVariant> Row(int row, int columns) const;

    static QByteArray Encode(const std::vector<QVariant>& values);

private:
    std::vector<QByteArray> m_rows;
    // Views ask for the cells of one row after another: the last row asked for stays decoded.
    mutable int m_cachedRow = -1;
    mutable std::vector<QVariant> m_cached;
};
