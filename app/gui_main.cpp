#include "app/TAppPaths.h"
#include "app/TMainWindowStub.h"
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/settings/TSettings.h"
#include "platform/Folders.h"
#include "schema/TSchema.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenvar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quenvar 5.0"));

    // On SIGINT or SIGTERM the database library closes every connection; the program then ends too.
    TFirebird::OnSignalShutdown(
        [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });

    int rc = 1;
    {
        // The first argument, when given, is the folder that holds the settings files. A folder that
        // is not there is a mistake, not a reason to open some other database.
        const QString settingsFolder = QApplication::arguments().value(1);
        if (TFolders::IsMissingFolder(settingsFolder)) {
            QMessageBox::critical(
                nullptr, QStringLiteral("Quenvar 5.0"),
                QStringLiteral("The settings folder %1 does not exist.").arg(settingsFolder));
            TFirebird::Shutdown();
            return 1;
        }
        const TSettings settings(TSettingsFolders::ForThisRun(settingsFolder));
        const TConnectionParams params = TAppPaths::DatabaseConnection(settings);
        TConnection db(params);
        try {
            if (params.IsEmbedded() && !QFileInfo::exists(params.FilePath())) {
                QDir().mkpath(QFileInfo(params.FilePath()).absolutePath());
                TSchema::CreateDatabase(db);
            } else {
                db.Open();
            }
        } catch (const EDbError& error) {
            QMessageBox::critical(nullptr, QStringLiteral("Quenvar 5.0"),
                                  QString(error.Text()).replace(u'\r', u'\n'));
            TFirebird::Shutdown();
            return 1;
        }
        qInfo().noquote() << QStringLiteral("Quenvar: working on the database %1").arg(params.Database);
        TMainWindowStub window(db);
        window.show();
        rc = app.exec();
        db.Close();
    }
    TFirebird::Shutdown();
    return rc;
}
