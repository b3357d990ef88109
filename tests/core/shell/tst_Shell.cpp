/*
 * Exercises the shell's pure helpers with QTest: caption and status-bar text, client list SQL
 * fragments, navigation and command visibility, work-area and recent-client lists, period and
 * reset dates, folder menus and appearance tables. Each data-driven test pairs an X_data slot,
 * which declares columns and adds named rows, with an X slot that QFETCHes one row and compares
 * the helper's result; QTest runs X once per row. The other slots check several helpers directly.
 * Tests that touch files create them under a QTemporaryDir that is removed when it leaves scope,
 * so the slots share no files. Helpers that depend on "today" receive a fixed day as an argument,
 * so no result depends on the clock.
 */
#include "core/shell/Appearance.h"
#include "core/shell/ClientStrip.h"
#include "core/shell/CommandGroups.h"
#include "core/shell/FolderMenus.h"
#include "core/shell/MainWindowRules.h"
#include "core/shell/Navigation.h"
#include "core/shell/TRecentClientList.h"
#include "core/shell/TWorkAreaList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using TOptBool = std::optional<bool>;
// Registers the custom row types with the meta-type system; without this, QTest::addColumn and
// QFETCH could not carry them as column values.
Q_DECLARE_METATYPE(TClientFacts)
Q_DECLARE_METATYPE(TClientFilter)
Q_DECLARE_METATYPE(TNavigationInputs)
Q_DECLARE_METATYPE(TCommandGroups::TWorkAreaTraits)

class TstShell : public QObject
{
    Q_OBJECT
private slots:
    void Captions_data();
    void Captions();
    void ClientKindAndField_data();
    void ClientKindAndField();
    void Counter();
    void ClientWhere_data();
    void ClientWhere();
    void LookupKeysAreIntegers();
    void LocationBoxKeepsTheRestrictionInsideWhere();
    void TypeAheadPrefixes_data();
    void TypeAheadPrefixes();
    void Visibility_data();
    void Visibility();
    void GroupSets_data();
    void GroupSets();
    void CommandVisibilityAndRouting();
    void NavigationNames_data();
    void NavigationNames();
    void WorkAreaEviction_data();
    void WorkAreaEviction();
    void BaseWorkArea();
    void RecentClientsOrder();
    void RecentClientsByKey();
    void RecentClientsFile();
    void PeriodCorrection_data();
    void PeriodCorrection();
    void PeriodParameters();
    void ResetDate_data();
    void ResetDate();
    void ResetStatements();
    void BackupOnExit();
    void PendingText();
    void MonitorMasksPasswords_data();
    void MonitorMasksPasswords();
    void QuickReportTitles();
    void FolderMenus();
    void Skins_data();
    void Skins();
    void ToolbarLooks_data();
    void ToolbarLooks();
    void NavigationViews();
    void TitleStripHeights_data();
    void TitleStripHeights();
    void RowStylePerView_data();
    void RowStylePerView();
};

// The base caption adds " - Local Mode" only when the server name is "local" in any case;
// "localhost" is treated like any other server. When dbNameInTitle is set, the database path
// follows in parentheses in upper case, and the window caption then leaves out the bracketed list
// name. Otherwise the window caption adds two blanks and the list name in brackets, even when that
// name is empty.
void TstShell::Captions_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("dbNameInTitle");
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("window");
    QTest::newRow("server, no name") << "clinic-srv" << false << "Smith, John" << "Quenvar 5.0.5.6"
                                     << "Quenvar 5.0.5.6  [Smith, John]";
    QTest::newRow("local, lower case") << "local" << false << "Smith, John" << "Quenvar 5.0.5.6 - Local Mode"
                                       << "Quenvar 5.0.5.6 - Local Mode  [Smith, John]";
    QTest::newRow("local with the path") << "LOCAL" << true << "Smith, John"
                                         << "Quenvar 5.0.5.6 - Local Mode (C:\\DB\\Q.FDB)"
                                         << "Quenvar 5.0.5.6 - Local Mode (C:\\DB\\Q.FDB)";
    QTest::newRow("localhost is not local") << "localhost" << false << "" << "Quenvar 5.0.5.6"
                                            << "Quenvar 5.0.5.6  []";
}

void TstShell::Captions()
{
    QFETCH(QString, server);
    QFETCH(bool, dbNameInTitle);
    QFETCH(QString, listName);
    QFETCH(QString, base);
    QFETCH(QString, window);
    // The version and path are the same for every row, so only the server, the flag and the list
    // name vary; the path is given in lower case so the upper-casing shows in the expected text.
    const QString caption = BaseCaption("5.0.5.6", server, dbNameInTitle, "c:\\db\\q.fdb");
    QCOMPARE(caption, base);
    QCOMPARE(WindowCaption(caption, listName, dbNameInTitle), window);
}

// The rows build one TClientFacts at a time from base, and some rows reuse c from the row before
// without resetting it: "lost eligibility" keeps the maintenance date set for the previous row,
// and "both" keeps Eligible false. The expected texts fix the precedence of the bracketed kind: an
// OHS number beats a company, a company beats an insurer, and Private is what remains.
void TstShell::ClientKindAndField_data()
{
    QTest::addColumn<TClientFacts>("client");
    QTest::addColumn<bool>("mandatoryLocation");
    QTest::addColumn<QString>("field");
    // This day must match the one ClientKindAndField passes, because the expiry dates below are
    // built relative to it.
    const QDate today(2026, 12, 14);
    TClientFacts base;
    base.AddressName = "Mr John Smith";
    base.Location = "Northside";

    QTest::newRow("private") << base << false << "Selected Client:  Mr John Smith [Private]";
    TClientFacts c = base;
    c.HasCompany = true;
    c.HasInsurer = true;
    QTest::newRow("company wins over insurer") << c << false << "Selected Client:  Mr John Smith [Company]";
    c = base;
    c.HasInsurer = true;
    // This is the only row that passes mandatoryLocation as true with a location set, and so the
    // only one that gets " @ Northside".
    QTest::newRow("insurance") << c << true << "Selected Client:  Mr John Smith [Insurance @ Northside]";
    c = base;
    c.HasOhsNumber = true;
    c.HasCompany = true;
    c.Complex = true;
    QTest::newRow("OHS complex, the number decides") << c << false << "Selected Client:  Mr John Smith [OHS - Complex]";
    c = base;
    c.HasOhsNumber = true;
    c.MaintenanceDate = today.addYears(-1);
    c.MaintenanceExpires = today;
    // An expiry on the same day as today already counts as expired, so the comparison includes the
    // day itself.
    QTest::newRow("maintenance expiring today has expired")
        << c << false << "Selected Client:  Mr John Smith [OHS: Maintenance has expired!]";
    c.MaintenanceExpires = today.addDays(1);
    c.Eligible = false;
    QTest::newRow("lost eligibility") << c << false << "Selected Client:  Mr John Smith [OHS: Lost eligibility!]";
    c.MaintenanceExpires = today.addDays(-3);
    QTest::newRow("both") << c << false
                          << "Selected Client:  Mr John Smith [OHS: Maintenance has expired!: Lost eligibility!]";
    c = base;
    c.HasOhsNumber = true;
    c.Eligible = false;
    c.MaintenanceExpires = today.addDays(-3);
    // With no MaintenanceDate, both the expired and the eligibility suffixes are dropped, even
    // though Eligible is false and the expiry has passed, so both checks depend on a maintenance
    // date being set.
    QTest::newRow("no maintenance date, no suffix") << c << false << "Selected Client:  Mr John Smith [OHS]";
    c = base;
    c.Active = false;
    QTest::newRow("inactive private") << c << false << "Selected Client:  Mr John Smith [Inactive Client - Private]";
    c.Active = std::nullopt;
    // Active is optional: only an explicit false adds the "Inactive Client - " prefix, and an
    // unknown value is treated as active.
    QTest::newRow("active unknown is not inactive") << c << false << "Selected Client:  Mr John Smith [Private]";
    c = base;
    c.Location.clear();
    // An empty location leaves out the "@" part even when a location is mandatory.
    QTest::newRow("no site found, no @") << c << true << "Selected Client:  Mr John Smith [Private]";
    c = TClientFacts();
    // Default facts give an empty name and no kind at all, not "Private", which leaves three
    // blanks before the empty brackets.
    QTest::newRow("no address name, no kind") << c << true << "Selected Client:   []";
}

