#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <bitset>
#include <initializer_list>

// Every menu and toolbar command belongs to one or more numbered command groups; a work area names the
// groups it wants and only their commands show while it is current. Group 0 holds commands no work area
// ever shows.
using TGroupSet = std::bitset<56>;
TGroupSet MakeGroupSet(std::initializer_list<int> groups);

struct TCommandGroup
{
    int Number = 0;
    QString Name; // dxgNavigator, ...
    QStringList Commands;
};

// What a routed command asks of the current work area. A work area says which it can do; the main window
// calls the one interface with the operation and the command that asked (the calendar and the word
// processor tell their many commands apart by name).
enum class TOperation {
    None, // not routed: the main window's own command
    Own,  // a command of the work area's own Part, by its name
    Search, NewSearch, GoToClient, PrintSearch,
    Duplicate, ExpandCategories,
    ExpandGroups, Print, AutoWidth, BestFit, Filter, LoadAll, SelectTable, ImportData, ExportGrid,
    SaveOptions, ExpandAll,
    SaveTemplate, LoadTemplate,
    OrderClaimLink, FindOwner, ClaimOperation, UnPending, PrintBatch, Reconcile, AutoMaintenance,
    TestOperation, ReportTemplate, Parameters, QueryOperation, QuickEMail,
    ExportData, ImportDataNow, Merge, Synchronise, Documents, Ovalune, OvaluneExtract, Accounts, Users,
    Calendar, Spelling, Thesaurus, SpellSetup, WordProcessor, DefaultFont, DefaultPageLayout, Layouts,
};

namespace TCommandGroups {

const QList<TCommandGroup>& All();
// Every command that belongs to a group, each once, in the order of the table.
QStringList AllCommands();
QList<int> GroupsOf(const QString& command);
// Shown when any group of the command is in the set; group 0 is never shown.
bool IsVisible(const QString& command, const TGroupSet& set);
QSet<QString> VisibleCommands(const TGroupSet& set);

// The routed operation of a command; TOperation::None for the main window's own commands.
TOperation OperationOf(const QString& command);
// Commands that run only while the navigator's dataset is being edited or inserted.
bool NeedsEditState(const QString& command);

// The group set of a work-area class, with what varies by instance.
struct TWorkAreaTraits
{
    QString InstanceName;       // "frmBrowse" adds the quick-report group to the table browser
    bool ReadOnly = false;      // a read-only table browser shows the navigator only
    bool HasPeriod = false;     // the quick report's or chart's query has "beginning" or "ending"
    bool AccountsInterface = false;
    bool Shown = false;         // the user manager adds its commands once shown
};
// Empty for a class with no groups of its own (or an unknown one).
TGroupSet SetFor(const QString& className, const TWorkAreaTraits& traits = {});
// Every work-area class the set table knows.
QStringList KnownWorkAreaClasses();

} // namespace TCommandGroups
