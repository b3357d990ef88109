/*
 * Builds the data module over one connection. TdmCore is the first base after QObject, so the
 * session and registry exist before the parts declare their datasets through them, and the table
 * rules reach the session before any part does so. The destructor closes every registered dataset
 * in reverse order, then releases the session and detaches the catalogue store. The catalogue
 * cache is owned here and only lent to the session as a raw pointer.
 */
#include "core/dm/TdmData.h"

#include "core/db/TConnection.h"
#include "core/dm/TableRules.h"

#include <stdexcept>

namespace {

// Appends a slash only to a non-empty folder that lacks one, so file names can be joined directly:
// "sql" becomes "sql/", while "" and "sql/" stay as they are.
QString Slashed(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

TdmCore::TdmCore(TConnection& db) : m_db(db), m_session(db)
{
    // The session learns this database's conventions before any part declares a dataset.
    DeclareTableRules(m_session);
}

TdmData::TdmData(TConnection& db, const QString& tableSqlFolder, QObject* parent)
    : QObject(parent), TdmCore(db), TClientData(m_session, m_registry),
      TReportData(m_session, m_registry, Clients), TCodeLists(m_session, m_registry),
      TScheduleData(m_session, m_registry), TWorkingQueries(m_session, m_registry),
      m_tableSqlFolder(Slashed(tableSqlFolder)),
      m_startup(db, m_session, m_registry, *this, *this, *this, m_tableSqlFolder)
{
    setObjectName(QStringLiteral("dmData"));
    m_rules.SetClients(&Clients);
    m_rules.SetReports(&Reports);
    InstallEvents();
}

TdmData::~TdmData()
{
    // Details first, so that no master closes under an open detail.
    const QList<TDataset*>& all = m_registry.All();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        (*it)->Close();
    m_session.Release();
    m_session.SetCatalogueStore(nullptr);
}

void TdmData::SetTableSqlFolder(const QString& folder)
{
    m_tableSqlFolder = Slashed(folder);
}

void TdmData::KeepCatalogueIn(const QString& folder)
{
    // The session lets go of the old cache before it is destroyed, so it never points at a freed
    // one, even when the new folder is empty.
    m_session.SetCatalogueStore(nullptr);
    m_catalogueCache.reset();
    if (folder.isEmpty())
        return;
    m_catalogueCache = std::make_unique<TCatalogueCache>(TCatalogueCache::FileFor(folder, m_db.Params()));
    m_session.SetCatalogueStore(m_catalogueCache.get());
}

TDataset& TdmData::Dataset(const QString& name)
{
    TDataset* dataset = m_registry.Find(name);
    if (!dataset)
        throw std::invalid_argument(("No dataset " + name).toStdString());
    return *dataset;
}
