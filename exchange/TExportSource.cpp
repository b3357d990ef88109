/*
 * Flattens an item model into numbered rows for the export writers. The constructor walks the
 * model once, depth first, and records for each row its parent, its row number, its depth and
 * whether it is a group. Every later call maps an export row and column back to a model index
 * through that list and the column list. Shown text comes from DisplayRole and stored values from
 * EditRole, while a check state overrides both.
 */
#include "exchange/TExportSource.h"

#include <QAbstractItemModel>

bool TExportSource::HasFooter() const
{
    // True as soon as one column has a footer text; when all footers are empty, writers leave the
    // footer out.
    for (int c = 0; c < ColumnCount(); ++c) {
        if (!Footer(c).isEmpty())
            return true;
    }
    return false;
}

TModelExportSource::TModelExportSource(const QAbstractItemModel& model, QList<int> columns, QStringList footers)
    : m_model(model), m_columns(std::move(columns)), m_footers(std::move(footers))
{
    // An empty list means every model column in model order, for example 0, 1 and 2 for a
    // three-column model.
    if (m_columns.isEmpty()) {
        for (int c = 0; c < model.columnCount(); ++c)
            m_columns.append(c);
    }
    Walk({}, 0);
}

void TModelExportSource::Walk(const QModelIndex& parent, int level)
{
    const int rows = m_model.rowCount(parent);
    // A flat model (the usual case, and the large one) needs no question per row.
    const bool tree = m_model.hasChildren(m_model.index(0, 0, parent));
    m_rows.reserve(m_rows.size() + size_t(rows));
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = m_model.index(r, 0, parent);
        const bool group = tree && m_model.hasChildren(index);
        m_rows.push_back({QPersistentModelIndex(parent), r, level, group});
        if (group) {
            m_grouped = true;
            // A group's children are walked right after its own entry, so they follow it in the
            // list one level deeper, as an expanded tree shows them.
            Walk(index, level + 1);
        }
    }
}

QModelIndex TModelExportSource::Index(int row, int column) const
{
    const TRow& r = m_rows.at(row);
    // Export column numbers are positions in m_columns, and this maps them to model columns.
    return m_model.index(r.Row, m_columns.at(column), r.Parent);
}

QString TModelExportSource::Caption(int column) const
{
    return m_model.headerData(m_columns.at(column), Qt::Horizontal, Qt::DisplayRole).toString();
}

Qt::Alignment TModelExportSource::Alignment(int column) const
{
    // The first row that says decides: a column is aligned the same all the way down.
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (m_rows[size_t(r)].Group)
            continue;
        const QVariant alignment = m_model.data(Index(r, column), Qt::TextAlignmentRole);
        return alignment.isValid() ? Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask
                                   : Qt::Alignment(Qt::AlignLeft);
    }
    return Qt::AlignLeft;
}

QString TModelExportSource::Text(int row, int column) const
{
    const TRow& r = m_rows.at(row);
    if (r.Group)
        return column == 0 ? m_model.data(m_model.index(r.Row, 0, r.Parent), Qt::DisplayRole).toString()
                           : QString();
    const QModelIndex index = Index(row, column);
    const QVariant check = m_model.data(index, Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F");
    return m_model.data(index, Qt::DisplayRole).toString();
}

QVariant TModelExportSource::Value(int row, int column) const
{
    if (m_rows.at(row).Group)
        return {};
    const QModelIndex index = Index(row, column);
    const QVariant check = m_model.data(index, Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F");
    const QVariant value = m_model.data(index, Qt::EditRole);
    // EditRole gives the stored value; for a cell where it has none, the shown text is used.
    return value.isValid() ? value : m_model.data(index, Qt::DisplayRole);
}