void TstShell::ClientKindAndField()
{
    QFETCH(TClientFacts, client);
    QFETCH(bool, mandatoryLocation);
    QFETCH(QString, field);
    // The fixed date here is the "today" that the rows were built against.
    QCOMPARE(CurrentClientText(client, QDate(2026, 12, 14), mandatoryLocation), field);
}

// The counter reads "Closed" when no count is known; the boolean adds a trailing "*" whatever the
// count, as the zero case shows.
void TstShell::Counter()
{
    QCOMPARE(ClientCounterText(1234, false), QString("1234 Clients"));
    QCOMPARE(ClientCounterText(0, true), QString("0 Clients*"));
    QCOMPARE(ClientCounterText(std::nullopt, true), QString("Closed"));
    QCOMPARE(NoClientText(), QString("Selected Client:  no client"));
}

// The rows fix how the WHERE clause is assembled: the view's condition comes first, then the
// status, then the location restriction, each in parentheses and joined with AND. A filter that
// restricts nothing yields an empty string with no WHERE keyword.
void TstShell::ClientWhere_data()
{
    QTest::addColumn<TClientFilter>("filter");
    QTest::addColumn<QString>("where");
    // Builds a filter from a view and an optional status; the status defaults to all clients so
    // that rows testing only the view add no ACTIVE_CLIENT condition.
    auto f = [](TClientView view, TClientStatus status = TClientStatus::AllClients) {
        TClientFilter filter;
        filter.View = view;
        filter.Status = status;
        return filter;
    };
    QTest::newRow("all") << f(TClientView::AllClients) << "";
    QTest::newRow("OHS") << f(TClientView::OHS) << "WHERE (OHS_NUMBER IS NOT NULL)";
    QTest::newRow("OHS complex") << f(TClientView::OHSComplex) << "WHERE (OHS_NUMBER IS NOT NULL) AND (COMPLEX = 'T')";
    QTest::newRow("private") << f(TClientView::Private)
                             << "WHERE (OHS_NUMBER IS NULL) AND (COMPANY_PK IS NULL) AND (INSURER_PK IS NULL)";
    // Private & OHS is the Private condition without its OHS_NUMBER IS NULL part.
    QTest::newRow("private & OHS") << f(TClientView::PrivateAndOHS)
                                   << "WHERE (COMPANY_PK IS NULL) AND (INSURER_PK IS NULL)";
    QTest::newRow("all companies") << f(TClientView::Company) << "WHERE (COMPANY_PK IS NOT NULL)";
    TClientFilter company = f(TClientView::Company);
    company.CompanyKey = 42;
    QTest::newRow("one company") << company << "WHERE (COMPANY_PK=42)";
    // A lookup that found no company gives key -1, which still goes into the clause as a plain
    // number and so matches no rows.
    company.CompanyKey = KeyFromLookup("-1");
    QTest::newRow("company not found") << company << "WHERE (COMPANY_PK=-1)";
    QTest::newRow("insurance") << f(TClientView::Insurance) << "WHERE (INSURER_PK IS NOT NULL)";
    QTest::newRow("active alone") << f(TClientView::AllClients, TClientStatus::Active) << "WHERE (ACTIVE_CLIENT = 'T')";
    QTest::newRow("OHS and active") << f(TClientView::OHS, TClientStatus::Active)
                                    << "WHERE (OHS_NUMBER IS NOT NULL) AND (ACTIVE_CLIENT = 'T')";
    QTest::newRow("inactive") << f(TClientView::Private, TClientStatus::Inactive)
                              << "WHERE (OHS_NUMBER IS NULL) AND (COMPANY_PK IS NULL) AND (INSURER_PK IS NULL) AND "
                                 "(ACTIVE_CLIENT = 'F')";
    TClientFilter site = f(TClientView::AllClients);
    site.SiteKey = 7;
    site.LocationRestriction = "(SITE_PK IN (-1,3))";
    // A chosen site key replaces the login's location restriction rather than being ANDed with it.
    QTest::newRow("a chosen site replaces the restriction") << site << "WHERE (SITE_PK = 7)";
    site.SiteKey = std::nullopt;
    site.Status = TClientStatus::Active;
    // With no site key, the restriction text is appended unchanged after the status condition.
    QTest::newRow("all locations keeps the login's restriction")
        << site << "WHERE (ACTIVE_CLIENT = 'T') AND (SITE_PK IN (-1,3))";
}

void TstShell::ClientWhere()
{
    QFETCH(TClientFilter, filter);
    QFETCH(QString, where);
    // The leading :: calls the free ClientWhere function, not this slot of the same name.
    QCOMPARE(::ClientWhere(filter), where);
}

