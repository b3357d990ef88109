/*
 * Tests TServices backup, restore and user maintenance against two targets: an embedded database
 * in a temporary directory and, when it is running, the loopback server from TTestDatabase.
 * Helpers in the anonymous namespace create SVC_ITEMS and fill it with three fixed rows, then read
 * them back exactly. A restore is therefore judged by its data and not only by its log lines. The
 * test class chooses params and file paths from the "where" column. It puts a per-run id in front
 * of server names because files on the server stay after the run. Failed restores must leave the
 * target untouched and leave no half-restored file behind.
 */
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TDecimal.h"
#include "core/db/TServices.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "tests/support/TTestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <optional>

namespace {

// Firebird's "Your user name and password are not defined".
constexpr qint64 isc_login = 335544472;

// Returns the first ten uppercase hex digits of a fresh UUID, without braces or dashes. These
// serve as per-run names and passwords.
QString Unique()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
}

// One expected row of SVC_ITEMS, used both for inserting and for comparing.
struct TRow
{
    int Id;
    QString Name;
    QString Amount; // NUMERIC(18,2) as text, compared exactly
    QString Note;   // text blob; empty means NULL
};

// The rows cover a non-ASCII name, a negative amount and a NULL note. The last row has a 16-digit
// integer part, the limit of NUMERIC(18,2), and a note of 4000 lines of 18 characters, 72000 in
// all.
const QList<TRow>& Rows()
{
    static const QList<TRow> rows{
        {1, QStringLiteral("Hearing aid, left"), QStringLiteral("3499.95"), QStringLiteral("Fitted 2024")},
        {2, QStringLiteral("Zoë's refund"), QStringLiteral("-120.50"), QString()},
        {3, QStringLiteral("Largest amount"), QStringLiteral("9999999999999999.99"),
         QString(QStringLiteral("A long note line.\n")).repeated(4000)},
    };
    return rows;
}

// Creates SVC_ITEMS, then inserts every row from Rows() in one transaction, rebinding one prepared
// statement for each row. Amounts are bound as TDecimal, which keeps 9999999999999999.99 exact
// where a double could not. An empty note binds a null QVariant so that NULL is stored.
void Fill(TConnection& db)
{
    db.ExecuteImmediate(QStringLiteral("CREATE TABLE SVC_ITEMS (ID INTEGER NOT NULL PRIMARY KEY, "
                                       "NAME VARCHAR(40), AMOUNT NUMERIC(18,2), NOTE BLOB SUB_TYPE TEXT)"));
    TTransaction tr(db);
    TStatement insert(tr, QStringLiteral("INSERT INTO SVC_ITEMS (ID, NAME, AMOUNT, NOTE) "
                                         "VALUES (:ID, :NAME, :AMOUNT, :NOTE)"));
    for (const TRow& row : Rows()) {
        insert.Bind(QStringLiteral("ID"), row.Id)
            .Bind(QStringLiteral("NAME"), row.Name)
            .Bind(QStringLiteral("AMOUNT"), QVariant::fromValue(TDecimal::Parse(row.Amount)))
            .Bind(QStringLiteral("NOTE"), row.Note.isEmpty() ? QVariant() : QVariant(row.Note));
        insert.Execute();
    }
    tr.Commit();
}

// Rows of the test table in the database of params.
int ItemCount(const TConnectionParams& params)
{
    // Opens its own connection, so the count shows what is in the database after a service call.
    // It returns -1 if the query gives no row.
    TConnection db(params);
    db.Open();
    TTransaction tr(db);
    TStatement count(tr, QStringLiteral("SELECT COUNT(*) FROM SVC_ITEMS"));
    return count.ExecuteAndFetch() ? count.Value(0).toInt() : -1;
}

