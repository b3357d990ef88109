/*
 * Tests TUserManager in two tiers. Checks that need no server come first: save validation, command
 * states and the refusal of unprivileged logins. Then, against a loopback Firebird server, a user
 * is added, restricted to a site, given and stripped of roles, deleted and recreated, and each
 * step is confirmed by starting the program as that user through StartAs. initTestCase copies a
 * template database to a uniquely named file on the server and seeds two sites with one client
 * each. cleanupTestCase removes the CORVANEL login and drops the database. Every server test skips
 * while m_db is null.
 */
#include "app/TProgramStart.h"
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TServices.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/rights/TGatePasswords.h"
#include "core/rights/TUserManager.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace TestSql;

namespace {

QString Unique()
{
    // The first ten hex digits of a fresh UUID, in upper case, keep database files and user names
    // from colliding between runs.
    return QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
}

TSettingsFolders FoldersIn(const QString& folder)
{
    TSettingsFolders folders;
    // Program, settings and user-data folders all point at the one temporary folder.
    folders.ProgramFolder = folders.SettingsFolder = folders.UserDataFolder = folder;
    return folders;
}

// A workstation of the practice: its settings folder and secret store, and the messages it was shown.
struct TWorkstation
{
    // Dir comes first, so its path exists before Settings and Store are built from it.
    QTemporaryDir Dir;
    TSettings Settings{FoldersIn(Dir.path())};
    TSecretStore Store{Settings, TSecretStore::TKeyring::Off, Dir.filePath("secrets")};
    TScriptedMessenger Messages;
    TMessengerScope Scope{Messages};
};

// What a login sees at its start: its rights, its role on the connection and the clients it may see.
struct TStartSeen
{
    // Stays false when the start fails. The other fields are filled only after a successful start.
    bool Started = false;
    bool Administrator = false;
    bool Power = false;
    QString ConnectionRole;
    QList<int> Clients;
};

} // namespace

class TstUserManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void SaveChecksComeFirst_data();
    void SaveChecksComeFirst();
    void OnlyPrivilegedLoginsManageUsers();
    void CommandStates();
    void UnreachableUsersAreReported();
    void ServiceAccountNeedsItsPassword();
    void UserLifecycle();

private:
    TStartSeen StartAs(const QString& user, const QString& password);
    TTestDatabase::TServer m_server;
    // m_file is the full path in the server's data folder. m_fileName is the bare name that
    // ParamsFor takes.
    QString m_file; // the practice database on the server
    QString m_fileName;
    // Null when the server is down or the setup stopped early. The server tests check this to
    // decide whether to skip.
    std::unique_ptr<TConnection> m_db;
};

void TstUserManager::initTestCase()
{
    m_server = TTestDatabase::Server();
    // Returning without failing lets each server test skip on its own.
    if (!m_server.IsUp())
        return;
    m_fileName = QStringLiteral("users-") + Unique() + QStringLiteral(".fdb");
    m_file = m_server.DataDir + '/' + m_fileName;
    // The template database path comes from the QUENVAR_TEMPLATE_DB environment variable.
    QVERIFY(QFile::copy(qEnvironmentVariable("QUENVAR_TEMPLATE_DB"), m_file));
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
    m_db = std::make_unique<TConnection>(m_server.ParamsFor(m_fileName));
    m_db->Open();
    // Two sites with a client each.
    Exec(*m_db, "INSERT INTO SITES (SITE_PK, LOCATION) VALUES (9001, 'Northside')");
    Exec(*m_db, "INSERT INTO SITES (SITE_PK, LOCATION) VALUES (9002, 'North')");
    Exec(*m_db, "INSERT INTO CLIENTS (CLIENT_PK, SITE_PK) VALUES (8001, 9001)");
    Exec(*m_db, "INSERT INTO CLIENTS (CLIENT_PK, SITE_PK) VALUES (8002, 9002)");
}

