/*
 * Finds files by Windows rules on a file system that tells case apart. FindFile tries the exact
 * name first and then compares the case-folded names of the folder's entries. FindPath walks a
 * relative path through FindFile one component at a time, so the case of each folder is matched
 * separately. Glob lists the files of a folder and filters them through MatchesWildcard, whose
 * recursive MatchFrom handles * and ?. BareFileName and InFolder reduce a path taken from data to
 * a name and join it to a folder as text.
 */
#include "platform/FileLookup.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Matches name from index n against pattern from index p, case-folded: ? takes exactly one
// character and * takes any run of characters, the empty one included. For example, "Z1?.xml"
// matches "z1a.XML", but "*.RTM" does not match "A.RTM.BAK".
bool MatchFrom(const QString& name, qsizetype n, const QString& pattern, qsizetype p)
{
    while (p < pattern.size()) {
        const QChar pc = pattern[p];
        if (pc == u'*') {
            // A run of stars acts as one star; a star that ends the pattern matches whatever is
            // left of the name.
            while (p < pattern.size() && pattern[p] == u'*')
                ++p;
            if (p == pattern.size())
                return true;
            // k goes up to name.size() so that the star may also match nothing at the end.
            for (qsizetype k = n; k <= name.size(); ++k) {
                if (MatchFrom(name, k, pattern, p))
                    return true;
            }
            return false;
        }
        if (n >= name.size())
            return false;
        if (pc != u'?' && pc.toCaseFolded() != name[n].toCaseFolded())
            return false;
        ++n;
        ++p;
    }
    // With the pattern used up, only a fully used name is a match.
    return n == name.size();
}

QString CaseFoldedName(const QString& text)
{
    return text.toCaseFolded();
}

} // namespace

QString TFileLookup::FindFile(const QString& folder, const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    if (name.contains(u'/') || name.contains(u'\\'))
        return FindPath(folder, name);
    const QDir dir(folder);
    // The exact spelling is tried first, so it wins over other case variants.
    if (QFileInfo::exists(InFolder(folder, name)))
        return InFolder(folder, name);
    const QString wanted = CaseFoldedName(name);
    // When several entries fold to the same name, the first one in QDir's name order is returned.
    const QStringList entries = dir.entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (CaseFoldedName(entry) == wanted)
            return InFolder(folder, entry);
    }
    return {};
}

QString TFileLookup::FindPath(const QString& base, const QString& relativePath)
{
    QString path = base;
    // Backslashes become slashes, and doubled separators are dropped, so "a\\b//c" yields a, b and
    // c.
    const QStringList parts = QString(relativePath).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    for (const QString& part : parts) {
        // Refused so that the walk can never leave base.
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
        // Each component is looked up in the folder found so far, in whatever case that folder has
        // it.
        path = FindFile(path, part);
        if (path.isEmpty())
            return {};
    }
    return path;
}

bool TFileLookup::MatchesWildcard(const QString& name, const QString& pattern)
{
    // Windows lets "*.*" match names without a dot as well.
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    return MatchFrom(name, 0, pattern, 0);
}

QStringList TFileLookup::Glob(const QString& folder, const QString& pattern)
{
    const QDir dir(folder);
    QStringList matches;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (MatchesWildcard(entry, pattern))
            matches.append(entry);
    }
    // Case-insensitive order, with ties broken by exact comparison so that the result is fixed:
    // "A.TXT" comes before "a.txt".
    std::sort(matches.begin(), matches.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return matches;
}

QString TFileLookup::BareFileName(const QString& path)
{
    QString name = path;
    // Either separator counts, and the last one wins: "C:\dir/sub\f.txt" gives "f.txt".
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // "C:name" is relative to a drive on Windows; the drive is no part of a file name.
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
        name = name.mid(2);
    name = name.trimmed();
    // A leading ":" makes Qt read a name as a resource path, which counts as absolute: such a name
    // would not stay in the folder it is put in.
    while (name.startsWith(u':'))
        name.remove(0, 1);
    // Checked after trimming and stripping the colons, so " .. " is refused as well.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString TFileLookup::InFolder(const QString& folder, const QString& bareName)
{
    // Joined as text: QDir::filePath would give a name that looks absolute to Qt back unchanged.
    return QDir(folder).absolutePath() + u'/' + bareName;
}