// KeyFromLookup trims surrounding blanks and accepts a signed integer; anything else, including an
// empty string, maps to -1.
void TstShell::LookupKeysAreIntegers()
{
    QCOMPARE(KeyFromLookup("17"), qint64(17));
    QCOMPARE(KeyFromLookup(" 17 "), qint64(17));
    QCOMPARE(KeyFromLookup("-1"), qint64(-1));
    // Text that is no key selects nothing rather than reaching the statement.
    QCOMPARE(KeyFromLookup("1) OR (1=1"), qint64(-1));
    QCOMPARE(KeyFromLookup(""), qint64(-1));
}

// The login's restriction is wrapped in an extra pair of parentheses and ANDed after the
// active-site condition, so it stays inside the WHERE and ahead of ORDER BY; an empty restriction
// adds nothing.
void TstShell::LocationBoxKeepsTheRestrictionInsideWhere()
{
    QCOMPARE(LocationBoxSql(""), QString("SELECT LOCATION FROM SITES WHERE (IS_ACTIVE = 'T') ORDER BY UPPER(LOCATION)"));
    QCOMPARE(LocationBoxSql("(SITE_PK IN (-1,2))"),
             QString("SELECT LOCATION FROM SITES WHERE (IS_ACTIVE = 'T') AND ((SITE_PK IN (-1,2))) ORDER BY "
                     "UPPER(LOCATION)"));
}

// TypeAheadPrefix drops leading blanks and recases the text: capitals at the start and after a
// comma-blank, hyphen, apostrophe or "Mc", lower case elsewhere. For example, "SMITH, JO" becomes
// "Smith, Jo". A trailing ", " is kept as typed.
void TstShell::TypeAheadPrefixes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("one letter") << "s" << "S";
    QTest::newRow("family name") << "smith" << "Smith";
    QTest::newRow("short given name") << "smith, j" << "Smith, J";
    QTest::newRow("comma and blank kept") << "smith, " << "Smith, ";
    QTest::newRow("shouted") << "SMITH, JO" << "Smith, Jo";
    QTest::newRow("Mc") << "mcd" << "McD";
    QTest::newRow("apostrophe") << "o'n" << "O'N";
    QTest::newRow("double-barrelled") << "lloyd-j" << "Lloyd-J";
    QTest::newRow("leading blanks go") << "  smi" << "Smi";
}

void TstShell::TypeAheadPrefixes()
{
    QFETCH(QString, typed);
    QFETCH(QString, prefix);
    QCOMPARE(TypeAheadPrefix(typed), prefix);
    // This check does not depend on the row: the lookup statement must put the site restriction,
    // in its own parentheses, straight after the STARTING WITH condition on the prefix parameter.
    QVERIFY(ClientLookupSql(false, "(SITE_PK = 3)", 25).contains("STARTING WITH :PREFIX) AND ((SITE_PK = 3))"));
}

// The "local" inputs are the baseline: both optional tables are present, PMI is in use, and there
// are two active providers and two minor CSIDs, so no table- or count-driven item is hidden there.
// Later rows copy local or server and change one or two fields, so each row's expectation builds
// on the rows before it. dxbFollowUpLists is expected hidden in every row.
void TstShell::Visibility_data()
{
    QTest::addColumn<TNavigationInputs>("in");
    QTest::addColumn<QStringList>("hiddenGroups");
    QTest::addColumn<QStringList>("hiddenItems");
    QTest::addColumn<QStringList>("hiddenCommands");
    QTest::addColumn<bool>("overflow");
    const QStringList everyTable{"PROCESS_LOG", "CALENDAR_CANCELLED"};
    TNavigationInputs local;
    local.Login = "SYSDBA";
    local.ServerName = "LOCAL";
    local.Tables = {everyTable.begin(), everyTable.end()};
    local.UsePMI = true;
    local.ActiveProviders = 2;
    local.ActiveMinorCsids = 2;
    const QStringList localItems{"dxiUsers", "dxiRestore", "dxiBriefcase"};
    QTest::newRow("rights off, local") << local << QStringList() << localItems << QStringList{"dxbFollowUpLists"} << true;

    // On a named server the SYSDBA login sees every item; another login loses dxiUsers and
    // dxiRestore, and an empty server name gives the same result.
    TNavigationInputs server = local;
    server.ServerName = "clinic-srv";
    QTest::newRow("SYSDBA on a server") << server << QStringList() << QStringList() << QStringList{"dxbFollowUpLists"}
                                        << true;
    server.Login = "clerk";
    QTest::newRow("another login on a server") << server << QStringList() << QStringList{"dxiUsers", "dxiRestore"}
                                               << QStringList{"dxbFollowUpLists"} << true;
    server.ServerName = "";
    QTest::newRow("no server name") << server << QStringList() << QStringList{"dxiUsers", "dxiRestore"}
                                    << QStringList{"dxbFollowUpLists"} << true;
    // The loopback address with a lower-case sysdba login hides only dxiBriefcase. So the login
    // check ignores case, and loopback hides the briefcase as local does but keeps users and
    // restore.
    server.ServerName = "127.0.0.1";
    server.Login = "sysdba";
    QTest::newRow("loopback: no synchronising") << server << QStringList() << QStringList{"dxiBriefcase"}
                                                << QStringList{"dxbFollowUpLists"} << true;

    // With rights in force, a plain user loses dxngeClaims and these five groups, a power user
    // keeps dxngeClaims but loses the five, and an administrator loses no group. The overflow
    // panel is off for plain and power users. clerk keeps the local server, so the local items
    // stay hidden in all three rows.
    const QStringList adminGroups{"dxngIndustrial", "dxngDatabase", "dxngLists", "dxngTools", "dxngOvalune"};
    TNavigationInputs clerk = local;
    clerk.Login = "CLERK";
    clerk.RightsInForce = true;
    QTest::newRow("rights on, plain user") << clerk << (QStringList{"dxngeClaims"} + adminGroups) << localItems
                                           << QStringList{"dxbFollowUpLists"} << false;
    clerk.PowerUser = true;
    QTest::newRow("rights on, power user") << clerk << adminGroups << localItems << QStringList{"dxbFollowUpLists"}
                                           << false;
    clerk.Administrator = true;
    QTest::newRow("rights on, administrator") << clerk << QStringList() << localItems
                                              << QStringList{"dxbFollowUpLists"} << true;

    // Each change here hides something more: without the two tables their item and command go,
    // with UsePMI off dxiPMI goes, with one active provider dxbProvider goes, and with no minor
    // CSID dxbMinorCSID goes.
    TNavigationInputs bare = local;
    bare.Tables.clear();
    bare.UsePMI = false;
    bare.ActiveProviders = 1;
    bare.ActiveMinorCsids = 0;
    QTest::newRow("no optional tables, one provider")
        << bare << QStringList() << (localItems + QStringList{"dxiCalendarCancelled", "dxiPMI"})
        << QStringList{"dxbProcessLog", "dxbFollowUpLists", "dxbProvider", "dxbMinorCSID"} << true;
}