// Walks the result in ID order alongside Rows(). Each row must be present with equal values.
// Amounts are compared as printed text, so scale and digits must both match. A NULL note must line
// up with an empty expected note, and no extra row may follow.
void CheckData(TConnection& db)
{
    TTransaction tr(db);
    TStatement select(tr, QStringLiteral("SELECT ID, NAME, AMOUNT, NOTE FROM SVC_ITEMS ORDER BY ID"));
    select.Execute();
    for (const TRow& row : Rows()) {
        QVERIFY2(select.Next(), qPrintable(QStringLiteral("row %1 is missing").arg(row.Id)));
        QCOMPARE(select.Value(0).toInt(), row.Id);
        QCOMPARE(select.Value(1).toString(), row.Name);
        QCOMPARE(select.Value(2).value<TDecimal>().ToString(), row.Amount);
        QCOMPARE(select.IsNull(3), row.Note.isEmpty());
        if (!row.Note.isEmpty())
            QCOMPARE(select.Value(3).toString(), row.Note);
    }
    QVERIFY(!select.Next());
}

// True when the login works; a refused login is false, any other failure fails the test.
bool CanConnect(const TConnectionParams& params)
{
    TConnection db(params);
    try {
        db.Open();
        return true;
    } catch (const EDbError& error) {
        // Any other error is recorded as a test failure but still returns false, so the caller's
        // check fails as well.
        if (!error.HasCode(isc_login))
            QTest::qFail(qPrintable(QStringLiteral("Unexpected connection error: ") + error.Text()), __FILE__,
                         __LINE__);
        return false;
    }
}

} // namespace

// Backup, restore and user maintenance through the engine's services: embedded on local files, and
// on the loopback server that the test run starts (those cases skip when it is not running).
class TstServices : public QObject
{
    Q_OBJECT

    QTemporaryDir m_local;
    // Set in initTestCase. Its IsUp decides whether the server rows are skipped.
    TTestDatabase::TServer m_server;
    // Set when the test object is built, so every test in one run shares the same prefix.
    QString m_run = Unique(); // names of this run on the server, which outlives one test

    // Where a database or backup of the given kind lives, as the service's engine sees it.
    TConnectionParams ParamsFor(const QString& where, const QString& name) const
    {
        if (where == QLatin1String("server"))
            return m_server.ParamsFor(m_run + name);
        // Embedded params carry only the database path inside m_local.
        TConnectionParams params;
        params.Database = m_local.filePath(name);
        return params;
    }
    QString FileFor(const QString& where, const QString& name) const
    {
        // Gives the path in the server's data directory, with the same run prefix that ParamsFor
        // uses. This lets the test write and check server files directly.
        return where == QLatin1String("server") ? m_server.DataDir + u'/' + m_run + name
                                                : m_local.filePath(name);
    }
    bool Unavailable(const QString& where) const
    {
        // Only the server can be missing, so embedded rows always run.
        return where == QLatin1String("server") && !m_server.IsUp();
    }

    // A real backup of a database with data, cut in the middle of the data as a copy that did not
    // finish would be.
    void MakeTruncatedBackup(const QString& where, const QString& cutFile)
    {
        // The source name comes from the cut file's base name. half.fbk uses source-of-half.fdb
        // and cut.fbk uses source-of-cut.fdb, so the callers never share a source.
        const TConnectionParams source =
            ParamsFor(where, QStringLiteral("source-of-%1.fdb").arg(QFileInfo(cutFile).completeBaseName()));
        const QString full = FileFor(where, QStringLiteral("full.fbk"));
        {
            // The scope closes this connection before the service reads the database.
            TConnection db(source);
            db.CreateDatabase();
            Fill(db);
        }
        TServices(source).Backup(full);
        QFile in(full);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QFile out(cutFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Keeps the first half of the bytes, so a 100000-byte backup becomes 50000 bytes: the
        // start is valid but the data ends early.
        out.write(bytes.left(bytes.size() / 2));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_local.isValid());
        // Fetched once for the whole run. The server may be down, which later tests find out
        // through IsUp.
        m_server = TTestDatabase::Server();
    }

