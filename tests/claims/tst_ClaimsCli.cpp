// quenvar-cli claims on the demo practice: pending claims, a batch per Minor CSID reproduced byte for
// byte, a response written for it by hand, loaded and reconciled twice.
#include "platform/ZipWriter.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the command-line program built at the path QUENVAR_CLI with these arguments; callers read
// its ExitCode, Out (raw bytes) and Err (text).
TProgramRun Cli(const QStringList& args)
{
    return RunProgram(QStringLiteral(QUENVAR_CLI), args);
}

// Characters from the 1-based position on, in a line padded with filler.
void Put(QByteArray& line, int position, const QByteArray& text)
{
    // Grows the line with '#' filler until it reaches position - 1 + text.size(), then overwrites
    // from there. For example, "CLM" with a 19-byte voucher at position 22 needs 21 + 19 = 40
    // bytes, so 37 '#' are appended and bytes 21 to 39 are replaced; the gap from column 4 to
    // column 21 stays '#'.
    if (line.size() < position - 1 + text.size())
        line.append(QByteArray(position - 1 + text.size() - line.size(), '#'));
    line.replace(position - 1, text.size(), text);
}

// Pads on the left with spaces to the given width, so Right("27", 4) gives "  27" and
// Right("110.00", 10) gives four spaces then "110.00".
QByteArray Right(const QByteArray& text, int width)
{
    return QByteArray(width - text.size(), ' ') + text;
}

} // namespace

class TestClaimsCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the demo database that initTestCase creates once. The later slots share it, and
    // Reset copies it after BatchResponseReconcile has changed it.
    QString m_db;

    // Connection settings for a database file, logged in as SYSDBA, for the test's own reads and
    // writes.
    TConnectionParams Params(const QString& path)
    {
        TConnectionParams params;
        params.Database = path;
        params.User = QStringLiteral("SYSDBA");
        return params;
    }
    // Opens and closes its own connection on every call, so no connection stays open while the CLI
    // works on the same file. Calls that run an UPDATE ignore the returned value.
    QVariant Scalar(const QString& sql, const TestSql::TParams& params = {})
    {
        TConnection db(Params(m_db));
        db.Open();
        const QVariant value = TestSql::Scalar(db, sql, params);
        db.Close();
        return value;
    }

