#pragma once

#include <QString>

// Where things live on this system, standing in for the Windows build's program folder, "C:\Corvanel"
// defaults and Windows user name.
class TFolders
{
public:
    static constexpr const char* ConnectionFileName = "Firebird.ini";

    // The folder of the program file.
    static QString ProgramFolder();
    // The installation's own files (Tables, Reports, ...): <prefix>/share/quenvar when the program runs from
    // <prefix>/bin and that folder exists, else the program folder.
    static QString ProgramDataFolder();
    // Per-user data and configuration (the XDG folders), created when missing.
    static QString UserDataFolder();
    static QString UserConfigFolder();
    // The user's temporary folder; client data goes into a TPrivateTempDir inside it, never loose.
    static QString TempFolder();

    // The settings folder: the first command-line argument when given, else the current folder; when
    // that folder holds no connection file, the installation's folder; and when that holds none either
    // (its folder is not writable on this system), the user's configuration folder.
    static QString ResolveSettingsFolder(const QString& firstArgument, const QString& currentFolder,
                                         const QString& programDataFolder, const QString& userConfigFolder);
    static QString ResolveSettingsFolder(const QString& firstArgument);
    // Whether a first argument names a folder that is not there (a file is no folder either). The rule above
    // would quietly fall back to the default settings and open another database, so the programs refuse
    // such an argument instead; an empty argument is no argument and so not missing.
    static bool IsMissingFolder(const QString& argument);

    // The login name, standing in for the Windows user name (profile file names begin with it); always
    // usable as a file name.
    static QString LoginName();
    static QString HostName();

    static QString WithTrailingSeparator(const QString& folder);
};