    void BackupAndRestore_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("embedded") << "embedded";
        QTest::newRow("server") << "server";
    }
    void BackupAndRestore()
    {
        QFETCH(QString, where);
        if (Unavailable(where))
            QSKIP("The loopback Firebird server is not running");
        const TConnectionParams source = ParamsFor(where, QStringLiteral("source.fdb"));
        const TConnectionParams target = ParamsFor(where, QStringLiteral("restored.fdb"));
        const QString backup = FileFor(where, QStringLiteral("source.fbk"));
        {
            TConnection db(source);
            db.CreateDatabase();
            Fill(db);
        }

        TServices services(source);
        QStringList backupLines;
        // The callback receives each line of the service's verbose output. More than five lines,
        // one of them naming the table, show that the backup really ran.
        services.Backup(backup, [&](const QString& line) { backupLines << line; });
        QVERIFY2(backupLines.size() > 5, qPrintable(backupLines.join(u'\n')));
        QVERIFY2(backupLines.filter(QStringLiteral("SVC_ITEMS")).size() > 0,
                 qPrintable(backupLines.join(u'\n')));

        TServices restore(target);
        QStringList restoreLines;
        // The second argument is the replace flag. The target does not exist yet, so this first
        // restore must create it.
        restore.Restore(backup, false, [&](const QString& line) { restoreLines << line; });
        QVERIFY2(restoreLines.filter(QStringLiteral("SVC_ITEMS")).size() > 0,
                 qPrintable(restoreLines.join(u'\n')));
        {
            TConnection db(target);
            db.Open();
            CheckData(db);
            // Emptying the restored table shows later whether a restore overwrote it: a count of 0
            // means it was left alone, 3 means it was restored.
            db.ExecuteImmediate(QStringLiteral("DELETE FROM SVC_ITEMS"));
        }

        // Without replace an existing database is left alone; with it, it is overwritten.
        QVERIFY_THROWS_EXCEPTION(EDbError, restore.Restore(backup, false));
        QCOMPARE(ItemCount(target), 0);
        // A bad backup never costs the database it was meant to replace.
        const QString junk = FileFor(where, QStringLiteral("junk.fbk"));
        const QString cut = FileFor(where, QStringLiteral("half.fbk"));
        {
            QFile file(junk);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a backup\n");
        }
        MakeTruncatedBackup(where, cut);
        // Each bad file is restored with replace set, so only the service's handling of bad input
        // can keep the emptied target. After each one the count must stay 0 and no .restoring file
        // may remain.
        for (const QString& bad : {junk, cut}) {
            QFile tty(QStringLiteral("/dev/tty"));
            // /dev/tty opens only when a terminal is attached, which is exactly when the prompt
            // would block.
            if (bad == cut && where == QLatin1String("embedded") && tty.open(QIODevice::ReadWrite))
                continue; // the embedded engine would ask on the terminal for the next volume
            QVERIFY_THROWS_EXCEPTION(EDbError, restore.Restore(bad, true));
            QCOMPARE(ItemCount(target), 0);
            QVERIFY(!QFile::exists(FileFor(where, QStringLiteral("restored.fdb.restoring"))));
        }

        // Replace with a good backup overwrites the emptied target, so CheckData sees all three
        // rows again.
        restore.Restore(backup, true);
        TConnection db(target);
        db.Open();
        CheckData(db);
        // Both databases are dropped because files on the server outlive the run.
        db.DropDatabase();
        TConnection original(source);
        original.Open();
        original.DropDatabase();
    }

    // The copy of the template holds the real schema: triggers, procedures, domains all come back.
    void EmbeddedBackupOfTemplateCopy()
    {
        // TTestDatabase supplies a copy of the template database with its own temporary directory,
        // and Fill adds SVC_ITEMS to the template's schema.
        TTestDatabase copy;
        Fill(copy.Db());
        const QString backup = copy.TempDir() + QStringLiteral("/copy.fbk");
        TServices(copy.Params()).Backup(backup);
        TConnectionParams target = copy.Params();
        target.Database = copy.TempDir() + QStringLiteral("/restored.fdb");
        int lines = 0;
        TServices(target).Restore(backup, false, [&](const QString&) { ++lines; });
        QVERIFY(lines > 0);
        TConnection db(target);
        db.Open();
        CheckData(db);
        TTransaction tr(db);
        // An equal count of user relations in both databases shows that every template table came
        // back, not only SVC_ITEMS.
        TStatement count(tr, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"));
        TTransaction trOriginal(copy.Db());
        // Reuses the SQL of count so both databases run the same query.
        TStatement countOriginal(trOriginal, count.Sql());
        QVERIFY(count.ExecuteAndFetch() && countOriginal.ExecuteAndFetch());
        QCOMPARE(count.Value(0).toInt(), countOriginal.Value(0).toInt());
    }

    // A failure inside the service must come back as an error with the engine's text, never as a
    // quiet success after some lines; a restore that fails leaves no database behind.
    void ServiceErrors_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("mentioned");
        // Gives four operations for each place, eight rows in all. The mentioned column is text
        // the error must contain, and an empty value skips that check.
        for (const char* where : {"embedded", "server"}) {
            QTest::addRow("%s: backup of a missing database", where) << where << "backup missing"
                                                                     << "missing.fdb";
            QTest::addRow("%s: restore of a file that is no backup", where) << where << "restore junk"
                                                                            << "";
            QTest::addRow("%s: restore of a missing backup", where) << where << "restore missing"
                                                                    << "nothing.fbk";
            QTest::addRow("%s: restore of a backup cut short", where) << where << "restore truncated"
                                                                      << "incomplete";
        }
    }
    void ServiceErrors()
    {
        QFETCH(QString, where);
        QFETCH(QString, operation);
        QFETCH(QString, mentioned);
        if (Unavailable(where))
            QSKIP("The loopback Firebird server is not running");
        // Every restore writes to this name, and the final check expects it to be absent.
        const QString target = QStringLiteral("failed-restore.fdb");
        QStringList lines;
        auto collect = [&](const QString& line) { lines << line; };
        try {
            if (operation == QLatin1String("backup missing")) {
                TServices(ParamsFor(where, QStringLiteral("missing.fdb")))
                    .Backup(FileFor(where, QStringLiteral("missing.fbk")), collect);
            } else if (operation == QLatin1String("restore junk")) {
                const QString junk = FileFor(where, QStringLiteral("junk.fbk"));
                QFile file(junk);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(QByteArray(4096, 'x'));
                file.close();
                TServices(ParamsFor(where, target)).Restore(junk, false, collect);
            } else if (operation == QLatin1String("restore missing")) {
                TServices(ParamsFor(where, target))
                    .Restore(FileFor(where, QStringLiteral("nothing.fbk")), false, collect);
            } else {
                // The engine's restore asks on the terminal for a next volume when the data ends
                // early; where a terminal is at hand the test would wait for an answer.
                QFile tty(QStringLiteral("/dev/tty"));
                if (where == QLatin1String("embedded") && tty.open(QIODevice::ReadWrite))
                    QSKIP("The embedded restore would ask on this terminal for the next volume");
                const QString cut = FileFor(where, QStringLiteral("cut.fbk"));
                MakeTruncatedBackup(where, cut);
                // A failed QVERIFY inside the helper only returns from the helper, so this test
                // must stop here itself.
                if (QTest::currentTestFailed())
                    return;
                TServices(ParamsFor(where, target)).Restore(cut, false, collect);
            }
            // Reached only when nothing threw. The collected lines show what the service reported
            // instead.
            QFAIL(qPrintable(QStringLiteral("No error; the service said:\n") + lines.join(u'\n')));
        } catch (const EDbError& error) {
            // Only EDbError is caught here as the expected failure.
            QVERIFY(!error.Text().isEmpty());
            if (!mentioned.isEmpty())
                QVERIFY2(error.Text().contains(mentioned), qPrintable(error.Text()));
        }
        // Checked for every operation, including the backup, where nothing should ever have
        // created the target.
        QVERIFY2(!QFile::exists(FileFor(where, target)), "a failed restore left a database behind");
    }

    void UserMaintenance()
    {
        if (!m_server.IsUp())
            QSKIP("The loopback Firebird server is not running");
        // A database is created so the params name a file on the server, and it is dropped at the
        // end.
        const TConnectionParams sysdba = m_server.ParamsFor(m_run + QStringLiteral("users.fdb"));
        {
            TConnection db(sysdba);
            db.CreateDatabase();
        }
        TServices services(sysdba);
        TServices::TUser user;
        // The prefix and run id keep the name unique on a server that outlives a single run.
        user.Name = QStringLiteral("QV_") + m_run;
        user.Password = Unique();
        user.FirstName = QStringLiteral("Anna");
        user.LastName = QStringLiteral("Fitter");
        services.AddUser(user);
        QVERIFY_THROWS_EXCEPTION(EDbError, services.AddUser(user));

        TConnectionParams login = sysdba;
        login.User = user.Name;
        login.Password = user.Password;
        QVERIFY(CanConnect(login));
        // Reads the server's user list again on each call and matches the name without regard to
        // case.
        const auto listed = [&]() -> std::optional<TServices::TUser> {
            for (const TServices::TUser& u : services.UserList())
                if (u.Name.compare(user.Name, Qt::CaseInsensitive) == 0)
                    return u;
            return std::nullopt;
        };
        QVERIFY(listed().has_value());
        QCOMPARE(listed()->FirstName, QStringLiteral("Anna"));
        QCOMPARE(listed()->LastName, QStringLiteral("Fitter"));
        QVERIFY(!listed()->Admin);
        // Users() is expected to return the names, SYSDBA among them.
        QVERIFY(services.Users().contains(QStringLiteral("SYSDBA")));

        // A new password replaces the old one at once; names and the admin flag change with it.
        TServices::TUser changed = user;
        changed.Password = Unique();
        changed.MiddleName = QStringLiteral("Maria");
        changed.Admin = true;
        services.ModifyUser(changed);
        QVERIFY(!CanConnect(login));
        login.Password = changed.Password;
        QVERIFY(CanConnect(login));
        QCOMPARE(listed()->MiddleName, QStringLiteral("Maria"));
        QVERIFY(listed()->Admin);

        // An empty password leaves the password as it is.
        changed.Password.clear();
        changed.FirstName = QStringLiteral("Anne");
        changed.Admin = false;
        services.ModifyUser(changed);
        QVERIFY(CanConnect(login));
        QCOMPARE(listed()->FirstName, QStringLiteral("Anne"));

        // After deletion the login must fail, the name must be gone from the list, and a second
        // delete must throw.
        services.DeleteUser(user.Name);
        QVERIFY(!CanConnect(login));
        QVERIFY(!listed().has_value());
        QVERIFY_THROWS_EXCEPTION(EDbError, services.DeleteUser(user.Name));

        TConnection db(sysdba);
        db.Open();
        db.DropDatabase();
    }

    void WrongServicePasswordIsRefused()
    {
        if (!m_server.IsUp())
            QSKIP("The loopback Firebird server is not running");
        TConnectionParams params = m_server.ParamsFor(m_run + QStringLiteral("any.fdb"));
        // Adding a suffix makes the password wrong whatever it was before.
        params.Password += QStringLiteral("-wrong");
        try {
            // Any call that needs a login would do; the error must carry isc_login and not another
            // code.
            TServices(params).Users();
            QFAIL("The service accepted a wrong password");
        } catch (const EDbError& error) {
            QVERIFY2(error.HasCode(isc_login), qPrintable(error.Text()));
        }
    }
};

QTEST_GUILESS_MAIN(TstServices)
#include "tst_services.moc"
