/*
 * Works out where the program, its shared files, per-user data and settings live, and the login
 * and host names. ResolveSettingsFolder takes the first of the chosen folder and the
 * installation's folder that holds the connection file, which it finds without regard to case
 * through TFileLookup. When neither holds it, it falls back to the user's configuration folder.
 * The four-argument form takes the folders as inputs, and the one-argument form fills them in from
 * this system.
 */
#include "platform/Folders.h"

#include "platform/FileLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

QString Created(const QString& path)
{
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}

bool HoldsConnectionFile(const QString& folder)
{
    return !folder.isEmpty() &&
           !TFileLookup::FindFile(folder, QLatin1String(TFolders::ConnectionFileName)).isEmpty();
}

} // namespace

QString TFolders::ProgramFolder()
{
    // Without an application object there is no program path to ask for, so the current folder is
    // used.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString TFolders::ProgramDataFolder()
{
    const QString program = ProgramFolder();
    // A program in /usr/bin gives /usr/share/quenvar.
    const QString shared = QDir::cleanPath(program + QStringLiteral("/../share/quenvar"));
    if (QFileInfo(program).fileName() == QLatin1String("bin") && QFileInfo(shared).isDir())
        return shared;
    return program;
}

QString TFolders::UserDataFolder()
{
    return Created(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                   QStringLiteral("/quenvar"));
}

QString TFolders::UserConfigFolder()
{
    return Created(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                   QStringLiteral("/quenvar"));
}

QString TFolders::TempFolder()
{
    return QDir::tempPath();
}

QString TFolders::ResolveSettingsFolder(const QString& firstArgument, const QString& currentFolder,
                                        const QString& programDataFolder, const QString& userConfigFolder)
{
    const QString chosen = firstArgument.isEmpty() ? currentFolder : firstArgument;
    // The chosen folder is tried before the installation's folder.
    for (const QString& folder : {chosen, programDataFolder}) {
        if (HoldsConnectionFile(folder))
            return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    }
    // Returned whether or not it holds a connection file.
    return QDir::cleanPath(userConfigFolder);
}

QString TFolders::ResolveSettingsFolder(const QString& firstArgument)
{
    // The arguments are evaluated first, so UserConfigFolder creates the configuration folder even
    // when another folder is chosen.
    return ResolveSettingsFolder(firstArgument, QDir::currentPath(), ProgramDataFolder(), UserConfigFolder());
}

bool TFolders::IsMissingFolder(const QString& argument)
{
    return !argument.isEmpty() && !QFileInfo(argument).isDir();
}

QString TFolders::LoginName()
{
    // USER comes first, then USERNAME, and on Unix the account of the effective user id.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
#ifdef Q_OS_UNIX
    if (name.isEmpty()) {
        if (const passwd* entry = getpwuid(geteuid()))
            name = QString::fromLocal8Bit(entry->pw_name);
    }
#endif
    // Reduced to a bare file name, so "DOMAIN\jo" becomes "jo"; an empty result becomes "user".
    name = TFileLookup::BareFileName(name);
    return name.isEmpty() ? QStringLiteral("user") : name;
}

QString TFolders::HostName()
{
    return QSysInfo::machineHostName();
}

QString TFolders::WithTrailingSeparator(const QString& folder)
{
    // An empty folder stays empty rather than becoming "/".
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}
