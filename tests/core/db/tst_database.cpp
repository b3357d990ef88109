/*
 * Exercises the database layer end to end: splitting connection strings, converting parameters and
 * results for each column type, column metadata, transaction lifetimes, lock and trigger errors,
 * scripts, generators with the statement monitor, and creating or dropping database files. Nearly
 * every test builds a TTestDatabase, takes its connection from Db(), creates its tables with
 * ExecuteImmediate and then works through TTransaction and TStatement objects, each statement
 * bound to one transaction. Writes persist only after Commit; a transaction that goes out of scope
 * uncommitted leaves nothing behind. Some tests open extra attachments with OpenSecond to watch
 * two connections interact.
 */
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TDecimal.h"
#include "core/db/TScriptRunner.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "tests/support/TTestDatabase.h"

#include <QDateTime>
#include <QTest>
#include <ctime>
#include <thread>

// Runs against a private copy of the template database; every table here is the test's own.
class TstDatabase : public QObject
{
    Q_OBJECT
private slots:
    void ConnectionParams_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        // A path with no host part is local, so Host() is empty, Port() is 0 and IsEmbedded() is
        // true.
        QTest::newRow("local file") << "/var/db/q.fdb"
                                    << "" << 0 << "/var/db/q.fdb";
        // A one-letter drive before the colon must not be read as a host name.
        QTest::newRow("windows drive") << "C:\\Corvanel\\Quenvar.fdb"
                                       << "" << 0 << "C:\\Corvanel\\Quenvar.fdb";
        QTest::newRow("server") << "clinic-srv:/data/q.fdb"
                                << "clinic-srv" << 0 << "/data/q.fdb";
        QTest::newRow("server and port") << "127.0.0.1/3051:/data/q.fdb"
                                         << "127.0.0.1" << 3051 << "/data/q.fdb";
        // Only the first colon divides host from path; the drive colon after it stays in the path.
        QTest::newRow("server with drive path") << "srv:C:\\db\\q.fdb"
                                                << "srv" << 0 << "C:\\db\\q.fdb";
    }
    void ConnectionParams()
    {
        QFETCH(QString, dsn);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, path);
        TConnectionParams params;
        params.Database = dsn;
        QCOMPARE(params.Host(), host);
        QCOMPARE(params.Port(), port);
        QCOMPARE(params.FilePath(), path);
        // A connection counts as embedded exactly when the string names no host.
        QCOMPARE(params.IsEmbedded(), host.isEmpty());
    }

    void RoundTripEveryType_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        const QVariant null;
        // Decimal cases are built from text so the expected digits and scale are exact rather than
        // passing through a double.
        auto dec = [](const char* text) { return QVariant::fromValue(TDecimal::Parse(text)); };
        QTest::newRow("smallint") << "C_SMALL" << QVariant(-32768) << QVariant(-32768);
        QTest::newRow("integer") << "C_INT" << QVariant(2147483647) << QVariant(2147483647);
        QTest::newRow("bigint") << "C_BIG" << QVariant(qlonglong(-9223372036854775807LL))
                                << QVariant(qlonglong(-9223372036854775807LL));
        QTest::newRow("money cent") << "C_MONEY" << dec("0.01") << dec("0.01");
        QTest::newRow("money largest") << "C_MONEY" << dec("99999999999999.99") << dec("99999999999999.99");
        QTest::newRow("money negative") << "C_MONEY" << dec("-1234.56") << dec("-1234.56");
        // Text bound to a NUMERIC column is parsed into a TDecimal on the way in.
        QTest::newRow("money from text") << "C_MONEY" << QVariant("19.95") << dec("19.95");
        // NUMERIC(18,2) keeps two places, so 2.345 comes back as 2.35.
        QTest::newRow("money rounded to scale") << "C_MONEY" << dec("2.345") << dec("2.35");
        QTest::newRow("numeric in integer storage") << "C_RATIO" << dec("-12.3456") << dec("-12.3456");
        QTest::newRow("double") << "C_DOUBLE" << QVariant(0.1) << QVariant(0.1);
        QTest::newRow("char") << "C_CHAR" << QVariant("T") << QVariant("T");
        // CHAR(10) pads on the right: "ab" returns with eight trailing spaces.
        QTest::newRow("char padded") << "C_CHAR10" << QVariant("ab") << QVariant("ab        ");
        QTest::newRow("varchar accents") << "C_TEXT" << QVariant(QString::fromUtf8("Zoë O'Brien £5 €"))
                                         << QVariant(QString::fromUtf8("Zoë O'Brien £5 €"));
        // An empty string must stay a valid empty value and not turn into SQL NULL.
        QTest::newRow("empty text is not null") << "C_TEXT" << QVariant(QString("")) << QVariant(QString(""));
        QTest::newRow("date") << "C_DATE" << QVariant(QDate(1899, 12, 30)) << QVariant(QDate(1899, 12, 30));
        QTest::newRow("date from text") << "C_DATE" << QVariant("2026-02-28") << QVariant(QDate(2026, 2, 28));
        QTest::newRow("time") << "C_TIME" << QVariant(QTime(23, 59, 59, 999))
                              << QVariant(QTime(23, 59, 59, 999));
        QTest::newRow("timestamp") << "C_STAMP" << QVariant(QDateTime(QDate(2026, 12, 14), QTime(9, 30)))
                                   << QVariant(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        QTest::newRow("boolean") << "C_BOOL" << QVariant(true) << QVariant(true);
        // Text "F" bound to a BOOLEAN column reads back as false.
        QTest::newRow("boolean from text") << "C_BOOL" << QVariant("F") << QVariant(false);
        QTest::newRow("text blob") << "C_MEMO" << QVariant(QString::fromUtf8("line 1\r\nliné 2"))
                                   << QVariant(QString::fromUtf8("line 1\r\nliné 2"));
        QTest::newRow("binary blob") << "C_IMAGE" << QVariant(QByteArray("\x00\xff\x10", 3))
                                     << QVariant(QByteArray("\x00\xff\x10", 3));
        // One null row per column, so every type also round-trips NULL as an invalid QVariant.
        for (const char* column : {"C_SMALL", "C_INT", "C_BIG", "C_MONEY", "C_DOUBLE", "C_CHAR", "C_TEXT",
                                   "C_DATE", "C_TIME", "C_STAMP", "C_BOOL", "C_MEMO", "C_IMAGE"})
            QTest::newRow(qPrintable(QString("null %1").arg(column))) << column << null << null;
    }
    void RoundTripEveryType()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        TTestDatabase test;
        TConnection& db = test.Db();
        db.ExecuteImmediate(
            "CREATE TABLE T_TYPES (ID INTEGER NOT NULL PRIMARY KEY, C_SMALL SMALLINT, "
            "C_INT INTEGER, C_BIG BIGINT, C_MONEY NUMERIC(18,2), C_RATIO NUMERIC(9,4), "
            "C_DOUBLE DOUBLE PRECISION, C_CHAR CHAR(1), C_CHAR10 CHAR(10), C_TEXT VARCHAR(60), "
            "C_DATE DATE, C_TIME TIME, C_STAMP TIMESTAMP, C_BOOL BOOLEAN, "
            "C_MEMO BLOB SUB_TYPE TEXT, C_IMAGE BLOB SUB_TYPE BINARY)");
        {
            TTransaction tr(db);
            // Only the column under test is set; the others in the row stay NULL.
            TStatement insert(tr, QString("INSERT INTO T_TYPES (ID, %1) VALUES (1, :VALUE)").arg(column));
            insert.SetParam("value", value);
            insert.Execute();
            QCOMPARE(insert.RowsAffected(), 1);
            // Committing lets the second transaction below see the row.
            tr.Commit();
        }
        TTransaction tr(db);
        TStatement select(tr, QString("SELECT %1 FROM T_TYPES WHERE ID = :ID").arg(column));
        select.SetParam("ID", 1);
        QVERIFY(select.ExecuteAndFetch());
        const QVariant got = select.Value(0);
        QCOMPARE(got.isValid(), expected.isValid());
        // Decimals are compared by type and by their text form, so a value with the right amount
        // but the wrong scale still fails.
        if (expected.userType() == qMetaTypeId<TDecimal>()) {
            QCOMPARE(got.userType(), qMetaTypeId<TDecimal>());
            QCOMPARE(got.value<TDecimal>().ToString(), expected.value<TDecimal>().ToString());
        } else if (expected.isValid()) {
            QCOMPARE(got, expected);
        }
        // The insert made one row, so the cursor must end after it.
        QVERIFY(!select.Next());
    }

    void WallClockInTheDaylightSavingGap()
    {
        // 02:30 on the day Sydney moves its clocks forward does not exist there, but the database holds
        // wall-clock times (a Queensland clinic's, say) and must give them back unchanged.
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", "Australia/Sydney");
        tzset();
        TTestDatabase test;
        TConnection& db = test.Db();
        db.ExecuteImmediate("CREATE TABLE T_DST (ID INTEGER, STAMP TIMESTAMP)");
        {
            TTransaction tr(db);
            TStatement insert(tr, "INSERT INTO T_DST VALUES (:ID, :STAMP)");
            insert.Bind("ID", 1).Bind("STAMP", "2026-10-04 02:30:00").Execute();
            // Row 2 is a UTC QDateTime; the test expects its time of day to come back as 02:45,
            // not moved by the Sydney offset.
            insert.Bind("ID", 2)
                .Bind("STAMP", QDateTime(QDate(2026, 10, 4), QTime(2, 45), Qt::UTC))
                .Execute();
            tr.Commit();
        }
        TTransaction tr(db);
        TStatement select(tr, "SELECT STAMP FROM T_DST ORDER BY ID");
        select.Execute();
        QList<QDateTime> got;
        while (select.Next())
            got << select.Value(0).toDateTime();
        // TZ is restored before any QCOMPARE, because a failing compare returns at once and would
        // leave the process in the changed zone.
        if (oldZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldZone);
        tzset();
        QCOMPARE(got.size(), 2);
        QVERIFY(got[0].isValid());
        QCOMPARE(got[0].date(), QDate(2026, 10, 4));
        QCOMPARE(got[0].time(), QTime(2, 30));
        QCOMPARE(got[1].time(), QTime(2, 45));
    }

    void LargeBlob()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        db.ExecuteImmediate("CREATE TABLE T_BLOB (ID INTEGER, DATA BLOB SUB_TYPE BINARY)");
        // 10 MiB is far larger than a single blob segment, so writing and reading must go through
        // many segments.
        QByteArray data(10 * 1024 * 1024, Qt::Uninitialized);
        // A shifting byte pattern rather than a constant fill makes a dropped, repeated or
        // reordered segment visible in the compare.
        for (int i = 0; i < data.size(); ++i)
            data[i] = char((unsigned(i) * 7919u) >> 3);
        {
            TTransaction tr(db);
            TStatement insert(tr, "INSERT INTO T_BLOB VALUES (1, :DATA)");
            insert.SetParam("DATA", data);
            insert.Execute();
            tr.Commit();
        }
        TTransaction tr(db);
        TStatement select(tr, "SELECT DATA FROM T_BLOB");
        QVERIFY(select.ExecuteAndFetch());
        // Columns can also be fetched by name, and the lower-case "data" still finds DATA.
        const QByteArray back = select.Value("data").toByteArray();
        QCOMPARE(back.size(), data.size());
        QVERIFY(back == data);
    }

    void ColumnMetadata()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        db.ExecuteImmediate("CREATE TABLE T_META (ID INTEGER NOT NULL, NAME VARCHAR(40), FEE NUMERIC(18,2))");
        TTransaction tr(db);
        // Metadata is read after preparing alone; the statement is never executed.
        TStatement select(tr, "SELECT ID, NAME AS CLIENT_NAME, FEE, 1 + 1 AS TWO FROM T_META");
        QCOMPARE(select.ColumnCount(), 4);
        QCOMPARE(select.Column(0).Relation, QString("T_META"));
        QCOMPARE(select.Column(0).Type, TFieldType::Integer);
        QVERIFY(!select.Column(0).Nullable);
        // Name keeps the table's field name while Alias keeps the AS name.
        QCOMPARE(select.Column(1).Name, QString("NAME"));
        QCOMPARE(select.Column(1).Alias, QString("CLIENT_NAME"));
        QCOMPARE(select.Column(1).Type, TFieldType::VarChar);
        QCOMPARE(select.Column(1).Length, 40);
        QVERIFY(select.Column(1).Nullable);
        QCOMPARE(select.Column(2).Type, TFieldType::Numeric);
        QCOMPARE(select.Column(2).Scale, 2);
        // ColumnIndex matches the alias without regard to case, finds computed columns by alias
        // and returns -1 for an unknown name.
        QCOMPARE(select.ColumnIndex("client_name"), 1);
        QCOMPARE(select.ColumnIndex("TWO"), 3);
        QCOMPARE(select.ColumnIndex("MISSING"), -1);
    }

    void ReExecutionAndRepeatedParameters()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        db.ExecuteImmediate("CREATE TABLE T_RE (A INTEGER, B INTEGER)");
        TTransaction tr(db);
        // :N and :n are one parameter, so a single SetParam fills both places; each row gets B =
        // 10 * A.
        TStatement insert(tr, "INSERT INTO T_RE (A, B) VALUES (:N, :n * 10)");
        for (int n = 1; n <= 5; ++n) {
            insert.SetParam("N", n);
            // The prepared insert runs again for each n, leaving rows A = 1..5.
            insert.Execute();
        }
        TStatement select(tr, "SELECT COUNT(*) FROM T_RE WHERE B = A * 10 AND A BETWEEN :LOW AND :HIGH");
        select.Bind("low", 2).Bind("HIGH", 4);
        QVERIFY(select.ExecuteAndFetch());
        // A between 2 and 4 matches 3 rows.
        QCOMPARE(select.Value(0).toInt(), 3);
        // Only HIGH changes; LOW keeps its earlier value, so 2..5 matches 4 rows.
        select.SetParam("HIGH", 5);
        QVERIFY(select.ExecuteAndFetch());
        QCOMPARE(select.Value(0).toInt(), 4);
        // Setting a parameter the statement does not have throws instead of being ignored.
        QVERIFY_THROWS_EXCEPTION(EDbError, select.SetParam("NOPE", 1));
    }

    void RefusesBadValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        // Each case is wrong for its column: bad text, a fraction for an integer, a value out of
        // range, too long for the width, or a date in the wrong order.
        QTest::newRow("words for an integer") << "INTEGER" << QVariant("twelve");
        QTest::newRow("fraction for an integer") << "INTEGER" << QVariant("1.5");
        QTest::newRow("too big for a smallint") << "SMALLINT" << QVariant(40000);
        QTest::newRow("too big for money") << "NUMERIC(18,2)" << QVariant("99999999999999999.99");
        QTest::newRow("not yes or no") << "BOOLEAN" << QVariant("maybe");
        QTest::newRow("day first") << "DATE" << QVariant("31/12/2026");
        QTest::newRow("thirteenth month") << "TIMESTAMP" << QVariant("2026-13-01 10:00");
        QTest::newRow("too long") << "VARCHAR(3)" << QVariant("abcd");
    }
    void RefusesBadValues()
    {
        // Bad values are refused with a message before anything reaches the database.
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        TTestDatabase test;
        TConnection& db = test.Db();
        db.ExecuteImmediate(QString("CREATE TABLE T_BAD (V %1)").arg(type));
        TTransaction tr(db);
        TStatement insert(tr, "INSERT INTO T_BAD (V) VALUES (:V)");
        insert.SetParam("V", value);
        try {
            insert.Execute();
            // Reaching this line means Execute accepted the value.
            QFAIL("the value was taken");
        } catch (const EDbError& error) {
            QVERIFY(!error.Text().isEmpty());
        }
        // The same transaction must hold no row, so the failed insert left nothing behind.
        TStatement count(tr, "SELECT COUNT(*) FROM T_BAD");
        QVERIFY(count.ExecuteAndFetch());
        QCOMPARE(count.Value(0).toInt(), 0);
    }

    void StatementOutlivesItsTransaction()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        db.ExecuteImmediate("CREATE TABLE T_LIFE (A INTEGER)");
        db.ExecuteImmediate("INSERT INTO T_LIFE VALUES (1)");
        db.ExecuteImmediate("INSERT INTO T_LIFE VALUES (2)");
        TTransaction tr(db);
        TStatement select(tr, "SELECT A FROM T_LIFE ORDER BY A");
        select.Execute();
        QVERIFY(select.Next());
        // Commit ends the transaction; Restart starts a new one on the same object so the
        // statement can run again.
        tr.Commit(); // the open cursor ends with its transaction
        tr.Restart();
        // Executing again opens a fresh cursor from the first row, not from where the old one
        // stopped.
        select.Execute();
        QVERIFY(select.Next());
        QCOMPARE(select.Value(0).toInt(), 1);
        QVERIFY(select.Next());
        QVERIFY(!select.Next());
        // Once Next has reported the end there is no current row, so Value throws.
        QVERIFY_THROWS_EXCEPTION(EDbError, select.Value(0));
    }

    void TransactionsRollBackUnlessCommitted()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        db.ExecuteImmediate("CREATE TABLE T_TR (A INTEGER)");
        {
            TTransaction tr(db);
            // This transaction is destroyed without Commit, so its row 1 must be rolled back.
            TStatement(tr, "INSERT INTO T_TR VALUES (1)").Execute();
        }
        {
            TTransaction tr(db);
            TStatement(tr, "INSERT INTO T_TR VALUES (2)").Execute();
            tr.Commit();
        }
        TTransaction tr(db, {TTransaction::TIsolation::Snapshot, true});
        TStatement count(tr, "SELECT LIST(A) FROM T_TR");
        QVERIFY(count.ExecuteAndFetch());
        // LIST joins every A into one string, so "2" proves row 1 is gone and row 2 stayed.
        QCOMPARE(count.Value(0).toString(), QString("2"));
    }

    void LockConflictBetweenTwoConnections()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        db.ExecuteImmediate("CREATE TABLE T_LOCK (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
        db.ExecuteImmediate("INSERT INTO T_LOCK VALUES (1, 0)");
        auto second = test.OpenSecond();

        TTransaction first(db);
        // first now holds an uncommitted update on row 1, which the other connection's updates
        // collide with.
        TStatement(first, "UPDATE T_LOCK SET V = 1 WHERE ID = 1").Execute();

        // Without waiting: the plain lock conflict.
        {
            TTransaction other(*second, {TTransaction::TIsolation::ReadCommitted, false, false});
            try {
                TStatement(other, "UPDATE T_LOCK SET V = 2 WHERE ID = 1").Execute();
                QFAIL("the update went through a locked row");
            } catch (const EDbError& error) {
                QVERIFY2(error.IsLockConflict(), qPrintable(error.Text()));
                QVERIFY(!error.IsTriggerException());
            }
        }
        // Waiting, then the holder commits: the update conflict that read committed reports. The holder
        // commits only once the engine shows the update running (waiting on the row), however slow the
        // machine: committing earlier would let the update through without a conflict.
        const qint64 waiter = [&] {
            // The engine's attachment id of the second connection is what the watcher looks for in
            // the monitoring table.
            TTransaction tr(*second);
            TStatement id(tr, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
            id.ExecuteAndFetch();
            return id.Value(0).toLongLong();
        }();
        // A third connection does the watching, as second will be blocked inside its update.
        auto watcher = test.OpenSecond();
        TTransaction other(*second);
        TStatement update(other, "UPDATE T_LOCK SET V = 2 WHERE ID = 1");
        // first and watcher are used by reference, so the thread is joined below before either
        // leaves scope.
        std::thread committer([&first, &watcher, waiter] {
            // Up to 6000 tries 5 ms apart, about 30 seconds at most; first is committed afterwards
            // even if the wait was never seen.
            for (int tries = 0; tries < 6000; ++tries) {
                // Each try opens and commits its own transaction so every count is taken afresh
                // rather than inside one old transaction.
                TTransaction look(*watcher);
                TStatement running(look,
                                   "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = "
                                   ":ID AND MON$STATE = 1 AND MON$SQL_TEXT STARTING WITH 'UPDATE T_LOCK'");
                running.Bind("ID", waiter);
                running.ExecuteAndFetch();
                const bool waiting = running.Value(0).toInt() > 0;
                look.Commit();
                if (waiting)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            first.Commit();
        });
        bool conflict = false;
        try {
            // Execute blocks on the locked row until first commits, then fails with the conflict.
            update.Execute();
        } catch (const EDbError& error) {
            conflict = error.IsLockConflict();
            // The code is checked as well as the flag, so this conflict is reported as
            // isc_deadlock.
            QCOMPARE(error.GdsCode(), EDbError::isc_deadlock);
        }
        committer.join();
        QVERIFY(conflict);
    }

    void TriggerExceptionAndMissingPrivilege()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        // SET TERM changes the statement end to ^ so the semicolons inside the trigger body do not
        // split it.
        TScriptRunner(db).Run("CREATE EXCEPTION E_T_REFUSED 'Refused by the test';\n"
                              "CREATE TABLE T_EX (A INTEGER);\n"
                              "SET TERM ^ ;\n"
                              "CREATE TRIGGER T_EX_BI FOR T_EX BEFORE INSERT AS\n"
                              "BEGIN\n  IF (NEW.A < 0) THEN EXCEPTION E_T_REFUSED;\nEND^\n"
                              "SET TERM ; ^\n");
        TTransaction tr(db);
        try {
            TStatement(tr, "INSERT INTO T_EX VALUES (-1)").Execute();
            QFAIL("the trigger did not refuse");
        } catch (const EDbError& error) {
            QVERIFY(error.IsTriggerException());
            QVERIFY(error.Text().contains("Refused by the test"));
            // The trigger failure must be told apart from a lock conflict.
            QVERIFY(!error.IsLockConflict());
        }
        // The same transaction stays usable after the refused insert.
        TStatement(tr, "INSERT INTO T_EX VALUES (1)").Execute();
        tr.Commit();

        // The same database under another user, here one with no rights on T_EX.
        TConnectionParams clerk = test.Params();
        clerk.User = "CLERK";
        TConnection asClerk(clerk);
        asClerk.Open();
        TTransaction clerkTr(asClerk);
        try {
            TStatement(clerkTr, "SELECT * FROM T_EX").Execute();
            QFAIL("a user without rights read the table");
        } catch (const EDbError& error) {
            QVERIFY2(error.IsMissingPrivilege(), qPrintable(error.Text()));
        }
    }

    void ScriptRunnerReportsTheFailingStatement()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        int progressCalls = 0;
        TScriptRunner runner(db);
        // The callback counts statements reached; the count is checked after the failure.
        runner.SetProgress([&](int, int, const QString&) { ++progressCalls; });
        try {
            runner.Run("CREATE TABLE T_S1 (A INTEGER);\n/* a comment; */\nINSERT INTO T_NOWHERE VALUES (1);\n"
                       "CREATE TABLE T_S2 (A INTEGER);");
            QFAIL("the script did not fail");
        } catch (const EScriptError& error) {
            // Statement() gives the failing text without its ending semicolon, and Text() puts it
            // after a header, between \r\r pairs.
            QCOMPARE(error.Statement(), QString("INSERT INTO T_NOWHERE VALUES (1)"));
            QVERIFY(error.Text().startsWith("Error in statement:\r\rINSERT INTO T_NOWHERE VALUES (1)\r\r"));
            QVERIFY(error.Text().contains("T_NOWHERE"));
        }
        // Two calls: CREATE T_S1 and the failing INSERT; the semicolon inside the comment does not
        // start another statement.
        QCOMPARE(progressCalls, 2);
        // The statement before the failure stays; the one after never ran.
        TTransaction tr(db);
        TStatement count(tr,
                         "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('T_S1', 'T_S2')");
        QVERIFY(count.ExecuteAndFetch());
        // A count of 1 means T_S1 exists and T_S2 does not.
        QCOMPARE(count.Value(0).toInt(), 1);
    }

    void GeneratorsAndMonitor()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        QStringList seen;
        // Every monitored event is logged as its text plus its parameters.
        db.SetMonitor([&](const TMonitorEvent& event) { seen << event.Text + event.Params; });
        db.ExecuteImmediate("CREATE SEQUENCE T_GEN");
        TTransaction tr(db);
        // The generator steps by one by default and by the given amount otherwise: 1, then 1 + 10
        // = 11.
        QCOMPARE(db.GenId(tr, "T_GEN"), 1);
        // Names are matched without regard to case.
        QCOMPARE(db.GenId(tr, "t_gen", 10), 11);
        // A name carrying extra SQL text must throw rather than run.
        QVERIFY_THROWS_EXCEPTION(EDbError, db.GenId(tr, "T_GEN, 0) FROM RDB$DATABASE --"));
        TStatement statement(
            tr,
            "SELECT CAST(:SECRET_PASSWORD AS VARCHAR(20)) FROM RDB$DATABASE WHERE 'PASSWORD ''x''' <> ''");
        statement.SetParam("SECRET_PASSWORD", "hunter2");
        statement.Execute();
        QVERIFY(seen.join('\n').contains("GEN_ID"));
        // The log shows the quoted literal after PASSWORD masked and must not contain the
        // parameter's value.
        QVERIFY(seen.join('\n').contains("PASSWORD '*****'"));
        QVERIFY(!seen.join('\n').contains("hunter2"));
        // An empty monitor stops logging, as seen is a local captured by reference.
        db.SetMonitor({});
    }

    void Attachments()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        auto second = test.OpenSecond();
        // At least this connection and the second one are listed, and exactly one entry is marked
        // as the caller's own.
        const auto list = db.Attachments();
        QVERIFY(list.size() >= 2);
        int current = 0;
        for (const auto& info : list)
            current += info.IsCurrent ? 1 : 0;
        QCOMPARE(current, 1);
    }

    // A connection closed under open statements and transactions: they end with it, cleanly.
    void ClosingUnderOpenStatements()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        auto tr = std::make_unique<TTransaction>(db);
        auto cursor = std::make_unique<TStatement>(*tr, "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS");
        cursor->Execute();
        QVERIFY(cursor->Next());
        // Closing ends the transaction and the open cursor under them; the objects stay alive but
        // refuse every further call.
        db.Close();
        QVERIFY(!tr->IsActive());
        QVERIFY_THROWS_EXCEPTION(EDbError, cursor->Next());
        QVERIFY_THROWS_EXCEPTION(EDbError, cursor->Execute());
        QVERIFY_THROWS_EXCEPTION(EDbError, tr->Commit());
        // The cursor is destroyed before its transaction, and neither destructor may throw after
        // the close.
        cursor.reset();
        tr.reset();
        db.Open(); // and the connection works again
        TTransaction again(db);
        TStatement one(again, "SELECT 1 FROM RDB$DATABASE");
        QVERIFY(one.ExecuteAndFetch());
    }

    void CreateAndDropDatabase()
    {
        TTestDatabase test;
        TConnectionParams params;
        params.Database = test.TempDir() + "/fresh.fdb";
        TConnection db(params);
        db.CreateDatabase();
        QVERIFY(db.IsOpen());
        QVERIFY(QFile::exists(params.Database));
        // A second create on a file that already exists must fail.
        QVERIFY_THROWS_EXCEPTION(EDbError, TConnection(params).CreateDatabase());
        db.DropDatabase();
        QVERIFY(!db.IsOpen());
        QVERIFY(!QFile::exists(params.Database));
        TConnection missing(params);
        // After the drop the file is gone, so opening it fails.
        QVERIFY_THROWS_EXCEPTION(EDbError, missing.Open());
    }
};

QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
