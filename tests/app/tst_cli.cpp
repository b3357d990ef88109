/*
 * Tests run the command-line program built at QUENVAR_CLI as a separate process, check its exit
 * code, standard output and standard error, then open the resulting database files directly to
 * check what they hold. Cli wraps RunProgram, Count runs a query that yields a single number, and
 * Digest hashes chosen columns of three tables in key order so two generated practices can be
 * compared. The error rows expect exit code 2 for wrong command lines and 1 for failures met while
 * running. Two tests start processes with QProcess so they can be stopped with terminate, and one
 * of them runs the desktop program at QUENVAR_GUI.
 */
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TDecimal.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TTestDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTest>

// The command line as a user runs it: the real program, real files.
class TstCli : public QObject
{
    Q_OBJECT

    struct TRun
    {
        int ExitCode;
        QString Out;
        QString Err;
    };

    // Standard output arrives as bytes and is decoded as UTF-8; standard error is taken as
    // RunProgram gives it.
    static TRun Cli(const QStringList& args)
    {
        const TProgramRun run = RunProgram(QStringLiteral(QUENVAR_CLI), args);
        return {run.ExitCode, QString::fromUtf8(run.Out), run.Err};
    }

    // Reads column 0 of the first row; each call opens and ends its own transaction on the given
    // connection.
    static qint64 Count(TConnection& db, const QString& sql)
    {
        TTransaction tr(db);
        TStatement statement(tr, sql);
        statement.ExecuteAndFetch();
        return statement.Value(0).toLongLong();
    }

    // A digest of what a practice holds, to compare two generated practices.
    static QByteArray Digest(const QString& path)
    {
        // Only Database is set, so the file is opened as a local path.
        TConnectionParams params;
        params.Database = path;
        TConnection db(params);
        db.Open();
        TTransaction tr(db);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char* sql :
             {"SELECT CLIENT_PK, OBJECT_ID, LIST_NAME, DOB, OHS_NUMBER FROM CLIENTS ORDER BY 1",
              "SELECT CLAIM_PK, ITEM, SERVICE_DATE, ITEM_AMOUNT, PAID, ERROR_CODE FROM CLAIMS ORDER BY 1",
              "SELECT EVENT_PK, EVENT_START, RESOURCE_PK, EVENT_STATUS FROM CALENDAR ORDER BY 1"}) {
            TStatement statement(tr, sql);
            statement.Execute();
            while (statement.Next())
                for (int i = 0; i < statement.ColumnCount(); ++i) {
                    const QVariant v = statement.Value(i);
                    // TDecimal values are hashed through their own ToString and all other values
                    // through QVariant::toString, so a decimal enters the digest with the digits
                    // it holds.
                    hash.addData((v.userType() == qMetaTypeId<TDecimal>() ? v.value<TDecimal>().ToString()
                                                                          : v.toString())
                                     .toUtf8());
                    // The separator keeps neighbouring values apart, so "12" then "3" hashes
                    // differently from "1" then "23".
                    hash.addData("|");
                }
        }
        return hash.result();
    }

