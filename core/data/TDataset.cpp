/*
 * A dataset runs one SELECT, reads its rows page by page from a cursor in the session's read
 * transaction (or the open unit of work) into m_rows, and exposes one current row through the edit
 * buffer m_buffer, with m_old holding that row as loaded. Editing moves from Browse to Edit or
 * Insert and back through Post, which writes a generated INSERT or UPDATE, reads the row back and
 * replaces the stored copy, or through Discard. Details requery when their master's key values
 * change, close and reopen with it, and are posted before the master moves. Blob columns of the
 * update table are read by key only when shown. A pick filter maps visible rows to stored rows
 * through m_visible, while database filters and sorting rebuild the statement and reread.
 */
#include "core/data/TDataset.h"

#include "core/data/TDataSession.h"
#include "core/data/TextRules.h"
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"

#include <QRegularExpression>
#include <stdexcept>
#include <utility>

namespace {

// A variant that was never set and a null of any type both count as null.
bool IsNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Compares values the way the dataset needs. Two nulls are equal, and a null never equals a value.
// Unread blob markers equal only each other. A decimal on either side compares as decimals,
// parsing the other side from text, and a side that does not parse makes the values differ. Text
// on either side compares as text, ignoring case on request, and anything else goes through
// QVariant::compare.
bool SameValue(const QVariant& a, const QVariant& b, bool ignoreCase = false)
{
    const bool aNull = IsNullValue(a);
    const bool bNull = IsNullValue(b);
    if (aNull || bNull)
        return aNull && bNull;
    if (IsDeferred(a) || IsDeferred(b))
        return IsDeferred(a) && IsDeferred(b);
    const int decimal = qMetaTypeId<TDecimal>();
    if (a.typeId() == decimal || b.typeId() == decimal) {
        TDecimal x, y;
        const auto asDecimal = [decimal](const QVariant& v, TDecimal& d) {
            if (v.typeId() == decimal) {
                d = v.value<TDecimal>();
                return true;
            }
            return TDecimal::TryParse(v.toString(), d);
        };
        return asDecimal(a, x) && asDecimal(b, y) && x == y;
    }
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}

// Wraps an identifier in double quotes and doubles any quote inside it, so a"b becomes "a""b".
QString Quoted(const QString& identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

TDataset::TDataset(TDataSession& session, const QString& name, QObject* parent)
    : QObject(parent), m_session(session)
{
    setObjectName(name);
}

// Unlinks in both directions so that neither a master nor a detail keeps a pointer to this
// dataset. The cursor is released before the transaction it runs in.
TDataset::~TDataset()
{
    if (m_master)
        m_master->m_details.removeAll(this);
    for (TDataset* detail : std::as_const(m_details))
        detail->m_master = nullptr;
    m_cursor.reset();
    m_cursorTransaction.reset();
}

// Detaches from any previous master, including its signal connections and its detail entry. Key
// field names are stored upper-case; OpenCursor binds them by the same names as statement
// parameters, taking their values from the master's current row. A null master only detaches.
void TDataset::SetMaster(TDataset* master, const QStringList& keyFields)
{
    if (m_master) {
        disconnect(m_master, nullptr, this, nullptr);
        m_master->m_details.removeAll(this);
    }
    m_master = master;
    if (master)
        master->m_details << this;
    m_masterFields.clear();
    for (const QString& field : keyFields)
        m_masterFields << field.toUpper();
    if (!master)
        return;
    connect(master, &TDataset::CurrentChanged, this, &TDataset::MasterChanged);
    connect(master, &TDataset::RowsReset, this, &TDataset::MasterChanged);
    // A detail closes with its master and opens again with it.
    connect(master, &TDataset::Closed, this, [this] {
        if (IsOpen() && !IsEditing()) {
            Close();
            m_reopenWithMaster = true;
        }
    });
}

// Runs when the master changes its current row or resets. The detail requeries only when some
// master key value differs from the parameter last bound, so a move between master rows with the
// same key reads nothing.
void TDataset::MasterChanged()
{
    if (!IsOpen()) {
        if (m_reopenWithMaster && m_master->IsOpen()) {
            m_reopenWithMaster = false;
            Open();
        }
        return;
    }
    // A detail being edited keeps its row until it is posted or cancelled by the screen.
    if (IsEditing())
        return;
    bool same = true;
    for (const QString& field : m_masterFields)
        if (!SameValue(m_params.value(field), m_master->FieldValue(field)))
            same = false;
    if (same)
        return;
    Requery();
}

// Unlike Reread, this does not look for the old row, because the new rows belong to another master
// row; the first row becomes current. The dataset's state is left as it is.
void TDataset::Requery()
{
    // The same statement with the master's new key: the fields stay, the rows are read again.
    CloseCursor();
    OpenCursor();
    m_rows.Clear();
    m_allFetched = false;
    m_insertedRow = -1;
    m_modified = false;
    // Inside a unit of work a page size of 0 reads every row now, since the cursor cannot be read
    // from after the unit ends.
    ReadPage(m_session.UnitOfWork() ? 0 : m_pageSize);
    RebuildVisible();
    m_current = -1;
    // m_current is reset first so that SetCurrent does not take row 0 as already current. With
    // notify off, the browse check and scroll events are skipped; they are fired below after
    // RowsReset.
    SetCurrent(RowCount() > 0 ? 0 : -1, false);
    m_bof = true;
    emit RowsReset();
    FireEvent(m_events.AfterScroll);
    emit CurrentChanged(m_current);
}

QString TDataset::UpdateTable() const
{
    return m_updateTableOverride.isEmpty() ? m_select.MainTable() : m_updateTableOverride;
}

// A dataset without key fields cannot be written, because updates and deletes find their row by
// its key.
bool TDataset::IsReadOnly() const
{
    return m_readOnly || m_keyFields.isEmpty();
}

// Keys are upper-cased so labels match field names in any case. Labels apply now to existing
// fields and are kept for the fields PrepareFields builds next.
void TDataset::SetDisplayLabels(const QHash<QString, QString>& labels)
{
    m_labels.clear();
    for (auto it = labels.constBegin(); it != labels.constEnd(); ++it)
        m_labels.insert(it.key().toUpper(), it.value());
    for (auto& field : m_fields) {
        const auto label = m_labels.constFind(field->FieldName().toUpper());
        if (label != m_labels.constEnd())
            field->SetDisplayLabel(*label);
    }
}

// ---- opening and reading ----

void TDataset::OpenCursor()
{
    // Reads in the unit of work when one is open, so rows written in it but not yet committed are
    // visible.
    TTransaction* unit = m_session.UnitOfWork();
    TTransaction& tr = unit ? *unit : m_session.ReadTransaction();
    // Prepared once and run again while the statement stays the same (a detail following its master).
    const QString sql = EffectiveSelect().Text();
    // When the SQL text is unchanged (a detail following its master), the prepared statement is
    // reused; only its cursor is closed and it moves to the current transaction. A changed filter
    // or sort prepares a new statement.
    if (m_cursor && m_cursor->Sql() == sql) {
        m_cursor->CloseCursor();
        m_cursor->SetTransaction(tr);
    } else {
        m_cursor = std::make_unique<TStatement>(tr, sql);
    }
    m_cursorOpen = true;
    // A closed master binds nulls for every key parameter.
    if (m_master)
        for (const QString& field : m_masterFields)
            m_params.insert(field, m_master->IsOpen() ? m_master->FieldValue(field) : QVariant());
    // Database-filter values, named FILTER__n, take precedence over ordinary parameters of the
    // same name.
    for (const QString& name : m_cursor->ParamNames())
        m_cursor->SetParam(name, m_filterValues.contains(name) ? m_filterValues.value(name) : m_params.value(name));
    m_cursor->Execute();
}

void TDataset::CloseCursor()
{
    if (m_cursor && m_cursorOpen)
        m_cursor->CloseCursor();
    m_cursorOpen = false;
}

// Builds the fields for the cursor's columns, then the calculated and lookup fields, taking
// domain, updatability and whether the user must enter a value from the catalogue of the update
// table. It needs an executed cursor for the column descriptions. A statement with GROUP BY gets
// no table, so every one of its columns is read-only.
void TDataset::PrepareFields()
{
    const QString updateTable = UpdateTable();
    const TTableInfo* table = nullptr;
    if (!updateTable.isEmpty() && m_select.GroupBy.trimmed().isEmpty())
        table = &m_session.Table(updateTable);
    const TDefaultValues& defaults = m_session.Defaults();

    std::vector<std::unique_ptr<TField>> fields;
    QHash<QString, int> index;
    for (int i = 0; i < m_cursor->ColumnCount(); ++i) {
        auto field = std::make_unique<TField>(*this, i, m_cursor->Column(i));
        const TColumn& column = field->m_column;
        const TTableColumn* tableColumn = nullptr;
        // A column counts as belonging to the update table only when the cursor reports that table
        // as its source. Columns of joined tables take their domain from their own table but stay
        // read-only.
        if (table && column.Relation.compare(table->Name, Qt::CaseInsensitive) == 0 && !column.Name.isEmpty())
            tableColumn = table->Column(column.Name);
        if (!tableColumn && !column.Relation.isEmpty() && !column.Name.isEmpty()) {
            const TTableInfo& other = m_session.Table(column.Relation);
            if (const TTableColumn* c = other.Column(column.Name))
                field->m_domain = c->Domain;
        }
        if (tableColumn) {
            field->m_domain = tableColumn->Domain;
            field->m_readOnly = tableColumn->Computed;
            field->m_updatable = !tableColumn->Computed;
            // Required of the user: what the database neither defaults, nor assigns in a trigger,
            // nor takes from the key's generator.
            const bool generated = table->PrimaryKey.size() == 1 && !table->Generator.isEmpty() &&
                                   table->PrimaryKey.first().compare(column.Name, Qt::CaseInsensitive) == 0;
            // For example, in a table whose key ID is filled by a generator, a NOT NULL ID is not
            // required. A NOT NULL NAME with no default and no trigger assignment is required.
            field->m_required =
                tableColumn->NotNull && !tableColumn->HasDefault && !tableColumn->SetByTrigger && !generated;
        } else {
            field->m_readOnly = true;
        }
        const QString domain = field->m_domain.toUpper();
        const QString defaultText = defaults.ExpressionFor(column.Name, domain).toUpper();
        // A field is boolean when the column is boolean, when its domain is declared a flag
        // domain, or when it is one character of text whose default is 'T' or 'F'.
        field->m_boolean = column.Type == TFieldType::Boolean || m_session.IsFlagDomain(domain) ||
                           (column.Type == TFieldType::Char && column.Length == 1 &&
                            (defaultText == u"'T'" || defaultText == u"'F'"));
        field->m_format = m_session.DisplayFormatFor(domain);
        const auto label = m_labels.constFind(field->FieldName().toUpper());
        if (label != m_labels.constEnd())
            field->m_label = *label;
        index.insert(field->FieldName().toUpper(), i);
        fields.push_back(std::move(field));
    }

    // Fields at index m_dataColumns and beyond have no stored values; ValueAt, IsNullAt and
    // Current hand them to Extra.
    m_dataColumns = int(fields.size());
    // The dataset's own fields follow the statement's columns.
    for (const TExtraField& extra : std::as_const(m_extraFields)) {
        // An extra field named like a statement column is skipped, and the column wins.
        if (index.contains(extra.Name.toUpper()))
            continue;
        TColumn column;
        column.Name = extra.Name;
        column.Type = extra.Type;
        const int i = int(fields.size());
        auto field = std::make_unique<TField>(*this, i, column, extra.Kind);
        field->m_readOnly = extra.Kind == TField::TKind::Calculated;
        field->m_label = extra.Label;
        if (extra.Kind == TField::TKind::Lookup) {
            const auto key = index.constFind(extra.KeyField.toUpper());
            // A lookup field is editable only when its key field exists and is writable, since
            // choosing a lookup text writes the key.
            field->m_readOnly = key == index.constEnd() || fields.at(size_t(*key))->m_readOnly;
        }
        index.insert(extra.Name.toUpper(), i);
        fields.push_back(std::move(field));
    }

    // Keep what a screen set on fields of the same name (labels, formats, defaults, hooks) across
    // reopening.
    for (auto& field : fields) {
        // FindField still searches the old field list here, because m_fields is replaced only
        // below.
        if (const TField* old = FindField(field->FieldName())) {
            if (!old->m_label.isEmpty())
                field->m_label = old->m_label;
            if (!old->m_format.isEmpty())
                field->m_format = old->m_format;
            field->m_editFormat = old->m_editFormat;
            field->m_visible = old->m_visible;
            field->m_validate = old->m_validate;
            field->m_change = old->m_change;
            field->m_defaultExpression = old->m_defaultExpression;
        }
    }
    m_fields = std::move(fields);
    m_fieldIndex = index;
    // Statements made for the previous statement's columns must never run on this one's.
    m_writeStatements.clear();
    m_blobStatements.clear();

    m_keyFields.clear();
    // The key is the override when one is set, else the table's primary key. The dataset takes it
    // only when every key field is present and updatable; otherwise m_keyFields stays empty and
    // the dataset is read-only.
    const QStringList keys = !m_keyOverride.isEmpty() ? m_keyOverride
                             : table                  ? table->PrimaryKey
                                                      : QStringList();
    bool allPresent = !keys.isEmpty();
    for (const QString& key : keys) {
        const TField* field = FindField(key);
        if (!field || !field->Updatable())
            allPresent = false;
    }
    if (allPresent)
        for (const QString& key : keys)
            m_keyFields << key.toUpper();

    // Blobs of the table the dataset writes are read when their field is read, by the row's key: a
    // list of clients must not read every client's notes. Without a key they come with the row.
    m_deferred.assign(size_t(m_dataColumns), false);
    // Only with a key can a blob be read later by its row, so without one no column is deferred.
    if (!m_keyFields.isEmpty())
        for (int i = 0; i < m_dataColumns; ++i)
            m_deferred[size_t(i)] = m_fields.at(size_t(i))->IsBlob() && m_fields.at(size_t(i))->Updatable();
}

// The order is needed: the cursor first, then fields built from its columns, then the first page.
// A failure while building fields closes the cursor again.
void TDataset::Open()
{
    if (IsOpen())
        return;
    OpenCursor();
    try {
        PrepareFields();
    } catch (...) {
        CloseCursor();
        throw;
    }
    m_rows.Clear();
    m_allFetched = false;
    m_insertedRow = -1;
    m_modified = false;
    // Rows read inside a unit of work cannot be fetched after it ends: read them all now.
    ReadPage(m_session.UnitOfWork() ? 0 : m_pageSize);
    RebuildVisible();
    m_state = TState::Browse;
    m_current = -1;
    SetCurrent(RowCount() > 0 ? 0 : -1, false);
    m_bof = true;
    emit Opened();
    emit RowsReset();
    emit StateChanged();
    FireEvent(m_events.StateChange);
    FireEvent(m_events.AfterOpen);
    FireEvent(m_events.AfterScroll);
    emit CurrentChanged(m_current);
}

// m_reopenWithMaster is cleared even when the dataset is already closed, so an explicit close
// stops a detail from reopening with its master.
void TDataset::Close()
{
    m_reopenWithMaster = false;
    if (!IsOpen())
        return;
    CloseCursor();
    m_rows.Clear();
    m_visible.clear();
    m_buffer.clear();
    m_old.clear();
    m_current = -1;
    m_insertedRow = -1;
    m_modified = false;
    m_allFetched = false;
    m_bof = m_eof = true;
    m_state = TState::Inactive;
    emit RowsReset();
    emit Closed();
    emit StateChanged();
    FireEvent(m_events.StateChange);
}

// For example, with a page size of 50 and current row 120, 121 rows are read, so the old row is
// already loaded when Reread searches for it.
void TDataset::Refresh()
{
    if (!IsOpen()) {
        Open();
        return;
    }
    // Read at least as far as the old current row; a dataset that reads every row reads every row.
    Reread(m_pageSize == 0 ? 0 : std::max(m_pageSize, m_current + 1), 0);
}

// Runs the statement again and looks for the row with the old current row's key values, fetching
// more pages as needed. A searchLimit above 0 stops the search once that many rows are loaded and
// then falls back to the first row. With no key or no match, the old position is kept, clipped to
// the new row count.
void TDataset::Reread(int minimumRows, int searchLimit)
{
    // Unsaved edits are posted, or dropped when untouched, before the rows they belong to are
    // thrown away.
    CheckBrowseMode();
    const QVariantList keys = m_current >= 0 && !m_keyFields.isEmpty() ? KeyValues(m_buffer) : QVariantList();
    const int oldRow = m_current;
    CloseCursor();
    OpenCursor();
    m_rows.Clear();
    m_allFetched = false;
    ReadPage(m_session.UnitOfWork() ? 0 : minimumRows);
    RebuildVisible();
    m_current = -1;
    emit RowsReset();
    if (!keys.isEmpty()) {
        QList<int> indexes;
        for (const QString& key : m_keyFields)
            indexes << m_fieldIndex.value(key);
        for (int row = 0;; ++row) {
            bool more = true;
            // Fetches until the row exists, the search limit is reached or the cursor is
            // exhausted.
            while (more && row >= RowCount())
                more = (searchLimit <= 0 || RowCount() < searchLimit) && FetchMore();
            if (!more)
                break;
            bool match = true;
            for (qsizetype i = 0; i < indexes.size() && match; ++i)
                match = SameValue(ValueAt(row, indexes.at(i)), keys.at(i));
            if (match) {
                SetCurrent(row);
                return;
            }
        }
    }
    SetCurrent(RowCount() == 0 ? -1 : searchLimit > 0 ? 0 : std::min(oldRow, RowCount() - 1));
}

// Gives the qualified column for a WHERE clause, and only for data fields with a known source
// table and column. The main table uses its alias. A joined table must appear exactly once in
// FROM; the word after its name is its alias unless it is a join keyword. For example, FROM
// CLIENTS C LEFT JOIN TOWNS ON ... gives "TOWNS"."NAME". With TOWNS named twice the result is
// empty, and SetFilter refuses the field.
QString TDataset::ColumnReference(const TField& field) const
{
    const TColumn& column = field.Column();
    if (field.Kind() != TField::TKind::Data || column.Relation.isEmpty() || column.Name.isEmpty())
        return {};
    if (column.Relation.compare(m_select.MainTable(), Qt::CaseInsensitive) == 0)
        return Quoted(m_select.MainAlias()) + u'.' + Quoted(column.Name);
    // A joined table: its alias in FROM, when it is named there once.
    static const QStringList notAlias = {QStringLiteral("JOIN"),  QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),
                                         QStringLiteral("INNER"), QStringLiteral("FULL"),  QStringLiteral("CROSS"),
                                         QStringLiteral("ON"),    QStringLiteral("WHERE"), QStringLiteral("NATURAL")};
    const QRegularExpression named(
        QStringLiteral("(?:^|[\\s,(])\"?%1\"?(?:\\s+(?:AS\\s+)?([A-Za-z_][A-Za-z0-9_$]*))?(?=$|[\\s,)])")
            .arg(QRegularExpression::escape(column.Relation)),
        QRegularExpression::CaseInsensitiveOption);
    auto matches = named.globalMatch(m_select.From);
    QString alias;
    int count = 0;
    while (matches.hasNext()) {
        const auto match = matches.next();
        ++count;
        const QString word = match.captured(1).toUpper();
        alias = word.isEmpty() || notAlias.contains(word) ? column.Relation : word;
    }
    return count == 1 ? Quoted(alias.toUpper()) + u'.' + Quoted(column.Name) : QString();
}

// Builds the statement as it is run. The base WHERE and the database filter are ANDed, each in
// parentheses so that an OR inside either keeps its meaning. A sorted data field orders by its
// select-list position, then by the key columns, so paging sees a stable order. For example, a
// descending sort on field index 3 with the key at index 0 gives "4 DESC, 1".
TSelect TDataset::EffectiveSelect() const
{
    TSelect select = m_select;
    if (!m_filterCondition.isEmpty())
        select.Where = select.Where.trimmed().isEmpty()
                           ? m_filterCondition
                           : u'(' + select.Where + QStringLiteral(") AND (") + m_filterCondition + u')';
    if (const TField* field = m_sortField.isEmpty() ? nullptr : FindField(m_sortField);
        field && field->Kind() == TField::TKind::Data) {
        // By position in the select list: right whatever the column is called in FROM.
        QStringList order{QString::number(field->Index() + 1) +
                          (m_sortDescending ? QStringLiteral(" DESC") : QString())};
        for (const QString& key : m_keyFields)
            if (const int index = m_fieldIndex.value(key); index != field->Index())
                order << QString::number(index + 1);
        select.OrderBy = order.join(QStringLiteral(", "));
    }
    return select;
}

// Filter values replace ordinary parameters of the same name.
QVariantMap TDataset::EffectiveParams() const
{
    QVariantMap params = m_params;
    params.insert(m_filterValues);
    return params;
}

void TDataset::SetSortField(const QString& field, bool descending)
{
    // The same field in the same direction does nothing, which avoids a reread.
    if (m_sortField.compare(field, Qt::CaseInsensitive) == 0 && m_sortDescending == descending)
        return;
    m_sortField = field.toUpper();
    m_sortDescending = descending;
    // The current row is kept only if it is found within the search limit; otherwise the first row
    // becomes current.
    if (IsOpen())
        Reread(m_pageSize, SearchLimit());
}

// Turns the conditions into one parameterised WHERE fragment, giving each value its own FILTER__n
// parameter, so values never enter the SQL text. A field without a column reference is refused
// before anything changes. Parameters are numbered by bound values, so IS NULL conditions take no
// number.
void TDataset::SetFilter(const QList<TFilterCondition>& conditions)
{
    QStringList parts;
    QVariantMap values;
    for (const TFilterCondition& condition : conditions) {
        const TField* field = FindField(condition.Field);
        const QString column = field ? ColumnReference(*field) : QString();
        if (column.isEmpty())
            throw ERefusal(QStringLiteral("The list cannot be filtered by %1.")
                               .arg(field ? field->DisplayLabel() : condition.Field));
        const QString param = QStringLiteral("FILTER__%1").arg(values.size());
        using T = TFilterCondition;
        if (condition.Operator == T::IsNull || condition.Operator == T::IsNotNull) {
            parts << column + (condition.Operator == T::IsNull ? QStringLiteral(" IS NULL")
                                                                 : QStringLiteral(" IS NOT NULL"));
            continue;
        }
        QVariant value = condition.Value;
        // A boolean field compared with the text TRUE or FALSE is compared with its stored letter,
        // T or F.
        if (field->IsBoolean() && value.typeId() == QMetaType::QString) {
            const QString upper = value.toString().trimmed().toUpper();
            if (upper == u"TRUE" || upper == u"FALSE")
                value = upper.left(1);
        }
        if (condition.Operator == T::Contains || condition.Operator == T::StartsWith)
            value = value.toString(); // a part of a text, checked for nothing but being text
        else
            value = field->Converted(value);
        // Indexed by the condition's operator value, so this list follows the order of that
        // enumeration.
        static const char* const operators[] = {"=", "<>", "<", "<=", ">", ">=", "CONTAINING", "STARTING WITH"};
        parts << QStringLiteral("%1 %2 :%3").arg(column, QLatin1String(operators[condition.Operator]), param);
        values.insert(param, value);
    }
    // The previous condition and values are kept so that a refused filter can be undone below.
    const QString previousCondition = std::exchange(m_filterCondition, parts.join(QStringLiteral(" AND ")));
    const QVariantMap previousValues = std::exchange(m_filterValues, values);
    if (!IsOpen())
        return;
    try {
        Reread(m_pageSize, SearchLimit());
    } catch (...) {
        // A filter the database refused leaves the rows as they were shown before it.
        m_filterCondition = previousCondition;
        m_filterValues = previousValues;
        try {
            Reread(m_pageSize, SearchLimit());
        } catch (...) {
            // The first error is the one worth telling.
        }
        throw;
    }
}

// A count of 0 reads to the end. When the cursor runs out, the dataset is marked fully fetched and
// the cursor is closed. AfterRowsRead then reports every row read by this call.
void TDataset::ReadPage(int rows)
{
    if (m_allFetched || !m_cursor || !m_cursorOpen)
        return;
    const int first = m_rows.Count();
    for (int n = 0; rows == 0 || n < rows; ++n) {
        if (!m_cursor->Next()) {
            m_allFetched = true;
            CloseCursor();
            // Every row is here and no master will run the statement again: its prepared request is
            // freed, so the engine reuses that memory for the next statement instead of holding dozens
            // of requests for code lists that are read once (a refresh prepares it anew).
            if (!m_master)
                m_cursor.reset();
            break;
        }
        // m_deferred names the columns whose blobs are left unread.
        m_rows.AppendFrom(*m_cursor, m_deferred);
    }
    AfterRowsRead(first);
}

// With a pick filter, only the new rows that pass are added to m_visible, and the signal carries
// visible row numbers. Without one, visible and stored numbers are the same.
void TDataset::AfterRowsRead(int firstStored)
{
    if (m_filterActive) {
        const int before = int(m_visible.size());
        for (int row = firstStored; row < m_rows.Count(); ++row)
            if (RowPassesFilter(row))
                m_visible.push_back(row);
        if (int(m_visible.size()) > before)
            emit RowsFetched(before, int(m_visible.size()) - 1);
    } else if (m_rows.Count() > firstStored) {
        emit RowsFetched(firstStored, m_rows.Count() - 1);
    }
}

// Returns true when rows were added or more may follow. Under a pick filter a page that added
// nothing visible still returns true until the cursor is exhausted, so callers loop on it.
bool TDataset::FetchMore()
{
    if (m_allFetched || !IsOpen())
        return false;
    const int before = RowCount();
    ReadPage(m_pageSize > 0 ? m_pageSize : 0);
    if (m_current >= 0)
        m_eof = false;
    return RowCount() > before || !m_allFetched;
}

void TDataset::FetchAll()
{
    if (IsOpen())
        ReadPage(0);
}

// A fully read or pick-filtered dataset counts its own rows; a pick filter works in memory, so
// every row is read first. Otherwise the count runs in the database over the effective FROM and
// WHERE, or over the whole grouped statement as a derived table. One is added for an inserted row
// not yet posted.
qint64 TDataset::RecordCount()
{
    if (!IsOpen())
        return 0;
    if (m_allFetched)
        return RowCount();
    if (m_filterActive) {
        FetchAll();
        return RowCount();
    }
    TTransaction* unit = m_session.UnitOfWork();
    TTransaction& tr = unit ? *unit : m_session.ReadTransaction();
    QString sql;
    const TSelect select = EffectiveSelect();
    if (select.GroupBy.trimmed().isEmpty()) {
        sql = QStringLiteral("SELECT COUNT(*) FROM ") + select.From;
        if (!select.Where.trimmed().isEmpty())
            sql += QStringLiteral(" WHERE ") + select.Where;
    } else {
        TSelect plain = select;
        // ORDER BY is dropped inside the derived table, since it adds nothing to a count.
        plain.OrderBy.clear();
        sql = QStringLiteral("SELECT COUNT(*) FROM (") + plain.Text() + QStringLiteral(")");
    }
    TStatement count(tr, sql);
    for (const QString& name : count.ParamNames())
        count.SetParam(name, m_filterValues.contains(name) ? m_filterValues.value(name) : m_params.value(name));
    count.ExecuteAndFetch();
    const qint64 database = count.Value(0).toLongLong();
    return database + (m_insertedRow >= 0 ? 1 : 0);
}

// ---- rows and navigation ----

int TDataset::RowCount() const
{
    return m_filterActive ? int(m_visible.size()) : m_rows.Count();
}

// With a pick filter, for example, visible row 2 may be stored row 7.
int TDataset::StoredRow(int visibleRow) const
{
    if (visibleRow < 0)
        return -1;
    return m_filterActive ? m_visible.at(size_t(visibleRow)) : visibleRow;
}

bool TDataset::RowPassesFilter(int storedRow) const
{
    // The row being inserted always passes, so it cannot vanish while it is typed.
    if (!m_filter || storedRow == m_insertedRow)
        return true;
    return m_filter(*this, storedRow);
}

void TDataset::RebuildVisible()
{
    m_visible.clear();
    if (!m_filterActive)
        return;
    for (int row = 0; row < m_rows.Count(); ++row)
        if (RowPassesFilter(row))
            m_visible.push_back(row);
}

// The current row reads through the edit buffer, so views show typed values. Other rows read
// stored values, with unread blobs fetched.
QVariant TDataset::ValueAt(int row, int field) const
{
    if (field >= m_dataColumns)
        return Extra(field, row);
    if (row == m_current && !m_buffer.empty())
        return Current(field);
    const int stored = StoredRow(row);
    return Resolved(stored, field, m_rows.Value(stored, field));
}

bool TDataset::IsNullAt(int row, int field) const
{
    if (field >= m_dataColumns)
        return IsNullValue(Extra(field, row));
    if (row == m_current && !m_buffer.empty())
        return field >= int(m_buffer.size()) || IsNullValue(m_buffer[size_t(field)]);
    // A blob not read yet is stored as a marker when it has a value and as null when it has none.
    return IsNullValue(m_rows.Value(StoredRow(row), field));
}

// Gives a statement column's value for a stored row; an unknown or extra field gives null.
QVariant TDataset::StoredValue(int storedRow, const QString& field) const
{
    const auto index = m_fieldIndex.constFind(field.toUpper());
    if (index == m_fieldIndex.constEnd() || *index >= m_dataColumns)
        return {};
    return Resolved(storedRow, *index, m_rows.Value(storedRow, *index));
}

QVariant TDataset::RowValue(int row, const QString& field) const
{
    const auto index = m_fieldIndex.constFind(field.toUpper());
    return index == m_fieldIndex.constEnd() ? QVariant() : ValueAt(row, *index);
}

// Keeps one prepared SELECT per field in m_blobStatements under the field index, matching every
// key column. Each call moves the statement to the current read or unit transaction.
QVariant TDataset::ReadDeferred(int field, const QVariantList& keys) const
{
    std::shared_ptr<TStatement>& statement = m_blobStatements[field];
    TTransaction* unit = m_session.UnitOfWork();
    TTransaction& tr = unit ? *unit : m_session.ReadTransaction();
    if (!statement) {
        QStringList where;
        for (qsizetype k = 0; k < m_keyFields.size(); ++k)
            where << QStringLiteral("%1 = :K%2").arg(Quoted(m_keyFields.at(k))).arg(k);
        statement = std::make_shared<TStatement>(
            tr, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                    .arg(Quoted(m_fields.at(size_t(field))->m_column.Name), Quoted(UpdateTable()),
                         where.join(QStringLiteral(" AND "))));
    }
    statement->SetTransaction(tr);
    for (qsizetype k = 0; k < keys.size(); ++k)
        statement->SetParam(QStringLiteral("K%1").arg(k), keys.at(k));
    // A row deleted since it was read has no value left to show.
    const QVariant value = statement->ExecuteAndFetch() ? statement->Value(0) : QVariant();
    statement->CloseCursor();
    return value;
}

QVariant TDataset::Resolved(int storedRow, int field, const QVariant& value) const
{
    if (!IsDeferred(value))
        return value;
    // A single-column key allows the batch read; a compound key reads one row at a time.
    if (m_keyFields.size() == 1)
        return ResolveBatch(storedRow, field);
    QVariantList keys;
    for (const QString& key : m_keyFields)
        keys << m_rows.Value(storedRow, m_fieldIndex.value(key));
    const QVariant read = ReadDeferred(field, keys);
    // Kept, so that a grid showing the column reads each row's value once.
    std::vector<QVariant> row = m_rows.Row(storedRow, m_dataColumns);
    row[size_t(field)] = read;
    m_rows.Replace(storedRow, row);
    return read;
}

// Gathers up to 50 still-unread rows from this one on, skipping the inserted row, and reads them
// with one IN query. The statement always has 50 parameters, with unused ones repeating the first
// key, so one prepared statement serves every batch. Results are matched to rows by the key's
// text. It is cached under -1 - field (field 0 under -1) so it never shares an entry with
// ReadDeferred's.
QVariant TDataset::ResolveBatch(int storedRow, int field) const
{
    // A view that shows the column asks for one row after another: the rows that follow are read in
    // the same statement.
    constexpr int batch = 50;
    const int keyIndex = m_fieldIndex.value(m_keyFields.first());
    QList<int> rows;
    QVariantList keys;
    for (int r = storedRow; r < m_rows.Count() && rows.size() < batch; ++r) {
        if (r == m_insertedRow || !IsDeferred(m_rows.Value(r, field)))
            continue;
        rows << r;
        keys << m_rows.Value(r, keyIndex);
    }
    std::shared_ptr<TStatement>& statement = m_blobStatements[-1 - field];
    TTransaction* unit = m_session.UnitOfWork();
    TTransaction& tr = unit ? *unit : m_session.ReadTransaction();
    if (!statement) {
        QStringList params;
        for (int k = 0; k < batch; ++k)
            params << QStringLiteral(":K%1").arg(k);
        const QString key = Quoted(m_keyFields.first());
        statement = std::make_shared<TStatement>(
            tr, QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                    .arg(key, Quoted(m_fields.at(size_t(field))->m_column.Name), Quoted(UpdateTable()),
                         params.join(QStringLiteral(", "))));
    }
    statement->SetTransaction(tr);
    for (int k = 0; k < batch; ++k)
        statement->SetParam(QStringLiteral("K%1").arg(k), keys.value(k, keys.first()));
    QHash<QString, QVariant> read;
    statement->Execute();
    while (statement->Next())
        read.insert(statement->Value(0).toString(), statement->Value(1));
    statement->CloseCursor();
    // A row deleted since it was read has no value left to show.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        std::vector<QVariant> row = m_rows.Row(rows.at(i), m_dataColumns);
        row[size_t(field)] = read.value(keys.at(i).toString());
        m_rows.Replace(rows.at(i), row);
    }
    return read.value(keys.first().toString());
}

