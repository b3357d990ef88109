/*
 * Tree model that shows a dataset's model grouped by one or more columns, with captioned group
 * rows above the data rows. Rebuild makes the tree of TGroup nodes either from database statements
 * (BuildFromDatabase, when m_database is set) or by walking the source's rows, and FinishGroups
 * then sorts and captions it. Each index's internal pointer is the node that holds its row. A node
 * with child groups shows them as rows; a leaf shows data rows, which in source mode map back
 * through Rows and m_place and in database mode are read into Read when first needed. A failure in
 * database mode falls back to grouping the rows read and emits DatabaseModeFailed.
 */
#include "widgets/TGroupModel.h"

#include "core/data/TDataset.h"
#include "core/data/TDatasetGroups.h"
#include "core/data/TDatasetModel.h"
#include "core/data/TField.h"

#include <QFont>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

namespace {

// Beyond this many stored values behind one caption (a timestamp shown as its day, say) the rows of a group
// are no longer worth fetching by value: the source's rows are grouped instead.
constexpr int MaxValuesPerGroup = 200;

bool IsNumberType(TFieldType type)
{
    switch (type) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::BigInt:
    case TFieldType::Float:
    case TFieldType::Numeric:
        return true;
    default:
        return false;
    }
}

bool StoredTrue(const QVariant& value)
{
    // A check-box field stores "T" or "F" unless the value is already a bool.
    return value.typeId() == QMetaType::Bool ? value.toBool() : value.toString() == u"T";
}

