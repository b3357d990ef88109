#pragma once

#include <QString>

// The folders the settings files and path defaults hang off, fixed at start.
struct TSettingsFolders
{
    QString ProgramFolder;  // the installation's files (Tables, Reports)
    QString SettingsFolder; // holds "Firebird.ini" and "Quenvar5.ini"
    QString UserDataFolder; // the user's own data, where the Windows build used "C:\Corvanel"
    QString ProfileFolder;  // the user's profile files; empty when there is none
    QString UserName;       // the login name that profile file names begin with

    // The folders of this run: the program's, the one `firstArgument` selects, the user's; no profile yet.
    static TSettingsFolders ForThisRun(const QString& firstArgument);
};