void TstShell::Visibility()
{
    QFETCH(TNavigationInputs, in);
    QFETCH(QStringList, hiddenGroups);
    QFETCH(QStringList, hiddenItems);
    QFETCH(QStringList, hiddenCommands);
    QFETCH(bool, overflow);
    const TNavigationVisibility out = NavigationVisibility(in);
    // The outputs are sets, so both sides are sorted into lists before comparing; this makes the
    // order of names in a row irrelevant and puts any missing or extra names in the failure
    // message.
    auto sorted = [](const QSet<QString>& set) {
        QStringList list(set.begin(), set.end());
        list.sort();
        return list;
    };
    hiddenGroups.sort();
    hiddenItems.sort();
    hiddenCommands.sort();
    QCOMPARE(sorted(out.HiddenGroups), hiddenGroups);
    QCOMPARE(sorted(out.HiddenItems), hiddenItems);
    QCOMPARE(sorted(out.HiddenCommands), hiddenCommands);
    QCOMPARE(out.OverflowPanel, overflow);
    // The client and calendar groups are there whatever the rights.
    QVERIFY(out.GroupVisible("dxngClient"));
    QVERIFY(out.GroupVisible("dxngCalendar"));
}

// Each row gives a work-area class name, its traits and the group numbers SetFor should switch on,
// in ascending order. Traits change the set: HasPeriod adds 30 to the quick report and the chart,
// AccountsInterface adds 44 for accepted items, the instance name frmBrowse adds 31 that a code
// list such as frmSites lacks, and ReadOnly cuts the browser down to group 1. An unknown class
// gets an empty set.
void TstShell::GroupSets_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<TCommandGroups::TWorkAreaTraits>("traits");
    QTest::addColumn<QList<int>>("groups");
    using T = TCommandGroups::TWorkAreaTraits;
    QTest::newRow("claims inherit the data form's") << "TfrmClaims" << T{} << QList<int>{1, 2, 10};
    QTest::newRow("details") << "TfrmDetails" << T{} << QList<int>{1, 2, 4};
    QTest::newRow("search") << "TfrmSearch" << T{} << QList<int>{1, 3};
    QTest::newRow("recalls") << "TfrmRecalls" << T{} << QList<int>{1, 2, 11};
    QTest::newRow("quick report, no period") << "TfrmQuickReport" << T{} << QList<int>{1, 31};
    T period;
    period.HasPeriod = true;
    QTest::newRow("quick report with a period") << "TfrmQuickReport" << period << QList<int>{1, 30, 31};
    QTest::newRow("chart with a period") << "TfrmQuickChart" << period << QList<int>{1, 30, 52};
    T accounts;
    accounts.AccountsInterface = true;
    QTest::newRow("accepted with accounting") << "TfrmAccepted" << accounts << QList<int>{1, 31, 44};
    QTest::newRow("accepted without") << "TfrmAccepted" << T{} << QList<int>{1, 31};
    T browse;
    browse.InstanceName = "frmBrowse";
    QTest::newRow("generic browser") << "TfrmBrowse" << browse << QList<int>{1, 2, 19, 31};
    T list;
    list.InstanceName = "frmSites";
    QTest::newRow("a code list") << "TfrmBrowse" << list << QList<int>{1, 2, 19};
    T readOnly = browse;
    readOnly.ReadOnly = true;
    QTest::newRow("read-only browser") << "TfrmBrowse" << readOnly << QList<int>{1};
    QTest::newRow("card list with labels") << "TfrmCompanies" << T{} << QList<int>{1, 2, 19, 39};
    QTest::newRow("external clients") << "TfrmExternalClients" << T{} << QList<int>{1, 2, 3, 19, 31};
    T shown;
    shown.Shown = true;
    QTest::newRow("security once shown") << "TfrmSecurity" << shown << QList<int>{1, 21};
    QTest::newRow("ABR") << "TfrmABR" << T{} << QList<int>{6, 7, 13, 14, 23};
    QTest::newRow("unknown") << "TfrmNothing" << T{} << QList<int>{};
}

void TstShell::GroupSets()
{
    QFETCH(QString, className);
    QFETCH(TCommandGroups::TWorkAreaTraits, traits);
    QFETCH(QList<int>, groups);
    const TGroupSet set = TCommandGroups::SetFor(className, traits);
    QList<int> actual;
    // Walks every bit of the fixed-size set and collects the indexes that are set, giving an
    // ascending list that can be compared with the row.
    for (int i = 0; i < int(set.size()); ++i)
        if (set.test(size_t(i)))
            actual << i;
    QCOMPARE(actual, groups);
}

void TstShell::CommandVisibilityAndRouting()
{
    // SetFor is called here with only a class name, so the traits take their defaults.
    const TGroupSet claims = TCommandGroups::SetFor("TfrmClaims");
    const TGroupSet search = TCommandGroups::SetFor("TfrmSearch");
    // dxbSendToPending shows only with claims and dxbRunSearch only with search, so visibility
    // follows the group set and not the command alone.
    QVERIFY(TCommandGroups::IsVisible("dxbSendToPending", claims));
    QVERIFY(!TCommandGroups::IsVisible("dxbSendToPending", search));
    QVERIFY(TCommandGroups::IsVisible("dxbRunSearch", search));
    QVERIFY(!TCommandGroups::IsVisible("dxbRunSearch", claims));
    // A command of several groups shows with any of them, and never with group 0 alone.
    for (int group : {19, 20, 26, 28, 31, 52})
        QVERIFY2(TCommandGroups::IsVisible("dxbPrint", MakeGroupSet({group})), qPrintable(QString::number(group)));
    // The options work area's set shares no group with dxbPrint.
    QVERIFY(!TCommandGroups::IsVisible("dxbPrint", TCommandGroups::SetFor("TfrmOptions")));
    QVERIFY(!TCommandGroups::IsVisible("dxbImportData", MakeGroupSet({0})));
    QVERIFY(!TCommandGroups::VisibleCommands(MakeGroupSet({0})).contains("dxbImportFromAccounts"));
    // Group 30 brings in cxStart, while group 33 brings in no command at all.
    QVERIFY(TCommandGroups::VisibleCommands(MakeGroupSet({30})).contains("cxStart"));
    QCOMPARE(TCommandGroups::VisibleCommands(MakeGroupSet({33})), QSet<QString>());

    // Every command is listed once; every grouped command is either routed or the main window's.
    const QStringList all = TCommandGroups::AllCommands();
    // Converting the list to a set and comparing sizes detects any command that is listed twice.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
    // OperationOf maps a command to how it is routed: a shared operation such as Print,
    // ClaimOperation, Calendar or DefaultFont, Own, or None. The navigator Post button, close
    // window and external ID all map to None.
    QVERIFY(TCommandGroups::OperationOf("dxbPrint") == TOperation::Print);
    QVERIFY(TCommandGroups::OperationOf("dxbSendToPending") == TOperation::ClaimOperation);
    QVERIFY(TCommandGroups::OperationOf("dxb2Weeks") == TOperation::Calendar);
    QVERIFY(TCommandGroups::OperationOf("dxbDefaultFont") == TOperation::DefaultFont);
    QVERIFY(TCommandGroups::OperationOf("dxbSerialNo") == TOperation::Own);
    QVERIFY(TCommandGroups::OperationOf("dxBarDBNavPost") == TOperation::None);
    QVERIFY(TCommandGroups::OperationOf("dxbCloseWindow") == TOperation::None);
    QVERIFY(TCommandGroups::OperationOf("dxbExternalID") == TOperation::None);
    // Post needs the edit state; Edit does not.
    QVERIFY(TCommandGroups::NeedsEditState("dxBarDBNavPost"));
    QVERIFY(!TCommandGroups::NeedsEditState("dxBarDBNavEdit"));
}