// Gives the value of a calculated or lookup field for a visible row. A calculation runs on every
// call. A lookup reads the whole lookup list, then returns the result field of the first row whose
// key equals this row's key field. It gives null for a negative row, a null key, a closed lookup
// or fields it cannot find.
QVariant TDataset::Extra(int field, int row) const
{
    const TField& f = *m_fields.at(size_t(field));
    for (const TExtraField& extra : m_extraFields) {
        if (extra.Name.compare(f.FieldName(), Qt::CaseInsensitive) != 0)
            continue;
        if (row < 0)
            return {};
        if (extra.Kind == TField::TKind::Calculated)
            return extra.Calculation ? extra.Calculation(*this, row) : QVariant();
        const QVariant key = RowValue(row, extra.KeyField);
        if (IsNullValue(key) || !extra.Lookup || !extra.Lookup->IsOpen())
            return {};
        TDataset& lookup = *extra.Lookup;
        const TField* keyField = lookup.FindField(extra.LookupKey);
        const TField* result = lookup.FindField(extra.LookupResult);
        if (!keyField || !result)
            return {};
        lookup.FetchAll();
        for (int r = 0; r < lookup.m_rows.Count(); ++r)
            if (SameValue(lookup.m_rows.Value(r, keyField->Index()), key))
                return lookup.Resolved(r, result->Index(), lookup.m_rows.Value(r, result->Index()));
        return {};
    }
    return {};
}

