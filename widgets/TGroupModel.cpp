#include "widgets/TGroupModel.h"

#include <QFont>
#include <QHash>
#include <algorithm>

TGroupModel::TGroupModel(QObject* parent) : QAbstractItemModel(parent), m_root(std::make_unique<TGroup>())
{
}

TGroupModel::~TGroupModel() = default;

void TGroupModel::SetSourceModel(QAbstractItemModel* source)
{
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (source) {
        const auto rebuild = [this] { Rebuild(); };
        m_connections = {
            connect(source, &QAbstractItemModel::modelReset, this, rebuild),
            connect(source, &QAbstractItemModel::layoutChanged, this, rebuild),
            connect(source, &QAbstractItemModel::rowsInserted, this, rebuild),
            connect(source, &QAbstractItemModel::rowsRemoved, this, rebuild),
            connect(source, &QAbstractItemModel::columnsInserted, this, rebuild),
            connect(source, &QAbstractItemModel::columnsRemoved, this, rebuild),
            connect(source, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                        // A grouped or summed value moved the row or changed a total: regroup. Anything else
                        // is only repainted.
                        bool regroup = false;
                        for (int c : m_columns)
                            regroup |= c >= topLeft.column() && c <= bottomRight.column();
                        for (const TSummaryItem& s : m_summaries)
                            regroup |= s.Column >= topLeft.column() && s.Column <= bottomRight.column();
                        if (regroup)
                            return Rebuild();
                        for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                            const QModelIndex first = MapFromSource(m_source->index(r, topLeft.column()));
                            const QModelIndex last = MapFromSource(m_source->index(r, bottomRight.column()));
                            if (first.isValid())
                                emit dataChanged(first, last);
                        }
                    }),
            connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged)};
    }
    Rebuild();
}

void TGroupModel::SetGroupColumns(const QList<int>& columns)
{
    m_columns = columns;
    Rebuild();
}

void TGroupModel::SetSummaries(const QList<TSummaryItem>& summaries)
{
    m_summaries = summaries;
    Rebuild();
}

void TGroupModel::Rebuild()
{
    beginResetModel();
    m_root = std::make_unique<TGroup>();
    m_place.clear();
    m_groupCount = 0;
    const int rows = m_source ? m_source->rowCount() : 0;
    m_place.resize(size_t(rows));
    QList<int> columns;
    if (m_source) {
        for (int c : m_columns) {
            if (c >= 0 && c < m_source->columnCount())
                columns.append(c);
        }
    }

    if (columns.isEmpty()) {
        m_root->Rows.resize(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            m_root->Rows[size_t(r)] = r;
            m_place[size_t(r)] = {m_root.get(), r};
        }
        m_root->Count = rows;
        endResetModel();
        return;
    }

    // One pass over the rows: each finds its group at every level by the value's shown text.
    std::vector<QHash<QString, TGroup*>> lookup;
    QHash<TGroup*, QHash<QString, TGroup*>> children;
    QHash<TGroup*, std::vector<TSummaryAccumulator>> sums;
    for (int r = 0; r < rows; ++r) {
        TGroup* node = m_root.get();
        ++node->Count;
        for (int level = 0; level < columns.size(); ++level) {
            const QModelIndex index = m_source->index(r, columns.at(level));
            QString text = index.data(Qt::DisplayRole).toString();
            const QVariant check = index.data(Qt::CheckStateRole);
            if (check.isValid())
                text = check.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F");
            TGroup*& child = children[node][text];
            if (!child) {
                auto group = std::make_unique<TGroup>();
                group->Parent = node;
                group->Level = level;
                group->Key = check.isValid() ? QVariant(text) : index.data(Qt::EditRole);
                group->Caption = text;
                child = group.get();
                node->Groups.push_back(std::move(group));
                ++m_groupCount;
            }
            node = child;
            ++node->Count;
            if (!m_summaries.isEmpty()) {
                auto& acc = sums[node];
                if (acc.empty())
                    acc.resize(size_t(m_summaries.size()));
                for (int s = 0; s < m_summaries.size(); ++s)
                    acc[size_t(s)].Add(m_source->index(r, m_summaries.at(s).Column).data(Qt::EditRole));
            }
        }
        m_place[size_t(r)] = {node, int(node->Rows.size())};
        node->Rows.push_back(r);
    }

    // Groups in the order of their values; then every group's caption with its count and summaries.
    std::vector<TGroup*> pending{m_root.get()};
    while (!pending.empty()) {
        TGroup* node = pending.back();
        pending.pop_back();
        std::stable_sort(node->Groups.begin(), node->Groups.end(), [](const auto& a, const auto& b) {
            const int order = CompareValues(a->Key, b->Key);
            return order != 0 ? order < 0 : a->Caption < b->Caption;
        });
        for (size_t i = 0; i < node->Groups.size(); ++i) {
            TGroup* group = node->Groups[i].get();
            group->RowInParent = int(i);
            const QString caption =
                m_source->headerData(columns.at(group->Level), Qt::Horizontal, Qt::DisplayRole).toString();
            QString text = caption + QStringLiteral(": ") +
                           (group->Caption.isEmpty() ? QStringLiteral("(none)") : group->Caption) +
                           QStringLiteral(" (%1)").arg(group->Count);
            const auto it = sums.constFind(group);
            if (it != sums.constEnd()) {
                for (int s = 0; s < m_summaries.size(); ++s) {
                    const QString summary = it->at(size_t(s)).Text(m_summaries.at(s));
                    if (!summary.isEmpty())
                        text += QStringLiteral("    ") + summary;
                }
            }
            group->Caption = text;
            pending.push_back(group);
        }
    }
    endResetModel();
}

