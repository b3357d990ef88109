/*
 * Defines the navigation bar once, as a static table of groups built from "|"-separated caption
 * strings. Each item gets an object name ("dxi" + letters, or a fixed name from a lookup) and a
 * form name ("frm" + letters). An item listed as having its own handler gets no form name.
 * FindItem looks items up by designed or displayed caption. NavigationVisibility turns the
 * start-up inputs into sets of hidden group, item and command object names.
 */
#include "core/shell/Navigation.h"

#include <QStringList>

namespace {

// Items whose object name the rest of the program knows them by; the others are "dxi" + their letters.
QString ItemObjectName(const QString& caption)
{
    // These captions keep object names that do not follow the letters-of-the-caption rule.
    static const QList<std::pair<const char*, const char*>> named{
        {"Security", "dxiUsers"},         {"Restore", "dxiRestore"},
        {"Synchronise", "dxiBriefcase"},  {"External Clients", "dxiPMI"},
        {"Default Preferences", "dxiDefaultWindow"}, {"Connect to Medicare", "dxiConnect"},
        {"Prepare Batch", "dxiPrepare"},  {"Appointments", "dxiAppointments"},
    };
    for (const auto& [text, name] : named)
        if (caption == QLatin1String(text))
            return QString::fromLatin1(name);
    // mid(3) drops the "frm" prefix, so "Calendar Cancelled" becomes "dxiCalendarCancelled", the
    // name NavigationVisibility hides.
    return QStringLiteral("dxi") + TNavigation::FormNameFor(caption).mid(3);
}

TNavGroup Group(const char* caption, const char* items, const QStringList& ownHandlers = {})
{
    TNavGroup group;
    group.Caption = QString::fromLatin1(caption);
    // For example, "e-Claims" gives "dxngeClaims".
    group.ObjectName = QStringLiteral("dxng") + TNavigation::FormNameFor(group.Caption).mid(3);
    // Captions are split only at "|", so a doubled "&&" stays part of its caption.
    for (const QString& text : QString::fromLatin1(items).split(QLatin1Char('|'))) {
        TNavItem item;
        item.Caption = text;
        item.ObjectName = ItemObjectName(text);
        // ownHandlers is matched against the caption as written, with any "&&". A match leaves
        // FormName empty, which is what OwnHandler() tests.
        if (!ownHandlers.contains(text))
            item.FormName = TNavigation::FormNameFor(text);
        group.Items << item;
    }
    return group;
}

QList<TNavGroup> MakeGroups()
{
    // Calendar's only item, and the Medicare and batch-preparation items, run their own handlers
    // rather than opening a work area named after their caption.
    const QList<TNavGroup> groups{
        Group("Client", "Search|Details|Notes|Tests|Orders|Fittings|Claims|Consumables|Repairs|Recalls|Documents|"
                        "Table"),
        Group("Calendar", "Appointments", {"Appointments"}),
        Group("e-Claims",
              "Batch Log|Pending|Prepare Batch|View Batch|Connect to Medicare|Reconcile|Accepted|Rejected",
              {"Prepare Batch", "Connect to Medicare"}),
        Group("Industrial", "Summary|Results|Letters|Noise Survey"),
        Group("Database", "Explorer|Query"),
        Group("Lists",
              "Address Book|Audiogram Type|Authorised Persons|Battery Sizes|Calendar Cancelled|Calendar Labels|"
              "Calendar Resources|Calendar Views|Client Types|Companies|Connectors|Consumable Items|"
              "Device Categories|Device Colours|Device Technology|Devices|Employee Letters|Error Codes|"
              "External Clients|Fitting Status|Fitting Type|Insurers|Items|Minor CSIDs|Note Types|OHS Fees|"
              "Order Codes|Order Forms|Order Materials|Order Shells|Order Styles|Order Tubing|Order Types|"
              "Order Vents|Order Wax Control|Postcodes|Practice && Providers|Practitioners && Staff|Recall Codes|"
              "Receivers|Sites|Special Days|Suppliers|Tags|Templates|Third Parties|Tips|Titles|Tympanograms|"
              "Word Lists"),
        Group("Tools",
              "Browse|Security|Backup|Restore|Export|Import|Synchronise|Merge|Editor|Spreadsheets|XML Tables|"
              "Default Values|Default Preferences|Purge Process Log|Reset Batch Log|Web Browser|Options",
              {"Backup", "Restore", "Default Preferences", "Purge Process Log", "Reset Batch Log", "Web Browser"}),
        Group("Ovalune", "Survey|Follow Up"),
    };
    return groups;
}

} // namespace