// Takes effect when PrepareFields next runs, at the next open.
void TDataset::AddCalculatedField(const QString& name, TFieldType type, TCalculation calculation,
                                  const QString& label)
{
    TExtraField extra;
    extra.Name = name.toUpper();
    extra.Label = label;
    extra.Kind = TField::TKind::Calculated;
    extra.Type = type;
    extra.Calculation = std::move(calculation);
    m_extraFields << extra;
}

void TDataset::AddLookupField(const QString& name, const QString& keyField, TDataset& lookup,
                              const QString& lookupKey, const QString& lookupResult, const QString& label)
{
    TExtraField extra;
    extra.Name = name.toUpper();
    extra.Label = label;
    extra.Kind = TField::TKind::Lookup;
    extra.Type = TFieldType::VarChar;
    extra.KeyField = keyField.toUpper();
    extra.Lookup = &lookup;
    extra.LookupKey = lookupKey.toUpper();
    extra.LookupResult = lookupResult.toUpper();
    m_extraFields << extra;
    // Shown texts change with the list they come from.
    connect(&lookup, &TDataset::RowsReset, this, [this] {
        if (IsOpen())
            emit RowsReset();
    });
}

// Gives an empty source when the field is not a lookup.
TDataset::TLookupSource TDataset::LookupSource(const QString& field) const
{
    for (const TExtraField& extra : m_extraFields)
        if (extra.Kind == TField::TKind::Lookup && extra.Name.compare(field, Qt::CaseInsensitive) == 0)
            return {extra.Lookup.data(), extra.KeyField, extra.LookupKey, extra.LookupResult};
    return {};
}

