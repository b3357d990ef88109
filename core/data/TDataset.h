#pragma once

#include "core/data/TDatasetEvents.h"
#include "core/data/TField.h"
#include "core/data/TRowStore.h"
#include "core/data/TSelect.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class TDataSession;
class TStatement;
class TTransaction;

// Rows of one statement that screens browse and edit. The statement is kept in parts (TSelect); rows
// come in pages as they are needed; the current row is edited in a buffer and written back with an
// INSERT, UPDATE or DELETE made from the key columns of the table the dataset writes (the first table
// of FROM). Every rule that holds wherever a table is edited is an event handler.
//
// Operations throw: ESilentAbort when a rule stopped them (its message has been shown), ERefusal or
// EDbError otherwise. Whatever they throw, the dataset stays as it was: a failed post leaves the row in
// edit with the values typed.
class TDataset : public QObject
{
    Q_OBJECT
public:
    enum class TState { Inactive, Browse, Edit, Insert };

    TDataset(TDataSession& session, const QString& name, QObject* parent = nullptr);
    ~TDataset() override;

    QString Name() const { return objectName(); }
    TDataSession& Session() const { return m_session; }

    // The statement. Changing it closes nothing: the next Open uses it.
    TSelect& Sql() { return m_select; }
    const TSelect& Sql() const { return m_select; }
    void SetSql(const QString& select) { m_select = TSelect::Parse(select); }
    QVariantMap& Params() { return m_params; }
    void SetParam(const QString& name, const QVariant& value) { m_params.insert(name.toUpper(), value); }

    // A detail follows its master: the parameters named after `keyFields` take the master's values
    // of the same names, and the detail is read again whenever the master's current row changes.
    void SetMaster(TDataset* master, const QStringList& keyFields);
    TDataset* Master() const { return m_master; }