TGroupModel::TGroup* TGroupModel::Container(const QModelIndex& index) const
{
    return static_cast<TGroup*>(index.internalPointer());
}

bool TGroupModel::IsGroup(const QModelIndex& index) const
{
    return index.isValid() && !Container(index)->Groups.empty();
}

QModelIndex TGroupModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    TGroup* node = m_root.get();
    if (parent.isValid()) {
        TGroup* container = Container(parent);
        if (container->Groups.empty())
            return {}; // a data row has no children
        node = container->Groups[size_t(parent.row())].get();
    }
    const size_t count = node->Groups.empty() ? node->Rows.size() : node->Groups.size();
    if (size_t(row) >= count)
        return {};
    return createIndex(row, column, node);
}

QModelIndex TGroupModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    TGroup* container = Container(child);
    if (container == m_root.get() || !container->Parent)
        return {};
    return createIndex(container->RowInParent, 0, container->Parent);
}

int TGroupModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_root->Groups.empty() ? m_root->Rows.size() : m_root->Groups.size());
    if (parent.column() != 0)
        return 0;
    TGroup* container = Container(parent);
    if (container->Groups.empty())
        return 0;
    const TGroup* node = container->Groups[size_t(parent.row())].get();
    return int(node->Groups.empty() ? node->Rows.size() : node->Groups.size());
}

int TGroupModel::columnCount(const QModelIndex&) const
{
    return m_source ? m_source->columnCount() : 0;
}

bool TGroupModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return rowCount() > 0;
    return IsGroup(parent);
}

QModelIndex TGroupModel::MapToSource(const QModelIndex& index) const
{
    if (!index.isValid() || !m_source || IsGroup(index))
        return {};
    return m_source->index(Container(index)->Rows[size_t(index.row())], index.column());
}

QModelIndex TGroupModel::MapFromSource(const QModelIndex& source) const
{
    if (!source.isValid() || size_t(source.row()) >= m_place.size())
        return {};
    const auto [group, position] = m_place[size_t(source.row())];
    return createIndex(position, source.column(), group);
}

QVariant TGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (IsGroup(index)) {
        const TGroup* group = Container(index)->Groups[size_t(index.row())].get();
        if (index.column() != 0)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return group->Caption;
        case Qt::FontRole: {
            QFont font;
            font.setBold(true);
            return font;
        }
        default:
            return {};
        }
    }
    return MapToSource(index).data(role);
}

QVariant TGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags TGroupModel::flags(const QModelIndex& index) const
{
    if (IsGroup(index))
        return Qt::ItemIsEnabled;
    const QModelIndex source = MapToSource(index);
    return source.isValid() ? m_source->flags(source) : Qt::NoItemFlags;
}

bool TGroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QModelIndex source = MapToSource(index);
    return source.isValid() && m_source->setData(source, value, role);
}

void TGroupModel::sort(int column, Qt::SortOrder order)
{
    if (m_source)
        m_source->sort(column, order);
}
