#include "app/TProgramStart.h"

#include "app/TAppPaths.h"
#include "claims/ClaimRules.h"
#include "claims/ProviderRules.h"
#include "clients/ClientRules.h"
#include "clients/ClientSchema.h"
#include "clients/RecallRules.h"
#include "clinical/PtaSaveRules.h"
#include "devices/FittingRules.h"
#include "core/data/TDefaultValues.h"
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/messages/TMessenger.h"
#include "core/routines/ApplicationException.h"
#include "core/routines/TClientArchive.h"
#include "core/settings/ESettingsError.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsImage.h"
#include "core/settings/TProfile.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSmtpPassword.h"
#include "platform/FileLookup.h"
#include "platform/Folders.h"
#include "schema/TSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString Parent(const QString& folder)
{
    return TFolders::WithTrailingSeparator(QFileInfo(QDir::cleanPath(folder)).absolutePath());
}

bool MakeFolder(const QString& folder)
{
    return QDir().mkpath(folder);
}

} // namespace

TProgramStart::TProgramStart(TSettings& settings, TStartHooks hooks)
    : m_settings(settings), m_hooks(std::move(hooks))
{
}

TProgramStart::~TProgramStart()
{
    Finish();
    SetApplicationExceptionHandler({});
}

bool TProgramStart::IsAdministrator() const
{
    return TRights::IsPrivilegedLogin(m_login) || m_rights.IsAdministrator();
}

void TProgramStart::DeriveFolders()
{
    m_folders.Settings = TFolders::WithTrailingSeparator(m_settings.Folders().SettingsFolder);
    QDir::setCurrent(m_folders.Settings);
    m_folders.Temporary = TFolders::WithTrailingSeparator(QDir::tempPath());

    const TConnectionParams params = TAppPaths::DatabaseConnection(m_settings);
    m_folders.Database = TFolders::WithTrailingSeparator(QFileInfo(params.FilePath()).path());
    m_folders.TableSql = TFolders::WithTrailingSeparator(m_settings.ReadText(Setting::TableSQLDir));

    m_folders.EClaim = m_settings.ReadText(Setting::EClaimDir);
    const bool haveEClaim = MakeFolder(m_folders.EClaim);
    if (!haveEClaim)
        ShowMessageBox(
            QStringLiteral("Cannot create ") + m_folders.EClaim +
                QStringLiteral("\r\rPlease check the EClaim folder set in Tools|Options|Database && "
                               "Analysis!\rDO NOT ATTEMPT TO PROCESS ANY E-CLAIMS UNTIL THIS PROBLEM "
                               "HAS BEEN CORRECTED AND QUENVAR RESTARTED!\r\rUser settings will not be "
                               "saved or updated..."),
            TMessageKind::Error);
    const QString parent = Parent(m_folders.EClaim);

    m_folders.ClientArchive = parent + QStringLiteral("Client Archive");
    if (!MakeFolder(m_folders.ClientArchive)) {
        ShowMessageBox(QStringLiteral("Cannot create ") + parent + QStringLiteral("Client Archive\r\r") +
                           QStringLiteral("Archived client Data will be stored in ") + m_folders.Settings +
                           QStringLiteral("Client Archive"),
                       TMessageKind::Error);
        m_folders.ClientArchive = m_folders.Settings + QStringLiteral("Client Archive");
    }

    if (haveEClaim) {
        m_folders.Profile = parent + QStringLiteral("Profiles/");
        if (!MakeFolder(m_folders.Profile)) {
            ShowMessageBox(QStringLiteral("Cannot create ") + parent + QStringLiteral("Profiles\r\r") +
                               QStringLiteral("User Profile will be stored in ") + m_folders.Settings,
                           TMessageKind::Error);
            m_folders.Profile = m_folders.Settings + QStringLiteral("Profiles/");
            MakeFolder(m_folders.Profile);
        }
    }

    m_folders.Report = TFolders::WithTrailingSeparator(m_settings.ReadText(Setting::ReportDir));
    const QString custom = m_folders.Report + QStringLiteral("Quick Reports/Custom");
    if (QFileInfo::exists(m_folders.Report) && !MakeFolder(custom))
        ShowMessageBox(QStringLiteral("Cannot create ") + custom, TMessageKind::Error);
    m_folders.ScannedDocuments =
        TFolders::WithTrailingSeparator(m_settings.ReadText(Setting::ScannedDocsDir));
    if (!MakeFolder(m_folders.ScannedDocuments))
        ShowMessageBox(QStringLiteral("Cannot create ") + m_folders.ScannedDocuments, TMessageKind::Error);
}