// Lists the fields named in m_fieldOrder first, in that order, then every other visible field in
// statement order. Hidden fields and repeats are left out.
QList<TField*> TDataset::DisplayFields() const
{
    QList<TField*> fields;
    for (const QString& name : m_fieldOrder)
        if (const auto it = m_fieldIndex.constFind(name.toUpper()); it != m_fieldIndex.constEnd()) {
            TField* field = m_fields.at(size_t(*it)).get();
            if (field->Visible() && !fields.contains(field))
                fields << field;
        }
    for (const auto& field : m_fields)
        if (field->Visible() && !fields.contains(field.get()))
            fields << field.get();
    return fields;
}

// Copies the current stored row into the edit buffer and into the old-values copy. Both are
// cleared when there is no current row.
void TDataset::LoadCurrent()
{
    if (m_current < 0) {
        m_buffer.clear();
        m_old.clear();
        return;
    }
    m_buffer = m_rows.Row(StoredRow(m_current), m_dataColumns);
    m_old = m_buffer;
}

// Choosing the current row again only clears bof and eof. With notify, unsaved edits are posted
// first, and a failing post throws before the row changes; scroll events surround the move.
bool TDataset::SetCurrent(int visibleRow, bool notify)
{
    if (visibleRow == m_current && visibleRow >= 0) {
        m_bof = m_eof = false;
        return true;
    }
    if (notify) {
        CheckBrowseMode();
        FireEvent(m_events.BeforeScroll);
    }
    m_current = visibleRow;
    m_bof = m_eof = visibleRow < 0;
    LoadCurrent();
    if (notify) {
        FireEvent(m_events.AfterScroll);
        emit CurrentChanged(m_current);
    }
    return m_current >= 0;
}

