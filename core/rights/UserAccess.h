#pragma once

#include <QString>
#include <QStringList>

// The sites a login may see, as USER_ACCESS.LOCATIONS holds them: the captions of the ticked entries of
// the user manager's "Access Locations" list, each preceded by ":" (":All Locations:Northside:...").
namespace UserAccess {

inline constexpr const char* AllLocations = "All Locations";

// The whole entries of a LOCATIONS text, trimmed, empty ones dropped. A site is granted only by an entry
// of its own name: "Northside" does not grant "North".
QStringList DecodeLocations(const QString& locations);
QString EncodeLocations(const QStringList& entries);
// True when the entries grant every site ("All Locations" among them).
bool GrantsAllLocations(const QStringList& entries);
// True when the entries grant the site (whole entries, ignoring case).
bool GrantsLocation(const QStringList& entries, const QString& location);

// The "Access Locations" check list: "All Locations" first, then every site, in the order given.
QStringList CheckListEntries(const QStringList& siteLocations);
// Ticking or unticking one entry of the check list; ticking "All Locations" ticks every entry.
// Returns the ticked entries in the list's order.
QStringList Toggle(const QStringList& listEntries, const QStringList& ticked, const QString& entry,
                   bool tick);

} // namespace UserAccess
