#pragma once

#include "core/data/TDefaultValues.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TConnection;
class TTransaction;
struct TColumn;

// What the database's domains mean to the datasets, as the data module declares them: how a domain's
// values are shown and which domains hold "T"/"F" flags.
struct TDataConventions
{
    QHash<QString, QString> DisplayFormats; // upper-case domain → display format
    QSet<QString> FlagDomains;              // upper-case domain names
};

// What the catalogue says about one column of a table.
struct TTableColumn
{
    QString Name;
    QString Domain; // empty for the engine's own generated domains
    bool Computed = false;
    bool NotNull = false;
    bool HasDefault = false;   // the database fills it when an insert leaves it out
    bool SetByTrigger = false; // a before-insert trigger assigns it
    int Length = 0;            // characters, for text columns
};

struct TTableInfo
{
    QString Name;
    QList<TTableColumn> Columns;
    QStringList PrimaryKey;
    QString Generator; // of the key, empty for code tables
    bool Exists = false;
    const TTableColumn* Column(const QString& name) const;
};

using TCatalogue = QHash<QString, TTableInfo>; // by upper-case table name

// A copy of the catalogue kept between runs, so that a start need not read it again. Load gives the copy
// only when it was made from the schema the database has now; after a Load that gave nothing, the session
// reads the catalogue in the same transaction and hands it to Store.
class TCatalogueStore
{
public:
    virtual ~TCatalogueStore() = default;
    virtual std::optional<TCatalogue> Load(TTransaction& tr) = 0;
    virtual void Store(const TCatalogue& tables) = 0;
};

// The database as the datasets of one connection see it: the transaction they read in, the unit of
// work a flow may open for their writes, the catalogue, the default-value list and the generator list.
// What this database's names mean (defaults, tidied and blank-is-null columns, domains) the data module
// declares; a session alone knows none.
class TDataSession
{
public:
    explicit TDataSession(TConnection& db);
    ~TDataSession();
    TDataSession(const TDataSession&) = delete;
    TDataSession& operator=(const TDataSession&) = delete;

    TConnection& Connection() const { return m_db; }

    // Datasets read in one read-only, read-committed transaction: it sees every committed change and
    // holds back no garbage collection.
    TTransaction& ReadTransaction();
    // Where a post or delete runs: the open unit of work, else a short transaction of its own that
    // the dataset commits when the statement has run.
    TTransaction* UnitOfWork() const { return m_unit; }
    std::unique_ptr<TTransaction> NewWriteTransaction();

    // Seconds a post waits for a row another user holds before it reports the lock; 0 does not wait.
    int LockWaitSeconds() const { return m_lockWaitSeconds; }
    void SetLockWaitSeconds(int seconds) { m_lockWaitSeconds = seconds; }

    const TTableInfo& Table(const QString& name);
    // Read again on next use (after the schema changed).
    void ForgetCatalogue()
    {
        m_tables.clear();
        m_catalogueRead = false;
    }

    // Where the catalogue is kept between runs; null reads it from the database every time.
    void SetCatalogueStore(TCatalogueStore* store) { m_catalogueStore = store; }
    // The catalogue as the database records it, in three statements of `tr`.
    static TCatalogue ReadCatalogue(TTransaction& tr);

    TDefaultValues& Defaults() { return m_defaults; }
    // Defaults that hold only through one dataset (by its name), ahead of the list's.
    void SetDatasetDefault(const QString& dataset, const QString& column, const QString& expression);
    // What a new row of `dataset` puts in the column: the dataset's own default, else the list's for
    // the column's name or domain when it fits the column; empty when none.
    QString NewRowDefault(const QString& dataset, const TColumn& column, const QString& domain) const;

    // Columns whose text is tidied before it is stored (TrimColumnText), by name, wherever they occur.
    void SetTrimmedColumns(QSet<QString> upperCaseNames) { m_trimmed = std::move(upperCaseNames); }
    bool IsTrimmedColumn(const QString& column) const
    {
        return !m_trimmed.isEmpty() && m_trimmed.contains(column.toUpper());
    }

    // Columns where empty text is stored as null, by table, wherever the table is edited.
    void SetBlankIsNull(const QString& table, const QStringList& columns);
    bool IsBlankIsNull(const TColumn& column) const;

    void SetConventions(TDataConventions conventions) { m_conventions = std::move(conventions); }
    const TDataConventions& Conventions() const { return m_conventions; }
    QString DisplayFormatFor(const QString& domain) const;
    bool IsFlagDomain(const QString& domain) const;

    // The generator of a table's key: the one its before-insert trigger draws from, as the catalogue
    // records it; empty for code tables. SetGenerator names another (a database whose triggers do not
    // say).
    QString GeneratorFor(const QString& table);
    void SetGenerator(const QString& table, const QString& generator);

    // The login the connection uses: what USER means in a default.
    QString UserName() const;

    // Closes the read transaction (before the connection closes or reconnects).
    void Release();

private:
    friend class TUnitOfWork;
    void LoadCatalogue();
    bool m_catalogueRead = false;
    TCatalogueStore* m_catalogueStore = nullptr;
    TConnection& m_db;
    std::unique_ptr<TTransaction> m_read;
    TTransaction* m_unit = nullptr;
    int m_lockWaitSeconds = 5;
    TCatalogue m_tables;
    QHash<QString, QString> m_generators; // set by hand, ahead of the catalogue's
    TDefaultValues m_defaults;
    QHash<QString, QHash<QString, QString>> m_datasetDefaults; // upper-case dataset → column → value
    QHash<QString, QSet<QString>> m_blankIsNull;               // upper-case table → columns
    QSet<QString> m_trimmed;                                   // upper-case column names
    TDataConventions m_conventions;
};

// A flow that must write several rows as one: while it is open, posts and deletes of every dataset of
// the session run in its transaction and are not committed until the flow commits. Rolled back when
// it goes uncommitted.
class TUnitOfWork
{
public:
    explicit TUnitOfWork(TDataSession& session);
    ~TUnitOfWork();
    TUnitOfWork(const TUnitOfWork&) = delete;
    TUnitOfWork& operator=(const TUnitOfWork&) = delete;

    TTransaction& Transaction() { return *m_tr; }
    void Commit();

private:
    TDataSession& m_session;
    TTransaction* m_outer;
    std::unique_ptr<TTransaction> m_tr;
};