bool TDataset::MoveTo(int row)
{
    if (!IsOpen())
        return false;
    // Reads pages until the wanted row exists or none are left.
    while (row >= RowCount() && FetchMore()) {
    }
    if (row < 0 || row >= RowCount())
        return false;
    return SetCurrent(row);
}

bool TDataset::First()
{
    if (!IsOpen())
        return false;
    // bof stays true after the move, and eof is true only for an empty dataset.
    const bool moved = RowCount() > 0 && SetCurrent(0);
    m_bof = true;
    m_eof = RowCount() == 0;
    return moved;
}

bool TDataset::Last()
{
    if (!IsOpen())
        return false;
    CheckBrowseMode();
    // Every row must be read to know which one is last.
    FetchAll();
    const bool moved = RowCount() > 0 && SetCurrent(RowCount() - 1);
    m_eof = true;
    return moved;
}

bool TDataset::Next()
{
    if (!IsOpen() || m_current < 0)
        return false;
    CheckBrowseMode();
    // At the end of the loaded rows, one more page is read before deciding that this is the end.
    if (m_current + 1 >= RowCount() && !m_allFetched)
        FetchMore();
    if (m_current + 1 >= RowCount()) {
        m_eof = true;
        return false;
    }
    SetCurrent(m_current + 1);
    return true;
}

bool TDataset::Prior()
{
    if (!IsOpen() || m_current <= 0) {
        m_bof = true;
        return false;
    }
    SetCurrent(m_current - 1);
    return true;
}