private slots:
    // The fixed client count, seed and --today make the demo data the same on every run, which the
    // byte-for-byte batch comparison and the expected batch number depend on.
    void initTestCase()
    {
        m_db = m_dir.filePath(QStringLiteral("demo.fdb"));
        const TProgramRun run =
            Cli({"demo", "create", m_db, "--clients", "80", "--seed", "5", "--today", "2024-05-20"});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
    }

    // Sends one claim to pending for its client and day, checks that a second send is refused, and
    // then takes it off again.
    void PendingAndBack()
    {
        // An assessment alone on its day, as a new claim.
        const qint64 claim =
            Scalar("SELECT FIRST 1 C.CLAIM_PK FROM CLAIMS C WHERE C.ITEM = '600' AND NOT EXISTS "
                   "(SELECT 1 FROM CLAIMS O WHERE O.CLIENT_PK = C.CLIENT_PK AND O.SERVICE_DATE = "
                   "C.SERVICE_DATE AND O.CLAIM_PK <> C.CLAIM_PK) ORDER BY C.CLAIM_PK")
                .toLongLong();
        // The NOT EXISTS filter keeps only an item 600 claim with no other claim for the same
        // client and service date, so the pending command for that client and day touches exactly
        // one claim, which matches "1 claim(s)".
        QVERIFY(claim > 0);
        // Clears every e-claim flag and link first, so the claim starts as a new, unsent claim
        // whatever the demo generated for it.
        Scalar(
            "UPDATE CLAIMS SET E_CLAIM = 'F', PENDING = 'F', PROCESSING = 'F', PAID = 'F', ELOG_PK = NULL, "
            "PAYMENT_DUE = NULL, ERROR_CODE = NULL WHERE CLAIM_PK = :PK",
            {{"PK", claim}});
        const QString client =
            Scalar("SELECT CLIENT_PK FROM CLAIMS WHERE CLAIM_PK = :PK", {{"PK", claim}}).toString();
        const QString day = Scalar("SELECT SERVICE_DATE FROM CLAIMS WHERE CLAIM_PK = :PK", {{"PK", claim}})
                                .toDate()
                                .toString(Qt::ISODate);

        TProgramRun run = Cli({"claims", "pending", "--db", m_db, "--client", client, "--date", day});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        QCOMPARE(QString::fromUtf8(run.Out),
                 QStringLiteral("1 claim(s) of client %1 on %2 pending\n").arg(client, day));
        // Running the same command again must fail with exit code 1, because the claim is already
        // pending.
        run = Cli({"claims", "pending", "--db", m_db, "--client", client, "--date", day});
        QCOMPARE(run.ExitCode, 1);
        QCOMPARE(run.Err, QStringLiteral("This claim is already pending!\n"));

        // Taking them off asks first: without --yes nothing changes.
        run = Cli({"claims", "unpend", "--db", m_db, "--claim", QString::number(claim)});
        // An exit code of 1 with "Unexpected question" on stderr means the CLI reached a
        // confirmation and stopped without --yes. The check that follows confirms PENDING is still
        // 'T'.
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Err.contains(QStringLiteral("Unexpected question: If you proceed")),
                 qPrintable(run.Err));
        QCOMPARE(Scalar("SELECT PENDING FROM CLAIMS WHERE CLAIM_PK = :PK", {{"PK", claim}}).toString(), "T");
        run = Cli({"claims", "unpend", "--db", m_db, "--claim", QString::number(claim), "--yes"});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        // Concatenating E_CLAIM and PENDING checks both flags in one query: after unpend, both
        // read 'F'.
        QCOMPARE(
            Scalar("SELECT E_CLAIM || PENDING FROM CLAIMS WHERE CLAIM_PK = :PK", {{"PK", claim}}).toString(),
            "FF");
    }

    // Each row is an argument set that must be rejected as a usage error before any work is done.
    void WrongArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no db") << QStringList{"claims", "prepare"};
        QTest::newRow("two Minor CSIDs, none named")
            << QStringList{"claims", "prepare", "--db", "DB", "--yes"};
        QTest::newRow("bad time") << QStringList{"claims", "prepare", "--db", "DB", "--now", "tomorrow"};
        QTest::newRow("no zip") << QStringList{"claims", "load", "--db", "DB"};
        QTest::newRow("missing zip") << QStringList{"claims", "reconcile", "nothing.zip", "--db", "DB"};
        QTest::newRow("bad client") << QStringList{"claims",   "pending", "--db",   "DB",
                                                   "--client", "x",       "--date", "2024-01-01"};
    }
    void WrongArguments()
    {
        QFETCH(QStringList, args);
        // "DB" in a row is a placeholder for the real database path, so the rows can be written
        // before m_db is known.
        args.replaceInStrings(QStringLiteral("DB"), m_db);
        // Prepare rows with more than the two words "claims prepare" also get --dir with the
        // temporary folder, so a directory is always given. The bare "no db" row gets nothing
        // added.
        if (args.contains(QStringLiteral("prepare")) && args.size() > 2)
            args << QStringLiteral("--dir") << m_dir.path();
        const TProgramRun run = Cli(args);
        // Exit code 2 together with "Usage:" sets argument errors apart from the exit code 1 used
        // for unanswered questions and refused actions.
        QCOMPARE(run.ExitCode, 2);
        QVERIFY(run.Err.contains(QStringLiteral("Usage:")));
    }

    // Prepares a batch for Minor CSID DEMO01, builds a response zip for it, loads that zip, and
    // reconciles it twice, checking the claims and the log each time.
    void BatchResponseReconcile()
    {
        // The claims of the last two months wait for the next batch.
        Scalar(
            "UPDATE CLAIMS SET E_CLAIM = 'T', PENDING = 'T', PROCESSING = 'F', PAID = 'F', ELOG_PK = NULL, "
            "PAYMENT_DUE = NULL, ERROR_CODE = NULL WHERE SERVICE_DATE >= '2024-03-20'");
        // More than five pending claims ensures the batch, and the alternating accept and reject
        // below, have enough items to be meaningful.
        QVERIFY(Scalar("SELECT COUNT(*) FROM CLAIMS WHERE PENDING = 'T'").toInt() > 5);
        // A copy prepared with the same time gives the same file, byte for byte.
        const QString copy = m_dir.filePath(QStringLiteral("copy.fdb"));
        // The copy is taken before either prepare run, so both databases start identical and any
        // difference between the two files would come from the run itself.
        QVERIFY(QFile::copy(m_db, copy));
        const QString folder = m_dir.filePath(QStringLiteral("EClaims"));
        const QString copyFolder = m_dir.filePath(QStringLiteral("EClaimsCopy"));
        QDir().mkpath(folder);
        QDir().mkpath(copyFolder);
        const QStringList prepare = {"claims", "prepare", "--minor-csid",
                                     "DEMO01", "--now",   "2024-05-20 17:00:00"};

        // Without --yes, the run stops at its confirmation with exit code 1, and the folder must
        // still be empty.
        TProgramRun run = Cli(prepare + QStringList{"--db", m_db, "--dir", folder});
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(
            run.Err.contains(QStringLiteral("Unexpected question: Prepare new claim batch for Demo claims "
                                            "office 1 now?")),
            qPrintable(run.Err));
        QVERIFY(QDir(folder).isEmpty());

        run = Cli(prepare + QStringList{"--db", m_db, "--dir", folder, "--yes"});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        // The demo's log holds 26 batches and no file: the log's next number.
        QVERIFY(run.Err.startsWith(QStringLiteral("Batch Numbers appear to be out of sequence!")));
        QVERIFY2(run.Out.startsWith("Batch 27 of Minor CSID DEMO01: "), run.Out.constData());
        const QString file = QDir(folder).filePath(QStringLiteral("ECLAIMSDEMO01.TXT"));
        // The reported path uses native separators, so the expected text is converted the same way
        // before comparing.
        QVERIFY(run.Out.contains(QDir::toNativeSeparators(file).toUtf8()));
        run = Cli(prepare + QStringList{"--db", copy, "--dir", copyFolder, "--yes"});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        QFile a(file), b(QDir(copyFolder).filePath(QStringLiteral("ECLAIMSDEMO01.TXT")));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray batch = a.readAll();
        QCOMPARE(b.readAll(), batch);
        // The --now value "2024-05-20 17:00:00" appears in the last line as "20052024 17:00:00",
        // with the date written day, month, year.
        QVERIFY(batch.endsWith("|20052024 17:00:00|\r\n"));
        // After preparing, no claim of a DEMO01 site is still pending.
        QCOMPARE(Scalar("SELECT COUNT(*) FROM CLAIMS C JOIN SITES S ON S.SITE_NUMBER = C.SITE_NUMBER WHERE "
                        "C.PENDING = 'T' AND S.MINOR_CSID = 'DEMO01'")
                     .toInt(),
                 0);

        // The response: every item of the batch, the first of each claim accepted, the rest rejected.
        QByteArray accept, reject;
        // These counters steer the alternation and are later compared with what load and reconcile
        // report.
        int accepted = 0, rejected = 0;
        QByteArray voucher;
        QList<qint64> paid, refused;
        // Each batch line is trimmed, which also drops its '\r', and then split on '|'. The field
        // positions used below are fixed by the batch layout.
        for (const QByteArray& raw : batch.split('\n')) {
            const QList<QByteArray> f = raw.trimmed().split('|');
            // A Z13 line supplies the voucher. Each response file gets a CLM line carrying it at
            // column 22, padded to 19 bytes.
            if (f[0] == "Z13") {
                voucher = f[5];
                QByteArray clm = "CLM";
                Put(clm, 22, voucher.leftJustified(19, ' '));
                accept += clm + "\r\n";
                reject += clm + "\r\n";
            } else if (f[0] == "Z14") {
                // The claim key is f[2] with as many leading bytes removed as f[3] has.
                const qint64 claim = f[2].mid(f[3].size()).toLongLong();
                QByteArray itm = "ITM";
                // Items alternate across the whole batch, not per claim. At 0/0 the first item is
                // accepted, at 1/0 the second is rejected, at 1/1 the third is accepted, so
                // accepted ends equal to rejected or one more.
                if (accepted <= rejected) {
                    // An accepted ITM line carries f[5] and f[7] right-aligned in 10 bytes at
                    // columns 39 and 59, then f[3] at column 69 and f[8] at column 72.
                    Put(itm, 39, Right(f[5], 10));
                    Put(itm, 59, Right(f[7], 10));
                    Put(itm, 69, f[3]);
                    Put(itm, 72, f[8]);
                    accept += itm + "\r\n";
                    ++accepted;
                    paid << claim;
                } else {
                    // A rejected ITM line carries the code E01 at column 39, which reconcile later
                    // stores as the claim's ERROR_CODE.
                    Put(itm, 39, "E01");
                    Put(itm, 42, f[3]);
                    Put(itm, 45, f[8]);
                    reject += itm + "\r\n";
                    ++rejected;
                    refused << claim;
                }
            }
        }
        // Both response files close with a TRL line.
        accept += "TRL\r\n";
        reject += "TRL\r\n";
        // The header carries batch 27 in 4 bytes at column 48 and the Minor CSID padded to 12
        // bytes at column 52. The count line carries the rejected and accepted counts and two
        // amounts; load reports its column-81 date 31052024 as paymentDue 2024-05-31 and its
        // column-71 amount as amountDue 110.00.
        QByteArray header = "HDR", count = "CNT";
        Put(header, 48, Right("27", 4));
        Put(header, 52, QByteArray("DEMO01").leftJustified(12, ' '));
        Put(header, 77, "03");
        Put(count, 4, "21052024");
        Put(count, 41, Right(QByteArray::number(rejected), 5));
        Put(count, 46, Right(QByteArray::number(accepted), 5));
        Put(count, 51, Right("10.00", 10));
        Put(count, 71, Right("110.00", 10));
        Put(count, 81, "31052024");
        const QString zipPath = QDir(folder).filePath(QStringLiteral("response27.zip"));
        {
            TZipWriter zip(zipPath);
            zip.Add(QStringLiteral("SUMMARY.TXT"), header + "\r\n" + count + "\r\n");
            zip.Add(QStringLiteral("ACCEPT.TXT"), accept);
            zip.Add(QStringLiteral("REJECT.TXT"), reject);
            zip.Close();
        }

        run = Cli({"claims", "load", zipPath, "--db", m_db});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        // Load prints a JSON object describing what it read from the zip.
        const QJsonObject loaded = QJsonDocument::fromJson(run.Out).object();
        QCOMPARE(loaded.value("batch").toInt(), 27);
        QCOMPARE(loaded.value("minorCsid").toString(), QStringLiteral("DEMO01"));
        QCOMPARE(loaded.value("paymentDue").toString(), QStringLiteral("2024-05-31"));
        QCOMPARE(loaded.value("amountDue").toString(), QStringLiteral("110.00"));
        QCOMPARE(loaded.value("batchRecorded").toBool(), true);
        const QJsonArray items = loaded.value("items").toArray();
        // Every response item is reported once. The loop that follows requires that none is
        // flagged missing, and names the item if one is.
        QCOMPARE(items.size(), accepted + rejected);
        for (const QJsonValue& item : items)
            QVERIFY2(!item.toObject().value("missing").toBool(),
                     qPrintable(item.toObject().value("item").toString()));

        // Reconcile runs twice. The second pass must report the same summary and again re-create
        // no claims or clients, so running it again changes nothing visible.
        for (int pass = 0; pass < 2; ++pass) {
            run = Cli({"claims", "reconcile", zipPath, "--db", m_db});
            QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
            QVERIFY2(run.Out.contains(
                         QStringLiteral("Batch 27 of Minor CSID DEMO01: %1 accepted, %2 rejected, amount "
                                        "due 110.00, payment due 2024-05-31\n")
                             .arg(accepted)
                             .arg(rejected)
                             .toUtf8()),
                     run.Out.constData());
            QVERIFY(run.Out.contains("0 claim(s) and 0 client(s) re-created\n"));
        }
        // Each accepted claim reads "TF2024-05-31": paid, no longer processing, and carrying the
        // payment due date from the count line.
        for (qint64 claim : paid)
            QCOMPARE(Scalar("SELECT PAID || PROCESSING || PAYMENT_DUE FROM CLAIMS WHERE CLAIM_PK = :PK",
                            {{"PK", claim}})
                         .toString(),
                     QStringLiteral("TF2024-05-31"));
        // Each rejected claim reads "FFE01": unpaid, not processing, with the E01 code from
        // REJECT.TXT.
        for (qint64 claim : refused)
            QCOMPARE(Scalar("SELECT PAID || PROCESSING || ERROR_CODE FROM CLAIMS WHERE CLAIM_PK = :PK",
                            {{"PK", claim}})
                         .toString(),
                     QStringLiteral("FFE01"));
        // The log row for batch 27 keeps both counts and the zip's file name, without its folder.
        QCOMPARE(Scalar("SELECT ACCEPTED || '/' || REJECTED || '/' || RESPONSE_FILE FROM ECLAIMS_LOG WHERE "
                        "BATCH_NUMBER = 27 AND MINOR_CSID = 'DEMO01'")
                     .toString(),
                 QStringLiteral("%1/%2/response27.zip").arg(accepted).arg(rejected));
    }

    // The reset asks twice: without --yes nothing changes; with it the log and the batch files go into
    // the archive; another login may not reset at all.
    void Reset()
    {
        // Works on its own copy, so clearing the log leaves the shared database as it was.
        const QString db = m_dir.filePath(QStringLiteral("reset.fdb"));
        QVERIFY(QFile::copy(m_db, db));
        const QString folder = m_dir.filePath(QStringLiteral("ResetFolder"));
        QDir().mkpath(folder);
        // Four files whose content is their own name. Only ECLAIMS1234.TXT is expected to remain
        // afterwards.
        for (const char* name : {"ECLAIMS.TXT", "ECLAIMS.3", "response3.zip", "ECLAIMS1234.TXT"}) {
            QFile file(QDir(folder).filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
        // Counts the log rows through a fresh connection each time, so every check sees what the
        // CLI process last wrote.
        const auto logRows = [&] {
            TConnection connection(Params(db));
            connection.Open();
            const int rows = TestSql::Scalar(connection, "SELECT COUNT(*) FROM ECLAIMS_LOG").toInt();
            connection.Close();
            return rows;
        };
        const int rows = logRows();
        QVERIFY(rows > 0);

        // Without --yes, the first question stops the run: the row count and the four files stay
        // unchanged.
        TProgramRun run = Cli({"claims", "reset", "--db", db, "--dir", folder});
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Err.contains("Unexpected question: Resetting the e-Claim Batch Log will:"), qPrintable(run.Err));
        QCOMPARE(logRows(), rows);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);

        // Even with --yes, the CLERK login is refused with exit code 1, and the log keeps its
        // rows.
        run = Cli({"claims", "reset", "--db", db, "--dir", folder, "--user", "CLERK", "--yes"});
        QCOMPARE(run.ExitCode, 1);
        QVERIFY(run.Err.contains("You do not have the authority to perform this operation!"));
        QCOMPARE(logRows(), rows);

        run = Cli({"claims", "reset", "--db", db, "--dir", folder, "--yes"});
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
        // The output begins with the number of log rows removed, taken before the reset.
        QVERIFY2(run.Out.startsWith(QStringLiteral("%1 batch log row(s) and ").arg(rows).toUtf8()),
                 run.Out.constData());
        QCOMPARE(logRows(), 0);
        // A Minor CSID's own file stays; the single set-up's file, its copy and the response are archived.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"ECLAIMS1234.TXT"});
        // The archived files end up as exactly one file in the Archive subfolder, and its name
        // appears in the output.
        const QStringList archives = QDir(QDir(folder).filePath("Archive")).entryList(QDir::Files);
        QCOMPARE(archives.size(), 1);
        QVERIFY(run.Out.contains(archives.first().toUtf8()));
    }
};

// The GUI-less main is enough here, since the test only starts processes, reads files and queries
// the database.
QTEST_GUILESS_MAIN(TestClaimsCli)
#include "tst_ClaimsCli.moc"
