/*
 * Table-driven checks of the rights rules: which checks pass for each login, role, rights-in-force
 * flag and gate flag; how a role is picked from a grant list; how site access is encoded and
 * matched; and which names are valid SQL identifiers. Matrix turns eighteen rights checks into a
 * string of '1' and '0' through Checks, so each expected row reads as groups of digits. Locations
 * and AllLocationsTicksEverySite run DecodeLocations and EncodeLocations in both directions, so
 * the stored text and the ticked list must agree.
 */
#include "core/rights/SqlIdentifier.h"
#include "core/rights/TRights.h"
#include "core/rights/UserAccess.h"

#include <QTest>

// The rights matrix: who passes each check, by login, role, rights in force and the password gate.
class TstRights : public QObject
{
    Q_OBJECT
private slots:
    void Matrix_data();
    void Matrix();
    void RoleLookup_data();
    void RoleLookup();
    void Locations_data();
    void Locations();
    void AllLocationsTicksEverySite();
    void Identifiers_data();
    void Identifiers();
};

namespace {

// The checks in the order of the expected string below: "1" passes, "0" does not.
QString Checks(const TRights& r)
{
    // Each position in this array is a digit in every expected string. Adding, removing or
    // reordering a check means changing every row of Matrix_data. The groups are 2 role checks, 5
    // table-view checks, 4 group and calendar checks, the gate, 2 user and batch-log checks, and 4
    // restore, purge, schema and security checks.
    const bool checks[] = {
        r.IsAdministrator(),
        r.IsPowerUser(),
        r.MayPrintTableViews(),
        r.MayExportTableViews(),
        r.MayImportTableViews(),
        r.MayPrintSearchResults(),
        r.MayRunNonQueryStatements(),
        r.SeesAllNavigationGroups(),
        r.SeesEClaimsGroup(),
        r.MayDeleteCalendarEvents(),
        r.ShowsPendingClaimsReminder(),
        r.GateApplies(),
        r.MayManageUsers(),
        r.MayResetBatchLog(),
        r.MayRestoreBackups(),
        r.MayPurgeProcessLog(),
        r.MayUpdateSchema(),
        r.SeesSecurityAndRestore(),
    };
    QString text;
    for (bool check : checks)
        text += check ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

} // namespace

// SYSDBA in any letter case passes everything except the gate. The service account matches it
// except for the last four checks. The administrator role also loses users and batch log. The gate
// applies only to non-administrators, and only when gateOn is set.
void TstRights::Matrix_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("inForce");
    QTest::addColumn<bool>("gateOn");
    // admin, power | print, export, import, search print, non-select | navigation all, e-claims,
    // delete events, pending reminder | gate applies | users, batch log | restore, purge, schema, items
    QTest::addColumn<QString>("expected");
    //                                                                         admin/power|table
    //                                                                         views|groups|gate|priv|sysdba
    QTest::newRow("sysdba, rights in force") << "SYSDBA"
                                             << "" << true << true
                                             << "10"
                                                "11111"
                                                "1111"
                                                "0"
                                                "11"
                                                "1111";
    // Lower case still matches SYSDBA. An administrator never meets the gate, so gateOn false
    // changes nothing here.
    QTest::newRow("sysdba in lower case") << "sysdba"
                                          << "" << true << false
                                          << "10"
                                             "11111"
                                             "1111"
                                             "0"
                                             "11"
                                             "1111";
    QTest::newRow("service account") << "corvanel"
                                     << "" << true << true
                                     << "10"
                                        "11111"
                                        "1111"
                                        "0"
                                        "11"
                                        "0000";
    QTest::newRow("service account holding POWER") << "CORVANEL"
                                                   << "POWER" << true << true
                                                   << "10"
                                                      "11111"
                                                      "1111"
                                                      "0"
                                                      "11"
                                                      "0000";
    QTest::newRow("administrator role") << "ANNA"
                                        << "ADMINISTRATOR" << true << true
                                        << "10"
                                           "11111"
                                           "1111"
                                           "0"
                                           "00"
                                           "0000";
    // A power user gets the e-claims group and calendar deletions, but no table-view rights.
    QTest::newRow("power user") << "PAT"
                                << "POWER" << true << true
                                << "01"
                                   "00000"
                                   "0110"
                                   "1"
                                   "00"
                                   "0000";
    // For a non-administrator, the gate digit simply follows gateOn.
    QTest::newRow("power user, gate off") << "PAT"
                                          << "POWER" << true << false
                                          << "01"
                                             "00000"
                                             "0110"
                                             "0"
                                             "00"
                                             "0000";
    QTest::newRow("no role") << "CLERK"
                             << "" << true << true
                             << "00"
                                "00000"
                                "0000"
                                "1"
                                "00"
                                "0000";
    // Rights not in force open the groups and deletions, but not the administrator's own checks.
    QTest::newRow("no role, rights not in force") << "CLERK"
                                                  << "" << false << false
                                                  << "00"
                                                     "00000"
                                                     "1111"
                                                     "0"
                                                     "00"
                                                     "0000";
    // Rights not in force open all four groups, but the gate still applies when it is on.
    QTest::newRow("power user, rights not in force") << "PAT"
                                                     << "POWER" << false << true
                                                     << "01"
                                                        "00000"
                                                        "1111"
                                                        "1"
                                                        "00"
                                                        "0000";
    // Names are whole names: a login that merely begins like a privileged one is nobody special.
    QTest::newRow("sysdba2") << "SYSDBA2"
                             << "" << true << false
                             << "00"
                                "00000"
                                "0000"
                                "0"
                                "00"
                                "0000";
    QTest::newRow("corvanel support") << "CORVANELX"
                                      << "" << true << false
                                      << "00"
                                         "00000"
                                         "0000"
                                         "0"
                                         "00"
                                         "0000";
}

