#pragma once

#include <QString>
#include <QStringList>

// The user's files in the profile folder, all named after the user: the settings file "clerk.cfg", a layout
// file per window ("clerk.Claims.cfg" for frmClaims), the toolbar layout "clerk.bar", the recent clients
// "clerk.mru" and the calendar's resource layout "clerk.CalendarResources.cfg".
class TProfile
{
public:
    TProfile() = default;
    TProfile(const QString& folder, const QString& userName);

    // The profile folder: "Profiles" beside the e-claim folder, else in the settings folder, created when
    // missing; empty (no profile) when the e-claim folder does not exist or neither can be created.
    static QString ResolveFolder(const QString& eClaimFolder, const QString& settingsFolder);

    bool IsAvailable() const { return !m_folder.isEmpty() && !m_userName.isEmpty(); }
    QString Folder() const { return m_folder; }
    QString UserName() const { return m_userName; }

    QString ProfileFile() const;
    // The window's name loses its first three characters (its kind prefix): frmClaims gives
    // "clerk.Claims.cfg".
    QString LayoutFile(const QString& windowName) const;
    // A record card's own layout beside it: frmClaims gives "clerk.ClaimsCard.ini".
    QString CardLayoutFile(const QString& windowName) const;
    QString ToolbarFile() const;
    QString RecentClientsFile() const;
    QString CalendarResourcesFile() const;

    // Deletes the user's own files: those whose names begin with the user name and a dot. Another user
    // whose name merely begins the same way ("clerk2" beside "clerk") keeps every file. Returns the files
    // that could not be deleted.
    QStringList ResetUserProfile() const;

private:
    QString FileNamed(const QString& suffix) const;

    QString m_folder;
    QString m_userName;
};
