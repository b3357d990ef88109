#pragma once

#include "core/dm/TPracticeOptions.h"
#include "core/rights/TRights.h"

#include <QString>
#include <functional>

class TClientData;
class TCodeLists;
class TDataset;
class TConnection;
class TDataSession;
class TDatasetRegistry;
class TReportData;
class TSettings;

// The data module's start on an open connection, step by step as the program runs them: the login's
// rights, the schema's version and its updates, the practice's settings and options, the shared
// datasets, the user's locations and the reference rows a new practice needs. It keeps what the
// steps established for the rest of the run.
class TdmStartup
{
public:
    // What the start-up should do after a step. UpdateFailed: the update was rolled back and said so;
    // the start goes on, but no later update may build on it.
    enum class TStartUp { Continue, EndProgram, UpdateFailed };

    // `tableSqlFolder` is the module's, read at each step (it may change between them).
    TdmStartup(TConnection& db, TDataSession& session, const TDatasetRegistry& registry, TClientData& clients,
               TReportData& reports, TCodeLists& lists, const QString& tableSqlFolder);

    // The login's rights: its role from `Roles`, whether rights are in force and the password gate from
    // the settings.
    TRights RightsFor(const QString& login, const TSettings& settings);
    TStartUp CheckSchemaVersion();
    TStartUp UpdateDatabaseSchema(const QString& version);
    // Schema versions compare part by part as numbers ("5.0.10.1" is after "5.0.9.2"): negative, 0 or
    // positive as a is before, the same as or after b.
    static int CompareVersions(const QString& a, const QString& b);
    void LoadPracticeSettings(TSettings& settings);
    // The practice-wide options again, after the practice's settings were saved during the run.
    void ReadOptions(TSettings& settings);
    // The practice's word lists and speech units become the defaults of new speech records (empty:
    // unchanged).
    void ApplySpeechDefaults(const QString& wordLists, const QString& speechDb);
    // The datasets opened at start (PMI only when the practice uses it).
    QList<TDataset*> OpenAtStart() const;
    void OpenSharedDatasets(const std::function<void(int done, int total)>& progress = {});
    QString BuildLocationFilter(const QString& login);
    void SeedReferenceRows(TSettings& settings);

    // Hides the start-up's splash while the schema update asks or reports, and shows it again after.
    std::function<void(bool visible)> SplashVisible;

    QString DatabaseVersion() const { return m_databaseVersion; }
    QString LocationFilter() const { return m_locationFilter; }
    bool UserAccessExists() const { return m_userAccessExists; }
    const TPracticeOptions& Options() const { return m_options; }

private:
    QString LoginName() const;

    TConnection& m_db;
    TDataSession& m_session;
    const TDatasetRegistry& m_registry;
    TClientData& m_clients;
    TReportData& m_reports;
    TCodeLists& m_lists;
    const QString& m_tableSqlFolder;

    QString m_databaseVersion;
    QString m_locationFilter;
    bool m_userAccessExists = false;
    TPracticeOptions m_options;
};