    // The table posts go to (default: the first table of FROM) and its key (default: the primary key
    // from the catalogue). A dataset without a key is read-only.
    void SetUpdateTable(const QString& table) { m_updateTableOverride = table.toUpper(); }
    QString UpdateTable() const;
    void SetKeyFields(const QStringList& keys) { m_keyOverride = keys; }
    QStringList KeyFields() const { return m_keyFields; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const;
    // Every text entered empty is stored as null.
    void SetBlankIsNull(bool on) { m_blankIsNull = on; }
    bool BlankIsNull() const { return m_blankIsNull; }
    // Rows read per page; 0 reads every row on Open.
    void SetPageSize(int rows) { m_pageSize = rows; }
    int PageSize() const { return m_pageSize; }
    // Display labels applied to fields when they are made (column name → caption).
    void SetDisplayLabels(const QHash<QString, QString>& labels);

    // State and navigation.
    void Open();
    void Close();
    void Refresh(); // read again, keeping the current row when it is still there
    bool IsOpen() const { return m_state != TState::Inactive; }
    TState State() const { return m_state; }
    bool IsEditing() const { return m_state == TState::Edit || m_state == TState::Insert; }
    bool IsEmpty() const { return RowCount() == 0; }
    bool First();
    bool Last();
    bool Next();
    bool Prior();
    bool MoveTo(int row);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    int CurrentRow() const { return m_current; } // -1 when there is none
    // Rows read so far (those a pick filter hides are not counted).
    int RowCount() const;
    bool AllFetched() const { return m_allFetched; }
    // Reads the next page; false when none was left.
    bool FetchMore();
    void FetchAll();
    // The number of rows the statement gives, counted by the database when not all are read yet.
    qint64 RecordCount();
    // Finds the first row (reading further as needed) whose field equals the value; makes it current.
    bool Locate(const QString& field, const QVariant& value, bool ignoreCase = false);
    bool Locate(const QStringList& fields, const QVariantList& values);

    // Fields: the statement's columns first, then the calculated and lookup fields.
    int FieldCount() const { return int(m_fields.size()); }
    int DataFieldCount() const { return m_dataColumns; }
    TField& Field(int index) { return *m_fields.at(index); }
    TField& FieldByName(const QString& name); // throws std::invalid_argument naming dataset and field
    TField* FindField(const QString& name);
    const TField* FindField(const QString& name) const;
    QVariant FieldValue(const QString& name) const; // null when the field is absent
    // A cell of any read row, without moving.
    QVariant ValueAt(int row, int field) const;
    // Whether a cell is null, without reading a blob that is read only when shown.
    bool IsNullAt(int row, int field) const;

    // A field computed for each row from the row's other values; read-only. Defined once, it is
    // there every time the dataset opens (define it before Open or reopen).
    using TCalculation = std::function<QVariant(const TDataset& dataset, int row)>;
    void AddCalculatedField(const QString& name, TFieldType type, TCalculation calculation,
                            const QString& label = {});
    // A key column shown as the text of a row of another dataset: `keyField` of this dataset matches
    // `lookupKey` of `lookup`, and the field shows that row's `lookupResult`. Setting the field to a
    // text sets the key of the row that shows it (refused when no row does); null clears the key.
    void AddLookupField(const QString& name, const QString& keyField, TDataset& lookup,
                        const QString& lookupKey, const QString& lookupResult, const QString& label = {});
    // Where a lookup field's texts come from (for a combo box that offers them); null list otherwise.
    struct TLookupSource
    {
        TDataset* List = nullptr;
        QString KeyField, ListKey, ListResult;
    };
    TLookupSource LookupSource(const QString& field) const;
    // A value of a row by field name (for calculations): the edit buffer for the current row.
    QVariant RowValue(int row, const QString& field) const;

    // The order grids and cards show the fields in: the fields named, in that order, then the rest
    // in their own order. Kept across reopening.
    void SetFieldOrder(const QStringList& names) { m_fieldOrder = names; }
    QList<TField*> DisplayFields() const;

    // Sorting and filtering done by the database, for grids. The sort replaces the statement's own
    // ORDER BY, with the key last so that equal values keep one order; the filter's conditions are
    // added to the statement's WHERE (and so to any condition a screen put there) with their values
    // bound. An open dataset reads again at once and finds its current row again by key among the
    // first five pages (else the first row is current: a grid is not made to read a whole table). An empty
    // field clears the sort; an empty list the filter.
    struct TFilterCondition
    {
        enum TOperator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Contains, StartsWith,
                         IsNull, IsNotNull };
        QString Field;
        TOperator Operator = Equal;
        QVariant Value; // typed input as the field takes it; "TRUE"/"FALSE" for "T"/"F" columns
    };
    void SetSortField(const QString& field, bool descending = false);
    QString SortField() const { return m_sortField; }
    bool SortDescending() const { return m_sortDescending; }
    // Throws ERefusal for a field that does not come straight from a table of FROM, or a value the
    // field would not take.
    void SetFilter(const QList<TFilterCondition>& conditions);
    bool HasFilter() const { return !m_filterCondition.isEmpty(); }
    // The statement as it runs, with the sort and the filter, and the values it runs with (the filter's
    // among them): an export of "the same rows" runs these two.
    TSelect EffectiveSelect() const;
    QVariantMap EffectiveParams() const;
    // For pick filters, which see every read row whether shown or not.
    QVariant StoredValue(int storedRow, const QString& field) const;

    // Editing.
    void Insert(); // a new row before the current one
    void Append(); // a new row at the end
    void Edit();
    void Post();
    // Leaves edit or insert, dropping what was typed. BeforeCancel runs only when there is something to
    // drop (HasChanges); either way AfterCancel follows.
    void Cancel();
    void Delete();
    // Leaves edit or insert by posting.
    void CheckBrowseMode();
    // Leaves edit or insert without asking and without the cancel events: for a flow that put the
    // row into edit itself and must give up.
    void Discard();
    bool IsModified() const { return m_modified; }
    // Whether leaving the row now would lose anything: a new row that was typed into, or an edited row
    // with a value that differs from the row as read (a value typed and then typed back is no change).
    // Cancel asks its BeforeCancel rules ("Discard changes?") only then.
    bool HasChanges() const;

    // Events.
    TDatasetEvents& Events() { return m_events; }

    // A pick filter stays off until a screen switches it on while a pick list shows.
    void SetPickFilter(std::function<bool(const TDataset&, int row)> filter);
    void SetPickFilterActive(bool active);
    bool PickFilterActive() const { return m_filterActive; }

