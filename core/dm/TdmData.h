#pragma once

#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/dm/TCatalogueCache.h"
#include "core/dm/TClientData.h"
#include "core/dm/TCodeLists.h"
#include "core/dm/TDatasetRegistry.h"
#include "core/dm/TDatasetRules.h"
#include "core/dm/TPracticeOptions.h"
#include "core/dm/TReportData.h"
#include "core/dm/TScheduleData.h"
#include "core/dm/TWorkingQueries.h"
#include "core/dm/TdmStartup.h"
#include "core/rights/TRights.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TConnection;
class TMainWindowLink;
class TSettings;

// What the parts of the data module are built on, so it comes first among its bases: the one
// connection, the session every dataset reads and writes through, and the registry the parts declare
// their datasets in.
class TdmCore
{
protected:
    explicit TdmCore(TConnection& db);
    TConnection& m_db;
    TDataSession m_session;
    TDatasetRegistry m_registry;
};

// The data module: every shared dataset of the run over the one connection, the rules that hold
// wherever those tables are edited, and the start-up steps that need an open connection.
//
// Its datasets come from its parts, each of which a screen can be handed alone: the client data, the
// report data, the code lists, the schedule and the working queries. A screen reaches a dataset as a
// member of the module all the same (`dm.Clients`, `dm.Reports_PTA`). The start-up steps are
// `TdmStartup`'s; the module passes them on.
class TdmData : public QObject,
                private TdmCore,
                public TClientData,
                public TReportData,
                public TCodeLists,
                public TScheduleData,
                public TWorkingQueries
{
    Q_OBJECT

public:
    using TStartUp = TdmStartup::TStartUp;

    TdmData(TConnection& db, const QString& tableSqlFolder, QObject* parent = nullptr);
    ~TdmData() override;

    TDataSession& Session() { return m_session; }
    TDatasetRules& Rules() { return m_rules; }
    QString TableSqlFolder() const { return m_tableSqlFolder; }
    void SetTableSqlFolder(const QString& folder);
    // Keeps the catalogue in a file of `folder` between runs (see TCatalogueCache); before the first
    // dataset opens. An empty folder reads it from the database every time.
    void KeepCatalogueIn(const QString& folder);
    QString CatalogueFile() const { return m_catalogueCache ? m_catalogueCache->FilePath() : QString(); }

    // The parts, for a screen or flow that needs one of them alone.
    TClientData& ClientData() { return *this; }
    TReportData& ReportData() { return *this; }
    TCodeLists& CodeLists() { return *this; }
    TScheduleData& ScheduleData() { return *this; }
    TWorkingQueries& WorkingQueries() { return *this; }
    TdmStartup& Startup() { return m_startup; }

    // Throws std::invalid_argument for a name that is not a dataset of the module.
    TDataset& Dataset(const QString& name);
    QList<TDataset*> Datasets() const { return m_registry.All(); }
    // The datasets opened at start (PMI only when the practice uses it).
    QList<TDataset*> OpenAtStart() const { return m_startup.OpenAtStart(); }

    // Wired by the program: the client archive writer and the main window once it exists.
    std::function<void(qint64 clientKey)> BackupClientData;
    void SetMainWindow(TMainWindowLink* link) { m_mainWindow = link; }
    // The client export archives the client itself; this spares the next deletion its archive.
    void SkipArchiveOnce() { m_skipArchiveOnce = true; }

    // Start-up, on an open connection (TdmStartup).
    // The server administrator and the service account: administrators whatever their roles.
    static bool IsPrivilegedLogin(const QString& login) { return TRights::IsPrivilegedLogin(login); }
    TRights RightsFor(const QString& login, const TSettings& settings)
    {
        return m_startup.RightsFor(login, settings);
    }
    TStartUp CheckSchemaVersion() { return m_startup.CheckSchemaVersion(); }
    TStartUp UpdateDatabaseSchema(const QString& version) { return m_startup.UpdateDatabaseSchema(version); }
    static int CompareVersions(const QString& a, const QString& b)
    {
        return TdmStartup::CompareVersions(a, b);
    }
    void LoadPracticeSettings(TSettings& settings) { m_startup.LoadPracticeSettings(settings); }
    void ReadPracticeOptions(TSettings& settings) { m_startup.ReadOptions(settings); }
    void ApplySpeechDefaults(const QString& wordLists, const QString& speechDb)
    {
        m_startup.ApplySpeechDefaults(wordLists, speechDb);
    }
    void OpenSharedDatasets(const std::function<void(int done, int total)>& progress = {})
    {
        m_startup.OpenSharedDatasets(progress);
    }
    QString BuildLocationFilter(const QString& login) { return m_startup.BuildLocationFilter(login); }
    void SeedReferenceRows(TSettings& settings) { m_startup.SeedReferenceRows(settings); }

    // Run-wide values the start-up established.
    QString DatabaseVersion() const { return m_startup.DatabaseVersion(); }
    QString LocationFilter() const { return m_startup.LocationFilter(); }
    bool UserAccessExists() const { return m_startup.UserAccessExists(); }
    const TPracticeOptions& Options() const { return m_startup.Options(); }
    bool UsePMI() const { return Options().UsePMI; }
    bool UseCVP() const { return Options().UseCVP; }
    bool PlainText() const { return Options().PlainText; }
    QString DefaultQuickForm() const { return Options().DefaultQuickForm; }
    QString DefaultQuickReport() const { return Options().DefaultQuickReport; }
    QString QBXMLVersion() const { return Options().QBXMLVersion; }
    QString QBConnectionString() const { return Options().QBConnectionString; }
    QString WordLists() const { return Options().WordLists; }
    QString SpeechDB() const { return Options().SpeechDB; }

private:
    void InstallEvents();

    // Events of the module (TdmDataEvents.cpp).
    void ClientsBeforeDelete(TDataset& dataset);
    void ClientsAfterDelete(TDataset& dataset);
    void ClientsAfterScroll(TDataset& dataset);
    void DevicesBeforeDelete(TDataset& dataset);
    void ReportsBeforeEdit(TDataset& dataset);
    void Noise_SurveysAfterInsert(TDataset& dataset);
    void Noise_SurveysBeforePost(TDataset& dataset);
    void PMIBeforePost(TDataset& dataset);
    void Address_BookBeforePost(TDataset& dataset);
    void Address_BookAfterPost(TDataset& dataset);
    void CompaniesAfterPost(TDataset& dataset);
    void PractitionersAfterPost(TDataset& dataset);
    void SitesAfterPost(TDataset& dataset);
    void eClaims_LogBeforeEdit(TDataset& dataset);
    void eClaims_LogBeforeDelete(TDataset& dataset);
    void dsDocumentsDataChange(TDataset& dataset, TField* field);
    void dsItemsDataChange(TDataset& dataset, TField* field);

    QString m_tableSqlFolder;
    std::unique_ptr<TCatalogueCache> m_catalogueCache;
    TdmStartup m_startup;
    TDatasetRules m_rules;
    std::vector<TEventToken> m_ruleTokens;
    TMainWindowLink* m_mainWindow = nullptr;
    bool m_skipArchiveOnce = false;
    QString m_deletedListName;

public:
    // Hides the start-up's splash while the schema update asks or reports, and shows it again after.
    std::function<void(bool visible)>& SplashVisible = m_startup.SplashVisible;
};