void TstUserManager::cleanupTestCase()
{
    if (!m_db)
        return;
    // A separate services connection removes CORVANEL, which ServiceAccountNeedsItsPassword may
    // have created. Users from the lifecycle test carry unique names and are deleted by that test.
    TServices services(m_server.ParamsFor(m_fileName));
    if (services.Users().contains("CORVANEL", Qt::CaseInsensitive))
        services.DeleteUser("CORVANEL");
    m_db->DropDatabase();
    m_db.reset();
}

// Writes a Firebird.ini that points at the test server and database with UseAdminMode=1, then runs
// TProgramStart as the given user. It records that user's rights, connection role and the seeded
// clients the location filter lets through, then calls Finish. It returns an unstarted result if
// the ini cannot be written or the start fails.
TStartSeen TstUserManager::StartAs(const QString& user, const QString& password)
{
    TStartSeen seen;
    QTemporaryDir folder;
    QFile file(folder.filePath("Firebird.ini"));
    if (!file.open(QIODevice::WriteOnly))
        return seen;
    file.write(QStringLiteral("[Connection]\nServerName=%1/%2\nDatabase=%3\nUseAdminMode=1\n")
                   .arg(m_server.Host)
                   .arg(m_server.Port)
                   .arg(m_file)
                   .toUtf8());
    file.close();
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    TSettings settings(FoldersIn(folder.path()));
    TStartHooks hooks;
    // The login prompt ignores its argument and answers every time with the same credentials.
    hooks.AskLogin = [&](const QString&) { return std::optional<TStartHooks::TLogin>({user, password}); };
    TProgramStart start(settings, hooks);
    seen.Started = start.Run();
    if (!seen.Started)
        return seen;
    seen.Administrator = start.UserRights().IsAdministrator();
    seen.Power = start.UserRights().IsPowerUser();
    seen.ConnectionRole =
        Scalar(start.Connection(), "SELECT CURRENT_ROLE FROM RDB$DATABASE").toString().trimmed();
    QString sql = "SELECT CLIENT_PK FROM CLIENTS WHERE CLIENT_PK IN (8001, 8002)";
    // An empty filter means no site restriction, so both seeded clients are returned.
    if (!start.Data().LocationFilter().isEmpty())
        sql += " AND " + start.Data().LocationFilter();
    {
        TTransaction tr(start.Connection());
        TStatement st(tr, sql + " ORDER BY 1");
        st.Execute();
        while (st.Next())
            seen.Clients << st.Value(0).toInt();
    }
    start.Finish();
    return seen;
}

// Each row must be refused before any connection is attempted. Reserved names are caught in any
// letter case and reported in upper case. A blank name gets the "new user" message even when
// modifying. Passwords compare case-sensitively and by full length.
void TstUserManager::SaveChecksComeFirst_data()
{
    QTest::addColumn<int>("mode"); // 1 add, 2 modify
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    const QString ok = "Abc12345xyz";
    QTest::newRow("new sysdba") << 1 << "sysdba" << ok << ok
                                << "SYSDBA cannot be the User Name for a new user!";
    QTest::newRow("new corvanel") << 1 << "Corvanel" << ok << ok
                                  << "CORVANEL cannot be the User Name for a new user!";
    QTest::newRow("no name") << 1 << "  " << ok << ok << "You must enter a User Name for a new user!";
    QTest::newRow("no name when modifying")
        << 2 << "" << ok << ok << "You must enter a User Name for a new user!";
    QTest::newRow("no passwords") << 2 << "CLERK"
                                  << ""
                                  << ""
                                  << "Please enter and confirm Password...";
    QTest::newRow("no confirmation") << 1 << "CLERK" << ok << ""
                                     << "Please enter and confirm Password...";
    QTest::newRow("letter case differs") << 1 << "CLERK"
                                         << "abc"
                                         << "ABC"
                                         << "Password error! Please re-enter and confirm Password...";
    QTest::newRow("confirmation is longer") << 1 << "CLERK" << ok << ok + "!"
                                            << "Password error! Please re-enter and confirm Password...";
    QTest::newRow("name that is no identifier") << 1 << "bad\"name" << ok << ok
                                                << "\"bad\"name\" cannot be a User Name: it must begin with "
                                                   "a letter and hold only letters, digits and "
                                                   "\"_\".";
}