const QList<TNavGroup>& TNavigation::Groups()
{
    // The table is built on the first call only. Pointers returned by FindItem point into it and
    // stay valid for the rest of the run.
    static const QList<TNavGroup> groups = MakeGroups();
    return groups;
}

QString TNavigation::FormNameFor(const QString& caption)
{
    QString name = QStringLiteral("frm");
    // Only ASCII letters and digits are kept; spaces, "&", "-" and non-ASCII letters are dropped,
    // so "Minor CSIDs" gives "frmMinorCSIDs".
    for (QChar c : caption)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            name += c;
    return name;
}

QString TNavigation::DisplayCaption(const QString& caption)
{
    QString text = caption;
    // Only doubled ampersands are folded; a single "&" is left as it is.
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

const TNavItem* TNavigation::FindItem(const QString& caption)
{
    // Either spelling finds the item: "Practice && Providers" or "Practice & Providers". The first
    // match in group order is returned, or null if none matches.
    for (const TNavGroup& group : Groups())
        for (const TNavItem& item : group.Items)
            if (item.Caption == caption || DisplayCaption(item.Caption) == caption)
                return &item;
    return nullptr;
}

QList<std::pair<QString, QString>> TNavigation::TestChildren()
{
    // Each pair is a child's caption and the work area it opens.
    return {{QStringLiteral("Audiometry"), QStringLiteral("frmAudiometry")},
            {QStringLiteral("Speech"), QStringLiteral("frmSpeech")},
            {QStringLiteral("Impedance"), QStringLiteral("frmImpedance")},
            {QStringLiteral("ABR"), QStringLiteral("frmABR")},
            {QStringLiteral("ECoG"), QStringLiteral("frmECoG")}};
}

TNavigationVisibility NavigationVisibility(const TNavigationInputs& in)
{
    TNavigationVisibility out;
    // Without rights in force, or for an administrator, every group is shown along with the
    // overflow panel.
    const bool allGroups = !in.RightsInForce || in.Administrator;
    for (const TNavGroup& group : TNavigation::Groups()) {
        bool visible = allGroups;
        // Client and Calendar are always shown, and e-Claims is also shown to power users. Every
        // other group depends on allGroups alone.
        if (group.Caption == QLatin1String("Client") || group.Caption == QLatin1String("Calendar"))
            visible = true;
        else if (group.Caption == QLatin1String("e-Claims"))
            visible = !in.RightsInForce || in.PowerUser || in.Administrator;
        if (!visible)
            out.HiddenGroups.insert(group.ObjectName);
    }
    out.OverflowPanel = allGroups;

    // Server and login are compared trimmed and in upper case. For example, login " sysdba " on
    // server "db01" counts as the server administrator, while an empty server or "LOCAL" does not.
    const QString server = in.ServerName.trimmed().toUpper();
    const bool serverAdministrator =
        in.Login.trimmed().toUpper() == QLatin1String("SYSDBA") && !server.isEmpty() && server != "LOCAL";
    if (!serverAdministrator)
        out.HiddenItems << QStringLiteral("dxiUsers") << QStringLiteral("dxiRestore");
    // Synchronise is hidden when the server name is a local one.
    if (server == QLatin1String("LOCAL") || server == QLatin1String("LOCALHOST") ||
        server == QLatin1String("127.0.0.1"))
        out.HiddenItems << QStringLiteral("dxiBriefcase");
    // Tables must hold upper-case names for these checks to match.
    if (!in.Tables.contains(QStringLiteral("CALENDAR_CANCELLED")))
        out.HiddenItems << QStringLiteral("dxiCalendarCancelled");
    if (!in.UsePMI)
        out.HiddenItems << QStringLiteral("dxiPMI");

    if (!in.Tables.contains(QStringLiteral("PROCESS_LOG")))
        out.HiddenCommands << QStringLiteral("dxbProcessLog");
    // Mail-merge follow-up lists were retired; the command stays hidden.
    out.HiddenCommands << QStringLiteral("dxbFollowUpLists");
    // With zero or one active provider there is no choice to make, so the provider box is hidden;
    // the minor CSID box follows the same rule.
    if (in.ActiveProviders < 2)
        out.HiddenCommands << QStringLiteral("dxbProvider");
    if (in.ActiveMinorCsids < 2)
        out.HiddenCommands << QStringLiteral("dxbMinorCSID");
    return out;
}
