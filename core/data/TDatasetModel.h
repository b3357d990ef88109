#pragma once

#include "core/data/TColumnFilter.h"
#include "core/data/TDataset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QPointer>

class QItemSelectionModel;
class TField;

// Any dataset in any Qt view. A grid uses it so:
//
//   auto* model = new TDatasetModel(&dm.Claims, grid);
//   grid->setModel(model);
//   model->FollowSelection(grid->selectionModel());
//
// Rows are read as the view scrolls (canFetchMore/fetchMore); columns are the dataset's display fields
// in their order; headers are the display labels; cells are formatted as the fields' display formats
// say. Edits go through the fields, so typed input is checked and the dataset's rules run; the row is
// posted when the view's current row leaves it (not after every cell), and a refused post keeps the
// view on the row with its message shown. Sorting by a column and filtering are done by the database.
// While the dataset's controls are disabled the model shows nothing new and catches up afterwards.
//
// A grid's filter row filters through the model: each column's text becomes a condition of the dataset's
// own filter (TDataset::SetFilter), so the database does the work with bound values. Blobs show as text
// when they are text (rich text without its markup) and as a mark, never as bytes, when they are binary.
class TDatasetModel : public QAbstractTableModel, public TColumnFilterTarget
{
    Q_OBJECT
public:
    explicit TDatasetModel(TDataset* dataset, QObject* parent = nullptr);

    TDataset* Dataset() const { return m_dataset; }
    // The field a column shows; null for a column out of range.
    TField* FieldOf(int column) const;
    int ColumnOf(const QString& fieldName) const; // -1 when the field is not shown

    // The view's current row and the dataset's current row follow each other.
    void FollowSelection(QItemSelectionModel* selection);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // A view calls these after each cell: the row is not posted until the view leaves it.
    bool submit() override { return true; }
    void revert() override {}

    // Posts the row being edited (the grid's save command, or before the grid goes); false when a rule
    // or the database refused it (its message has been shown).
    bool PostRow();
    // Filters by the database; false when the filter was refused (message shown).
    bool SetFilter(const QList<TDataset::TFilterCondition>& conditions);

    // The filter row. A text that does not fit its column (or a column the database cannot filter on) is
    // refused with ERefusal and every condition stays as it was.
    void SetColumnFilter(int column, const QString& text) override;
    QString ColumnFilter(int column) const override;
    void ClearColumnFilters() override;
    // The dataset conditions a column's filter text stands for. Throws ERefusal.
    static QList<TDataset::TFilterCondition> FilterConditions(const TField& field, const QString& text);
    // What a binary blob shows instead of its bytes.
    static constexpr const char* BinaryText = "(Binary)";

private:
    void Reset();
    bool Frozen() const { return !m_dataset || m_dataset->ControlsDisabled(); }
    void DatasetMoved(int row);
    void ApplyColumnFilters(const QMap<QString, QString>& texts);
    QPointer<TDataset> m_dataset;
    QMap<QString, QString> m_columnFilters; // by field name: columns come and go as the dataset reopens
    QPointer<QItemSelectionModel> m_selection;
    QList<TField*> m_fields;
    int m_rows = 0;
    bool m_stale = false;
    bool m_moving = false;
};