// Scans from the first row and reads pages as needed; the first match becomes current. Without a
// match no row moves and false is returned.
bool TDataset::Locate(const QString& field, const QVariant& value, bool ignoreCase)
{
    const TField* f = FindField(field);
    if (!f || !IsOpen())
        return false;
    const int index = f->Index();
    for (int row = 0;; ++row) {
        // A page may add no row that a pick filter lets through: read on until one comes or none is left.
        while (row >= RowCount())
            if (!FetchMore())
                return false;
        if (SameValue(ValueAt(row, index), value, ignoreCase))
            return SetCurrent(row);
    }
}

// Every field must exist or nothing is searched. A value missing from `values` is compared as
// null.
bool TDataset::Locate(const QStringList& fields, const QVariantList& values)
{
    QList<int> indexes;
    for (const QString& name : fields) {
        const TField* f = FindField(name);
        if (!f)
            return false;
        indexes << f->Index();
    }
    if (!IsOpen())
        return false;
    for (int row = 0;; ++row) {
        while (row >= RowCount())
            if (!FetchMore())
                return false;
        bool match = true;
        for (qsizetype i = 0; i < indexes.size() && match; ++i)
            match = SameValue(ValueAt(row, indexes.at(i)), values.value(i));
        if (match)
            return SetCurrent(row);
    }
}

// ---- fields ----

TField* TDataset::FindField(const QString& name)
{
    const auto it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields.at(size_t(*it)).get();
}

const TField* TDataset::FindField(const QString& name) const
{
    const auto it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields.at(size_t(*it)).get();
}

// Throws std::invalid_argument, not ERefusal, because an unknown field name is a programming error
// and not a user's mistake.
TField& TDataset::FieldByName(const QString& name)
{
    TField* field = FindField(name);
    if (!field)
        throw std::invalid_argument(("Field " + name + " not found in " + Name()).toStdString());
    return *field;
}

QVariant TDataset::FieldValue(const QString& name) const
{
    const TField* field = FindField(name);
    return field ? field->Value() : QVariant();
}

// An unread blob is read now and kept in both the buffer and m_old, so reading it does not count
// as a change. An inserted row has no stored value, so its blob reads as null.
QVariant TDataset::Current(int index) const
{
    if (index >= m_dataColumns)
        return m_current >= 0 ? Extra(index, m_current) : QVariant();
    if (index >= int(m_buffer.size()))
        return {};
    QVariant& value = m_buffer[size_t(index)];
    if (IsDeferred(value)) {
        // Read now; the row as read and the edit buffer both take it, so it does not count as typed.
        const int stored = m_state == TState::Insert ? -1 : StoredRow(m_current);
        const QVariant read = stored >= 0 ? Resolved(stored, index, m_rows.Value(stored, index)) : QVariant();
        value = read;
        if (index < int(m_old.size()) && IsDeferred(m_old[size_t(index)]))
            m_old[size_t(index)] = read;
    }
    return value;
}

// An unread old value is read on demand. During an insert there is no old row, so it is null.
QVariant TDataset::Old(int index) const
{
    if (index >= int(m_old.size()))
        return {};
    QVariant& old = m_old[size_t(index)];
    if (IsDeferred(old)) {
        const int stored = StoredRow(m_current);
        old = stored >= 0 && m_state != TState::Insert ? Resolved(stored, index, m_rows.Value(stored, index))
                                                       : QVariant();
    }
    return old;
}

// Writes one field of the edit buffer. A lookup field turns the chosen text into the key of the
// lookup row whose result matches it, ignoring case, and writes the key field instead. Empty text
// clears the key, and unknown text is refused. A data value is converted to the field's type,
// validated, and stored only when it differs.
QString TDataset::FieldSetValue(int index, const QVariant& value)
{
    if (!IsEditing())
        throw std::logic_error(("Not in edit or insert mode: " + Name()).toStdString());
    TField& field = *m_fields.at(size_t(index));
    if (field.Kind() == TField::TKind::Calculated)
        throw ERefusal(QStringLiteral("%1 is calculated and cannot be changed.").arg(field.DisplayLabel()));
    if (field.Kind() == TField::TKind::Lookup) {
        // The text chosen names a row of the list; its key is what the row stores.
        for (const TExtraField& extra : std::as_const(m_extraFields)) {
            if (extra.Name.compare(field.FieldName(), Qt::CaseInsensitive) != 0)
                continue;
            TField& key = FieldByName(extra.KeyField);
            if (IsNullValue(value) || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())) {
                key.SetValue(QVariant());
                return {};
            }
            TDataset* lookup = extra.Lookup;
            const TField* keyField = lookup && lookup->IsOpen() ? lookup->FindField(extra.LookupKey) : nullptr;
            const TField* result = lookup && lookup->IsOpen() ? lookup->FindField(extra.LookupResult) : nullptr;
            if (keyField && result) {
                lookup->FetchAll();
                for (int r = 0; r < lookup->m_rows.Count(); ++r)
                    if (SameValue(lookup->m_rows.Value(r, result->Index()), value, true)) {
                        key.SetValue(lookup->m_rows.Value(r, keyField->Index()));
                        if (field.m_change)
                            field.m_change(field);
                        return {};
                    }
            }
            throw ERefusal(
                QStringLiteral("\"%1\" is not in the list for %2.").arg(value.toString(), field.DisplayLabel()));
        }
        return {};
    }
    const QVariant stored = field.Converted(value);
    if (field.m_validate)
        field.m_validate(field, stored);
    const QVariant& now = m_buffer.at(size_t(index));
    // An equal value of another type, such as the text "1" against the number 1, still counts as a
    // change, so the buffer holds the converted type.
    if (!IsDeferred(now) && SameValue(now, stored) && IsNullValue(now) == IsNullValue(stored) &&
        now.typeId() == stored.typeId())
        return {};
    m_buffer[size_t(index)] = stored;
    m_modified = true;
    emit RowChanged(m_current);
    m_events.DataChange(*this, &field);
    if (field.m_change)
        field.m_change(field);
    return {};
}

// ---- editing ----

void TDataset::SetState(TState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit StateChanged();
    FireEvent(m_events.StateChange);
}

void TDataset::FireEvent(const TDatasetEvents::TEvent& event)
{
    event(*this);
}

void TDataset::PostDetails()
{
    // A detail's row belongs to the master's current row: it is saved (or its untouched edit left)
    // before the master moves, and if that fails the master stays where it is.
    for (TDataset* detail : std::as_const(m_details))
        if (detail->IsOpen())
            detail->CheckBrowseMode();
}

// Called before any move or row change. Details are handled first. An edit with nothing typed is
// discarded silently, and one with typed changes is posted; a failing post throws and stops the
// caller.
void TDataset::CheckBrowseMode()
{
    PostDetails();
    if (!IsEditing())
        return;
    // Nothing typed: there is nothing to save and nothing to ask about.
    if (!m_modified) {
        Discard();
        return;
    }
    Post();
}

// USER in an expression becomes the connection's login. Only updatable fields get defaults.
void TDataset::ApplyNewRowDefaults()
{
    const QString user = m_session.UserName();
    for (auto& field : m_fields) {
        if (!field->Updatable())
            continue;
        const QString expression = m_session.NewRowDefault(Name(), field->m_column, field->m_domain);
        if (!expression.isEmpty())
            m_buffer[size_t(field->Index())] = TDefaultValues::Evaluate(expression, user);
    }
}

