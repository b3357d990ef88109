/*
 * Tests run whole program starts through TProgramStart against real database files, with a
 * settings folder made in a temporary directory and a Firebird.ini written into it. Each test
 * sends user messages to a TScriptedMessenger through a TMessengerScope, so what the user would be
 * told can be compared as text. TStartHooks callbacks record the splash text or splash visibility,
 * or answer the login prompt. Run reports whether the start succeeded, and Finish is called
 * afterwards so the tests can check the files it leaves in the settings folder. One test needs a
 * running loopback Firebird server and skips itself otherwise.
 */
#include "app/TProgramStart.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/TSettings.h"
#include "platform/Folders.h"
#include "schema/TSchema.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUuid>

namespace {

// Points the program, settings and user data folders at one folder, so every file the start reads
// or makes lands inside the test's temporary directory.
TSettingsFolders FoldersIn(const QString& folder)
{
    TSettingsFolders folders;
    folders.ProgramFolder = folder;
    folders.SettingsFolder = folder;
    folders.UserDataFolder = folder;
    return folders;
}

void WriteConnectionFile(const QString& folder, const QString& text)
{
    // Replaces the whole file with the given text; the tests pass a [Connection] section with a
    // Database key, and a ServerName key when a server is wanted.
    QFile file(folder + "/Firebird.ini");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

class TstProgramStart : public QObject
{
    Q_OBJECT
private slots:
    void LocalStartOpensThePractice();
    void DefaultPreferencesDeleteTheProfileAtFinish();
    void WrongPasswordEndsWithTheConnectionMessage_data();
    void WrongPasswordEndsWithTheConnectionMessage();
    void TroublesOnTheWayAreSaidAndTheStartGoesOn();
    void NewPracticeFileThatCannotBeMadeEndsTheStart();
};

void TstProgramStart::LocalStartOpensThePractice()
{
    TTestDatabase database;
    const QString folder = database.TempDir() + "/settings";
    QDir().mkpath(folder);
    WriteConnectionFile(folder, "[Connection]\nDatabase=" + database.Path() + "\n");
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    TSettings settings(FoldersIn(folder));
    QStringList splash;
    TStartHooks hooks;
    hooks.SplashText = [&splash](const QString& text) { splash << text; };
    // Throwing makes the test fail if a start with only a local database path ever prompts for a
    // login.
    hooks.AskLogin = [](const QString&) -> std::optional<TStartHooks::TLogin> {
        throw std::logic_error("A local start asks for no login");
    };
    TProgramStart start(settings, hooks);
    QVERIFY(start.Run());
    QCOMPARE(messages.Texts(), QStringList());
    // Both splash texts must appear, in this order and no others.
    QCOMPARE(splash, (QStringList{"Opening Tables...", "Please wait..."}));
    QVERIFY(start.Data().Clients.IsOpen());
    QVERIFY(start.IsAdministrator());
    // These folders must exist beside the settings once the start has run.
    for (const char* made : {"EClaims", "Client Archive", "Profiles"})
        QVERIFY2(QDir(folder).exists(made), made);
    // The first start seeded what claims need, and remembered the login in the profile.
    {
        // The transaction is scoped so it ends before Finish runs.
        TTransaction tr(start.Connection());
        TStatement provider(tr, "SELECT COUNT(*) FROM PROVIDER_NUMBERS");
        QVERIFY(provider.ExecuteAndFetch());
        QVERIFY(provider.Value(0).toInt() >= 1);
    }
    start.Finish();
    QVERIFY(!QDir(folder + "/Profiles").entryList({"*.cfg"}, QDir::Files).isEmpty());
}

// A bad line in the clinic's default values and a profile that cannot be written each get a clear word;
// the start still checks the schema and opens the datasets.
void TstProgramStart::TroublesOnTheWayAreSaidAndTheStartGoesOn()
{
    TTestDatabase database;
    const QString folder = database.TempDir() + "/settings";
    QDir().mkpath(folder + "/Tables");
    WriteConnectionFile(folder, "[Connection]\nDatabase=" + database.Path() + "\n");
    {
        QFile defaults(folder + "/Tables/Defaults.txt");
        QVERIFY(defaults.open(QIODevice::WriteOnly));
        defaults.write("SEX='U'\nthis line has no value\n");
    }
    // Where the profile file would go stands a folder.
    QDir().mkpath(folder + "/Profiles/" + TFolders::LoginName() + ".cfg");
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    TSettings settings(FoldersIn(folder));
    QList<bool> splash;
    TStartHooks hooks;
    // Records every change of splash visibility; the comparison further down expects none during
    // this start.
    hooks.SplashVisible = [&splash](bool visible) { splash << visible; };
    TProgramStart start(settings, hooks);
    QVERIFY(start.Run());
    const QStringList texts = messages.Texts();
    // The profile message comes first and the defaults message second, matching the order the
    // start meets them in.
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[0].endsWith("User settings will not be saved or updated..."), qPrintable(texts[0]));
    QVERIFY2(texts[1].contains("Line 2") && texts[1].contains("this line has no value") &&
                 texts[1].contains("The standard default values are used"),
             qPrintable(texts[1]));
    QVERIFY(start.Data().Clients.IsOpen());
    QCOMPARE(start.Data().DatabaseVersion(), TSchema::CurrentVersion());
    // The standard list holds.
    start.Data().Clients.Append();
    // The rejected defaults file leaves the standard default in place, so a new client gets F
    // here.
    QCOMPARE(start.Data().Clients.FieldByName("ON_MAILING_LIST").AsString(), QStringLiteral("F"));
    // Drops the appended record so it is not kept when the start finishes.
    start.Data().Clients.Discard();
    QCOMPARE(splash, QList<bool>());
    start.Finish();
}

void TstProgramStart::NewPracticeFileThatCannotBeMadeEndsTheStart()
{
    QTemporaryDir folder;
    // A plain file named blocker means blocker/Database can never be made as a folder, so the
    // database file under it cannot be created.
    QFile blocker(folder.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = folder.filePath("blocker/Database/Quenvar.fdb");
    WriteConnectionFile(folder.path(), "[Connection]\nDatabase=" + path + "\n");
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    TSettings settings(FoldersIn(folder.path()));
    // Hooks with no callbacks set.
    TProgramStart start(settings, TStartHooks());
    QVERIFY(!start.Run());
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY2(messages.Texts().first().startsWith("Could not create the database " + path + "!"),
             qPrintable(messages.Texts().first()));
    // The message also names the folder that could not be made.
    QVERIFY2(messages.Texts().first().contains(folder.filePath("blocker/Database")),
             qPrintable(messages.Texts().first()));
    QVERIFY(!QFile::exists(path));
}

void TstProgramStart::DefaultPreferencesDeleteTheProfileAtFinish()
{
    TTestDatabase database;
    const QString folder = database.TempDir() + "/settings";
    QDir().mkpath(folder);
    WriteConnectionFile(folder, "[Connection]\nDatabase=" + database.Path() + "\n");
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    TSettings settings(FoldersIn(folder));
    TProgramStart start(settings, TStartHooks{});
    QVERIFY(start.Run());
    const QDir profiles(start.Folders().Profile);
    const QString user = TFolders::LoginName();
    // The first two names are the login's own profile files; the third only shares the login as a
    // prefix and must be left alone, as the check after Finish shows.
    for (const QString& name : {user + ".Main.cfg", user + ".mru", user + "2.cfg"}) {
        QFile file(profiles.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Only marks the profile for reset; the files are deleted during Finish.
    start.ResetProfileAtFinish();
    start.Finish();
    QCOMPARE(profiles.entryList(QDir::Files), QStringList{user + "2.cfg"});
    QCOMPARE(messages.Texts(), QStringList());
}

void TstProgramStart::WrongPasswordEndsWithTheConnectionMessage_data()
{
    QTest::addColumn<bool>("cancel");
    // In both rows the login must fail and end the start with the same message.
    QTest::newRow("wrong password") << false;
    QTest::newRow("login cancelled: the empty password is tried") << true;
}

void TstProgramStart::WrongPasswordEndsWithTheConnectionMessage()
{
    QFETCH(bool, cancel);
    const TTestDatabase::TServer server = TTestDatabase::Server();
    if (!server.IsUp())
        QSKIP("The loopback Firebird server is not running");
    // A fresh name on each run keeps a file left on the server by an earlier run from colliding
    // with this one.
    const QString name = "start-" + QUuid::createUuid().toString(QUuid::Id128) + ".fdb";
    const QString file = server.DataDir + "/" + name;
    {
        // Scoped so this connection is closed before the start tries its own.
        TConnection db(server.ParamsFor(name));
        TSchema::CreateDatabase(db);
    }
    QTemporaryDir folder;
    // ServerName is written as host/port.
    WriteConnectionFile(folder.path(), QStringLiteral("[Connection]\nServerName=%1/%2\nDatabase=%3\n")
                                           .arg(server.Host)
                                           .arg(server.Port)
                                           .arg(file));
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    TSettings settings(FoldersIn(folder.path()));
    QString proposed;
    TStartHooks hooks;
    // Records the name the start proposes; the cancelled row returns no login, so the start goes
    // on with an empty password, which the server also refuses.
    hooks.AskLogin = [&](const QString& name) -> std::optional<TStartHooks::TLogin> {
        proposed = name;
        if (cancel)
            return std::nullopt;
        return TStartHooks::TLogin{"sysdba", server.Password + "-wrong"};
    };
    {
        // Scoped so the start and its failed connection are gone before the database is dropped.
        TProgramStart start(settings, hooks);
        QVERIFY(!start.Run());
        // The prompt was offered SYSDBA as the name, whatever the hook returned.
        QCOMPARE(proposed, QStringLiteral("SYSDBA"));
        QCOMPARE(
            messages.Texts(),
            QStringList{"Could not connect to Quenvar 5.0!\r\rPlease check your username and password and "
                        "try again..."});
    }
    // Reconnects with the server's correct parameters to drop the test database.
    TConnection db(server.ParamsFor(name));
    db.Open();
    db.DropDatabase();
}

QTEST_GUILESS_MAIN(TstProgramStart)
#include "tst_ProgramStart.moc"
