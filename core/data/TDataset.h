#pragma once

#include "core/data/TDatasetEvents.h"
#include "core/data/TField.h"
#include "core/data/TRowStore.h"
#include "core/data/TSelect.h"

#include <QHash>
#include <QObject>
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

    // Fields.
    int FieldCount() const { return int(m_fields.size()); }
    TField& Field(int index) { return *m_fields.at(index); }
    TField& FieldByName(const QString& name); // throws std::invalid_argument naming dataset and field
    TField* FindField(const QString& name);
    const TField* FindField(const QString& name) const;
    QVariant FieldValue(const QString& name) const; // null when the field is absent
    // A cell of any read row, without moving.
    QVariant ValueAt(int row, int field) const;
    // For pick filters, which see every read row whether shown or not.
    QVariant StoredValue(int storedRow, const QString& field) const;

    // Editing.
    void Insert(); // a new row before the current one
    void Append(); // a new row at the end
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Leaves edit or insert by posting.
    void CheckBrowseMode();
    // Leaves edit or insert without asking and without the cancel events: for a flow that put the
    // row into edit itself and must give up.
    void Discard();
    bool IsModified() const { return m_modified; }

    // Events.
    TDatasetEvents& Events() { return m_events; }
    TDatasetEvents SwapEvents(TDatasetEvents replacement);

    // A pick filter stays off until a screen switches it on while a pick list shows.
    void SetPickFilter(std::function<bool(const TDataset&, int row)> filter);
    void SetPickFilterActive(bool active);
    bool PickFilterActive() const { return m_filterActive; }

    // Screens disable their controls while a routine walks the dataset.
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
    void FireEvent(const TDatasetEvents::THandler& handler);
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
    std::vector<std::unique_ptr<TField>> m_fields;
    QHash<QString, int> m_fieldIndex;
    TRowStore m_rows;
    std::vector<int> m_visible; // stored row of each visible row, while a pick filter is on
    bool m_allFetched = false;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;

    std::vector<QVariant> m_buffer; // the current row, decoded; the edit buffer while editing
    std::vector<QVariant> m_old;    // the current row as read
    bool m_modified = false;
    int m_insertedRow = -1; // stored row of the unsaved new row

    TDatasetEvents m_events;
    std::function<bool(const TDataset&, int)> m_filter;
    bool m_filterActive = false;
    int m_controlsDisabled = 0;
    bool m_inEvent = false;
    QHash<QString, std::shared_ptr<TStatement>> m_writeStatements;
};
