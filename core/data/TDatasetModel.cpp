/*
 * Presents a TDataset to Qt item views as a flat table. The model keeps its own row count and
 * column list (m_rows, m_fields) and updates them from the dataset's signals, so the view and the
 * dataset can differ for a moment. While Frozen() is true, a change only sets m_stale, and the
 * model resets once ControlsEnabled arrives. The view's current row and the dataset's current row
 * follow each other through FollowSelection and DatasetMoved, with m_moving stopping each side
 * from echoing the other. Edits, fetching, sorting and filtering run through RunGuarded, whose
 * result these methods return. Filter-row texts are held by upper-case field name and become
 * conditions of the dataset's own filter.
 */
#include "core/data/TDatasetModel.h"

#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/messages/TMessenger.h"

#include <QDateTime>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <utility>

namespace {

// A cell shows the start of a long note; the whole of it is the card's to show.
constexpr int MaxBlobText = 4000;

} // namespace

TDatasetModel::TDatasetModel(TDataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    // The row count is taken even from a closed dataset; the fields are taken only when it is
    // open.
    m_rows = dataset->RowCount();
    if (dataset->IsOpen())
        m_fields = dataset->DisplayFields();
    connect(dataset, &TDataset::RowsReset, this, &TDatasetModel::Reset);
    connect(dataset, &TDataset::Opened, this, &TDatasetModel::Reset);
    connect(dataset, &TDataset::Closed, this, &TDatasetModel::Reset);
    connect(dataset, &TDataset::RowsFetched, this, [this](int first, int last) {
        if (Frozen()) {
            m_stale = true;
            return;
        }
        // These rows are already counted, for example by a reset, so nothing is inserted.
        if (last < m_rows)
            return;
        // Only the part beyond the known rows is new: with 100 rows known and rows 90 to 149
        // fetched, rows 100 to 149 are inserted.
        first = std::max(first, m_rows);
        beginInsertRows({}, first, last);
        m_rows = m_dataset->RowCount();
        endInsertRows();
    });
    connect(dataset, &TDataset::RowInserted, this, [this](int row) {
        // A row past the end would leave a gap the view cannot be told about, so the model waits
        // for the next reset.
        if (Frozen() || row > m_rows) {
            m_stale = true;
            return;
        }
        beginInsertRows({}, row, row);
        m_rows = m_dataset->RowCount();
        endInsertRows();
    });
    connect(dataset, &TDataset::RowRemoved, this, [this](int row) {
        if (Frozen()) {
            m_stale = true;
            return;
        }
        // A row the model never counted cannot be removed from the view, so a full reset recounts
        // instead.
        if (row >= m_rows)
            return Reset();
        beginRemoveRows({}, row, row);
        m_rows = m_dataset->RowCount();
        endRemoveRows();
    });
    connect(dataset, &TDataset::RowChanged, this, [this](int row) {
        if (Frozen())
            return;
        // Repaints every shown column of the row, since any field may have changed.
        if (row >= 0 && row < m_rows && !m_fields.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_fields.size()) - 1));
    });
    connect(dataset, &TDataset::CurrentChanged, this, &TDatasetModel::DatasetMoved);
    // The routine that disabled the controls is done: show where it left the dataset.
    connect(dataset, &TDataset::ControlsEnabled, this, [this] {
        // Changes that arrived while frozen are caught up with one reset before the current row is
        // synced.
        if (m_stale)
            Reset();
        DatasetMoved(m_dataset->CurrentRow());
    });
}

void TDatasetModel::Reset()
{
    // With no dataset, Frozen() is also true, but the reset goes on and empties the model.
    if (Frozen() && m_dataset) {
        m_stale = true;
        return;
    }
    // A screen that took the filter off its dataset (on hiding) took the filter row's conditions with it.
    if (m_dataset && !m_dataset->HasFilter() && !m_columnFilters.isEmpty()) {
        m_columnFilters.clear();
        m_active = 0;
    }
    beginResetModel();
    m_rows = m_dataset ? m_dataset->RowCount() : 0;
    // A closed dataset shows no columns.
    m_fields = m_dataset && m_dataset->IsOpen() ? m_dataset->DisplayFields() : QList<TField*>();
    m_stale = false;
    endResetModel();
    // The reset cleared the view's current index, so it is put back on the dataset's row.
    if (m_dataset)
        DatasetMoved(m_dataset->CurrentRow());
}

TField* TDatasetModel::FieldOf(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : nullptr;
}

