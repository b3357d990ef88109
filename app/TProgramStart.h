#pragma once

#include "core/dm/TdmData.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TConnection;
class TSettings;
class TPtaSaveRules;
class TProviderRules;
class TClaimRules;
class TFittingRules;
class TRecallRules;
class TClientRules;
class TSecretStore;

// The folders and values a run derives from "Firebird.ini" before it connects.
struct TRunFolders
{
    QString Settings;
    QString Temporary;
    QString Database;
    QString TableSql; // ends with "/"
    QString EClaim;
    QString ClientArchive;
    QString Profile; // ends with "/"; empty when the e-claim folder is missing
    QString Report;
    QString ScannedDocuments; // ends with "/"
};

// What the start-up needs from the screen: the splash and the database login dialog. The desktop
// program gives its windows; tests give scripts.
struct TStartHooks
{
    std::function<void(const QString& text)> SplashText;
    std::function<void(bool visible)> SplashVisible;
    std::function<void(int done, int total)> SplashProgress;
    struct TLogin
    {
        QString UserName;
        QString Password;
    };
    // Accepted: what was typed; cancelled: nullopt (the proposed name and no password are tried).
    std::function<std::optional<TLogin>(const QString& proposedUserName)> AskLogin;
};

// The start of a run, from the settings folder to the open shared datasets: derives the folders, logs
// in, takes the rights, brings the schema up to date, loads the practice's settings, opens the data
// module. Ends with the connection open, or closed when the program must end.
class TProgramStart
{
public:
    TProgramStart(TSettings& settings, TStartHooks hooks);
    ~TProgramStart();

    // True when the database is connected and the main window may be shown.
    bool Run();

    const TRunFolders& Folders() const { return m_folders; }
    QString Login() const { return m_login; }
    bool IsAdministrator() const;
    bool IsPowerUser() const { return m_rights.IsPowerUser(); }
    // What the login may do, for the whole run.
    const TRights& UserRights() const { return m_rights; }
    TConnection& Connection() { return *m_db; }
    TdmData& Data() { return *m_data; }
    // The client record's rules, for the main window to give its hooks to.
    TClientRules* ClientRules() { return m_clientRules.get(); }
    // This workstation's secrets (the mail password, the support account's password); null before Run.
    TSecretStore* Secrets() { return m_secrets.get(); }

    // Ends the run's use of the database: datasets closed, connection closed; then, when the user asked
    // for the program's default preferences, the user's profile files are deleted.
    void Finish();
    // "Default Preferences": the profile is not kept past this run.
    void ResetProfileAtFinish() { m_resetProfile = true; }

private:
    void DeriveFolders();
    bool Connect();
    void MakeDataModule();
    void TakeRights();
    void MoveLegacySmtpPassword();
    bool PrepareDatabase();

    TSettings& m_settings;
    TStartHooks m_hooks;
    TRunFolders m_folders;
    QString m_login = QStringLiteral("SYSDBA");
    TRights m_rights;
    bool m_resetProfile = false;
    std::unique_ptr<TConnection> m_db;
    std::unique_ptr<TdmData> m_data;
    std::unique_ptr<TPtaSaveRules> m_ptaRules;
    // The schema is checked, the practice's settings read and the shared datasets open.
    bool m_ready = false;
    std::unique_ptr<TProviderRules> m_providerRules;
    std::unique_ptr<TClaimRules> m_claimRules;
    std::unique_ptr<TFittingRules> m_fittingRules;
    std::unique_ptr<TRecallRules> m_recallRules;
    std::unique_ptr<TSecretStore> m_secrets;
    std::unique_ptr<TClientRules> m_clientRules;
};
