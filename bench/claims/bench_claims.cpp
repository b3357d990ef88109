// Preparing a batch of 5,000 pending claims and reconciling a 5,000-item response on a generated
// practice, each beside the bare statements that do the same database work.
//
//   quenvar-cli demo create /tmp/practice.fdb --clients 20000
//   bench_claims /tmp/practice.fdb [RUNS] [CLAIMS]

#include "bench/BenchSupport.h"
#include "claims/BatchPreparation.h"
#include "claims/Reconciliation.h"
#include "claims/ResponseFile.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TScriptedMessenger.h"
#include "platform/ZipWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The minor CSID whose claims are marked pending, batched, and named in the response header.
const QString Csid = QStringLiteral("DEMO01");
// Folder of the report SQL files, given at build time by the QUENVAR_REPORTS macro.
const QString Reports = QStringLiteral(QUENVAR_REPORTS);

TConnectionParams Params(const QString& path)
{
    TConnectionParams params;
    params.Database = path;
    params.User = QStringLiteral("SYSDBA");
    return params;
}

// Replaces `to` with a copy of `from` and returns `to`, so every run starts from the same
// database. The old file is removed first because QFile::copy does not overwrite; a failed copy
// ends the program. Owner read and write are set so the copy can be opened for writing.
QString Fresh(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

// Reads the whole file as Latin-1; a file that cannot be opened ends the program.
QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromLatin1(file.readAll());
}

// Writes text at a 1-based column, padding a short line with spaces first. For "CLM", position 22
// and 19 characters: 21 + 19 = 40 > 3, so 37 spaces are appended, then columns 22 to 40 are
// replaced.
void Put(QByteArray& line, int position, const QByteArray& text)
{
    if (line.size() < position - 1 + text.size())
        line.append(QByteArray(position - 1 + text.size() - line.size(), ' '));
    line.replace(position - 1, text.size(), text);
}

