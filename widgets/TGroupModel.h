#pragma once

#include "widgets/TGridSummary.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>
#include <vector>

class TDatasetModel;

// The rows of a flat model as a tree of groups, one level per grouped column: a group row per distinct
// value (in the value's order), its rows under it in the source's order. A group row reads
// "Caption: value (n)" followed by its group summaries, in its first column. Any change of the source
// rebuilds the tree; rows the source has not read yet are not in any group, so a grid reads all rows
// before it groups.
//
// Over a dataset's model the groups may come from the database instead (SetDatabaseMode): groups, counts
// and summaries are those of every row of the statement, read or not, and the rows of a group are read
// (in the dataset's order) when the group is first shown. Those rows are for viewing: they are not rows of
// the source and cannot be edited. Where the database cannot group (a calculated column, a statement it
// will not take as a derived table) the model groups the source's rows and says so (DatabaseModeFailed).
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
    // Takes effect at the next rebuild (a change of columns, summaries or source).
    void SetDatabaseMode(bool on) { m_database = on; }
    // Whether the groups shown came from the database.
    bool FromDatabase() const { return m_fromDatabase; }
    // The rows under the groups: every row of the statement in the database mode, the source's otherwise.
    qint64 TotalRows() const { return m_root->Count; }
    // A stored value of a data row of the view (by field name); invalid for a group row or an unknown field.
    QVariant RowValue(const QModelIndex& index, const QString& field) const;
    // Reads the rows of a group shown from the database now (the view expanded it). Throws as the database
    // does; nothing to do for a group already read or one of source rows.
    void ReadRows(const QModelIndex& group);
    // The summaries over every row of a dataset's statement, as the database sums them up, in the order given.
    // Throws for a column that is no column of the statement, or as the database does.
    static QStringList DatabaseSummaries(const TDatasetModel& model, const QList<TSummaryItem>& summaries);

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

signals:
    // The database could not group (its reason logged): the groups shown are of the source's rows.
    void DatabaseModeFailed();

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
        // Database mode: the stored values of its level that show as its caption, and its rows once read.
        QVariantList Values;
        std::vector<std::vector<QVariant>> Read;
        bool RowsRead = false;
    };
    using TSums = QHash<TGroup*, std::vector<TSummaryAccumulator>>;
    void Rebuild();
    void BuildFromDatabase(const QList<int>& columns, TSums& sums);
    void FinishGroups(const QList<int>& columns, const TSums& sums);
    QString GroupText(int column, const QModelIndex& index, QVariant& key) const;
    void EnsureRead(TGroup* leaf) const;
    size_t ChildCount(const TGroup* node) const;
    TGroup* Container(const QModelIndex& index) const;

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    QList<int> m_columns;
    QList<TSummaryItem> m_summaries;
    std::unique_ptr<TGroup> m_root;
    std::vector<std::pair<TGroup*, int>> m_place; // of every source row: its group and position there
    int m_groupCount = 0;
    bool m_database = false;
    bool m_fromDatabase = false;
    bool m_rebuildQueued = false;
};