// FormNameFor puts "frm" before the caption with blanks, ampersands and the hyphen of "e-Claims"
// removed, keeping letters, digits and their case. DisplayCaption turns the doubled "&&" escape
// into a single "&".
void TstShell::NavigationNames_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ampersands and blanks") << "Practice && Providers" << "frmPracticeProviders" << "Practice & Providers";
    QTest::newRow("staff") << "Practitioners && Staff" << "frmPractitionersStaff" << "Practitioners & Staff";
    QTest::newRow("blanks") << "Special Days" << "frmSpecialDays" << "Special Days";
    QTest::newRow("letters only") << "e-Claims" << "frmeClaims" << "e-Claims";
    QTest::newRow("digits stay") << "Order 2 Types" << "frmOrder2Types" << "Order 2 Types";
}

void TstShell::NavigationNames()
{
    QFETCH(QString, caption);
    QFETCH(QString, form);
    QFETCH(QString, shown);
    QCOMPARE(TNavigation::FormNameFor(caption), form);
    QCOMPARE(TNavigation::DisplayCaption(caption), shown);
}

void TstShell::WorkAreaEviction_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("evicted");
    QTest::newRow("calendar first is kept") << 2 << QStringList{"frmCalendar", "frmSearch", "frmClaims"}
                                            << QStringList{"frmSearch"};
    QTest::newRow("0 behaves as 2") << 0 << QStringList{"frmCalendar", "frmSearch", "frmClaims"}
                                    << QStringList{"frmSearch"};
    QTest::newRow("1 behaves as 2") << 1 << QStringList{"frmSearch", "frmCalendar", "frmClaims"}
                                    << QStringList{"frmSearch"};
    QTest::newRow("oldest goes") << 3 << QStringList{"frmSearch", "frmNotes", "frmClaims", "frmTests", "frmOrders"}
                                 << QStringList{"frmSearch", "frmNotes"};
    QTest::newRow("calendar kept while oldest") << 2
                                                << QStringList{"frmCalendar", "frmA", "frmB", "frmC"}
                                                << QStringList{"frmA", "frmB"};
}

void TstShell::WorkAreaEviction()
{
    QFETCH(int, maximum);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, evicted);
    // The constructor raises any maximum below 2 to 2; the "0 behaves as 2" and "1 behaves as 2"
    // rows depend on this.
    TWorkAreaList list(maximum);
    QVERIFY(list.Maximum() >= 2);
    QStringList closed;
    // Works as a caller would: after each Add, ask ToEvict for a name and remove it if there is
    // one. With maximum 3 and five forms, the fourth Add evicts frmSearch and the fifth evicts
    // frmNotes. frmCalendar is never chosen, even when it is the oldest, so the next oldest goes
    // instead.
    for (const QString& name : opened) {
        list.Add(name);
        const QString evict = list.ToEvict();
        if (!evict.isEmpty()) {
            closed << evict;
            list.Remove(evict);
        }
    }
    QCOMPARE(closed, evicted);
    QVERIFY(list.Count() <= list.Maximum());
    // Names compare as form names do.
    QVERIFY(list.Contains(opened.last().toUpper()));
}

// Only the listed base areas are kept as given, with case counting. Any other name, including
// frmClaims, an empty name and a wrongly cased one, falls back to frmSearch.
void TstShell::BaseWorkArea()
{
    for (const char* valid : {"frmSearch", "frmCalendar", "frmDetails"})
        QCOMPARE(ValidBaseWorkArea(valid), QString(valid));
    for (const char* invalid : {"frmFoo", "", "frmsearch", "frmClaims"})
        QCOMPARE(ValidBaseWorkArea(invalid), QString("frmSearch"));
}

// Entries are listed newest first, so three Remembers give the reverse of the call order.
void TstShell::RecentClientsOrder()
{
    TRecentClientList list(3);
    list.Remember("Adams, Ann", 1);
    list.Remember("Brown, Bob", 2);
    list.Remember("Cole, Cat", 3);
    QCOMPARE(list.Names(), (QStringList{"Cole, Cat", "Brown, Bob", "Adams, Ann"}));
    // Full: the oldest goes when another comes.
    list.Remember("Dunn, Dee", 4);
    QCOMPARE(list.Names(), (QStringList{"Dunn, Dee", "Cole, Cat", "Brown, Bob"}));
    // Selected is the index of the entry remembered last, which is 0 after a new client is added
    // at the front.
    QCOMPARE(list.Selected(), 0);
    // A client already listed is selected, not moved.
    list.Remember("Brown, Bob", 2);
    QCOMPARE(list.Names(), (QStringList{"Dunn, Dee", "Cole, Cat", "Brown, Bob"}));
    QCOMPARE(list.Selected(), 2);
    // No list name, no entry.
    list.Remember("", 9);
    QCOMPARE(list.Count(), 3);
    // RemoveAt takes a list index, here the middle entry.
    list.RemoveAt(1);
    QCOMPARE(list.Names(), (QStringList{"Dunn, Dee", "Brown, Bob"}));
    // The height is the row height times the number of rows plus 4: two entries at 16 give 36. The
    // test expects the same 36 after Clear, so an empty list still measures two rows; five entries
    // at row height 10 give 54.
    QCOMPARE(list.Height(16), 16 * 2 + 4);
    list.Clear();
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.Height(16), 16 * 2 + 4);
    TRecentClientList five(5);
    for (int i = 1; i <= 5; ++i)
        five.Remember(QString("Client %1").arg(i), i);
    QCOMPARE(five.Height(10), 10 * 5 + 4);
}

