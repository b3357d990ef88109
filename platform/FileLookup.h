#pragma once

#include <QString>
#include <QStringList>

// File names in settings, query files and outside data were written on Windows, where "ECLAIMS.TXT" and
// "eclaims.txt" are one file. Every lookup of such a name goes through here.
class TFileLookup
{
public:
    // The existing file or folder `name` in `folder`, matched without regard to case (an exact match wins
    // when the folder holds several spellings); empty when there is none.
    static QString FindFile(const QString& folder, const QString& name);
    // A relative path written with either separator ("Reminders\Message.txt"), resolved one component at
    // a time; empty when a component is missing. "." and ".." components are refused.
    static QString FindPath(const QString& base, const QString& relativePath);
    // The files in `folder` whose names match a Windows wildcard pattern ("*.RTM", "Z1?.xml", "*.*"),
    // without regard to case, sorted by name without regard to case. Folders are not listed.
    static QStringList Glob(const QString& folder, const QString& pattern);
    static bool MatchesWildcard(const QString& name, const QString& pattern);
    // A path that came from data reduced to its bare file name: whatever it named, it can only name a
    // file in the folder the caller chooses. Empty for "", "." and "..".
    static QString BareFileName(const QString& path);
    // The path of a bare file name inside folder, whatever characters the name holds.
    static QString InFolder(const QString& folder, const QString& bareName);
};