// A cell of a row read for a group, as the dataset's model shows the same cell of a row it holds.
QVariant CellData(const TField& field, const QVariant& value, int role)
{
    // Blobs give data only for the display and edit roles.
    if (field.IsBlob() && role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (field.Type() == TFieldType::BinaryBlob && role == Qt::DisplayRole)
        return value.isNull() || !value.isValid() ? QString() : QString::fromLatin1(TDatasetModel::BinaryText);
    if (field.Type() == TFieldType::TextBlob && role == Qt::DisplayRole) {
        // A text blob shows on one line: its first 4000 characters, with each "\r\n", "\n" and
        // "\r" made one space, so "a\r\nb" shows as "a b".
        QString text = value.toString().left(4000);
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        return text;
    }
    switch (role) {
    case Qt::DisplayRole:
        // Check-box fields show no text, only their check state.
        return field.IsBoolean() ? QVariant() : QVariant(field.DisplayTextOf(value));
    case Qt::EditRole:
        return field.IsBoolean() ? QVariant(StoredTrue(value)) : value;
    case Qt::CheckStateRole:
        if (!field.IsBoolean())
            return {};
        return StoredTrue(value) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return IsNumberType(field.Type()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return {};
    }
}

// The aggregates the database computes for a list of summaries: four a summary (the count of values, their
// sum, smallest and largest, as far as the column has them), and how they join a summary's accumulator.
class TSummaryPlan
{
public:
    QList<TDatasetGroups::TAggregateColumn> Aggregates;

    TSummaryPlan(const TDatasetModel& model, const QList<TSummaryItem>& summaries)
    {
        using TAggregate = TDatasetGroups::TAggregate;
        for (const TSummaryItem& item : summaries) {
            const TField* field = model.FieldOf(item.Column);
            // Throws when the database cannot total a summed column; Rebuild catches this and
            // falls back, while DatabaseSummaries lets it through to its caller.
            if (!field || !model.Dataset() || !TDatasetGroups::Supports(*model.Dataset(), {field->FieldName()}))
                throw std::invalid_argument("a summed column is no column of the statement");
            TItem plan;
            plan.First = int(Aggregates.size());
            plan.Boolean = field->IsBoolean();
            plan.Sum = IsNumberType(field->Type());
            plan.Extremes = !field->IsBlob() && !plan.Boolean;
            const QString name = field->FieldName();
            // Each summary always takes four slots, First to First+3, so positions stay fixed; a
            // slot the column has no use for repeats Count and is ignored in Add.
            Aggregates << TDatasetGroups::TAggregateColumn{name, TAggregate::Count}
                       << TDatasetGroups::TAggregateColumn{name, plan.Sum ? TAggregate::Sum : TAggregate::Count}
                       << TDatasetGroups::TAggregateColumn{name, plan.Extremes ? TAggregate::Min : TAggregate::Count}
                       << TDatasetGroups::TAggregateColumn{name, plan.Extremes ? TAggregate::Max : TAggregate::Count};
            m_items.push_back(plan);
        }
    }

    bool Empty() const { return m_items.empty(); }

    void Add(std::vector<TSummaryAccumulator>& accumulators, const TDatasetGroups::TGroupRow& row) const
    {
        // A node's accumulators are made on first use, one per summary, because sums[node] starts
        // empty in the hash.
        if (accumulators.empty())
            accumulators.resize(m_items.size());
        for (size_t s = 0; s < m_items.size(); ++s) {
            const TItem& item = m_items[s];
            const QVariantList& a = row.Aggregates;
            // A check-box column holds a value in every row, as its model shows it.
            const qint64 count = item.Boolean ? row.Rows : a.at(item.First).toLongLong();
            accumulators[s].AddAggregate(count, item.Sum ? a.at(item.First + 1) : QVariant(),
                                         item.Extremes ? a.at(item.First + 2) : QVariant(),
                                         item.Extremes ? a.at(item.First + 3) : QVariant());
        }
    }

private:
    struct TItem
    {
        int First = -1;
        bool Sum = false, Extremes = false, Boolean = false;
    };
    std::vector<TItem> m_items;
};

} // namespace

// Footer texts for the whole dataset from one Totals statement, one text for each summary in
// order.
QStringList TGroupModel::DatabaseSummaries(const TDatasetModel& model, const QList<TSummaryItem>& summaries)
{
    const TSummaryPlan plan(model, summaries);
    std::vector<TSummaryAccumulator> accumulators(size_t(summaries.size()));
    if (!plan.Empty())
        plan.Add(accumulators, TDatasetGroups(*model.Dataset()).Totals(plan.Aggregates));
    QStringList texts;
    for (int s = 0; s < summaries.size(); ++s)
        texts << accumulators[size_t(s)].Text(summaries.at(s));
    return texts;
}

TGroupModel::TGroupModel(QObject* parent) : QAbstractItemModel(parent), m_root(std::make_unique<TGroup>())
{
}

TGroupModel::~TGroupModel() = default;

void TGroupModel::SetSourceModel(QAbstractItemModel* source)
{
    // Connections to an earlier source are dropped first, so rebuilds follow only the current one.
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (source) {
        const auto rebuild = [this] { Rebuild(); };
        m_connections = {
            connect(source, &QAbstractItemModel::modelReset, this, rebuild),
            connect(source, &QAbstractItemModel::layoutChanged, this, rebuild),
            // Rows read further do not change groups the database counted.
            connect(source, &QAbstractItemModel::rowsInserted, this,
                    [this] {
                        // In database mode the groups and counts come from the database, so rows
                        // the source reads later change nothing.
                        if (!m_fromDatabase)
                            Rebuild();
                    }),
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
                        if (regroup && m_fromDatabase) {
                            // Counted again once the row is saved, and once for a burst of changes.
                            auto* model = qobject_cast<TDatasetModel*>(m_source.data());
                            // While the dataset is editing, the change waits. m_rebuildQueued
                            // makes a burst of changes end in one queued Rebuild.
                            if (m_rebuildQueued || (model && model->Dataset() && model->Dataset()->IsEditing()))
                                return;
                            m_rebuildQueued = true;
                            QTimer::singleShot(0, this, [this] {
                                m_rebuildQueued = false;
                                Rebuild();
                            });
                            return;
                        }
                        if (regroup)
                            return Rebuild();
                        // The change touches no grouped or summed column, so only the cells are
                        // repainted. They are mapped row by row because one source range can fall
                        // into several groups; in database mode m_place is empty and nothing maps.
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
    // The whole tree is replaced, so views are told with a reset rather than with row signals.
    beginResetModel();
    m_root = std::make_unique<TGroup>();
    m_place.clear();
    m_groupCount = 0;
    m_fromDatabase = false;
    QList<int> columns;
    if (m_source) {
        // Grouped columns outside the source's range are skipped, so a stale list does not index
        // past the columns.
        for (int c : m_columns) {
            if (c >= 0 && c < m_source->columnCount())
                columns.append(c);
        }
    }
    TSums sums;
    bool failed = false;
    if (m_database && !columns.isEmpty()) {
        try {
            BuildFromDatabase(columns, sums);
            m_fromDatabase = true;
        } catch (const std::exception& error) {
            qWarning("Grouping by the database failed, the rows read are grouped instead: %s", error.what());
            // A failed build can leave a partial tree; it is thrown away and the rows read are
            // grouped below instead.
            m_root = std::make_unique<TGroup>();
            m_groupCount = 0;
            sums.clear();
            failed = true;
        }
    }
    if (m_fromDatabase) {
        FinishGroups(columns, sums);
        endResetModel();
        return;
    }

    const int rows = m_source ? m_source->rowCount() : 0;
    // One slot per source row, filled below, for MapFromSource.
    m_place.resize(size_t(rows));
    // No grouping: the root is the only leaf and holds every row in source order.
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
    QHash<TGroup*, QHash<QString, TGroup*>> children;
    for (int r = 0; r < rows; ++r) {
        TGroup* node = m_root.get();
        // Each row counts toward the root and each group on its path, so a group's count and
        // summaries cover every row beneath it.
        ++node->Count;
        for (int level = 0; level < columns.size(); ++level) {
            QVariant key;
            const QString text = GroupText(columns.at(level), m_source->index(r, columns.at(level)), key);
            // Groups are keyed by shown text under each parent, so stored values with the same
            // text share one group, whose Key is the first such row's value.
            TGroup*& child = children[node][text];
            if (!child) {
                auto group = std::make_unique<TGroup>();
                group->Parent = node;
                group->Level = level;
                group->Key = key;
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
    FinishGroups(columns, sums);
    endResetModel();
    // The signal comes after endResetModel, so its receivers already see the fallback tree.
    if (failed)
        emit DatabaseModeFailed();
}

QString TGroupModel::GroupText(int column, const QModelIndex& index, QVariant& key) const
{
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid()) {
        // A cell with a check state groups as "T" or "F", whatever its stored value.
        key = check.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F");
        return key.toString();
    }
    key = index.data(Qt::EditRole);
    Q_UNUSED(column);
    return index.data(Qt::DisplayRole).toString();
}

void TGroupModel::BuildFromDatabase(const QList<int>& columns, TSums& sums)
{
    auto* model = qobject_cast<TDatasetModel*>(m_source.data());
    TDataset* dataset = model ? model->Dataset() : nullptr;
    if (!dataset)
        throw std::invalid_argument("the list is not a dataset's");
    QStringList fields;
    for (int c : columns) {
        const TField* field = model->FieldOf(c);
        if (!field || field->IsBlob())
            throw std::invalid_argument("a grouped column is no column of the statement");
        fields << field->FieldName();
    }
    if (!TDatasetGroups::Supports(*dataset, fields))
        throw std::invalid_argument("a grouped column is no column of the statement");

    const TSummaryPlan plan(*model, m_summaries);
    const TDatasetGroups groups(*dataset);
    QHash<TGroup*, QHash<QString, TGroup*>> children;
    // One statement a level: the counts and sums of every level are the database's own.
    for (int level = 0; level < columns.size(); ++level) {
        // Level L asks for groups of the first L+1 fields. Each result row is walked from the root
        // along its keys and finds, by the same shown text, the groups that earlier levels made.
        for (const TDatasetGroups::TGroupRow& row : groups.Groups(fields.mid(0, level + 1), plan.Aggregates)) {
            TGroup* node = m_root.get();
            for (int l = 0; l <= level; ++l) {
                const TField& field = *model->FieldOf(columns.at(l));
                const QVariant& value = row.Keys.at(l);
                const QString text = field.IsBoolean() ? QString(StoredTrue(value) ? u'T' : u'F')
                                                       : field.DisplayTextOf(value);
                TGroup*& child = children[node][text];
                if (!child) {
                    auto group = std::make_unique<TGroup>();
                    group->Parent = node;
                    group->Level = l;
                    group->Key = field.IsBoolean() ? QVariant(text) : value;
                    group->Caption = text;
                    child = group.get();
                    node->Groups.push_back(std::move(group));
                    ++m_groupCount;
                }
                node = child;
            }
            // Values collects the distinct stored values behind a group, which EnsureRead later
            // uses to fetch its rows; more than MaxValuesPerGroup of them throws and triggers the
            // fallback.
            if (!node->Values.contains(row.Keys.at(level))) {
                node->Values << row.Keys.at(level);
                if (node->Values.size() > MaxValuesPerGroup)
                    throw std::invalid_argument("too many values show as one group");
            }
            // Rows are added only to this statement's level and to the root only at level 0, so
            // each row is counted once per level.
            node->Count += int(row.Rows);
            if (level == 0)
                m_root->Count += int(row.Rows);
            if (!plan.Empty())
                plan.Add(sums[node], row);
        }
    }
}

void TGroupModel::FinishGroups(const QList<int>& columns, const TSums& sums)
{
    // Groups in the order of their values; then every group's caption with its count and summaries.
    std::vector<TGroup*> pending{m_root.get()};
    while (!pending.empty()) {
        TGroup* node = pending.back();
        pending.pop_back();
        // Sorted by stored value, then by raw text. The children's captions are still raw here,
        // because each node's children are captioned only after that node is sorted.
        std::stable_sort(node->Groups.begin(), node->Groups.end(), [](const auto& a, const auto& b) {
            const int order = CompareValues(a->Key, b->Key);
            return order != 0 ? order < 0 : a->Caption < b->Caption;
        });
        for (size_t i = 0; i < node->Groups.size(); ++i) {
            TGroup* group = node->Groups[i].get();
            group->RowInParent = int(i);
            const QString caption =
                m_source->headerData(columns.at(group->Level), Qt::Horizontal, Qt::DisplayRole).toString();
            // For example, header "City", value "Paris", 12 rows and one sum give "City: Paris
            // (12)    1,234.00"; an empty value shows as "(none)".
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
            // Children are pushed onto the stack and sorted and captioned in turn.
            pending.push_back(group);
        }
    }
}

size_t TGroupModel::ChildCount(const TGroup* node) const
{
    if (!node->Groups.empty())
        return node->Groups.size();
    // In database mode a leaf shows the database's count of rows until ReadRows matches that count
    // to the rows read.
    return m_fromDatabase && node != m_root.get() ? size_t(node->Count) : node->Rows.size();
}

void TGroupModel::EnsureRead(TGroup* leaf) const
{
    if (!m_fromDatabase || leaf->RowsRead || leaf == m_root.get())
        return;
    // Marked before the read, so a read that throws is not tried again from painting; ReadRows
    // clears the mark itself to retry.
    leaf->RowsRead = true;
    auto* model = qobject_cast<TDatasetModel*>(m_source.data());
    TDataset* dataset = model ? model->Dataset() : nullptr;
    if (!dataset)
        return;
    QStringList fields;
    QList<QVariantList> values;
    // Walks from the leaf up to the root; prepending puts level 0's field and values first.
    for (const TGroup* node = leaf; node && node != m_root.get(); node = node->Parent) {
        fields.prepend(model->FieldOf(m_columns.at(node->Level))->FieldName());
        values.prepend(node->Values);
    }
    leaf->Read = TDatasetGroups(*dataset).Rows(fields, values);
}

void TGroupModel::ReadRows(const QModelIndex& group)
{
    if (!m_fromDatabase || !IsGroup(group))
        return;
    TGroup* node = Container(group)->Groups[size_t(group.row())].get();
    if (!node->Groups.empty() || node->RowsRead)
        return;
    try {
        EnsureRead(node);
    } catch (...) {
        node->RowsRead = false; // tried again when next shown
        throw;
    }
    // Rows came or went since the groups were counted: the rows read are the ones shown.
    const int shown = int(node->Read.size());
    // The count is matched to the rows read: counted 10 and read 8 removes rows 8 and 9.
    if (shown < node->Count) {
        beginRemoveRows(group, shown, node->Count - 1);
        node->Count = shown;
        endRemoveRows();
    } else if (shown > node->Count) {
        beginInsertRows(group, node->Count, shown - 1);
        node->Count = shown;
        endInsertRows();
    }
    if (shown > 0 && columnCount() > 0) {
        // Rows shown before the read had no data; now every cell is repainted.
        emit dataChanged(index(0, 0, group), index(shown - 1, columnCount() - 1, group));
    }
}

QVariant TGroupModel::RowValue(const QModelIndex& index, const QString& name) const
{
    if (!index.isValid() || IsGroup(index))
        return {};
    auto* model = qobject_cast<TDatasetModel*>(m_source.data());
    TDataset* dataset = model ? model->Dataset() : nullptr;
    const TField* field = dataset ? dataset->FindField(name) : nullptr;
    if (!field)
        return {};
    if (!m_fromDatabase) {
        const QModelIndex source = MapToSource(index);
        // The rows are the dataset's own, read at the mapped source row.
        return source.isValid() ? dataset->ValueAt(source.row(), field->Index()) : QVariant();
    }
    TGroup* leaf = Container(index);
    try {
        EnsureRead(leaf);
    } catch (const std::exception& error) {
        qWarning("The rows of a group could not be read: %s", error.what());
    }
    // The rows read hold data fields only; other kinds of field give null.
    if (field->Kind() != TField::TKind::Data || size_t(index.row()) >= leaf->Read.size())
        return {};
    return leaf->Read[size_t(index.row())].at(size_t(field->Index()));
}

TGroupModel::TGroup* TGroupModel::Container(const QModelIndex& index) const
{
    return static_cast<TGroup*>(index.internalPointer());
}

bool TGroupModel::IsGroup(const QModelIndex& index) const
{
    // A group row's index points at the node that holds it, which has groups; a data row's index
    // points at its leaf, which has none.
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
    if (size_t(row) >= ChildCount(node))
        return {};
    // The internal pointer is the node whose children this row is among.
    return createIndex(row, column, node);
}

QModelIndex TGroupModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    TGroup* container = Container(child);
    if (container == m_root.get() || !container->Parent)
        return {};
    // The parent is the containing node, placed at its RowInParent in its own parent, column 0.
    return createIndex(container->RowInParent, 0, container->Parent);
}

int TGroupModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(ChildCount(m_root.get()));
    // Only column 0 carries children, as tree views expect.
    if (parent.column() != 0)
        return 0;
    TGroup* container = Container(parent);
    if (container->Groups.empty())
        return 0;
    return int(ChildCount(container->Groups[size_t(parent.row())].get()));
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
    // Group rows and database-mode rows are not the source's rows, so they map to nothing.
    if (!index.isValid() || !m_source || IsGroup(index) || m_fromDatabase)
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
        // Group rows show their caption in column 0 only, in bold.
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
    if (m_fromDatabase) {
        auto* model = qobject_cast<TDatasetModel*>(m_source.data());
        const TField* field = model ? model->FieldOf(index.column()) : nullptr;
        if (!field)
            return {};
        TGroup* leaf = Container(index);
        try {
            EnsureRead(leaf);
        } catch (const std::exception& error) {
            // Painting cannot stop for a message; the view's expand reads with one.
            qWarning("The rows of a group could not be read: %s", error.what());
        }
        if (size_t(index.row()) >= leaf->Read.size())
            return {};
        const QVariant value =
            field->Kind() == TField::TKind::Data ? leaf->Read[size_t(index.row())].at(size_t(field->Index())) : QVariant();
        return CellData(*field, value, role);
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
    if (m_fromDatabase && index.isValid())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable; // rows read for viewing, not the dataset's
    const QModelIndex source = MapToSource(index);
    return source.isValid() ? m_source->flags(source) : Qt::NoItemFlags;
}

bool TGroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Group rows and database-mode rows have no source index, so setData refuses them.
    const QModelIndex source = MapToSource(index);
    return source.isValid() && m_source->setData(source, value, role);
}

void TGroupModel::sort(int column, Qt::SortOrder order)
{
    // Sorting is the source's; if the source then reports a reset or a layout change, the
    // connections made in SetSourceModel rebuild the groups.
    if (m_source)
        m_source->sort(column, order);
}