void TstShell::RecentClientsByKey()
{
    // Two clients of one name are two entries, each leading to its own key.
    TRecentClientList list(5);
    list.Remember("Smith, John", 10);
    list.Remember("Smith, John", 20);
    QCOMPARE(list.Count(), 2);
    // The later Remember goes to the front, so key 20 is at index 0; IndexOf looks up by key, and
    // RemoveClient removes by key.
    QCOMPARE(list.Entries().at(0).ClientPk, qint64(20));
    QCOMPARE(list.Entries().at(1).ClientPk, qint64(10));
    QCOMPARE(list.IndexOf(10), 1);
    list.RemoveClient(20);
    QCOMPARE(list.Count(), 1);
    QCOMPARE(list.Entries().at(0).ClientPk, qint64(10));
}

// Save writes one "name=key" line per entry, newest first, with CR LF line ends. The name "O'Neil
// = Ann" contains an equals sign yet loads back whole, so the key is read from after the last "=".
void TstShell::RecentClientsFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("clerk.mru");
    TRecentClientList list(3);
    list.Remember("Smith, John", 10);
    list.Remember("Smith, John", 20);
    list.Remember("O'Neil = Ann", 30);
    list.Save(file);
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QCOMPARE(raw.readAll(), QByteArray("O'Neil = Ann=30\r\nSmith, John=20\r\nSmith, John=10\r\n"));
    raw.close();
    // Loading into a list of capacity 2 keeps only the first two lines of the file, which are the
    // newest, and selects index 0. A missing file leaves the list empty without failing.
    TRecentClientList again(2);
    again.Load(file);
    QCOMPARE(again.Names(), (QStringList{"O'Neil = Ann", "Smith, John"}));
    QCOMPARE(again.Entries().at(1).ClientPk, qint64(20));
    QCOMPARE(again.Selected(), 0);
    TRecentClientList missing(5);
    missing.Load(dir.filePath("nobody.mru"));
    QCOMPARE(missing.Count(), 0);
}

// When the end is before the start, a mid-month start pulls the end up to the start, but a start
// on the first of a month sets the end to the last day of today's month. An end on or after the
// start is kept.
void TstShell::PeriodCorrection_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("corrected");
    const QDate today(2026, 12, 14);
    QTest::newRow("end before a mid-month start") << QDate(2026, 3, 15) << QDate(2026, 3, 10) << QDate(2026, 3, 15);
    QTest::newRow("end before a first-of-month start: end of today's month")
        << QDate(2026, 3, 1) << QDate(2026, 2, 10) << QDate(2026, 12, 31);
    QTest::newRow("end after start stays") << QDate(2026, 3, 1) << QDate(2026, 4, 10) << QDate(2026, 4, 10);
    QTest::newRow("same day stays") << QDate(2026, 3, 5) << QDate(2026, 3, 5) << QDate(2026, 3, 5);
}

void TstShell::PeriodCorrection()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QDate, corrected);
    // Today is passed in so that the first-of-month case has one fixed expected day.
    QCOMPARE(CorrectedPeriodEnd(start, end, QDate(2026, 12, 14)), corrected);
}

// PeriodParameters returns the bounds as dates, their months as integers and their month and day
// as "MM-dd" strings, such as "03-01" for the first of March.
void TstShell::PeriodParameters()
{
    const QVariantMap p = ::PeriodParameters(QDate(2026, 3, 1), QDate(2026, 11, 30));
    QCOMPARE(p.value("BEGINNING").toDate(), QDate(2026, 3, 1));
    QCOMPARE(p.value("ENDING").toDate(), QDate(2026, 11, 30));
    QCOMPARE(p.value("BEGINMONTH").toInt(), 3);
    QCOMPARE(p.value("ENDMONTH").toInt(), 11);
    QCOMPARE(p.value("BEGINDAY").toString(), QString("03-01"));
    QCOMPARE(p.value("ENDDAY").toString(), QString("11-30"));
    // The automatic parameter names include "minor_csid" in lower case.
    QVERIFY(AutomaticParameterNames().contains("minor_csid"));
}

// ProposedResetDate adds the day count and moves a result that falls on a weekend to the following
// Monday. Friday plus 1 is Saturday and Friday plus 2 is Sunday, and both give Monday; Thursday
// plus 3 lands on Sunday and also gives Monday. Zero days on a weekday leaves the date unchanged.
void TstShell::ResetDate_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("proposed");
    QTest::newRow("Friday + 1 is Monday") << QDate(2026, 12, 11) << 1 << QDate(2026, 12, 14);
    QTest::newRow("Friday + 2 is Monday") << QDate(2026, 12, 11) << 2 << QDate(2026, 12, 14);
    QTest::newRow("Monday + 1 is Tuesday") << QDate(2026, 12, 14) << 1 << QDate(2026, 12, 15);
    QTest::newRow("Thursday + 3 is Monday") << QDate(2026, 12, 10) << 3 << QDate(2026, 12, 14);
    QTest::newRow("0 days on a weekday") << QDate(2026, 12, 16) << 0 << QDate(2026, 12, 16);
}

void TstShell::ResetDate()
{
    QFETCH(QDate, today);
    QFETCH(int, days);
    QFETCH(QDate, proposed);
    QCOMPARE(ProposedResetDate(today, days), proposed);
}

// Choice 1 selects event status 10, choice 2 selects status 9, and choice 0 selects both as status
// >= 9. Every choice ends with the same filter on the event's day, cast to a date and compared
// with :EVENT_START.
void TstShell::ResetStatements()
{
    QVERIFY(ResetStatusSql(1).contains("(CALENDAR.EVENT_STATUS = 10)"));
    QVERIFY(ResetStatusSql(2).contains("(CALENDAR.EVENT_STATUS = 9)"));
    QVERIFY(ResetStatusSql(0).contains("(CALENDAR.EVENT_STATUS >= 9)"));
    for (int choice : {0, 1, 2})
        QVERIFY(ResetStatusSql(choice).endsWith("(CAST(CALENDAR.EVENT_START AS DATE) = :EVENT_START)"));
}

// A backup on exit is wanted only when the flag is set and the second argument is 1; each negative
// check changes one argument.
void TstShell::BackupOnExit()
{
    QVERIFY(BackupOnExitWanted(true, 1));
    QVERIFY(!BackupOnExitWanted(true, 2));
    QVERIFY(!BackupOnExitWanted(false, 1));
}

