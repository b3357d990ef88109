#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class TDataset;

// Any dataset in any Qt view: rows are read as the view scrolls (canFetchMore/fetchMore), headers
// are the display labels, cells are formatted as the fields' display formats say, and edits go
// through the dataset so that its rules run. A rule that stops an edit has shown its message; the
// model then reports the edit as not taken.
class TDatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDatasetModel(TDataset* dataset, QObject* parent = nullptr);

    TDataset* Dataset() const { return m_dataset; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Posts the row being edited; false when a rule or the database refused it.
    bool submit() override;
    void revert() override;

private:
    void Reset();
    QPointer<TDataset> m_dataset;
    int m_rows = 0;
    int m_columns = 0;
};
