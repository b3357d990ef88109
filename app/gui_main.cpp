#include "app/MainForm.h"
#include "app/TProgramStart.h"
#include "core/db/TConnection.h"
#include "core/settings/TProfile.h"
#include "core/settings/TSettings.h"
#include "core/ui/DatabaseLoginDialog.h"
#include "core/ui/SplashForm.h"
#include "core/ui/TDialogMessenger.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef QUENVAR_PRODUCT_VERSION
#define QUENVAR_PRODUCT_VERSION "5.0"
#endif

int main(int argc, char* argv[])
{
    // Asked before any window or database: the version alone, on standard output.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Quenvar %s\n", QUENVAR_PRODUCT_VERSION);
            return 0;
        }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(QUENVAR_PRODUCT_VERSION));
    QApplication::setApplicationName(QStringLiteral("Quenvar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quenvar 5.0"));

    // On SIGINT or SIGTERM the database library closes every connection; the program then ends too.
    TFirebird::OnSignalShutdown(
        [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
    // The library does not always get as far as telling us; the signal itself is noted at once.
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, [] {
        if (TFirebird::StopRequested())
            QCoreApplication::quit();
    });
    stopWatch.start(200);

    TDialogMessenger messenger;
    TMessengerScope messages(messenger);
    int rc = 1;
    bool resetPreferences = false;
    {
        // The first argument, when given, is the folder that holds the settings files. A folder that
        // is not there is a mistake, not a reason to open some other database.
        const QString settingsFolder = QApplication::arguments().value(1);
        if (TFolders::IsMissingFolder(settingsFolder)) {
            ShowMessageBox(QStringLiteral("The settings folder %1 does not exist.").arg(settingsFolder),
                           TMessageKind::Error);
            TFirebird::Shutdown();
            return 1;
        }
        TSettings settings(TSettingsFolders::ForThisRun(settingsFolder));

        TfrmSplash splash;
        splash.ShowNow();
        TStartHooks hooks;
        hooks.SplashText = [&splash](const QString& text) { splash.SetText(text); };
        hooks.SplashVisible = [&splash](bool visible) { visible ? splash.ShowNow() : splash.HideNow(); };
        hooks.SplashProgress = [&splash](int done, int total) {
            if (done <= 1)
                splash.SetSteps(total);
            if (done > 0)
                splash.Step();
        };
        hooks.AskLogin = [&splash](const QString& proposed) -> std::optional<TStartHooks::TLogin> {
            splash.HideNow();
            const TdlgDatabaseLogin::TAnswer answer = TdlgDatabaseLogin::Ask(proposed);
            splash.ShowNow();
            if (!answer.Accepted)
                return std::nullopt;
            return TStartHooks::TLogin{answer.UserName, answer.Password};
        };

        TProgramStart start(settings, hooks);
        const bool connected = start.Run();
        splash.hide();
        if (connected && !TFirebird::StopRequested()) {
            qInfo().noquote() << QStringLiteral("Quenvar: working on the database %1")
                                     .arg(start.Connection().Params().Database);
            TMainContext context;
            context.Data = &start.Data();
            context.Db = &start.Connection();
            context.Settings = &settings;
            context.Login = start.Login();
            context.Administrator = start.IsAdministrator();
            context.PowerUser = start.IsPowerUser();
            context.SettingsFolder = start.Folders().Settings;
            context.ProfileFolder = start.Folders().Profile;
            context.ReportFolder = start.Folders().Report;
            context.EClaimFolder = start.Folders().EClaim;
            context.DatabasePath = start.Connection().Params().Database;
            context.ClientRules = start.ClientRules();
            context.Rights = &start.UserRights();
            context.Secrets = start.Secrets();
            TfrmMain window(context);
            messenger.SetMainWindow(&window);
            messenger.SetProgressHandler({});
            window.show();
            rc = app.exec();
            messenger.SetMainWindow(nullptr);
            resetPreferences = window.PreferencesReset();
        }
        if (TFirebird::StopRequested()) {
            // Stopped by a signal: everything saved is committed, and the library is shutting down
            // (or failed to) on its own threads. Any further call into it can hang or crash, and so
            // can the clean-up of a normal exit: end the process here.
            std::fflush(nullptr);
            std::_Exit(rc);
        }
        start.Finish();
        // "Default Preferences": the user's own files go once nothing of this run writes them again.
        if (resetPreferences)
            TProfile(start.Folders().Profile, settings.Folders().UserName).ResetUserProfile();
    }
    TFirebird::Shutdown();
    return rc;
}