    // Screens disable their controls while a routine walks the dataset: models and data links show
    // nothing new until the last EnableControls.
    void DisableControls() { ++m_controlsDisabled; }
    void EnableControls();
    bool ControlsDisabled() const { return m_controlsDisabled > 0; }

signals:
    void Opened();
    void Closed();
    void RowsReset(); // everything may have changed
    void RowsFetched(int first, int last);
    void RowInserted(int row); // a new, unsaved row appeared
    void RowRemoved(int row);
    void RowChanged(int row);
    void CurrentChanged(int row);
    void StateChanged();
    // The last EnableControls: views and editors show the dataset as the routine left it.
    void ControlsEnabled();

private:
    friend class TField;
    friend class TDatasetDetailLink;
    void PrepareFields();
    void ReadPage(int rows);
    void AfterRowsRead(int firstStored);
    bool SetCurrent(int visibleRow, bool notify = true);
    int StoredRow(int visibleRow) const;
    void LoadCurrent();
    void SetState(TState state);
    void FireEvent(const TDatasetEvents::TEvent& event);
    void PostDetails();
    void CheckRequired();
    QVariant Extra(int field, int row) const;
    QVariant Resolved(int storedRow, int field, const QVariant& value) const;
    QVariant ReadDeferred(int field, const QVariantList& keys) const;
    QVariant ResolveBatch(int storedRow, int field) const;
    void Reread(int minimumRows, int searchLimit);
    void Requery();
    // How far a new order or filter reads to find the current row again before it settles on the first.
    int SearchLimit() const { return std::max(m_pageSize, 1) * 5; }
    QString ColumnReference(const TField& field) const;
    void NewRow(int position);
    void ApplyNewRowDefaults();
    void NormaliseForPost();
    void WriteRow(TTransaction& tr);
    void RereadRow(TTransaction& tr, const QVariantList& keyValues, std::vector<QVariant>& into);
    QVariantList KeyValues(const std::vector<QVariant>& row) const;
    QString FieldSetValue(int index, const QVariant& value);
    void MasterChanged();
    void OpenCursor();
    void CloseCursor();
    bool RowPassesFilter(int storedRow) const;
    void RebuildVisible();
    QVariant Current(int index) const;
    QVariant Old(int index) const;

    struct TExtraField
    {
        QString Name;
        QString Label;
        TField::TKind Kind;
        TFieldType Type = TFieldType::Unknown;
        TCalculation Calculation;
        QString KeyField;
        QPointer<TDataset> Lookup;
        QString LookupKey;
        QString LookupResult;
    };
    QList<TExtraField> m_extraFields;
    QStringList m_fieldOrder;
    QString m_sortField;
    bool m_sortDescending = false;
    QString m_filterCondition;
    QVariantMap m_filterValues;
    QList<TDataset*> m_details;
    int m_dataColumns = 0;
    std::vector<bool> m_deferred; // by column: blobs read when the field is read
    mutable QHash<int, std::shared_ptr<TStatement>> m_blobStatements;

    TDataSession& m_session;
    TSelect m_select;
    QVariantMap m_params;
    TDataset* m_master = nullptr;
    QStringList m_masterFields;
    bool m_reopenWithMaster = false;
    QString m_updateTableOverride;
    QStringList m_keyOverride;
    QStringList m_keyFields;
    QHash<QString, QString> m_labels;
    bool m_readOnly = false;
    bool m_blankIsNull = false;
    int m_pageSize = 200;

    TState m_state = TState::Inactive;
    std::unique_ptr<TTransaction> m_cursorTransaction; // inside a unit of work: none (its own is used)
    std::unique_ptr<TStatement> m_cursor;
    bool m_cursorOpen = false;
    std::vector<std::unique_ptr<TField>> m_fields;
    QHash<QString, int> m_fieldIndex;
    mutable TRowStore m_rows; // a deferred blob is kept once it has been read
    std::vector<int> m_visible; // stored row of each visible row, while a pick filter is on
    bool m_allFetched = false;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;

    // The current row, decoded; the edit buffer while editing. Mutable for deferred blobs only.
    mutable std::vector<QVariant> m_buffer;
    mutable std::vector<QVariant> m_old; // the current row as read
    bool m_modified = false;
    int m_insertedRow = -1; // stored row of the unsaved new row

    TDatasetEvents m_events;
    std::function<bool(const TDataset&, int)> m_filter;
    bool m_filterActive = false;
    int m_controlsDisabled = 0;
    bool m_inEvent = false;
    QHash<QString, std::shared_ptr<TStatement>> m_writeStatements;
};