private slots:
    void DemoPractice()
    {
        TTestDatabase scratch;
        const QString path = scratch.TempDir() + "/demo.fdb";
        // Ten thousand clients with seed 7; the checks below run against the file this writes.
        const TRun run = Cli({"demo", "create", path, "--clients", "10000", "--seed", "7"});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));

        TConnectionParams params;
        params.Database = path;
        TConnection db(params);
        db.Open();
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM CLIENTS"), 10000);
        // Every client must have an OBJECT_ID of exactly 36 characters.
        QCOMPARE(
            Count(db, "SELECT COUNT(*) FROM CLIENTS WHERE OBJECT_ID IS NULL OR CHAR_LENGTH(OBJECT_ID) <> 36"),
            0);
        // Every claim's CLIENT_ID must equal the OBJECT_ID of the client with the same CLIENT_PK.
        QCOMPARE(
            Count(db,
                  "SELECT COUNT(*) FROM CLAIMS C WHERE NOT EXISTS "
                  "(SELECT 1 FROM CLIENTS L WHERE L.CLIENT_PK = C.CLIENT_PK AND L.OBJECT_ID = C.CLIENT_ID)"),
            0);
        // Every claim state is there in numbers.
        const char* states[] = {
            "E_CLAIM = 'F' AND PENDING = 'F' AND PROCESSING = 'F' AND PAID = 'F' AND ERROR_CODE IS NULL",
            "E_CLAIM = 'T' AND PENDING = 'T'", "PROCESSING = 'T' AND ELOG_PK IS NOT NULL",
            "PAID = 'T' AND PAYMENT_DUE IS NOT NULL", "ERROR_CODE IS NOT NULL AND PAID = 'F'"};
        // Each of the five states must hold at least 51 claims.
        for (const char* where : states)
            QVERIFY2(Count(db, QString("SELECT COUNT(*) FROM CLAIMS WHERE %1").arg(where)) > 50, where);
        // Every claim is priced from the schedule of its service date's financial year.
        QCOMPARE(Count(db,
                       "SELECT COUNT(*) FROM CLAIMS C WHERE NOT EXISTS (SELECT 1 FROM ITEMS I "
                       "WHERE I.ITEM = C.ITEM AND I.ITEM_AMOUNT = C.ITEM_AMOUNT AND I.SCHEDULE_DATE = "
                       "CAST(IIF(EXTRACT(MONTH FROM C.SERVICE_DATE) >= 7, EXTRACT(YEAR FROM C.SERVICE_DATE), "
                       "EXTRACT(YEAR FROM C.SERVICE_DATE) - 1) || '-07-01' AS DATE))"),
                 0);
        // Nothing has happened yet that lies in the future, and a batch never carries a claim of a
        // later service date.
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM CLAIMS WHERE SERVICE_DATE > CURRENT_DATE"), 0);
        // No fitting is dated after today either.
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM FITTINGS WHERE DATE_FITTED > CURRENT_DATE"), 0);
        // A claim's batch was prepared on or after its service date; PREPARED is cast to a date so
        // the time of day does not count.
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM CLAIMS C JOIN ECLAIMS_LOG L ON L.ELOG_PK = C.ELOG_PK "
                           "WHERE CAST(L.PREPARED AS DATE) < C.SERVICE_DATE"),
                 0);
        // A paid claim always belongs to a batch.
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM CLAIMS WHERE PAID = 'T' AND ELOG_PK IS NULL"), 0);
        // Claims in processing wait in a batch that has no answer yet, of their own Minor CSID.
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM CLAIMS C JOIN ECLAIMS_LOG L ON L.ELOG_PK = C.ELOG_PK "
                           "WHERE C.PROCESSING = 'T' AND L.DOWNLOADED IS NOT NULL"),
                 0);
        // The site is joined by SITE_NUMBER, and the batch's MINOR_CSID must match that site's.
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM CLAIMS C JOIN SITES S ON S.SITE_NUMBER = C.SITE_NUMBER "
                           "JOIN ECLAIMS_LOG L ON L.ELOG_PK = C.ELOG_PK WHERE L.MINOR_CSID <> S.MINOR_CSID"),
                 0);
        // Schedules for this financial year and the one before.
        QCOMPARE(Count(db, "SELECT COUNT(DISTINCT SCHEDULE_DATE) FROM ITEMS"), 2);
        QCOMPARE(Count(db, "SELECT COUNT(DISTINCT SCHEDULE_DATE) FROM TIERS"), 2);
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM OHS_FEES"), 2);
        // Every item's description ends with "(demo value)".
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM ITEMS WHERE DESCRIPTION NOT LIKE '%(demo value)'"), 0);
        // The calendar holds events both from today on and before today.
        QVERIFY(Count(db, "SELECT COUNT(*) FROM CALENDAR WHERE EVENT_START >= CURRENT_DATE") > 0);
        QVERIFY(Count(db, "SELECT COUNT(*) FROM CALENDAR WHERE EVENT_START < CURRENT_DATE") > 0);
        // REPORTS_PTA has exactly one row per client generated.
        QVERIFY(Count(db, "SELECT COUNT(*) FROM REPORTS_PTA") == 10000);
        QVERIFY(Count(db, "SELECT COUNT(*) FROM POSTCODES") > 0);
        QVERIFY(Count(db, "SELECT COUNT(*) FROM NOTES") > 0);
        QVERIFY(Count(db, "SELECT COUNT(*) FROM RECALLS") > 0);
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM SITES WHERE SITE_NUMBER IS NULL"), 0);
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM PRACTITIONERS WHERE PRACTITIONER_NUMBER IS NULL"), 0);
    }

    void DemoIsDeterministic()
    {
        TTestDatabase scratch;
        QStringList paths;
        // The paths are demo0, demo1 and demo2, because paths.size() is read before each append;
        // the first two runs share seed 3 and the third uses 4.
        for (const char* seed : {"3", "3", "4"}) {
            paths << scratch.TempDir() + QString("/demo%1.fdb").arg(paths.size());
            const TRun run = Cli({"demo", "create", paths.last(), "--clients", "300", "--seed", seed,
                                  "--today", "2026-02-28"});
            QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        }
        // Same seed and same day must give the same content; a different seed must not.
        QCOMPARE(Digest(paths[0]), Digest(paths[1]));
        QVERIFY(Digest(paths[0]) != Digest(paths[2]));
    }

    void SqlCommand()
    {
        TTestDatabase test;
        // FEE is NUMERIC(18,2), so the text output shows two decimals.
        test.Db().ExecuteImmediate("CREATE TABLE T_CSV (ID INTEGER, NAME VARCHAR(40), FEE NUMERIC(18,2))");
        // This name holds a comma and double quotes, which force CSV quoting.
        test.Db().ExecuteImmediate("INSERT INTO T_CSV VALUES (1, 'O''Brien, \"Pat\"', 12.50)");
        test.Db().ExecuteImmediate("INSERT INTO T_CSV VALUES (2, NULL, -0.01)");
        test.Db().Close();
        const TRun run =
            Cli({"sql", "--db", test.Path(), "SELECT ID, NAME, FEE FROM T_CSV WHERE ID >= :low ORDER BY ID",
                 "--param", "LOW=1"});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        // A field with a comma or quote is wrapped in quotes with inner quotes doubled, a NULL
        // prints as an empty field, and a negative fee keeps its two decimals.
        QCOMPARE(run.Out, QString("ID,NAME,FEE\n1,\"O'Brien, \"\"Pat\"\"\",12.50\n2,,-0.01\n"));

        const TRun update = Cli({"sql", "--db", test.Path(), "UPDATE T_CSV SET FEE = :FEE WHERE ID = 2",
                                 "--param", "fee=99999999999999.99"});
        QCOMPARE(update.ExitCode, 0);
        const TRun check = Cli({"sql", "--db", test.Path(), "SELECT FEE FROM T_CSV WHERE ID = 2"});
        QCOMPARE(check.Out, QString("FEE\n99999999999999.99\n"));

        // A --param the statement does not use is a command-line error, exit code 2.
        const TRun stray = Cli({"sql", "--db", test.Path(), "SELECT 1 FROM RDB$DATABASE", "--param", "A=1"});
        QCOMPARE(stray.ExitCode, 2);
        QVERIFY2(stray.Err.contains("has no parameter :A"), qPrintable(stray.Err));
    }

    void DatabasePathFromSettings()
    {
        TTestDatabase scratch;
        QFile ini(scratch.TempDir() + "/Firebird.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Section and key names are written in other cases with CRLF line ends; the output shows
        // the server name upper-cased and joined to the path with a colon.
        ini.write("[connection]\r\nDATABASE=/srv/clinic/Quenvar.fdb\r\nServerName=clinic-srv/3051\r\n");
        ini.close();
        const TRun server = Cli({"db", "path", scratch.TempDir()});
        QCOMPARE(server.Out, QString("CLINIC-SRV/3051:/srv/clinic/Quenvar.fdb\n"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // With ServerName=Local the output is the path alone.
        ini.write("[Connection]\r\nDatabase=/srv/clinic/Quenvar.fdb\r\nServerName=Local\r\n");
        ini.close();
        QCOMPARE(Cli({"db", "path", scratch.TempDir()}).Out, QString("/srv/clinic/Quenvar.fdb\n"));
    }

    void Errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << 2 << "Usage:";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "Unknown command";
        QTest::newRow("create without path") << QStringList{"db", "create"} << 2 << "needs one PATH";
        QTest::newRow("sql without db") << QStringList{"sql", "SELECT 1 FROM RDB$DATABASE"} << 2 << "--db";
        QTest::newRow("unknown option")
            << QStringList{"sql", "--db", "x.fdb", "--colour", "red", "S"} << 2 << "Unknown option --colour";
        // --db is the last argument, so it has no value to take.
        QTest::newRow("option without value") << QStringList{"sql", "S", "--db"} << 2 << "needs a value";
        QTest::newRow("bad param") << QStringList{"sql", "--db", "x.fdb", "S", "--param", "NOEQUALS"} << 2
                                   << "NAME=VALUE";
        QTest::newRow("missing settings folder")
            << QStringList{"db", "path", "/nonexistent/settings"} << 2 << "does not exist";
        QTest::newRow("bad clients") << QStringList{"demo", "create", "x.fdb", "--clients", "many"} << 2
                                     << "--clients";
        QTest::newRow("bad day") << QStringList{"demo", "create", "x.fdb", "--today", "31/12/2026"} << 2
                                 << "YYYY-MM-DD";
        QTest::newRow("missing database")
            << QStringList{"sql", "--db", "/nonexistent/q.fdb", "SELECT 1 FROM RDB$DATABASE"} << 1 << "";
        QTest::newRow("missing backup")
            << QStringList{"db", "restore", "/nonexistent/q.fbk", "--db", "/tmp/never.fdb"} << 2
            << "does not exist";
    }
    void Errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const TRun run = Cli(args);
        QCOMPARE(run.ExitCode, exitCode);
        QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
        // No row may leave an x.fdb in the working directory.
        QVERIFY(!QFile::exists("x.fdb"));
    }

    void DatabaseErrorsChangeNothing()
    {
        TTestDatabase test;
        test.Db().ExecuteImmediate("CREATE TABLE T_KEEP (ID INTEGER)");
        test.Db().ExecuteImmediate("INSERT INTO T_KEEP VALUES (1)");
        test.Db().Close();
        // Creating over an existing file refuses and leaves it alone.
        const TRun create = Cli({"db", "create", test.Path()});
        QCOMPARE(create.ExitCode, 1);
        // A failing statement rolls back what the same command did.
        const TRun bad =
            Cli({"sql", "--db", test.Path(), "INSERT INTO T_KEEP VALUES (:V)", "--param", "V=abc"});
        QCOMPARE(bad.ExitCode, 1);
        QVERIFY2(bad.Err.contains("abc is not a valid number"), qPrintable(bad.Err));
        // The table still holds only its first row.
        QCOMPARE(Count(test.Db(), "SELECT COUNT(*) FROM T_KEEP"), 1);
    }

    void DatabaseOpenInAnotherProgram()
    {
        TTestDatabase test;
        // Calling Db opens the connection, and this process keeps it open while the command line
        // runs.
        test.Db(); // this process holds the file, as the desktop program would
        const TRun run = Cli({"sql", "--db", test.Path(), "SELECT 1 FROM RDB$DATABASE"});
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Err.contains("is open in another program on this computer"), qPrintable(run.Err));
    }

    void InterruptedDemoLeavesNothing()
    {
        TTestDatabase scratch;
        const QString path = scratch.TempDir() + "/interrupted.fdb";
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // A million clients keeps the run going long enough to stop it while clients are being
        // written.
        process.start(QStringLiteral(QUENVAR_CLI), {"demo", "create", path, "--clients", "1000000"});
        QVERIFY(process.waitForStarted());
        // Wait until clients are being written, then stop it as a shutdown or Ctrl-C would.
        QString progress;
        // Reads output until a progress line appears or the process ends by itself.
        while (!progress.contains(" of 1000000 clients") && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            progress += QString::fromUtf8(process.readAll());
        }
        process.terminate();
        QVERIFY(process.waitForFinished(60000));
        // The program catches the stop, ends normally with code 1, prints Interrupted and leaves
        // no file at the path.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(QString::fromUtf8(process.readAll()).contains("Interrupted"));
        QVERIFY(!QFile::exists(path));
    }

    void DesktopProgramEndsOnTerminate()
    {
        TTestDatabase test;
        QFile ini(test.TempDir() + "/Firebird.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QString("[Connection]\r\nDatabase=%1\r\n").arg(test.Path()).toUtf8());
        ini.close();
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        // The settings folder is given as the only argument, and the program finds Firebird.ini
        // there.
        program.start(QStringLiteral(QUENVAR_GUI), {test.TempDir()});
        QVERIFY(program.waitForStarted());
        // The program says when it has the database open.
        QString said;
        // Reads until the program reports it is working on the database, each wait lasting up to
        // 30 seconds.
        while (!said.contains("working on the database") && program.state() == QProcess::Running &&
               program.waitForReadyRead(30000))
            said += QString::fromUtf8(program.readAll());
        // The report names the database path from the ini file.
        QVERIFY2(said.contains(test.Path()), qPrintable(said));
        // It holds the file: this process cannot open it now.
        QVERIFY_THROWS_EXCEPTION(EDbError, TConnection(test.Params()).Open());
        // It ends, rather than running on with its connection shut down.
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
    }

    void BackupAndRestore()
    {
        TTestDatabase test;
        test.Db().ExecuteImmediate("CREATE TABLE T_BACK (ID INTEGER, FEE NUMERIC(18,2))");
        test.Db().ExecuteImmediate("INSERT INTO T_BACK VALUES (1, 0.01)");
        test.Db().Close();
        const QString backup = test.TempDir() + "/copy.fbk";
        const QString restored = test.TempDir() + "/restored.fdb";
        // Backup exits with 0 and leaves the backup file.
        QCOMPARE(Cli({"db", "backup", "--db", test.Path(), backup}).ExitCode, 0);
        QVERIFY(QFile::exists(backup));
        const TRun restore = Cli({"db", "restore", backup, "--db", restored});
        QVERIFY2(restore.ExitCode == 0, qPrintable(restore.Err));
        const TRun check = Cli({"sql", "--db", restored, "SELECT ID, FEE FROM T_BACK"});
        // The restored copy holds the row and the NUMERIC value with both decimals.
        QCOMPARE(check.Out, QString("ID,FEE\n1,0.01\n"));
        // Restoring over an existing database needs --replace.
        QCOMPARE(Cli({"db", "restore", backup, "--db", restored}).ExitCode, 1);
        // With --replace, the same restore succeeds over the existing file.
        QCOMPARE(Cli({"db", "restore", backup, "--db", restored, "--replace"}).ExitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