// Adds a blank row to memory at the given position, or at the end when the position is past the
// last row; it reaches the database only on Post. The stored copy holds the session defaults, and
// the buffer also gets each field's own default expression. m_old is all nulls, so WriteRow
// inserts every non-null column.
void TDataset::NewRow(int position)
{
    if (!IsOpen())
        throw std::logic_error(("Dataset not open: " + Name()).toStdString());
    if (IsReadOnly())
        throw ERefusal(QStringLiteral("The list %1 cannot be changed here.").arg(Name()));
    CheckBrowseMode();
    FireEvent(m_events.BeforeInsert);
    FireEvent(m_events.BeforeScroll);

    const int previous = m_current;
    const int stored = position >= RowCount() ? m_rows.Count() : StoredRow(position);
    m_buffer.assign(size_t(m_dataColumns), QVariant());
    ApplyNewRowDefaults();
    m_old.assign(size_t(m_dataColumns), QVariant());
    m_rows.Insert(stored, m_buffer);
    m_insertedRow = stored;
    // Stored rows at or after the new one move down by one. For example, visible [2,5,9] with an
    // insert at stored row 5 becomes [2,5,6,10], and the new row is visible row 1.
    if (m_filterActive) {
        for (int& row : m_visible)
            if (row >= stored)
                ++row;
        const auto at = std::lower_bound(m_visible.begin(), m_visible.end(), stored);
        position = int(at - m_visible.begin());
        m_visible.insert(at, stored);
    } else {
        position = stored;
    }
    m_current = position;
    m_bof = m_eof = false;
    m_state = TState::Insert;
    // Defaults do not count as typed, so an untouched new row is discarded and never posted.
    m_modified = false;
    for (auto& field : m_fields)
        if (!field->m_defaultExpression.isEmpty() && field->Kind() == TField::TKind::Data)
            m_buffer[size_t(field->Index())] =
                TDefaultValues::Evaluate(field->m_defaultExpression, m_session.UserName());
    emit RowInserted(position);
    try {
        FireEvent(m_events.NewRecord);
    } catch (...) {
        // A rule refused the new row: it goes again and the dataset is as it was.
        m_rows.Remove(m_insertedRow);
        m_insertedRow = -1;
        RebuildVisible();
        m_state = TState::Browse;
        emit RowRemoved(position);
        m_current = -1;
        SetCurrent(previous, false);
        throw;
    }
    // Cleared again so that values set by NewRecord handlers do not count as typed either.
    m_modified = false;
    emit StateChanged();
    FireEvent(m_events.StateChange);
    FireEvent(m_events.AfterInsert);
    FireEvent(m_events.AfterScroll);
    emit CurrentChanged(m_current);
}

void TDataset::Insert()
{
    NewRow(m_current < 0 ? RowCount() : m_current);
}

// Every row is read first, so that the new row really comes last.
void TDataset::Append()
{
    if (IsOpen()) {
        CheckBrowseMode();
        FetchAll();
    }
    NewRow(RowCount());
}

void TDataset::Edit()
{
    if (!IsOpen())
        throw std::logic_error(("Dataset not open: " + Name()).toStdString());
    if (IsEditing())
        return;
    if (IsReadOnly())
        throw ERefusal(QStringLiteral("The list %1 cannot be changed here.").arg(Name()));
    FireEvent(m_events.BeforeEdit);
    // With no current row, Edit starts an insert instead; BeforeEdit has already fired.
    if (m_current < 0) {
        Insert();
        return;
    }
    m_old = m_buffer;
    m_modified = false;
    SetState(TState::Edit);
    FireEvent(m_events.AfterEdit);
}

void TDataset::Cancel()
{
    if (!IsEditing())
        return;
    // Nothing to lose, nothing to ask: a row opened for edit and left as it was goes back without a question.
    if (HasChanges())
        FireEvent(m_events.BeforeCancel);
    Discard();
}

// An inserted row counts as changed once anything is typed. An edited row counts only while some
// field differs from its old value, so typing text and putting it back is no change.
bool TDataset::HasChanges() const
{
    if (!IsEditing() || !m_modified)
        return false;
    if (m_state == TState::Insert)
        return true;
    for (size_t i = 0; i < m_buffer.size() && i < m_old.size(); ++i)
        if (!SameValue(m_buffer[i], m_old[i]) || IsNullValue(m_buffer[i]) != IsNullValue(m_old[i]))
            return true;
    return false;
}

// An insert removes its row and moves to the same position, clipped to the rows left. An edit
// restores the old values into the buffer.
void TDataset::Discard()
{
    if (m_state == TState::Insert) {
        const int position = m_current;
        m_rows.Remove(m_insertedRow);
        m_insertedRow = -1;
        RebuildVisible();
        m_state = TState::Browse;
        m_modified = false;
        emit RowRemoved(position);
        m_current = -1;
        SetCurrent(RowCount() == 0 ? -1 : std::min(position, RowCount() - 1), false);
        emit StateChanged();
        FireEvent(m_events.StateChange);
        FireEvent(m_events.AfterCancel);
        FireEvent(m_events.AfterScroll);
        emit CurrentChanged(m_current);
        return;
    }
    m_buffer = m_old;
    m_modified = false;
    SetState(TState::Browse);
    emit RowChanged(m_current);
    m_events.DataChange(*this, nullptr);
    FireEvent(m_events.AfterCancel);
}

// Handles only text values of updatable text columns. The text is trimmed when the session lists
// the column, and empty text becomes null where blank-is-null applies. Text longer than the field
// size goes to StopWithError; for example, 12 characters in a column of 10.
void TDataset::NormaliseForPost()
{
    for (auto& field : m_fields) {
        if (!field->Updatable())
            continue;
        QVariant& value = m_buffer[size_t(field->Index())];
        if (value.typeId() != QMetaType::QString || !field->m_column.IsText())
            continue;
        QString text = value.toString();
        if (m_session.IsTrimmedColumn(field->m_column.Name))
            text = TrimColumnText(text);
        if (text.isEmpty() && (m_blankIsNull || m_session.IsBlankIsNull(field->m_column))) {
            value = QVariant();
            continue;
        }
        if (field->Size() > 0 && text.size() > field->Size())
            StopWithError(
                QStringLiteral("%1 may hold at most %2 characters.\r\r\"%3\" is %4 characters long.")
                    .arg(field->DisplayLabel())
                    .arg(field->Size())
                    .arg(text)
                    .arg(text.size()));
        value = text;
    }
}

void TDataset::CheckRequired()
{
    // The table's own column facts are needed for the edit case below.
    const TTableInfo& table = m_session.Table(UpdateTable());
    for (auto& field : m_fields) {
        if (!field->Updatable() || !IsNullValue(m_buffer.at(size_t(field->Index()))))
            continue;
        const TTableColumn* column = table.Column(field->m_column.Name);
        // An edit that clears a column the database would only fill on insert is refused too.
        const bool required =
            field->Required() || (m_state == TState::Edit && column && column->NotNull && !column->Computed);
        if (required)
            throw ERefusal(QStringLiteral("%1 must be entered!").arg(field->DisplayLabel()));
    }
}

QVariantList TDataset::KeyValues(const std::vector<QVariant>& row) const
{
    QVariantList values;
    for (const QString& key : m_keyFields)
        values << row.at(size_t(m_fieldIndex.value(key)));
    return values;
}