void TstUserManager::SaveChecksComeFirst()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    TWorkstation ws;
    // Nowhere to connect: a check that let the save through would fail on the connection instead.
    TConnectionParams nowhere;
    nowhere.Database = ws.Dir.filePath("none.fdb");
    TConnection db(nowhere);
    TUserManager manager(db, ws.Settings, ws.Store);
    TUserManager::TEntry entry;
    entry.UserName = name;
    entry.NewPassword = password;
    entry.ConfirmPassword = confirm;
    // A refused save shows exactly one message and then throws ESilentAbort.
    QVERIFY_THROWS_EXCEPTION(
        ESilentAbort,
        manager.Save(mode == 1 ? TUserManager::TMode::Add : TUserManager::TMode::Modify, entry));
    QCOMPARE(ws.Messages.Texts(), QStringList{message});
    QVERIFY(!db.IsOpen());
}

// A CLERK login is refused before any server contact: one message, and an empty user list.
void TstUserManager::OnlyPrivilegedLoginsManageUsers()
{
    TWorkstation ws;
    TConnectionParams params;
    params.User = "CLERK";
    TConnection db(params);
    TUserManager manager(db, ws.Settings, ws.Store);
    QVERIFY(!manager.Open());
    QCOMPARE(ws.Messages.Texts(), QStringList{"You do not have the authority to change User information!"});
    QVERIFY(manager.Users().isEmpty());
}

void TstUserManager::CommandStates()
{
    using TMode = TUserManager::TMode;
    // The digits are Add, Modify, Delete, Save and Cancel, in that order.
    auto states = [](TMode mode, const QString& user) {
        const TUserManager::TCommandStates s = TUserManager::CommandStates(mode, user);
        return QString("%1%2%3%4%5").arg(s.Add).arg(s.Modify).arg(s.Delete).arg(s.Save).arg(s.Cancel);
    };
    QCOMPARE(states(TMode::Browse, "CLERK"), QStringLiteral("11100"));
    // SYSDBA can be modified but not deleted. The service account can be neither. While adding or
    // modifying, only Save and Cancel are enabled.
    QCOMPARE(states(TMode::Browse, "sysdba"), QStringLiteral("11000"));
    QCOMPARE(states(TMode::Browse, "corvanel"), QStringLiteral("10000"));
    QCOMPARE(states(TMode::Add, "CLERK"), QStringLiteral("00011"));
    QCOMPARE(states(TMode::Modify, "CLERK"), QStringLiteral("00011"));
}

// A wrong password fails Open with a single message: a fixed prefix, the server's error and a
// fixed checklist. The password itself must not appear in the text.
void TstUserManager::UnreachableUsersAreReported()
{
    if (!m_db)
        QSKIP("The loopback Firebird server is not running");
    TWorkstation ws;
    TConnectionParams wrong = m_server.ParamsFor(m_fileName);
    wrong.Password += "-wrong";
    TConnection db(wrong);
    TUserManager manager(db, ws.Settings, ws.Store);
    QVERIFY(!manager.Open());
    QVERIFY(manager.Users().isEmpty());
    QCOMPARE(ws.Messages.Texts().size(), 1);
    const QString text = ws.Messages.Texts().constFirst();
    QVERIFY2(text.startsWith("Access denied with this error: "), qPrintable(text));
    QVERIFY2(text.endsWith("\r\rPlease check:\r- Did you enter a valid User Name and Password?\r- Is the "
                           "Firebird Folder (/var/lib/firebird/3.0/system) on the server correct?"),
             qPrintable(text));
    QVERIFY(!text.contains(wrong.Password));
}

