/*
 * Converts a login's site list between the colon-separated LOCATIONS text and a list of entries,
 * answers whether a site is granted, and builds and updates the check list. Matching ignores case
 * throughout. Toggle yields the ticked entries in list order, and EncodeLocations turns them back
 * into text.
 */
#include "core/rights/UserAccess.h"

namespace UserAccess {

QStringList DecodeLocations(const QString& locations)
{
    QStringList entries;
    for (const QString& entry : locations.split(QLatin1Char(':'))) {
        const QString trimmed = entry.trimmed();
        // Duplicates that differ only in case are dropped, keeping the first; ":A::a: B" gives "A"
        // and "B".
        if (!trimmed.isEmpty() && !entries.contains(trimmed, Qt::CaseInsensitive))
            entries << trimmed;
    }
    return entries;
}

QString EncodeLocations(const QStringList& entries)
{
    QString text;
    for (const QString& entry : entries)
        if (!entry.trimmed().isEmpty())
            text += QLatin1Char(':') + entry.trimmed();
    return text;
}

bool GrantsAllLocations(const QStringList& entries)
{
    return entries.contains(QLatin1String(AllLocations), Qt::CaseInsensitive);
}

bool GrantsLocation(const QStringList& entries, const QString& location)
{
    const QString name = location.trimmed();
    return !name.isEmpty() && (GrantsAllLocations(entries) || entries.contains(name, Qt::CaseInsensitive));
}

QStringList CheckListEntries(const QStringList& siteLocations)
{
    QStringList entries{QLatin1String(AllLocations)};
    for (const QString& location : siteLocations)
        if (!location.trimmed().isEmpty())
            entries << location.trimmed();
    return entries;
}

QStringList Toggle(const QStringList& listEntries, const QStringList& ticked, const QString& entry, bool tick)
{
    if (tick && entry.compare(QLatin1String(AllLocations), Qt::CaseInsensitive) == 0)
        return listEntries;
    QStringList result;
    for (const QString& candidate : listEntries) {
        const bool isEntry = candidate.compare(entry, Qt::CaseInsensitive) == 0;
        const bool wasTicked = ticked.contains(candidate, Qt::CaseInsensitive);
        // The toggled entry takes the new state and every other entry keeps its old one, so
        // unticking "All Locations" leaves the sites ticked.
        if (isEntry ? tick : wasTicked)
            result << candidate;
    }
    return result;
}

} // namespace UserAccess
