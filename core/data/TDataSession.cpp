/*
 * Holds what the datasets of one connection share: a read-only transaction opened on demand, write
 * transactions made per call, and the single open unit of work. It also holds the table catalogue,
 * read once from the system tables or from a catalogue store and cached by upper-case name, and
 * the generator, default and blank-is-null settings declared by hand. Every lookup upper-cases its
 * names, so callers may pass any case. A TUnitOfWork registers its transaction in the session for
 * as long as it is open, and only one may be open at a time.
 */
#include "core/data/TDataSession.h"

#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

// Compares names without regard to case and returns the first match. Returns null when the table
// has no such column, which includes a table the catalogue does not know, since such a table has
// no columns.
const TTableColumn* TTableInfo::Column(const QString& name) const
{
    for (const TTableColumn& column : Columns)
        if (column.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

TDataSession::TDataSession(TConnection& db) : m_db(db) {}

TDataSession::~TDataSession()
{
    Release();
}

// Created on first use and created again once the old one is no longer active, so every dataset
// reads through the same transaction.
TTransaction& TDataSession::ReadTransaction()
{
    if (!m_read || !m_read->IsActive()) {
        TTransaction::TOptions options;
        options.ReadOnly = true;
        m_read = std::make_unique<TTransaction>(m_db, options);
    }
    return *m_read;
}

// Each call starts a new transaction owned by the caller. The lock wait is taken at creation, so
// SetLockWaitSeconds affects only transactions made afterwards.
std::unique_ptr<TTransaction> TDataSession::NewWriteTransaction()
{
    TTransaction::TOptions options;
    options.Wait = m_lockWaitSeconds > 0;
    options.LockTimeoutSeconds = m_lockWaitSeconds;
    return std::make_unique<TTransaction>(m_db, options);
}

// Errors from the commit are ignored so that the destructor can call this. With the connection
// already closed no commit is tried. The transaction is dropped either way, and ReadTransaction
// starts a new one on next use.
void TDataSession::Release()
{
    if (m_read && m_db.IsOpen()) {
        try {
            m_read->Commit();
        } catch (...) {
        }
    }
    m_read.reset();
}

QString TDataSession::UserName() const
{
    return m_db.Params().User.toUpper();
}

QString TDataSession::GeneratorFor(const QString& table)
{
    return Table(table).Generator;
}

// Remembered for later catalogue loads and applied at once to a table that is already loaded. A
// table whose key has several columns never takes a generator.
void TDataSession::SetGenerator(const QString& table, const QString& generator)
{
    m_generators.insert(table.toUpper(), generator.toUpper());
    const auto info = m_tables.find(table.toUpper());
    if (info != m_tables.end() && info->PrimaryKey.size() == 1)
        info->Generator = generator.toUpper();
}

void TDataSession::SetDatasetDefault(const QString& dataset, const QString& column, const QString& expression)
{
    m_datasetDefaults[dataset.toUpper()].insert(column.toUpper(), expression);
}

// For example, a dataset CLIENTS with its own default for STATUS uses that default. Any other
// dataset's STATUS falls back to the list, found by column name or domain.
QString TDataSession::NewRowDefault(const QString& dataset, const TColumn& column,
                                    const QString& domain) const
{
    const auto own = m_datasetDefaults.constFind(dataset.toUpper());
    if (own != m_datasetDefaults.constEnd()) {
        const auto value = own->constFind(column.Name.toUpper());
        if (value != own->constEnd())
            return *value;
    }
    return m_defaults.ExpressionFor(column, domain, IsFlagDomain(domain));
}

void TDataSession::SetBlankIsNull(const QString& table, const QStringList& columns)
{
    QSet<QString>& set = m_blankIsNull[table.toUpper()];
    for (const QString& column : columns)
        set.insert(column.toUpper());
}

// Looked up by the column's source table, so a column of a joined table follows that table's
// setting, not the dataset's.
bool TDataSession::IsBlankIsNull(const TColumn& column) const
{
    const auto table = m_blankIsNull.constFind(column.Relation.toUpper());
    return table != m_blankIsNull.constEnd() && table->contains(column.Name.toUpper());
}

QString TDataSession::DisplayFormatFor(const QString& domain) const
{
    return m_conventions.DisplayFormats.value(domain.toUpper());
}

bool TDataSession::IsFlagDomain(const QString& domain) const
{
    return !domain.isEmpty() && m_conventions.FlagDomains.contains(domain.toUpper());
}

// The whole catalogue is read on the first call, after which lookups never query. An unknown name
// gets an entry with Exists false and no columns, and later calls return that same entry until
// ForgetCatalogue.
const TTableInfo& TDataSession::Table(const QString& name)
{
    if (!m_catalogueRead)
        LoadCatalogue();
    const QString key = name.toUpper();
    const auto cached = m_tables.constFind(key);
    if (cached != m_tables.constEnd())
        return *cached;
    // Not a table of this database (yet): remember that too, until the catalogue is read again.
    TTableInfo missing;
    missing.Name = key;
    return *m_tables.insert(key, missing);
}

// The store's copy is used when it matches the current schema; otherwise the catalogue is read
// fresh and handed to the store.
void TDataSession::LoadCatalogue()
{
    m_tables.clear();
    TTransaction& tr = ReadTransaction();
    std::optional<TCatalogue> kept = m_catalogueStore ? m_catalogueStore->Load(tr) : std::nullopt;
    if (kept) {
        m_tables = std::move(*kept);
    } else {
        m_tables = ReadCatalogue(tr);
        if (m_catalogueStore)
            m_catalogueStore->Store(m_tables);
    }
    // Generators named by hand hold over the catalogue's, whichever way it came.
    for (auto it = m_generators.constBegin(); it != m_generators.constEnd(); ++it) {
        const auto table = m_tables.find(it.key());
        if (table != m_tables.end() && table->PrimaryKey.size() == 1)
            table->Generator = it.value();
    }
    m_catalogueRead = true;
}

TCatalogue TDataSession::ReadCatalogue(TTransaction& tr)
{
    // The whole catalogue in a few statements: a start opens datasets over most tables, and one query
    // per table would cost more than the datasets themselves.
    TCatalogue tables;
    TStatement columns(
        tr, QStringLiteral(
                "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), TRIM(RF.RDB$FIELD_SOURCE), "
                "IIF(F.RDB$COMPUTED_BLR IS NULL, 0, 1), COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
                "F.RDB$CHARACTER_LENGTH, RF.RDB$FIELD_POSITION, "
                "IIF(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) IS NULL, 0, 1) "
                "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0"));
    // Columns are grouped per table with their field position. The query has no ORDER BY, so each
    // group is sorted by position below to give the table's column order.
    QHash<QString, QList<std::pair<int, TTableColumn>>> byTable;
    columns.Execute();
    while (columns.Next()) {
        TTableColumn column;
        column.Name = columns.Value(1).toString();
        const QString domain = columns.Value(2).toString();
        // Domains whose names start with RDB$ are generated by the engine for inline column types.
        // They are left empty, since only declared domains carry meaning for defaults and formats.
        if (!domain.startsWith(QStringLiteral("RDB$")))
            column.Domain = domain;
        column.Computed = columns.Value(3).toInt() != 0;
        column.NotNull = columns.Value(4).toInt() != 0;
        column.Length = columns.Value(5).toInt();
        column.HasDefault = columns.Value(7).toInt() != 0;
        byTable[columns.Value(0).toString()] << std::pair(columns.Value(6).toInt(), column);
    }
    for (auto it = byTable.begin(); it != byTable.end(); ++it) {
        std::sort(it->begin(), it->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        TTableInfo& info = tables[it.key()];
        info.Name = it.key();
        info.Exists = true;
        // The position was needed only for sorting and is dropped here.
        for (const auto& [position, column] : *it)
            info.Columns << column;
    }

    TStatement keys(
        tr, QStringLiteral(
                "SELECT TRIM(C.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                "ORDER BY S.RDB$FIELD_POSITION"));
    // Ordering by segment position keeps the columns of a compound key in index order in
    // PrimaryKey.
    keys.Execute();
    while (keys.Next()) {
        // Keys of tables not found by the column query are ignored.
        const auto table = tables.find(keys.Value(0).toString());
        if (table != tables.end())
            table->PrimaryKey << keys.Value(1).toString();
    }

    // A table's generator is the one its before-insert triggers draw from (COMPANIES and
    // INSURANCE_COMPANIES share one); a table whose triggers draw from several names none.
    TStatement generators(
        tr, QStringLiteral("SELECT TRIM(T.RDB$RELATION_NAME), MIN(TRIM(D.RDB$DEPENDED_ON_NAME)), "
                           "COUNT(DISTINCT D.RDB$DEPENDED_ON_NAME) FROM RDB$TRIGGERS T "
                           "JOIN RDB$DEPENDENCIES D ON D.RDB$DEPENDENT_NAME = T.RDB$TRIGGER_NAME "
                           "WHERE T.RDB$TRIGGER_TYPE = 1 AND COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0 "
                           "AND D.RDB$DEPENDENT_TYPE = 2 AND D.RDB$DEPENDED_ON_TYPE = 14 "
                           "GROUP BY T.RDB$RELATION_NAME"));
    generators.Execute();
    while (generators.Next()) {
        const auto table = tables.find(generators.Value(0).toString());
        // Only a table with a single-column key whose triggers draw from exactly one name gets a
        // generator. With a count of one, MIN() is that name.
        if (table != tables.end() && table->PrimaryKey.size() == 1 && generators.Value(2).toInt() == 1)
            table->Generator = generators.Value(1).toString();
    }

    // Columns a before-insert trigger assigns are not the user's to enter (keys, identities, authors).
    TStatement triggers(tr, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                                           "WHERE RDB$TRIGGER_TYPE IN (1, 17, 25, 113) "
                                           "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                           "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"));
    // Matches NEW.column = assignments, with the column quoted or not and any spacing around the
    // dot. Every column so named in any listed trigger of the table is marked.
    static const QRegularExpression assignment(QStringLiteral("NEW\\s*\\.\\s*\"?(\\w+)\"?\\s*="),
                                               QRegularExpression::CaseInsensitiveOption);
    triggers.Execute();
    while (triggers.Next()) {
        const auto table = tables.find(triggers.Value(0).toString());
        if (table == tables.end())
            continue;
        auto matches = assignment.globalMatch(triggers.Value(1).toString());
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1);
            for (TTableColumn& column : table->Columns)
                if (column.Name.compare(name, Qt::CaseInsensitive) == 0)
                    column.SetByTrigger = true;
        }
    }
    return tables;
}

// A second unit on the same session throws std::logic_error, and the first unit stays registered.
TUnitOfWork::TUnitOfWork(TDataSession& session)
    : m_session(session), m_outer(session.m_unit), m_tr(session.NewWriteTransaction())
{
    if (m_outer)
        throw std::logic_error("A unit of work is already open on this connection");
    session.m_unit = m_tr.get();
}

// Unregisters whether or not Commit ran. m_outer is null here, since the constructor throws
// otherwise.
TUnitOfWork::~TUnitOfWork()
{
    m_session.m_unit = m_outer;
}

// If the commit throws, the unit stays registered until destruction. After a successful commit,
// datasets go back to their own short transactions even while this object lives.
void TUnitOfWork::Commit()
{
    m_tr->Commit();
    m_session.m_unit = m_outer;
}