// The four constructor arguments map straight from the data columns.
void TstRights::Matrix()
{
    QFETCH(QString, login);
    QFETCH(QString, role);
    QFETCH(bool, inForce);
    QFETCH(bool, gateOn);
    QFETCH(QString, expected);
    QCOMPARE(Checks(TRights(login, role, inForce, gateOn)), expected);
}

// RoleOf returns the granted role, or an empty string. ShownRoleOf turns "no grant" into PUBLIC,
// except for a privileged login, which shows empty. Logins match case-insensitively but as whole
// names.
void TstRights::RoleLookup_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("shown");
    QTest::newRow("both roles: the first row wins") << "robin"
                                                    << "ADMINISTRATOR"
                                                    << "ADMINISTRATOR";
    QTest::newRow("power") << "PAT"
                           << "POWER"
                           << "POWER";
    QTest::newRow("no grant") << "CLERK"
                              << ""
                              << "PUBLIC";
    QTest::newRow("privileged login without grant") << "Corvanel"
                                                    << ""
                                                    << "";
    QTest::newRow("a longer name is another login") << "PATRICIA"
                                                    << ""
                                                    << "PUBLIC";
}

void TstRights::RoleLookup()
{
    QFETCH(QString, login);
    QFETCH(QString, held);
    QFETCH(QString, shown);
    // ROBIN's ADMINISTRATOR grant comes before POWER, and the first matching row wins, so the
    // order of this list decides that row.
    const QList<TRoleGrant> grants{{"PAT", "POWER"}, {"ROBIN", "ADMINISTRATOR"}, {"ROBIN", "POWER"}};
    QCOMPARE(TRights::RoleOf(grants, login), held);
    QCOMPARE(TRights::ShownRoleOf(grants, login), shown);
}

// Stored locations are entries each preceded by ':'. A site is granted only by a whole entry,
// ignoring case and surrounding spaces. "All Locations" grants any non-empty site. An empty list
// grants nothing.
void TstRights::Locations_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("site");
    QTest::addColumn<bool>("granted");
    QTest::newRow("whole entry") << ":Northside:Beach"
                                 << "Beach" << true;
    QTest::newRow("ignoring case and spaces") << ": northside :Beach"
                                              << "NORTHSIDE" << true;
    QTest::newRow("a longer entry does not grant its beginning") << ":Northside"
                                                                 << "North" << false;
    QTest::newRow("nor its end") << ":Northside"
                                 << "side" << false;
    QTest::newRow("all locations") << ":All Locations"
                                   << "Anywhere" << true;
    QTest::newRow("nothing ticked") << ""
                                    << "Beach" << false;
    QTest::newRow("empty site") << ":All Locations"
                                << "" << false;
}

void TstRights::Locations()
{
    QFETCH(QString, stored);
    QFETCH(QString, site);
    QFETCH(bool, granted);
    QCOMPARE(UserAccess::GrantsLocation(UserAccess::DecodeLocations(stored), site), granted);
}

void TstRights::AllLocationsTicksEverySite()
{
    // The check list puts "All Locations" first and drops empty site names.
    const QStringList list = UserAccess::CheckListEntries({"Northside", "", "Beach"});
    QCOMPARE(list, (QStringList{"All Locations", "Northside", "Beach"}));
    QStringList ticked = UserAccess::Toggle(list, {}, "Beach", true);
    QCOMPARE(UserAccess::EncodeLocations(ticked), QStringLiteral(":Beach"));
    // Ticking "All Locations" ticks every site, and encoding follows the check-list order.
    ticked = UserAccess::Toggle(list, ticked, "All Locations", true);
    QCOMPARE(UserAccess::EncodeLocations(ticked), QStringLiteral(":All Locations:Northside:Beach"));
    // Unticking matches the site regardless of case. It removes only that site and leaves "All
    // Locations" ticked.
    ticked = UserAccess::Toggle(list, ticked, "northside", false);
    QCOMPARE(ticked, (QStringList{"All Locations", "Beach"}));
    // Encoding then decoding gives back the same ticked list.
    QCOMPARE(UserAccess::DecodeLocations(UserAccess::EncodeLocations(ticked)), ticked);
}

// A valid name starts with an ASCII letter and goes on with letters, digits, '_' or '$', up to 63
// characters. Quotes, spaces, accented letters and the empty name are refused.
void TstRights::Identifiers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "clerk_2" << true;
    QTest::newRow("dollar inside") << "A$B" << true;
    QTest::newRow("63 characters") << QString(63, 'A') << true;
    QTest::newRow("64 characters") << QString(64, 'A') << false;
    QTest::newRow("quote") << "bad\"name" << false;
    QTest::newRow("statement") << "X\" TO PUBLIC; --" << false;
    QTest::newRow("space") << "two words" << false;
    QTest::newRow("digit first") << "1clerk" << false;
    QTest::newRow("underscore first") << "_clerk" << false;
    QTest::newRow("accented letter") << "Zoë" << false;
    QTest::newRow("empty") << "" << false;
}

// Quoted gives the name in upper case inside double quotes. It throws std::invalid_argument for
// any name IsValid rejects, so it never returns text for one.
void TstRights::Identifiers()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(SqlIdentifier::IsValid(name), valid);
    if (valid)
        QCOMPARE(SqlIdentifier::Quoted(name), '"' + name.toUpper() + '"');
    else
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SqlIdentifier::Quoted(name));
}

QTEST_GUILESS_MAIN(TstRights)
#include "tst_Rights.moc"