// TDecimal(15050, 2) is shown as $150.50, so the second argument counts decimal places; larger
// sums get thousands separators. The message breaks lines with two bare CR characters.
void TstShell::PendingText()
{
    QCOMPARE(PendingReminderText(TDecimal(15050, 2)),
             QString("There are Pending items worth $150.50 which could be lodged today...\r\rPrepare e-Claim batch "
                     "now?"));
    QVERIFY(PendingReminderText(TDecimal(123456789, 2)).contains("$1,234,567.89"));
}

// Each password literal becomes '****' in single quotes, whether it was single-quoted with doubled
// quotes inside or double-quoted. The keyword keeps its case, the rest of the statement is
// untouched, and text without PASSWORD passes through unchanged.
void TstShell::MonitorMasksPasswords_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("masked");
    QTest::newRow("create user") << "CREATE USER CLERK PASSWORD 'se''cret'" << "CREATE USER CLERK PASSWORD '****'";
    QTest::newRow("alter, lower case") << "alter user clerk password \"x y\" firstname 'Ann'"
                                       << "alter user clerk password '****' firstname 'Ann'";
    QTest::newRow("parameter line") << "PASSWORD = 'hunter2'" << "PASSWORD = '****'";
    QTest::newRow("nothing to mask") << "SELECT * FROM CLIENTS" << "SELECT * FROM CLIENTS";
}

void TstShell::MonitorMasksPasswords()
{
    QFETCH(QString, statement);
    QFETCH(QString, masked);
    QCOMPARE(MaskPasswords(statement), masked);
    // These checks do not depend on the row: the monitor file name for this fixed moment starts
    // with "1.5", and the name for any moment ends in ".mon".
    QVERIFY(MonitorFileName(QDateTime(QDate(1899, 12, 31), QTime(12, 0))).startsWith("1.5"));
    QVERIFY(MonitorFileName(QDateTime::currentDateTime()).endsWith(".mon"));
}

// The file written here starts with a comment block holding [Report] and [Chart] sections.
// QuickReportTitle takes ReportTitle, or ChartTitle when the chart flag is set, and falls back to
// the name passed in when the file is missing.
void TstShell::QuickReportTitles()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("QRecalls.sql");
    QFile sql(file);
    QVERIFY(sql.open(QIODevice::WriteOnly));
    sql.write("/*\r\n[Report]\r\nReportTitle=Recalls Due This Month\r\n[Chart]\r\nChartTitle=Recall Chart\r\n*/\r\n"
              "SELECT * FROM RECALLS\r\n");
    sql.close();
    QCOMPARE(QuickReportTitle(file, "Recalls", false), QString("Recalls Due This Month"));
    QCOMPARE(QuickReportTitle(file, "Recalls", true), QString("Recall Chart"));
    QCOMPARE(QuickReportTitle(dir.filePath("missing.sql"), "Recalls", false), QString("Recalls"));
    // The instance name is "frm" followed by the caption with its blanks removed and its digits
    // kept.
    QCOMPARE(QuickReportInstanceName("OHS Clients Fitted 5 Years Ago"), QString("frmOHSClientsFitted5YearsAgo"));
    // FileCaption drops everything from the first ".", so "Report.v2.rtm" gives "Report".
    QCOMPARE(FileCaption("QAdjustment Candidates.sql"), QString("QAdjustment Candidates"));
    QCOMPARE(FileCaption("Report.v2.rtm"), QString("Report"));
    // HelpAddress adds "?", the topic and ".htm" only when the flag is set and a topic is given;
    // otherwise it returns the base address unchanged.
    QCOMPARE(HelpAddress("http://help/index.htm", "Claims", true), QString("http://help/index.htm?Claims.htm"));
    QCOMPARE(HelpAddress("http://help/index.htm", "", true), QString("http://help/index.htm"));
    QCOMPARE(HelpAddress("http://help/index.htm", "Claims", false), QString("http://help/index.htm"));
}

// Creates empty files in a tree of folders and checks which menu each one lands in. Folder names
// and extensions match without regard to case, and files of other types such as readme.txt are
// left out. The test expects only some of the names in Labels and Forms, so those menus select by
// name as well as by type. Only "Appointment Message" is marked checked, as the trailing "*"
// shows.
void TstShell::FolderMenus()
{
    QTemporaryDir dir;
    const QStringList files{"mail merge/Recall List.SQL",       "mail merge/Welcome.rtf",
                            "mail merge/readme.txt",            "Quick Forms/Consent.pdf",
                            "Quick Forms/Intake.RTM",           "Labels/Client Label.rtm",
                            "Labels/Client Address Label.rtm",  "Labels/ADDRESS LABEL.RTM",
                            "Forms/Appointment Message.rtf",    "Forms/appointment reminder.RTF",
                            "Forms/Referral Letter.rtf",        "Forms/Short Clinical Report.rtm",
                            "Forms/Full Clinical Report.rtm",   "Forms/Paediatric Clinical Report.rtm",
                            "Quick Reports/Custom/Busy Days.sql", "Quick Reports/Charts/Fittings By Month.SQL"};
    for (const QString& name : files) {
        // mkpath creates each file's folder first; opening for writing then creates the empty
        // file, which QFile closes when it goes out of scope.
        QDir(dir.path()).mkpath(QFileInfo(name).path());
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto captions = [](const QList<TFolderMenuItem>& items) {
        QStringList list;
        for (const TFolderMenuItem& item : items)
            list << item.Caption + (item.Checked ? "*" : "");
        return list;
    };
    const TFolderMenus menus = TFolderMenus::Read(dir.path());
    // Folder and pattern are matched without regard to case; the caption ends at the first ".".
    QCOMPARE(captions(menus.MailMergeQueries), QStringList{"Recall List"});
    QCOMPARE(captions(menus.MailMergeLetters), QStringList{"Welcome"});
    QCOMPARE(captions(menus.QuickFormPdfs), QStringList{"Consent"});
    QCOMPARE(captions(menus.QuickForms), QStringList{"Intake"});
    QCOMPARE(captions(menus.Labels), QStringList{"Client Label"});
    QCOMPARE(captions(menus.AppointmentLetters), (QStringList{"Appointment Message*", "appointment reminder"}));
    QCOMPARE(captions(menus.ClinicalReports), QStringList{"Paediatric Clinical Report"});
    QCOMPARE(captions(menus.CustomQuickReports), QStringList{"Busy Days"});
    QCOMPARE(captions(menus.Charts), QStringList{"Fittings By Month"});
    // Reading a folder that does not exist gives empty menus rather than an error.
    const TFolderMenus none = TFolderMenus::Read(dir.filePath("nowhere"));
    QVERIFY(none.Charts.isEmpty() && none.MailMergeQueries.isEmpty());
}

// SkinStyleSheet finds a skin by its caption or by its name in any case. An empty name means skins
// are off and gives no sheet, as do unknown names and names with no letters or digits.
void TstShell::Skins_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("caption with a blank") << "Office Blue" << true;
    QTest::newRow("name, other case") << "officeblue" << true;
    QTest::newRow("one word") << "Dark" << true;
    QTest::newRow("empty: skins off") << "" << false;
    QTest::newRow("not a skin") << "Lilian" << false;
    QTest::newRow("only punctuation") << " -- " << false;
}