int TDatasetModel::ColumnOf(const QString& fieldName) const
{
    // Field names are compared without regard to case.
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TDatasetModel::FollowSelection(QItemSelectionModel* selection)
{
    // Only one selection model is followed at a time; signals from the previous one are cut.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // m_moving is set while this model moves the view itself, so that move is not
                // taken for the user's.
                if (m_moving || !m_dataset || !current.isValid() || current.row() == m_dataset->CurrentRow())
                    return;
                // Leaving a row posts it; when that is refused the view goes back to the row.
                m_moving = true;
                RunGuarded([&] { m_dataset->MoveTo(current.row()); });
                m_moving = false;
                // After a refused move the dataset is still on the old row, and this puts the view
                // back on it.
                DatasetMoved(m_dataset->CurrentRow());
            });
    if (m_dataset)
        DatasetMoved(m_dataset->CurrentRow());
}

void TDatasetModel::DatasetMoved(int row)
{
    // Rows not yet in the model cannot be made current in the view.
    if (!m_selection || m_moving || Frozen() || row < 0 || row >= m_rows)
        return;
    const QModelIndex current = m_selection->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    m_moving = true;
    // Keeps the view's column so a row change does not send the cursor to column 0, and selects
    // the whole row.
    m_selection->setCurrentIndex(index(row, current.isValid() ? current.column() : 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_moving = false;
}

int TDatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TDatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TDatasetModel::data(const QModelIndex& index, int role) const
{
    // A routine may be walking the dataset: rows the view still counts may be gone.
    if (!m_dataset || !m_dataset->IsOpen() || !index.isValid() || index.row() >= m_rows ||
        index.row() >= m_dataset->RowCount() || index.column() >= m_fields.size())
        return {};
    TField& field = *m_fields.at(index.column());
    // A view asks for many roles of every cell it paints; those the dataset has nothing for cost no value.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        break;
    // Only Boolean fields get a check box.
    case Qt::CheckStateRole:
        if (!field.IsBoolean())
            return {};
        break;
    case Qt::TextAlignmentRole:
        switch (field.Type()) {
        case TFieldType::SmallInt:
        case TFieldType::Integer:
        case TFieldType::BigInt:
        case TFieldType::Float:
        case TFieldType::Numeric:
            // Numbers align right; other types use the view's default alignment.
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    default:
        return {};
    }
    // A blob gets no check box and no alignment value.
    if (field.IsBlob() && role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (field.Type() == TFieldType::BinaryBlob && role == Qt::DisplayRole) {
        // A picture or a file is no text: a mark says there is one, and its bytes are not even read.
        return m_dataset->IsNullAt(index.row(), field.Index()) ? QString() : QString::fromLatin1(BinaryText);
    }
    const QVariant value = m_dataset->ValueAt(index.row(), field.Index());
    if (field.Type() == TFieldType::TextBlob && role == Qt::DisplayRole) {
        // A note on one line; a view that knows rich text shows it without its markup.
        QString text = value.toString().left(MaxBlobText);
        // CRLF is replaced first, so a two-character line break becomes one space rather than two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        return text;
    }
    switch (role) {
    case Qt::DisplayRole:
        // A Boolean cell shows only its check box, with no text.
        return field.IsBoolean() ? QVariant() : QVariant(field.DisplayTextOf(value));
    case Qt::EditRole:
        // A Boolean value may arrive as bool or as text; as text, only "T" counts as true.
        if (field.IsBoolean())
            return value.typeId() == QMetaType::Bool ? value.toBool() : value.toString() == u"T";
        return value;
    case Qt::CheckStateRole:
        return (value.typeId() == QMetaType::Bool ? value.toBool() : value.toString() == u"T")
                   ? Qt::Checked
                   : Qt::Unchecked;
    default:
        return {};
    }
}

QVariant TDatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataset)
        return {};
    // Row headers are numbered from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_fields.size() ? QVariant(m_fields.at(section)->DisplayLabel()) : QVariant();
}

Qt::ItemFlags TDatasetModel::flags(const QModelIndex& index) const
{
    if (!m_dataset || !index.isValid() || index.column() >= m_fields.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TField& field = *m_fields.at(index.column());
    // An editable Boolean is toggled through its check box rather than an editor.
    if (!m_dataset->IsReadOnly() && !field.ReadOnly())
        flags |= field.IsBoolean() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool TDatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Editability is decided by flags, so read-only datasets and fields are refused here just as
    // in the view.
    if (!m_dataset || !index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    TDataset& dataset = *m_dataset;
    TField& field = *m_fields.at(index.column());
    return RunGuarded([&] {
        if (dataset.CurrentRow() != index.row()) {
            // Editing another row leaves the one being edited: it is posted first.
            m_moving = true;
            // The guard clears m_moving even when MoveTo throws because the post of the old row
            // was refused.
            const auto done = qScopeGuard([this] { m_moving = false; });
            dataset.MoveTo(index.row());
        }
        // The row is put in edit mode before any field is set.
        dataset.Edit();
        if (role == Qt::CheckStateRole)
            field.SetAsBoolean(value.toInt() == Qt::Checked);
        else
            field.SetValue(value);
    });
}

bool TDatasetModel::canFetchMore(const QModelIndex& parent) const
{
    // Frozen() is checked first and is true when the dataset is gone, so m_dataset is never
    // dereferenced while null here.
    return !parent.isValid() && !Frozen() && m_dataset->IsOpen() && !m_dataset->AllFetched();
}

void TDatasetModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        RunGuarded([this] { m_dataset->FetchMore(); });
}

void TDatasetModel::sort(int column, Qt::SortOrder order)
{
    if (!m_dataset)
        return;
    const TField* field = FieldOf(column);
    const QString name = field ? field->FieldName() : QString();
    // A column with no field passes an empty name to SetSortField.
    RunGuarded([&] { m_dataset->SetSortField(name, order == Qt::DescendingOrder); });
}

bool TDatasetModel::PostRow()
{
    // When nothing is being edited, the row counts as posted.
    if (!m_dataset || !m_dataset->IsEditing())
        return true;
    return RunGuarded([this] { m_dataset->Post(); });
}

bool TDatasetModel::SetFilter(const QList<TDataset::TFilterCondition>& conditions)
{
    // Without a dataset this returns false without calling RunGuarded.
    return m_dataset && RunGuarded([&] { m_dataset->SetFilter(conditions); });
}

QList<TDataset::TFilterCondition> TDatasetModel::FilterConditions(const TField& field, const QString& text)
{
    using T = TDataset::TFilterCondition;
    const TFilterCondition condition = ParseFilterText(text, field.Type(), field.IsBoolean(), field.DisplayLabel());
    switch (condition.Match) {
    case TFilterCondition::TMatch::Contains:
        return {{field.FieldName(), T::Contains, condition.Value}};
    case TFilterCondition::TMatch::SameDay: {
        // A range rather than a cast of the column, so that an index on it still serves.
        const QDate day = condition.Value.toDate();
        // For day D the two conditions are value >= D 00:00 and value < D+1 00:00, a half-open
        // range that covers the whole day.
        return {{field.FieldName(), T::GreaterOrEqual, QDateTime(day, QTime(0, 0))},
                {field.FieldName(), T::Less, QDateTime(day.addDays(1), QTime(0, 0))}};
    }
    case TFilterCondition::TMatch::Equals:
        break;
    }
    // Equals, and any Match not handled above, compares for equality.
    return {{field.FieldName(), T::Equal, condition.Value}};
}

QString TDatasetModel::ColumnFilter(int column) const
{
    const TField* field = FieldOf(column);
    // The text is looked up by the field's upper-case name, so case differences between field
    // names still find it.
    return field ? m_columnFilters.value(field->FieldName().toUpper()) : QString();
}

void TDatasetModel::SetColumnFilter(int column, const QString& text)
{
    const TField* field = FieldOf(column);
    if (!m_dataset || !m_dataset->IsOpen() || !field)
        return;
    QMap<QString, QString> texts = m_columnFilters;
    if (text.trimmed().isEmpty())
        texts.remove(field->FieldName().toUpper());
    else
        texts.insert(field->FieldName().toUpper(), text.trimmed());
    // An unchanged set of texts does not refilter the dataset.
    if (texts != m_columnFilters)
        ApplyColumnFilters(texts);
}

void TDatasetModel::ClearColumnFilters()
{
    if (!m_columnFilters.isEmpty() && m_dataset && m_dataset->IsOpen())
        ApplyColumnFilters({});
}

void TDatasetModel::ApplyColumnFilters(const QMap<QString, QString>& texts)
{
    // Every text is checked before the dataset is touched: a refused one changes nothing.
    QList<TDataset::TFilterCondition> conditions;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        const TField* field = m_dataset->FindField(it.key());
        // A name kept from an earlier opening that the dataset no longer has adds no condition,
        // but its text stays in the map.
        if (!field)
            continue;
        conditions.append(FilterConditions(*field, it.value()));
    }
    // The new texts are in place while the dataset refilters. If SetFilter throws, the old texts
    // and count are restored before the error passes on.
    const QMap<QString, QString> previous = std::exchange(m_columnFilters, texts);
    m_active = int(texts.size());
    try {
        m_dataset->SetFilter(conditions);
    } catch (...) {
        m_columnFilters = previous;
        m_active = int(previous.size());
        throw;
    }
}