// Leading spaces fill the width; a longer text comes back unchanged because the count is clamped
// at 0. Right("0", 5) gives four spaces then 0.
QByteArray Right(const QByteArray& text, int width)
{
    return QByteArray(std::max(0, width - int(text.size())), ' ') + text;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "Usage: bench_claims DATABASE [RUNS] [CLAIMS]\n";
        return 2;
    }
    // atoi gives 0 for a non-number, which std::max raises to 1.
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int claims = argc > 3 ? std::max(1, atoi(argv[3])) : 5000;
    // While scope lives, questions the flows ask go to this messenger; the Press before each
    // preparation supplies the answer.
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    QTemporaryDir work;
    const QString base = work.filePath(QStringLiteral("base.fdb"));
    // Every run works on copies of base, so the file named on the command line is never written.
    Fresh(QString::fromLocal8Bit(argv[1]), base);
    int pending = 0;
    {
        TConnection db(Params(base));
        db.Open();
        TTransaction tr(db);
        // Every pending flag is cleared first, so only the claims chosen below are pending.
        TStatement(tr, QStringLiteral("UPDATE CLAIMS SET PENDING = 'F' WHERE PENDING = 'T'")).Execute();
        // The keys first: an IN with a FIRST subquery would be run again for every claim.
        TStatement pick(tr, QStringLiteral("SELECT FIRST :N C.CLAIM_PK FROM CLAIMS C WHERE EXISTS (SELECT 1 FROM "
                                           "SITES S WHERE S.SITE_NUMBER = C.SITE_NUMBER AND S.MINOR_CSID = :CSID) "
                                           "ORDER BY C.CLAIM_PK"));
        pick.Bind(QStringLiteral("N"), claims).Bind(QStringLiteral("CSID"), Csid).Execute();
        QList<qint64> keys;
        while (pick.Next())
            keys << pick.Value(0).toLongLong();
        TStatement mark(tr, QStringLiteral("UPDATE CLAIMS SET E_CLAIM = 'T', PENDING = 'T', PROCESSING = 'F', "
                                           "PAID = 'F', ERROR_CODE = NULL WHERE CLAIM_PK = :PK"));
        for (qint64 key : keys) {
            mark.Bind(QStringLiteral("PK"), key).Execute();
            // Counts the rows actually changed; this can be fewer than CLAIMS when the practice
            // has fewer claims for this CSID.
            pending += int(mark.RowsAffected());
        }
        tr.Commit();
    }
    out << "Pending claims of " << Csid << ": " << pending << Qt::endl;

    // Preparation: the whole flow against the selection, the processing update and the log row.
    const QString selectionSql = ReadText(Reports + QStringLiteral("/SQL/Batch eClaims.sql"));
    // The bare side runs these two SQL files directly from the report folder.
    const QString processingSql = ReadText(Reports + QStringLiteral("/Quick Reports/Processing eClaims.sql"));
    const QString prepared = work.filePath(QStringLiteral("prepared.fdb"));
    QString batchFile;
    // 1e18 starts above any measured time, so the first run's figure replaces it through std::min.
    double prepare = 1e18, bare = 1e18;
    for (int run = 0; run < runs; ++run) {
        {
            // Each run prepares on a fresh copy of base, so each finds the same pending claims.
            TConnection db(Params(Fresh(base, prepared)));
            db.Open();
            const QString folder = work.filePath(QStringLiteral("eclaims%1").arg(run));
            QDir().mkpath(folder);
            TBatchPreparationOptions options;
            options.EClaimFolder = folder;
            options.ReportFolder = Reports;
            options.ChooseMinorCsid = [](const QString&) { return std::optional<QString>(Csid); };
            messages.Press(QStringLiteral("&Yes"));
            TBatchResult result;
            // BestOf(1, ...) times one pass; the min across the outer loop keeps the best. result
            // is set inside the timed work and checked afterwards.
            prepare = std::min(prepare, BestOf(1, [&] { result = TBatchPreparation(db, options).Run(); }));
            if (!result.Prepared)
                qFatal("the batch was not prepared");
            // The last run's batch file is the one the response is built from.
            batchFile = result.FileName;
        }
        {
            TConnection db(Params(Fresh(base, work.filePath(QStringLiteral("bare.fdb")))));
            db.Open();
            bare = std::min(
                bare, BestOf(1, [&] {
                    TTransaction tr(db, {TTransaction::TIsolation::Snapshot});
                    TStatement select(tr, selectionSql);
                    select.Bind(QStringLiteral("MINOR_CSID"), Csid).Execute();
                    qint64 rows = 0;
                    // Every column is read, so the rows are fetched in full, not just counted.
                    while (select.Next()) {
                        for (int i = 0; i < select.ColumnCount(); ++i)
                            select.Value(i);
                        ++rows;
                    }
                    TStatement update(tr, processingSql);
                    update.Bind(QStringLiteral("MINOR_CSID"), Csid).Execute();
                    TStatement log(
                        tr, QStringLiteral("INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, PREPARED, MINOR_CSID, "
                                           "BATCH_FILE) VALUES (999, CURRENT_TIMESTAMP, :CSID, 'x')"));
                    log.Bind(QStringLiteral("CSID"), Csid).Execute();
                    tr.Commit();
                }));
        }
    }
    out << "Prepare batch:      " << prepare << " ms   bare select + update: " << bare << " ms   ratio "
        << prepare / bare << Qt::endl;

    // The response: every item of the batch accepted.
    QByteArray accept;
    QList<qint64> keys;
    int batchNumber = 0;
    // The batch file splits into lines on CRLF and into fields on '|': MSH gives the batch number,
    // each Z13 a CLM line, and each Z14 an ITM line plus a claim key.
    for (const QString& line : ReadText(batchFile).split(QStringLiteral("\r\n"))) {
        const QStringList f = line.split(u'|');
        if (f[0] == u"MSH") {
            batchNumber = f[11].toInt();
        } else if (f[0] == u"Z13") {
            QByteArray clm = "CLM";
            Put(clm, 22, f[5].toLatin1().leftJustified(19, ' '));
            accept += clm + "\r\n";
        } else if (f[0] == u"Z14") {
            // Field 5 is right-aligned in 10 at column 39, field 7 likewise at column 59, field 3
            // goes at column 69 and field 8 at column 72.
            QByteArray itm = "ITM";
            Put(itm, 39, Right(f[5].toLatin1(), 10));
            Put(itm, 59, Right(f[7].toLatin1(), 10));
            Put(itm, 69, f[3].toLatin1());
            Put(itm, 72, f[8].toLatin1());
            accept += itm + "\r\n";
            // The key is field 2 with as many leading characters removed as field 3 has: field 3
            // "AB" and field 2 "AB1234" give 1234.
            keys << f[2].mid(f[3].size()).toLongLong();
        }
    }
    // ACCEPT.TXT ends with TRL, and REJECT.TXT holds only TRL, so no item is rejected.
    accept += "TRL\r\n";
    QByteArray header = "HDR", count = "CNT";
    Put(header, 48, Right(QByteArray::number(batchNumber), 4));
    Put(header, 52, Csid.toLatin1().leftJustified(12, ' '));
    Put(header, 77, "03");
    Put(count, 4, "01072024");
    Put(count, 41, Right("0", 5));
    // The item count in the summary is the number of keys parsed, right-aligned in 5 at column 46.
    Put(count, 46, Right(QByteArray::number(keys.size()), 5));
    Put(count, 51, Right("1000.00", 10));
    Put(count, 71, Right("11000.00", 10));
    Put(count, 81, "15072024");
    const QString zipPath = work.filePath(QStringLiteral("response.zip"));
    {
        // Closed in its own block, so the archive is complete before any run loads it.
        TZipWriter zip(zipPath);
        zip.Add(QStringLiteral("SUMMARY.TXT"), header + "\r\n" + count + "\r\n");
        zip.Add(QStringLiteral("ACCEPT.TXT"), accept);
        zip.Add(QStringLiteral("REJECT.TXT"), "TRL\r\n");
        zip.Close();
    }

    double load = 1e18, reconcile = 1e18, bareUpdates = 1e18;
    for (int run = 0; run < runs; ++run) {
        {
            // Reconciliation runs on a fresh copy of the last prepared database, so every run
            // starts from the same batch state.
            TConnection db(Params(Fresh(prepared, work.filePath(QStringLiteral("reconcile.fdb")))));
            db.Open();
            TResponse response;
            load = std::min(load, BestOf(1, [&] { response = LoadResponse(db, zipPath); }));
            // The program ends, printing the problem text, if the response is incomplete or its
            // item count differs from the keys parsed.
            if (!response.Complete || response.Items.size() != keys.size())
                qFatal("the response did not load: %s", qPrintable(response.Problem));
            reconcile =
                std::min(reconcile, BestOf(1, [&] {
                             TReconciliation(db, Reports + QStringLiteral("/Quick Reports")).Run(response);
                         }));
        }
        {
            TConnection db(Params(Fresh(prepared, work.filePath(QStringLiteral("bare.fdb")))));
            db.Open();
            bareUpdates = std::min(
                bareUpdates, BestOf(1, [&] {
                    TTransaction tr(db);
                    TStatement log(
                        tr, QStringLiteral("UPDATE ECLAIMS_LOG SET ACCEPTED = :N WHERE BATCH_NUMBER = :B "
                                           "AND MINOR_CSID = :CSID"));
                    log.Bind(QStringLiteral("N"), int(keys.size()))
                        .Bind(QStringLiteral("B"), batchNumber)
                        .Bind(QStringLiteral("CSID"), Csid)
                        .Execute();
                    // The reconciliation's own update statement, run once per key with the fixed
                    // values bound below.
                    TStatement update(tr, TReconciliation::DefaultUpdate);
                    for (qint64 key : keys) {
                        update.Bind(QStringLiteral("PAID"), QStringLiteral("T"))
                            .Bind(QStringLiteral("PAYMENT_DUE"), QDate(2024, 7, 15))
                            .Bind(QStringLiteral("ERROR_CODE"), QVariant())
                            .Bind(QStringLiteral("ELOG_PK"), 1)
                            .Bind(QStringLiteral("CLAIM_PK"), key)
                            .Execute();
                    }
                    tr.Commit();
                }));
        }
    }
    out << "Load response:      " << load << " ms (" << keys.size() << " items)\n";
    out << "Reconcile:          " << reconcile << " ms   bare updates: " << bareUpdates << " ms   ratio "
        << reconcile / bareUpdates << "\n";
    // Load and reconcile together are set against the bare updates alone, which read no file.
    out << "Load + reconcile:   " << load + reconcile << " ms   ratio " << (load + reconcile) / bareUpdates
        << "\n";
    return 0;
}