void TstShell::Skins()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QCOMPARE(!SkinStyleSheet(name).isEmpty(), found);
    // Every listed skin is a sheet of its own, and its name is its caption's letters and digits.
    QSet<QString> sheets;
    for (const QString& caption : SkinCaptions()) {
        const QString skinName = SkinName(caption);
        QVERIFY(!skinName.contains(' '));
        QVERIFY2(!SkinStyleSheet(skinName).isEmpty(), qPrintable(caption));
        QVERIFY(SkinStyleSheet(skinName).contains("#cxHeader"));
        sheets.insert(SkinStyleSheet(skinName));
    }
    QCOMPARE(sheets.size(), SkinCaptions().size());
}

// kind selects the toolbar look: 0 is text only, and 1 to 3 put text beside the icon, with
// 20-pixel icons for 3 and 16-pixel icons for the others. An out-of-range kind such as 9 is
// treated as 3. With native set, the look has no style sheet and an invalid icon size, leaving
// both to the platform; the test writes that size as -1.
void TstShell::ToolbarLooks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("native");
    QTest::addColumn<int>("buttonStyle");
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<int>("iconSize");
    QTest::newRow("flat: text only") << 0 << false << int(Qt::ToolButtonTextOnly) << true << 16;
    QTest::newRow("standard") << 1 << false << int(Qt::ToolButtonTextBesideIcon) << true << 16;
    QTest::newRow("ultra flat") << 2 << false << int(Qt::ToolButtonTextBesideIcon) << true << 16;
    const int beside = int(Qt::ToolButtonTextBesideIcon);
    QTest::newRow("Office 2003, the default") << 3 << false << beside << true << 20;
    QTest::newRow("out of range counts as Office 2003") << 9 << false << beside << true << 20;
    QTest::newRow("native: the platform's look and size") << 0 << true << beside << false << -1;
}

void TstShell::ToolbarLooks()
{
    QFETCH(int, kind);
    QFETCH(bool, native);
    QFETCH(int, buttonStyle);
    QFETCH(bool, sheet);
    QFETCH(int, iconSize);
    const TToolbarLook look = ToolbarLook(kind, native);
    QCOMPARE(int(look.ButtonStyle), buttonStyle);
    QCOMPARE(!look.StyleSheet.isEmpty(), sheet);
    QCOMPARE(look.IconSize.isValid() ? look.IconSize.width() : -1, iconSize);
    // Each kind looks different from the others.
    if (!native && kind >= 0 && kind < 3)
        QVERIFY(look.StyleSheet != ToolbarLook(kind + 1, false).StyleSheet);
}

// NavigationViewCaptions lists six views. Tree has no style sheet, while each of the other five
// has its own distinct sheet that styles QToolBox tabs.
void TstShell::NavigationViews()
{
    QCOMPARE(NavigationViewCaptions(), (QStringList{"Office", "XP", "Vista", "Explorer", "Flat", "Tree"}));
    QVERIFY(NavigationViewStyleSheet(TNavigationView::Tree).isEmpty());
    QSet<QString> sheets;
    for (TNavigationView view : {TNavigationView::Office, TNavigationView::XP, TNavigationView::Vista,
                                 TNavigationView::Explorer, TNavigationView::Flat}) {
        QVERIFY(NavigationViewStyleSheet(view).contains("QToolBox::tab"));
        sheets.insert(NavigationViewStyleSheet(view));
    }
    QCOMPARE(sheets.size(), 5);
}

// Expected heights: 8 points with a 13-pixel line give 17, 10 with 16 give 19, and 14 with 20 give
// 23. A pixel-sized font reports -1 points and is treated as 8. A 24-pixel line at 9 points gives
// 26, so the strip never drops below what its text needs.
void TstShell::TitleStripHeights_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("lineHeight");
    QTest::addColumn<int>("height");
    QTest::newRow("8 point") << 8 << 13 << 17;
    QTest::newRow("10 point") << 10 << 16 << 19;
    QTest::newRow("14 point") << 14 << 20 << 23;
    QTest::newRow("a pixel-sized font counts as 8 point") << -1 << 13 << 17;
    QTest::newRow("never lower than its text") << 9 << 24 << 26;
}

void TstShell::TitleStripHeights()
{
    QFETCH(int, pointSize);
    QFETCH(int, lineHeight);
    QFETCH(int, height);
    QCOMPARE(TitleStripHeight(pointSize, lineHeight), height);
}

// All Clients and Private & OHS share the edit style; every other view has a style name of its
// own.
void TstShell::RowStylePerView_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("style");
    QTest::newRow("All Clients") << int(TClientView::AllClients) << "edit";
    QTest::newRow("OHS") << int(TClientView::OHS) << "even-row";
    QTest::newRow("OHS Complex") << int(TClientView::OHSComplex) << "complex";
    QTest::newRow("Private") << int(TClientView::Private) << "odd-row";
    QTest::newRow("Private & OHS") << int(TClientView::PrivateAndOHS) << "edit";
    QTest::newRow("Company") << int(TClientView::Company) << "company";
    QTest::newRow("Insurance") << int(TClientView::Insurance) << "insured";
}

void TstShell::RowStylePerView()
{
    QFETCH(int, view);
    QFETCH(QString, style);
    const TClientRowStyle rowStyle = ClientRowStyleFor(TClientView(view));
    QCOMPARE(ClientRowStyleName(rowStyle), style);
    QVERIFY(ClientRowColour(rowStyle).isValid());
    // A view that narrows the list is told apart from the whole list by its colour.
    if (style != "edit")
        QVERIFY(ClientRowColour(rowStyle) != ClientRowColour(TClientRowStyle::Edit));
    // The OHS view agrees with the client table's OHS colour ($F7EAD9).
    if (view == int(TClientView::OHS))
        QCOMPARE(ClientRowColour(rowStyle), QColor(0xD9, 0xEA, 0xF7));
}

// QTEST_APPLESS_MAIN builds a main that runs the slots without creating a QApplication, so none of
// these tests can rely on one.
QTEST_APPLESS_MAIN(TstShell)
#include "tst_Shell.moc"
