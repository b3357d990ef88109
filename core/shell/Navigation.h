#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The navigation bar: groups of items, each item opening the work area named after its caption or running
// a handler of its own.
struct TNavItem
{
    QString Caption;    // as designed: "Practice && Providers"
    QString ObjectName; // dxiSearch, dxiUsers, ...
    QString FormName;   // frmSearch; empty for an item with a handler of its own
    bool OwnHandler() const { return FormName.isEmpty(); }
};

struct TNavGroup
{
    QString Caption;
    QString ObjectName; // dxngClient, ...
    QList<TNavItem> Items;
};

namespace TNavigation {

const QList<TNavGroup>& Groups();
// "frm" + the caption's ASCII letters and digits: "Practice && Providers" gives "frmPracticeProviders".
QString FormNameFor(const QString& caption);
// What the user reads: "&&" (a literal ampersand in a menu caption) becomes "&".
QString DisplayCaption(const QString& caption);
const TNavItem* FindItem(const QString& caption);
// The tree view's children of the "Tests" item and the work areas they open.
QList<std::pair<QString, QString>> TestChildren();

} // namespace TNavigation

// What the visibility of groups, items and a few commands depends on; all settled at start.
struct TNavigationInputs
{
    bool RightsInForce = false; // connection setting UseAdminMode
    bool Administrator = false;
    bool PowerUser = false;
    QString Login;
    QString ServerName;
    QSet<QString> Tables; // upper-case names of the tables the database has
    bool UsePMI = false;
    int ActiveProviders = 0;
    int ActiveMinorCsids = 0;
};

struct TNavigationVisibility
{
    QSet<QString> HiddenGroups;   // object names
    QSet<QString> HiddenItems;    // object names
    QSet<QString> HiddenCommands; // object names of bar items and boxes
    bool OverflowPanel = true;
    bool GroupVisible(const QString& name) const { return !HiddenGroups.contains(name); }
    bool ItemVisible(const QString& name) const { return !HiddenItems.contains(name); }
    bool CommandVisible(const QString& name) const { return !HiddenCommands.contains(name); }
};

TNavigationVisibility NavigationVisibility(const TNavigationInputs& inputs);
