#include "core/data/TDatasetModel.h"

#include "core/data/TDataset.h"
#include "core/messages/TMessenger.h"

TDatasetModel::TDatasetModel(TDataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    m_rows = dataset->RowCount();
    m_columns = dataset->IsOpen() ? dataset->FieldCount() : 0;
    connect(dataset, &TDataset::RowsReset, this, &TDatasetModel::Reset);
    connect(dataset, &TDataset::Opened, this, &TDatasetModel::Reset);
    connect(dataset, &TDataset::Closed, this, &TDatasetModel::Reset);
    connect(dataset, &TDataset::RowsFetched, this, [this](int first, int last) {
        if (last < m_rows)
            return;
        first = std::max(first, m_rows);
        beginInsertRows({}, first, last);
        m_rows = m_dataset->RowCount();
        endInsertRows();
    });
    connect(dataset, &TDataset::RowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        m_rows = m_dataset->RowCount();
        endInsertRows();
    });
    connect(dataset, &TDataset::RowRemoved, this, [this](int row) {
        if (row >= m_rows)
            return Reset();
        beginRemoveRows({}, row, row);
        m_rows = m_dataset->RowCount();
        endRemoveRows();
    });
    connect(dataset, &TDataset::RowChanged, this, [this](int row) {
        if (row >= 0 && row < m_rows && m_columns > 0)
            emit dataChanged(index(row, 0), index(row, m_columns - 1));
    });
}

void TDatasetModel::Reset()
{
    beginResetModel();
    m_rows = m_dataset ? m_dataset->RowCount() : 0;
    m_columns = m_dataset && m_dataset->IsOpen() ? m_dataset->FieldCount() : 0;
    endResetModel();
}

int TDatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TDatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TDatasetModel::data(const QModelIndex& index, int role) const
{
    if (!m_dataset || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    TField& field = m_dataset->Field(index.column());
    const QVariant value = m_dataset->ValueAt(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return field.IsBoolean() ? QVariant() : QVariant(field.DisplayTextOf(value));
    case Qt::EditRole:
        if (field.IsBoolean())
            return value.typeId() == QMetaType::Bool ? value.toBool() : value.toString() == u"T";
        return value;
    case Qt::CheckStateRole:
        if (!field.IsBoolean())
            return {};
        return (value.typeId() == QMetaType::Bool ? value.toBool() : value.toString() == u"T")
                   ? Qt::Checked
                   : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        switch (field.Type()) {
        case TFieldType::SmallInt:
        case TFieldType::Integer:
        case TFieldType::BigInt:
        case TFieldType::Float:
        case TFieldType::Numeric:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant TDatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataset)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_columns ? QVariant(m_dataset->Field(section).DisplayLabel()) : QVariant();
}

Qt::ItemFlags TDatasetModel::flags(const QModelIndex& index) const
{
    if (!m_dataset || !index.isValid() || index.column() >= m_columns)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TField& field = m_dataset->Field(index.column());
    if (!m_dataset->IsReadOnly() && !field.ReadOnly())
        flags |= field.IsBoolean() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool TDatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_dataset || !index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    TDataset& dataset = *m_dataset;
    return RunGuarded([&] {
        if (dataset.CurrentRow() != index.row())
            dataset.MoveTo(index.row());
        dataset.Edit();
        TField& field = dataset.Field(index.column());
        if (role == Qt::CheckStateRole)
            field.SetAsBoolean(value.toInt() == Qt::Checked);
        else if (field.IsBoolean() && value.typeId() == QMetaType::Bool)
            field.SetAsBoolean(value.toBool());
        else
            field.SetValue(value.toString().isEmpty() && value.typeId() == QMetaType::QString
                               ? QVariant(QString())
                               : value);
    });
}

bool TDatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataset && m_dataset->IsOpen() && !m_dataset->AllFetched();
}

void TDatasetModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        RunGuarded([this] { m_dataset->FetchMore(); });
}

bool TDatasetModel::submit()
{
    if (!m_dataset || !m_dataset->IsEditing())
        return true;
    return RunGuarded([this] { m_dataset->Post(); });
}

void TDatasetModel::revert()
{
    if (m_dataset && m_dataset->IsEditing())
        RunGuarded([this] { m_dataset->Cancel(); });
}
