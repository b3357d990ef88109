/*
 * Keeps one filter text per source column and hides each source row that fails any of them.
 * SetColumnFilter and ClearColumnFilters change the map and invalidate the filter, and
 * filterAcceptsRow reads the map for each row. A column whose cells answer CheckStateRole is
 * matched as a check box instead of by text.
 */
#include "core/data/TMemoryFilterProxy.h"

#include "core/messages/TMessenger.h"

TMemoryFilterProxy::TMemoryFilterProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Sorting reads EditRole, so numbers order by value: 9 before 10, where their shown text would
    // put "10" first.
    setSortRole(Qt::EditRole);
}

void TMemoryFilterProxy::SetColumnFilter(int column, const QString& text)
{
    const QString t = text.trimmed();
    // The check-box test looks at row 0 only, so while the source model is empty the text is
    // stored without being parsed.
    if (!t.isEmpty() && sourceModel() && sourceModel()->rowCount() > 0 &&
        sourceModel()->data(sourceModel()->index(0, column), Qt::CheckStateRole).isValid()) {
        // Refused before anything changes, as the database filter does.
        ParseFilterText(t, TFieldType::Char, true,
                        sourceModel()->headerData(column, Qt::Horizontal).toString());
    }
    // Text that is blank after trimming removes the column's filter, so "  " clears it.
    if (t.isEmpty())
        m_texts.remove(column);
    else
        m_texts.insert(column, t);
    m_active = int(m_texts.size());
    invalidateFilter();
}

void TMemoryFilterProxy::ClearColumnFilters()
{
    m_texts.clear();
    m_active = 0;
    invalidateFilter();
}

bool TMemoryFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it) {
        const QModelIndex index = sourceModel()->index(sourceRow, it.key(), sourceParent);
        const QVariant check = index.data(Qt::CheckStateRole);
        if (check.isValid()) {
            // Only the first letter decides: "T", "true" or "Txyz" want a checked box, and
            // anything else wants an unchecked one. A partly checked box counts as unchecked.
            const bool wanted = it.value().startsWith(u'T', Qt::CaseInsensitive);
            if ((check.toInt() == Qt::Checked) != wanted)
                return false;
            continue;
        }
        // A substring match with case ignored: the filter "an" keeps "Jan" and "ANNA".
        if (!index.data(Qt::DisplayRole).toString().contains(it.value(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}
