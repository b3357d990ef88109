/*
 * Builds the paths of one user's profile files from a folder and a user name, and finds or creates
 * that folder. Every path getter goes through FileNamed, so each returns empty when the folder or
 * user name is missing. ResetUserProfile deletes by the same pattern of user name plus dot.
 */
#include "core/settings/TProfile.h"

#include "platform/FileLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TProfile::TProfile(const QString& folder, const QString& userName)
    : m_folder(folder), m_userName(TFileLookup::BareFileName(userName))
{
}

QString TProfile::ResolveFolder(const QString& eClaimFolder, const QString& settingsFolder)
{
    if (eClaimFolder.isEmpty() || !QFileInfo(eClaimFolder).isDir())
        return {};
    // The e-claim folder's parent is tried first, then the settings folder. An existing Profiles
    // entry found there is reused, otherwise a new one is named. The first base where mkpath
    // succeeds gives the result.
    const QString parent = QFileInfo(QDir::cleanPath(eClaimFolder)).absolutePath();
    for (const QString& base : {parent, settingsFolder}) {
        if (base.isEmpty())
            continue;
        const QString existing = TFileLookup::FindFile(base, QStringLiteral("Profiles"));
        const QString folder =
            existing.isEmpty() ? QDir(base).filePath(QStringLiteral("Profiles")) : existing;
        if (QDir().mkpath(folder))
            return folder;
    }
    return {};
}

QString TProfile::FileNamed(const QString& suffix) const
{
    if (!IsAvailable())
        return {};
    return QDir(m_folder).filePath(m_userName + suffix);
}

QString TProfile::ProfileFile() const
{
    return FileNamed(QStringLiteral(".cfg"));
}

QString TProfile::LayoutFile(const QString& windowName) const
{
    // mid(3) drops the window's kind prefix: "frmClaims" gives "Claims"; a name of three
    // characters or fewer leaves nothing, so no file.
    const QString part = TFileLookup::BareFileName(windowName.mid(3));
    if (part.isEmpty())
        return {};
    return FileNamed(QLatin1Char('.') + part + QStringLiteral(".cfg"));
}

QString TProfile::CardLayoutFile(const QString& windowName) const
{
    const QString part = TFileLookup::BareFileName(windowName.mid(3));
    if (part.isEmpty())
        return {};
    return FileNamed(QLatin1Char('.') + part + QStringLiteral("Card.ini"));
}

QString TProfile::ToolbarFile() const
{
    return FileNamed(QStringLiteral(".bar"));
}

QString TProfile::RecentClientsFile() const
{
    return FileNamed(QStringLiteral(".mru"));
}

QString TProfile::CalendarResourcesFile() const
{
    return FileNamed(QStringLiteral(".CalendarResources.cfg"));
}

QStringList TProfile::ResetUserProfile() const
{
    QStringList failed;
    if (!IsAvailable())
        return failed;
    // The dot is what ends a user name in a profile file name; matching the bare prefix, as the Windows
    // build did, also took the files of every user whose name begins with this one.
    const QString prefix = m_userName + QLatin1Char('.');
    const QDir dir(m_folder);
    // Hidden and system entries are listed too, so they are also removed; files that cannot be
    // removed are collected and returned, not thrown.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (!entry.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (!QFile::remove(dir.filePath(entry)))
            failed.append(dir.filePath(entry));
    }
    return failed;
}