// With no service-account password in the store, Open reports that CORVANEL was not created and
// lists no such user. Once the password is stored, the account exists and can log in with it.
void TstUserManager::ServiceAccountNeedsItsPassword()
{
    if (!m_db)
        QSKIP("The loopback Firebird server is not running");
    TWorkstation ws;
    {
        TUserManager manager(*m_db, ws.Settings, ws.Store);
        QVERIFY(manager.Open());
        QVERIFY(ws.Messages.Texts().join("|").contains("CORVANEL was not created"));
        for (const TUserManager::TUser& user : manager.Users())
            QVERIFY(user.Name.compare("CORVANEL", Qt::CaseInsensitive) != 0);
    }
    ws.Messages.Clear();
    const QString password = "svc-" + Unique();
    TServiceAccountPassword::Write(ws.Store, password);
    // The second opening meets an existing account, so it must neither report it nor list it
    // twice.
    for (int opening = 0; opening < 2; ++opening) {
        TUserManager manager(*m_db, ws.Settings, ws.Store);
        QVERIFY(manager.Open());
        QVERIFY2(ws.Messages.Texts().isEmpty(), qPrintable(ws.Messages.Texts().join('|')));
        int found = 0;
        for (const TUserManager::TUser& user : manager.Users())
            if (user.Name.compare("CORVANEL", Qt::CaseInsensitive) == 0) {
                ++found;
                QCOMPARE(user.FirstName, QStringLiteral("Corvanel Support"));
            }
        QCOMPARE(found, 1);
        // The service account shows no role, and deleting it is refused with a message and
        // ESilentAbort.
        QCOMPARE(manager.ShownRoleOf("Corvanel"), QString());
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, manager.Delete("corvanel"));
        QCOMPARE(ws.Messages.Texts(), QStringList{"Corvanel cannot be deleted!"});
        ws.Messages.Clear();
    }
    TConnectionParams login = m_server.ParamsFor(m_fileName);
    login.User = "CORVANEL";
    login.Password = password;
    TConnection db(login);
    db.Open();
    QVERIFY(db.IsOpen());
}