bool TProgramStart::Connect()
{
    QString proposed = QStringLiteral("SYSDBA");
    if (!m_folders.Profile.isEmpty()) {
        // The profile file is named after the login, made safe as a file name.
        m_settings.SetProfile(m_folders.Profile, TFolders::LoginName());
        proposed = m_settings.ReadText(Setting::MainUserName);
        if (proposed.trimmed().isEmpty())
            proposed = QStringLiteral("SYSDBA");
        m_settings.Remove(Setting::ScheduleSelectedDayCount);
        m_settings.Remove(Setting::ScheduleView);
    }

    TConnectionParams params = TAppPaths::DatabaseConnection(m_settings);
    if (params.IsEmbedded()) {
        params.User = proposed.toUpper();
        params.Password = m_settings.ReadText(Setting::LocalPassword);
    } else {
        if (m_hooks.SplashText)
            m_hooks.SplashText(QString());
        const auto login = m_hooks.AskLogin ? m_hooks.AskLogin(proposed) : std::nullopt;
        params.User = login ? login->UserName.toUpper() : proposed.toUpper();
        params.Password = login ? login->Password : QString();
        if (m_hooks.SplashText)
            m_hooks.SplashText(QStringLiteral("Connecting to Database..."));
    }
    m_login = params.User;
    m_db = std::make_unique<TConnection>(params);
    // A new installation's own file is made on first start, as an empty practice.
    const bool creating = params.IsEmbedded() && !QFileInfo::exists(params.FilePath());
    try {
        if (creating) {
            const QString folder = QFileInfo(params.FilePath()).absolutePath();
            if (!MakeFolder(folder))
                throw std::runtime_error(
                    QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
            TSchema::CreateDatabase(*m_db);
        } else {
            m_db->Open();
        }
    } catch (const std::exception& error) {
        m_db.reset();
        if (!creating && dynamic_cast<const EDbError*>(&error)) {
            ShowMessageBox(QStringLiteral("Could not connect to Quenvar 5.0!\r\rPlease check your username "
                                          "and password and try again..."),
                           TMessageKind::Error, false, TAlignment::Centre);
            return false;
        }
        // Not the login but the making of a new practice file (or something unforeseen): say what stood in
        // the way.
        const EDbError* dbError = dynamic_cast<const EDbError*>(&error);
        ShowMessageBox(QStringLiteral("Could not %1 the database %2!\r\r%3")
                           .arg(creating ? QStringLiteral("create") : QStringLiteral("open"),
                                params.FilePath(),
                                dbError ? dbError->Text() : QString::fromUtf8(error.what())),
                       TMessageKind::Error, false, TAlignment::Centre);
        return false;
    }
    if (!m_folders.Profile.isEmpty()) {
        m_settings.WriteText(Setting::MainUserName, m_login.toUpper());
        try {
            m_settings.Save(TSettingsFile::Profile);
        } catch (const ESettingsError& error) {
            // The run needs no profile; only the user's layout is not kept.
            ShowMessageBox(error.Text() + QStringLiteral("\r\rUser settings will not be saved or updated..."),
                           TMessageKind::Warning);
        }
    }
    return true;
}

void TProgramStart::TakeRights()
{
    m_rights = m_data->RightsFor(m_login, m_settings);
    if (m_rights.IsPrivileged() || m_rights.Role().isEmpty())
        return;
    // The role's rights come only with a connection made under it.
    m_data.reset();
    TConnectionParams params = m_db->Params();
    params.Role = m_rights.Role();
    m_db->Close();
    m_db->SetParams(params);
    m_db->Open();
    MakeDataModule();
}

void TProgramStart::MakeDataModule()
{
    m_data = std::make_unique<TdmData>(*m_db, m_folders.TableSql);
    // The catalogue is this user's to keep, beside nothing shared: a copy is only ever a time saver.
    m_data->KeepCatalogueIn(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                            QStringLiteral("/quenvar"));
}

void TProgramStart::MoveLegacySmtpPassword()
{
    if (!m_settings.IsPresent(Setting::SmtpPassword))
        return;
    // An older installation kept the mail password scrambled in the practice settings, which every login
    // can read; it moves into this workstation's secret store and out of the file and its stored image.
    try {
        TSecretStore store(m_settings);
        if (TSmtpPassword(m_settings, store).MigrateLegacy())
            SaveSettingsImage(*m_db, m_settings);
    } catch (const ESettingsError& error) {
        ShowMessageBox(error.Text(), TMessageKind::Warning);
    }
}

bool TProgramStart::PrepareDatabase()
{
    TdmData& dm = *m_data;
    const QString defaults = TFileLookup::FindFile(m_folders.TableSql, QStringLiteral("Defaults.txt"));
    if (!defaults.isEmpty()) {
        try {
            dm.Session().Defaults() = TDefaultValues::FromFile(defaults);
        } catch (const std::exception& error) {
            // A list half read would give new rows some of the practice's values and not others.
            ShowMessageBox(QString::fromUtf8(error.what()) +
                               QStringLiteral("\r\rThe standard default values are used until \"") +
                               defaults + QStringLiteral("\" is corrected."),
                           TMessageKind::Warning);
        }
    }

    dm.BackupClientData = [this](qint64 key) {
        TClientArchive(*m_db, m_folders.ClientArchive, m_folders.Settings).BackupClientData(key);
    };
    dm.SplashVisible = m_hooks.SplashVisible;
    m_ptaRules = std::make_unique<TPtaSaveRules>(dm.Clients, dm.Reports, m_settings);
    m_ptaRules->Install(dm.Reports_PTA);
    m_providerRules = std::make_unique<TProviderRules>(dm, m_settings);
    m_providerRules->Install();
    m_claimRules = std::make_unique<TClaimRules>(dm, m_settings);
    m_claimRules->Install();
    m_fittingRules = std::make_unique<TFittingRules>(dm, m_settings);
    m_fittingRules->Install();
    m_recallRules = std::make_unique<TRecallRules>(dm);
    m_recallRules->Install();
    m_secrets = std::make_unique<TSecretStore>(m_settings);
    m_clientRules = std::make_unique<TClientRules>(dm, m_settings, *m_secrets);
    m_clientRules->Install();

    // Without a checked schema, the practice's settings and the shared datasets there is nothing a
    // screen could safely work on: a failure here ends the start.
    if (dm.CheckSchemaVersion() == TdmData::TStartUp::EndProgram)
        return false;
    // A database made before PDF passwords were sealed and the client search indexed gets both from the
    // one login that may alter its tables; for any other the passwords wait (saving one says why).
    if (m_rights.MayUpdateSchema() && ClientSchema::NeedsUpdate(*m_db)) {
        dm.Session().Release();
        ClientSchema::Update(*m_db);
        dm.Session().ForgetCatalogue();
    }
    dm.LoadPracticeSettings(m_settings);
    // The gate follows the practice's settings as the database holds them, not the workstation's copy.
    m_rights = TRights(m_rights.Login(), m_rights.Role(), m_settings);
    MoveLegacySmtpPassword();
    // PDF passwords an older installation stored as typed are sealed once the column can hold them.
    try {
        m_clientRules->Cipher().SealStoredPasswords(*m_db);
    } catch (const ESettingsError& error) {
        ShowMessageBox(error.Text(), TMessageKind::Warning);
    }
    if (m_hooks.SplashText)
        m_hooks.SplashText(QStringLiteral("Opening Tables..."));
    dm.OpenSharedDatasets(m_hooks.SplashProgress);
    // A user whose sites cannot be read must not be shown every site instead.
    dm.BuildLocationFilter(m_login);
    m_ready = true;
    dm.SeedReferenceRows(m_settings);
    return true;
}

bool TProgramStart::Run()
{
    SetApplicationExceptionHandler(
        [this](std::exception_ptr error) { ApplicationException(error, m_db.get()); });
    m_ready = false;
    DeriveFolders();
    if (!Connect())
        return false;
    MakeDataModule();
    try {
        TakeRights();
    } catch (const EDbError&) {
        Finish();
        ShowMessageBox(QStringLiteral("Could not connect to Quenvar 5.0!\r\rPlease check your username and "
                                      "password and try again..."),
                       TMessageKind::Error, false, TAlignment::Centre);
        return false;
    }
    // From here on a failure is reported; the start goes on only when what the screens need is there.
    try {
        if (!PrepareDatabase()) {
            Finish();
            return false;
        }
    } catch (const ESilentAbort&) {
    } catch (const std::exception& error) {
        const QString text =
            dynamic_cast<const EDbError*>(&error)   ? static_cast<const EDbError&>(error).Text()
            : dynamic_cast<const ERefusal*>(&error) ? static_cast<const ERefusal&>(error).Text()
                                                    : QString::fromStdString(error.what());
        if (m_hooks.SplashVisible)
            m_hooks.SplashVisible(false);
        ShowMessageBox(QStringLiteral("Error connecting to Quenvar 5.0!\r(") + text +
                           QStringLiteral(")\r\rPlease contact your database administrator..."),
                       TMessageKind::Error);
    }
    if (!m_ready) {
        Finish();
        return false;
    }
    if (m_hooks.SplashText)
        m_hooks.SplashText(QStringLiteral("Please wait..."));
    return m_db && m_db->IsOpen();
}

void TProgramStart::Finish()
{
    m_fittingRules.reset();
    m_recallRules.reset();
    m_claimRules.reset();
    m_providerRules.reset();
    m_ptaRules.reset();
    m_clientRules.reset();
    m_data.reset();
    m_secrets.reset();
    if (m_db && m_db->IsOpen()) {
        try {
            m_db->Close();
        } catch (...) {
        }
    }
    m_db.reset();
    if (m_resetProfile && !m_folders.Profile.isEmpty()) {
        m_resetProfile = false;
        const QStringList kept = TProfile(m_folders.Profile, TFolders::LoginName()).ResetUserProfile();
        if (!kept.isEmpty())
            ShowMessageBox(QStringLiteral("These preference files could not be deleted:\r") +
                               kept.join(QLatin1Char('\r')),
                           TMessageKind::Warning);
    }
}