// An insert writes every non-null updatable column. An update writes only the columns that differ
// from their old values, and does nothing when none do. Unread blobs are left out of both.
void TDataset::WriteRow(TTransaction& tr)
{
    const QString table = UpdateTable();
    const bool inserting = m_state == TState::Insert;
    QList<int> columns;
    for (auto& field : m_fields) {
        if (!field->Updatable())
            continue;
        const QVariant& now = m_buffer.at(size_t(field->Index()));
        if (IsDeferred(now))
            continue; // never read, so never changed
        if (inserting ? !IsNullValue(now) : !SameValue(now, Old(field->Index())))
            columns << field->Index();
    }
    if (!inserting && columns.isEmpty())
        return;

    // By table and column names, so that no statement outlives the columns it was made for.
    QString signature = (inserting ? QStringLiteral("I:") : QStringLiteral("U:")) + table;
    for (int c : columns)
        signature += u',' + m_fields.at(size_t(c))->m_column.Name + u'@' + QString::number(c);
    std::shared_ptr<TStatement>& statement = m_writeStatements[signature];
    if (!statement) {
        QString sql;
        if (inserting) {
            QStringList names, params;
            for (int c : columns) {
                names << Quoted(m_fields.at(size_t(c))->m_column.Name);
                params << QStringLiteral(":P%1").arg(c);
            }
            sql =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(Quoted(table), names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
        } else {
            QStringList sets, where;
            for (int c : columns)
                sets << QStringLiteral("%1 = :P%2").arg(Quoted(m_fields.at(size_t(c))->m_column.Name)).arg(c);
            for (qsizetype k = 0; k < m_keyFields.size(); ++k)
                where << QStringLiteral("%1 = :K%2").arg(Quoted(m_keyFields.at(k))).arg(k);
            sql =
                QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(Quoted(table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
        }
        statement = std::make_shared<TStatement>(tr, sql);
    }
    statement->SetTransaction(tr);
    for (int c : columns)
        statement->SetParam(QStringLiteral("P%1").arg(c), m_buffer.at(size_t(c)));
    if (!inserting) {
        // The WHERE uses the old key values, so an edit that changes the key still finds its row.
        const QVariantList keys = KeyValues(m_old);
        for (qsizetype k = 0; k < keys.size(); ++k)
            statement->SetParam(QStringLiteral("K%1").arg(k), keys.at(k));
    }
    statement->Execute();
    // No row touched means the row is gone, and the post is refused.
    if (statement->RowsAffected() == 0)
        throw ERefusal(QStringLiteral(
            "This record has been deleted by another user.\r\rRefresh the list and try again..."));
}

// Runs the dataset's own SELECT limited to the given key, so values stored by triggers and
// database defaults come back in the same form as the list's. The K__n names keep clear of the
// statement's own parameters, which are bound from m_params.
void TDataset::RereadRow(TTransaction& tr, const QVariantList& keyValues, std::vector<QVariant>& into)
{
    const QString alias = m_select.MainAlias();
    QStringList where;
    for (qsizetype k = 0; k < m_keyFields.size(); ++k)
        where << QStringLiteral("%1.%2 = :K__%3").arg(Quoted(alias), Quoted(m_keyFields.at(k))).arg(k);
    TSelect one = m_select;
    one.Where = where.join(QStringLiteral(" AND "));
    one.OrderBy.clear();
    TStatement statement(tr, one.Text());
    for (const QString& name : statement.ParamNames()) {
        if (name.startsWith(QStringLiteral("K__")))
            statement.SetParam(name, keyValues.value(name.mid(3).toInt()));
        else
            statement.SetParam(name, m_params.value(name));
    }
    if (!statement.ExecuteAndFetch())
        return; // a trigger moved it out of reach: keep what was posted
    for (int i = 0; i < m_dataColumns && i < statement.ColumnCount(); ++i)
        into[size_t(i)] = statement.Value(i);
}

// UpdateRecord handlers may finish the edit themselves, so the state is checked again. The order
// is: tidy the text, choose the transaction, draw a generated key for a single-key insert that has
// none, check required fields, write, read the row back, and commit a transaction of its own. Any
// failure restores the buffer to what was typed, and a trigger exception becomes a refusal
// carrying the trigger's message.
void TDataset::Post()
{
    if (!IsEditing())
        return;
    FireEvent(m_events.UpdateRecord);
    if (!IsEditing())
        return;
    FireEvent(m_events.BeforePost);
    const std::vector<QVariant> typed = m_buffer;
    try {
        NormaliseForPost();
        const bool inserting = m_state == TState::Insert;
        TTransaction* unit = m_session.UnitOfWork();
        std::unique_ptr<TTransaction> own;
        if (!unit)
            own = m_session.NewWriteTransaction();
        TTransaction& tr = unit ? *unit : *own;

        if (inserting && m_keyFields.size() == 1) {
            const int key = m_fieldIndex.value(m_keyFields.first());
            const QString generator = m_session.Table(UpdateTable()).Generator;
            if (IsNullValue(m_buffer.at(size_t(key))) && !generator.isEmpty())
                m_buffer[size_t(key)] = m_session.Connection().GenId(tr, generator);
        }
        // Runs after the generator filled the key, so a generated key is never reported as
        // missing.
        CheckRequired();
        WriteRow(tr);
        std::vector<QVariant> reread = m_buffer;
        // Reading back in the writing transaction sees the row before the commit.
        if (!m_keyFields.isEmpty())
            RereadRow(tr, KeyValues(m_buffer), reread);
        if (own)
            own->Commit();
        m_buffer = std::move(reread);
    } catch (const EDbError& error) {
        m_buffer = typed;
        if (error.IsTriggerException())
            throw ERefusal(error.ExceptionMessage());
        throw;
    } catch (...) {
        m_buffer = typed;
        throw;
    }
    // Only after success does the stored row take the posted values, and the new row stop being
    // the inserted row.
    m_rows.Replace(StoredRow(m_current), m_buffer);
    m_old = m_buffer;
    m_insertedRow = -1;
    m_modified = false;
    SetState(TState::Browse);
    emit RowChanged(m_current);
    FireEvent(m_events.AfterPost);
    emit CurrentChanged(m_current);
}

// An unposted insert is simply cancelled. Otherwise details are posted and BeforeDelete runs, and
// a throw from either stops the delete. The row is then deleted by the key values of m_old in the
// unit of work or a transaction of its own.
void TDataset::Delete()
{
    if (!IsOpen())
        return;
    if (m_state == TState::Insert) {
        Cancel();
        return;
    }
    if (m_current < 0)
        return;
    if (IsReadOnly())
        throw ERefusal(QStringLiteral("The list %1 cannot be changed here.").arg(Name()));
    CheckBrowseMode();
    FireEvent(m_events.BeforeDelete);
    try {
        TTransaction* unit = m_session.UnitOfWork();
        std::unique_ptr<TTransaction> own;
        if (!unit)
            own = m_session.NewWriteTransaction();
        TTransaction& tr = unit ? *unit : *own;
        QStringList where;
        for (qsizetype k = 0; k < m_keyFields.size(); ++k)
            where << QStringLiteral("%1 = :K%2").arg(Quoted(m_keyFields.at(k))).arg(k);
        // The DELETE statement depends only on the table and key, so one cached statement serves
        // every row.
        std::shared_ptr<TStatement>& statement = m_writeStatements[QStringLiteral("D:") + UpdateTable()];
        if (!statement)
            statement = std::make_shared<TStatement>(
                tr, QStringLiteral("DELETE FROM %1 WHERE %2")
                        .arg(Quoted(UpdateTable()), where.join(QStringLiteral(" AND "))));
        statement->SetTransaction(tr);
        const QVariantList keys = KeyValues(m_old);
        for (qsizetype k = 0; k < keys.size(); ++k)
            statement->SetParam(QStringLiteral("K%1").arg(k), keys.at(k));
        statement->Execute();
        if (own)
            own->Commit();
    } catch (const EDbError& error) {
        if (error.IsTriggerException())
            throw ERefusal(error.ExceptionMessage());
        throw;
    }
    const int position = m_current;
    m_rows.Remove(StoredRow(position));
    RebuildVisible();
    emit RowRemoved(position);
    m_current = -1;
    // The row at the same position becomes current, or the new last row when the deleted row was
    // the last one.
    SetCurrent(RowCount() == 0 ? -1 : std::min(position, RowCount() - 1), false);
    FireEvent(m_events.AfterDelete);
    FireEvent(m_events.AfterScroll);
    emit CurrentChanged(m_current);
}

// ---- events, filters, controls ----

void TDataset::SetPickFilter(std::function<bool(const TDataset&, int)> filter)
{
    m_filter = std::move(filter);
    if (m_filterActive) {
        RebuildVisible();
        emit RowsReset();
    }
}

// Unsaved edits are settled first, because the current row may stop being visible.
void TDataset::SetPickFilterActive(bool active)
{
    if (active == m_filterActive)
        return;
    CheckBrowseMode();
    // The current row stays current when the filter lets it through.
    const int stored = StoredRow(m_current);
    m_filterActive = active;
    RebuildVisible();
    emit RowsReset();
    int row = -1;
    if (stored >= 0) {
        if (!active)
            row = stored;
        else
            for (size_t i = 0; i < m_visible.size(); ++i)
                if (m_visible[i] == stored)
                    row = int(i);
    }
    // When the old row does not pass, the first visible row becomes current.
    if (row < 0 && RowCount() > 0)
        row = 0;
    m_current = -1;
    SetCurrent(row);
}

// Counts down nested disables. Only the call that brings the count to zero emits ControlsEnabled,
// and calls at zero do nothing.
void TDataset::EnableControls()
{
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0)
        emit ControlsEnabled();
}