// The lifecycle uses a unique name and a 13-character password holding both kinds of quote. The
// name is entered in lower case and then looked up in upper case, so lookups ignore case.
void TstUserManager::UserLifecycle()
{
    if (!m_db)
        QSKIP("The loopback Firebird server is not running");
    TWorkstation ws;
    TUserManager manager(*m_db, ws.Settings, ws.Store);
    QVERIFY(manager.Open());
    QVERIFY(manager.UserAccessExists());
    const QString name = "QV" + Unique();
    // Longer than the old 8-character limit: the whole password is the one that logs in.
    const QString password = "Abc12345xyz'\"";
    TUserManager::TEntry entry = TUserManager::NewEntry();
    QCOMPARE(entry.Role, QStringLiteral("PUBLIC"));
    entry.UserName = name.toLower();
    entry.NewPassword = entry.ConfirmPassword = password;
    entry.FirstName = "Rita";
    entry.FamilyName = "Desk";
    manager.Save(TUserManager::TMode::Add, entry);
    QCOMPARE(manager.EntryFor(name).FirstName, QStringLiteral("Rita"));
    QCOMPARE(manager.EntryFor(name).FamilyName, QStringLiteral("Desk"));
    QCOMPARE(manager.ShownRoleOf(name), QStringLiteral("PUBLIC"));
    // The first eight characters of the password must not log in.
    QVERIFY(!StartAs(name, password.left(8)).Started);

    // Restricted to one site: only that site's clients, even beside a site whose name begins the same.
    QCOMPARE(manager.LocationEntries(), (QStringList{"All Locations", "North", "Northside"}));
    manager.SetLocations(name, {"Northside"});
    QCOMPARE(manager.LocationsOf(name), QStringList{"Northside"});
    TStartSeen seen = StartAs(name, password);
    QVERIFY(seen.Started);
    QVERIFY(!seen.Administrator);
    QVERIFY(!seen.Power);
    // A PUBLIC user connects with the role NONE and, restricted to Northside, sees only client
    // 8001.
    QCOMPARE(seen.ConnectionRole, QStringLiteral("NONE"));
    QCOMPARE(seen.Clients, QList<int>{8001});

    // POWER counts from the next start.
    entry = manager.EntryFor(name);
    // EntryFor never returns a password, so a modify must supply one again, as the Modify row of
    // SaveChecksComeFirst requires.
    QCOMPARE(entry.NewPassword, QString());
    entry.NewPassword = entry.ConfirmPassword = password;
    entry.Role = "POWER";
    manager.Save(TUserManager::TMode::Modify, entry);
    QCOMPARE(manager.ShownRoleOf(name), QStringLiteral("POWER"));
    seen = StartAs(name, password);
    QVERIFY(seen.Power);
    QVERIFY(!seen.Administrator);
    QCOMPARE(seen.ConnectionRole, QStringLiteral("POWER"));

    // Promoted, then demoted: one role at a time.
    auto grantsOf = [&]() {
        QStringList roles;
        for (const TRoleGrant& grant : TUserManager::ReadRoleGrants(*m_db))
            if (grant.User.compare(name, Qt::CaseInsensitive) == 0)
                roles << grant.Role;
        return roles;
    };
    entry.Role = "ADMINISTRATOR";
    manager.Save(TUserManager::TMode::Modify, entry);
    QCOMPARE(grantsOf(), QStringList{"ADMINISTRATOR"});
    seen = StartAs(name, password);
    QVERIFY(seen.Administrator);
    QCOMPARE(seen.ConnectionRole, QStringLiteral("ADMINISTRATOR"));
    entry.Role = "POWER";
    manager.Save(TUserManager::TMode::Modify, entry);
    QCOMPARE(grantsOf(), QStringList{"POWER"});
    entry.Role = "PUBLIC";
    manager.Save(TUserManager::TMode::Modify, entry);
    // PUBLIC leaves no grant row at all.
    QCOMPARE(grantsOf(), QStringList());
    // The user is left an administrator, so the delete below must remove the grant along with the
    // login.
    entry.Role = "ADMINISTRATOR";
    manager.Save(TUserManager::TMode::Modify, entry);

    // Answering no deletes nothing; yes takes the login, its role and its sites.
    ws.Messages.Clear();
    // Scripts the reply to the next confirmation question.
    ws.Messages.Answer(false);
    QVERIFY(!manager.Delete(name));
    QCOMPARE(ws.Messages.Texts(), QStringList{"Are you SURE you want to delete " + name + "?"});
    QVERIFY(StartAs(name, password).Started);
    ws.Messages.Answer(true);
    QVERIFY(manager.Delete(name));
    QVERIFY(!StartAs(name, password).Started);
    QCOMPARE(grantsOf(), QStringList());
    QCOMPARE(Scalar(*m_db, "SELECT COUNT(*) FROM USER_ACCESS WHERE USER_NAME = :N", {{"N", name}}).toInt(),
             0);

    // The same name again starts with nothing it did not get.
    entry = TUserManager::NewEntry();
    entry.UserName = name;
    entry.NewPassword = entry.ConfirmPassword = password;
    manager.Save(TUserManager::TMode::Add, entry);
    QCOMPARE(manager.ShownRoleOf(name), QStringLiteral("PUBLIC"));
    QCOMPARE(manager.LocationsOf(name), QStringList());
    seen = StartAs(name, password);
    QVERIFY(!seen.Administrator);
    QCOMPARE(seen.ConnectionRole, QStringLiteral("NONE"));
    // A recreated user inherits no sites from the deleted one, so it is unrestricted and sees both
    // clients.
    QCOMPARE(seen.Clients, (QList<int>{8001, 8002}));

    // The second login is removed before cleanupTestCase drops the database.
    ws.Messages.Answer(true);
    QVERIFY(manager.Delete(name));
}

QTEST_GUILESS_MAIN(TstUserManager)
#include "tst_UserManager.moc"
