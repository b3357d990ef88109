#pragma once

#include "widgets/TGridSummary.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <memory>
#include <vector>

// The rows of a flat model as a tree of groups, one level per grouped column: a group row per distinct
// value (in the value's order), its rows under it in the source's order. A group row reads
// "Caption: value (n)" followed by its group summaries, in its first column. Any change of the source
// rebuilds the tree; rows the source has not read yet are not in any group, so a grid reads all rows
// before it groups.
class TGroupModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TGroupModel(QObject* parent = nullptr);
    ~TGroupModel() override;

    void SetSourceModel(QAbstractItemModel* source);
    QAbstractItemModel* SourceModel() const { return m_source; }
    void SetGroupColumns(const QList<int>& columns);
    QList<int> GroupColumns() const { return m_columns; }
    void SetSummaries(const QList<TSummaryItem>& summaries);

    bool IsGroup(const QModelIndex& index) const;
    int GroupCount() const { return m_groupCount; }
    QModelIndex MapToSource(const QModelIndex& index) const;
    QModelIndex MapFromSource(const QModelIndex& source) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order) override;

private:
    struct TGroup
    {
        TGroup* Parent = nullptr;
        int RowInParent = 0;
        int Level = -1;
        QVariant Key;
        QString Caption;
        std::vector<std::unique_ptr<TGroup>> Groups;
        std::vector<int> Rows; // source rows, in the last level only
        int Count = 0;
    };
    void Rebuild();
    TGroup* Container(const QModelIndex& index) const;

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    QList<int> m_columns;
    QList<TSummaryItem> m_summaries;
    std::unique_ptr<TGroup> m_root;
    std::vector<std::pair<TGroup*, int>> m_place; // of every source row: its group and position there
    int m_groupCount = 0;
};
