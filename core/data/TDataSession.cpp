#include "core/data/TDataSession.h"

#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <stdexcept>

const TTableColumn* TTableInfo::Column(const QString& name) const
{
    for (const TTableColumn& column : Columns)
        if (column.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

TDataSession::TDataSession(TConnection& db) : m_db(db), m_defaults(TDefaultValues::Standard())
{
    for (const char* table : {"ADDRESS_BOOK",
                              "CALENDAR",
                              "CALENDAR_RESOURCES",
                              "CLAIMS",
                              "CLIENTS",
                              "COMPANIES",
                              "CONSUMABLE_ISSUES",
                              "DEVICES",
                              "DOCUMENTS",
                              "ECLAIMS_LOG",
                              "EXTERNAL_CLIENTS",
                              "FITTINGS",
                              "NOISE_SURVEYS",
                              "NOTES",
                              "ORDERS",
                              "ORDERS_FORMS",
                              "PRACTITIONERS",
                              "RECALLS",
                              "REPAIRS",
                              "REPORTS",
                              "SITES",
                              "SUPPLIERS",
                              "TAGS"})
        m_generators.insert(QString::fromLatin1(table), QString::fromLatin1(table) + QStringLiteral("_GEN"));
    // Companies and insurers are one sequence of keys.
    m_generators.insert(QStringLiteral("INSURANCE_COMPANIES"), QStringLiteral("COMPANIES_GEN"));
}

TDataSession::~TDataSession()
{
    Release();
}

TTransaction& TDataSession::ReadTransaction()
{
    if (!m_read || !m_read->IsActive()) {
        TTransaction::TOptions options;
        options.ReadOnly = true;
        m_read = std::make_unique<TTransaction>(m_db, options);
    }
    return *m_read;
}

std::unique_ptr<TTransaction> TDataSession::NewWriteTransaction()
{
    TTransaction::TOptions options;
    options.Wait = m_lockWaitSeconds > 0;
    options.LockTimeoutSeconds = m_lockWaitSeconds;
    return std::make_unique<TTransaction>(m_db, options);
}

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

QString TDataSession::GeneratorFor(const QString& table) const
{
    return m_generators.value(table.toUpper());
}

void TDataSession::SetGenerator(const QString& table, const QString& generator)
{
    m_generators.insert(table.toUpper(), generator.toUpper());
    m_tables.remove(table.toUpper());
}

const TTableInfo& TDataSession::Table(const QString& name)
{
    const QString key = name.toUpper();
    const auto cached = m_tables.constFind(key);
    if (cached != m_tables.constEnd())
        return *cached;

    TTableInfo info;
    info.Name = key;
    TTransaction& tr = ReadTransaction();
    TStatement columns(
        tr, QStringLiteral(
                "SELECT TRIM(RF.RDB$FIELD_NAME), TRIM(RF.RDB$FIELD_SOURCE), F.RDB$COMPUTED_BLR, "
                "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), F.RDB$CHARACTER_LENGTH "
                "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                "WHERE RF.RDB$RELATION_NAME = :TABLE_NAME ORDER BY RF.RDB$FIELD_POSITION"));
    columns.Bind(QStringLiteral("TABLE_NAME"), key).Execute();
    while (columns.Next()) {
        TTableColumn column;
        column.Name = columns.Value(0).toString();
        const QString domain = columns.Value(1).toString();
        if (!domain.startsWith(QStringLiteral("RDB$")))
            column.Domain = domain;
        column.Computed = !columns.IsNull(2);
        column.NotNull = columns.Value(3).toInt() != 0;
        column.Length = columns.Value(4).toInt();
        info.Columns << column;
    }
    info.Exists = !info.Columns.isEmpty();

    TStatement keys(
        tr,
        QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                       "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                       "WHERE C.RDB$RELATION_NAME = :TABLE_NAME AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                       "ORDER BY S.RDB$FIELD_POSITION"));
    keys.Bind(QStringLiteral("TABLE_NAME"), key).Execute();
    while (keys.Next())
        info.PrimaryKey << keys.Value(0).toString();
    if (info.PrimaryKey.size() == 1)
        info.Generator = m_generators.value(key);
    return *m_tables.insert(key, info);
}

TUnitOfWork::TUnitOfWork(TDataSession& session)
    : m_session(session), m_outer(session.m_unit), m_tr(session.NewWriteTransaction())
{
    if (m_outer)
        throw std::logic_error("A unit of work is already open on this connection");
    session.m_unit = m_tr.get();
}

TUnitOfWork::~TUnitOfWork()
{
    m_session.m_unit = m_outer;
}

void TUnitOfWork::Commit()
{
    m_tr->Commit();
    m_session.m_unit = m_outer;
}
