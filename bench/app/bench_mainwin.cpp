// The desktop program on a generated practice:
//  - start: from starting a process to the main window shown with its base work area and the client strip
//    filled, beside a bare process that attaches and runs the statements of the same start (each read to its
//    first page), both measured from outside the process;
//  - type-ahead: each keystroke's lookup in the "Select Client" box beside the bare STARTING WITH statement.
//
//   quenvar-cli demo create /tmp/practice.fdb --clients 200000
//   bench_mainwin /tmp/practice.fdb [RUNS]

#include "app/MainForm.h"
#include "app/TProgramStart.h"
#include "bench/BenchSupport.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/routines/TextRoutines.h"
#include "core/settings/TSettings.h"
#include "core/shell/ClientStrip.h"
#include "core/shell/MainWindowRules.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// The statements the start runs: the shared datasets, the client count, the filter boxes, the
// reminder's sum and the catalogue checks of the navigation.
QStringList StartStatements(TConnection& db, const QString& tableSql)
{
    QStringList statements;
    // A data module is built only to read its datasets' SQL, so the bare side runs the same
    // statements the window's start opens rather than a list kept by hand.
    TdmData dm(db, tableSql);
    for (TDataset* dataset : dm.OpenAtStart())
        statements << dataset->Sql().Text();
    // After the shared datasets come the other statements of the start: the client count, the
    // location and company boxes with no filter, and the pending-claims sum. The two catalogue
    // counts each yield 1 when that table exists and 0 when it does not.
    statements << dm.Client_Count.Sql().Text() << LocationBoxSql({}) << CompanyBoxSql() << PendingClaimsSql()
               << QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PROCESS_LOG'")
               << QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CALENDAR_CANCELLED'");
    return statements;
}

// Where the window process spends its start, on standard error: wall and processor time at each step since
// the process began (run "bench_mainwin --full SETTINGS x" to see them).
class TPhases
{
public:
    // Prints wall time since the process began and processor time spent so far, both in
    // milliseconds. The processor clock already counts from the process's birth, so only the wall
    // figure needs m_start.
    void Mark(const char* step)
    {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Seconds and nanoseconds are subtracted apart and then summed, so a negative nanosecond
        // part is fine: from 2.100 s to 3.050 s gives 1000 - 50 = 950 ms.
        const double wall = (now.tv_sec - m_start.tv_sec) * 1e3 + (now.tv_nsec - m_start.tv_nsec) / 1e6;
        std::fprintf(stderr, "%-28s wall %8.1f ms   cpu %8.1f ms\n", step, wall, cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6);
    }
    // Set when the TPhases is made, so each run mode makes one first thing in main.
    timespec m_start = ProcessStart();

private:
    // When /proc cannot be read, the start falls back to the moment of this call.
    static timespec ProcessStart()
    {
        // The process's own start, from /proc, so that loading the libraries counts too.
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        QFile stat(QStringLiteral("/proc/self/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return start;
        // In /proc/self/stat, index 21 (the 22nd field) is the process's start time in clock ticks
        // since boot.
        const QList<QByteArray> fields = stat.readAll().split(' ');
        QFile uptime(QStringLiteral("/proc/uptime"));
        if (fields.size() < 22 || !uptime.open(QIODevice::ReadOnly))
            return start;
        const double ticks = double(sysconf(_SC_CLK_TCK));
        // Uptime minus the start since boot gives how long ago the process started. For example,
        // an uptime of 5000 s and a start at 498000 ticks at 100 ticks/s (4980 s) give 20 s ago.
        const double startedAgo = uptime.readAll().split(' ').value(0).toDouble() - fields.at(21).toDouble() / ticks;
        // Now on the monotonic clock, moved back by that age, becomes the start.
        const double nowSeconds = start.tv_sec + start.tv_nsec / 1e9 - startedAgo;
        start.tv_sec = time_t(nowSeconds);
        // The fractional second is turned back into nanoseconds.
        start.tv_nsec = long((nowSeconds - double(start.tv_sec)) * 1e9);
        return start;
    }
};

// The desktop start with empty hooks, marked step by step on standard error. It prints READY with
// the counter's text, and it exits 0 only when the window has a current form.
int RunFull(const QString& settingsFolder, TPhases& phases)
{
    phases.Mark("application made");
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    TSettings settings(TSettingsFolders::ForThisRun(settingsFolder));
    int rc = 1;
    {
        TProgramStart start(settings, {});
        if (start.Run()) {
            phases.Mark("data module started");
            TMainContext context;
            context.Data = &start.Data();
            context.Db = &start.Connection();
            context.Settings = &settings;
            context.Login = start.Login();
            context.Administrator = start.IsAdministrator();
            context.SettingsFolder = start.Folders().Settings;
            context.ProfileFolder = start.Folders().Profile;
            context.ReportFolder = start.Folders().Report;
            context.DatabasePath = start.Connection().Params().Database;
            TfrmMain window(context);
            phases.Mark("window made");
            // A pending-batch question is answered at once with a default-made answer, so no
            // dialog waits for a user.
            window.AskPendingBatch = [](const QString&) { return TfrmMain::TPendingAnswer{}; };
            window.show();
            phases.Mark("window shown");
            window.FirstShow();
            phases.Mark("first show done");
            // One pass of the event loop lets the shown window paint before "painted" is marked.
            QCoreApplication::processEvents();
            phases.Mark("painted");
            const QString counter = window.findChild<QLabel*>(QStringLiteral("dxbCounter"))->text();
            std::printf("READY %s\n", qPrintable(counter));
            std::fflush(stdout);
            rc = window.CurrentForm().isEmpty() ? 1 : 0;
        }
        // Finish runs whether or not Run succeeded, before the library is shut down.
        start.Finish();
    }
    TFirebird::Shutdown();
    return rc;
}

// The bare side: attach, list the start's statements, and run them all in one transaction, timing
// the same steps.
int RunBare(const QString& database, const QString& tableSql, TPhases& phases)
{
    phases.Mark("application made");
    TConnectionParams params;
    params.Database = database;
    TConnection db(params);
    db.Open();
    phases.Mark("attached");
    const QStringList statements = StartStatements(db, tableSql);
    phases.Mark("statements listed");
    {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        for (const QString& sql : statements) {
            TStatement statement(tr, sql);
            // Every parameter is bound to null, so filtered statements run without needing values.
            for (const QString& name : statement.ParamNames())
                statement.SetParam(name, QVariant());
            statement.Execute();
            // At most 200 rows of each are fetched and every column read, standing for the first
            // page a grid shows.
            for (int row = 0; row < 200 && statement.Next(); ++row)
                for (int c = 0; c < statement.ColumnCount(); ++c)
                    statement.Value(c);
        }
    }
    phases.Mark("statements run");
    std::printf("READY\n");
    std::fflush(stdout);
    db.Close();
    TFirebird::Shutdown();
    return 0;
}

// Milliseconds from starting the process to its "READY" line.
double TimeToReady(const QStringList& args, QString* line = nullptr)
{
    // The child runs on the offscreen platform, so no display is needed.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), args);
    QByteArray out;
    double ready = -1;
    // Output is read until READY appears. Each wait gives up after 120 s, so a silent child ends
    // the loop with ready still -1.
    while (ready < 0 && process.waitForReadyRead(120000)) {
        out += process.readAllStandardOutput();
        if (out.contains("READY"))
            ready = double(timer.nsecsElapsed()) / 1e6;
    }
    // The child is left to finish, so its closing does not overlap the next run, and its remaining
    // output is kept for the caller's line.
    process.waitForFinished(120000);
    out += process.readAllStandardOutput();
    if (line)
        *line = QString::fromUtf8(out).trimmed();
    if (ready < 0)
        qFatal("%s did not get ready: %s", qPrintable(args.join(' ')), process.readAllStandardError().constData());
    return ready;
}

} // namespace

int main(int argc, char* argv[])
{
    // The parent starts this same program as a child with --full or --bare. Both modes need two
    // arguments after the flag; for --full the "x" is only filler.
    if (argc >= 4 && QByteArray(argv[1]) == "--full") {
        TPhases phases;
        phases.Mark("main");
        QApplication app(argc, argv);
        return RunFull(QString::fromLocal8Bit(argv[2]), phases);
    }
    if (argc >= 4 && QByteArray(argv[1]) == "--bare") {
        TPhases phases;
        phases.Mark("main");
        QCoreApplication app(argc, argv);
        return RunBare(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), phases);
    }
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "Usage: bench_mainwin DATABASE [RUNS]\n";
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    // The table SQL folder is found relative to the benchmark's own binary.
    const QString tableSql = QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/Tables/");

    // A throw-away settings folder holding only Firebird.ini, which names the database and the
    // table SQL folder. It is removed when settings goes out of scope.
    QTemporaryDir settings;
    {
        QFile ini(settings.filePath(QStringLiteral("Firebird.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(("[Connection]\nDatabase=" + database + "\nTableSQLDir=" + tableSql + "\n").toUtf8());
    }
    QString shown;
    // The first full run is not counted; its READY line is kept to label the result.
    TimeToReady({QStringLiteral("--full"), settings.path(), QStringLiteral("x")}, &shown); // warms the caches
    double full = 1e18, bare = 1e18;
    // Full and bare runs alternate so that both sides meet a similar machine, and the best of each
    // is kept.
    for (int i = 0; i < runs; ++i) {
        full = std::min(full, TimeToReady({QStringLiteral("--full"), settings.path(), QStringLiteral("x")}));
        bare = std::min(bare, TimeToReady({QStringLiteral("--bare"), database, tableSql}));
    }
    // The ratio is full over bare: for example, 900 ms against 300 ms gives 3.00.
    out << QStringLiteral("start to the main window shown (%1): %2 ms   bare start statements %3 ms   ratio %4\n")
               .arg(shown.section(QLatin1Char('\n'), 0, 0))
               .arg(full, 0, 'f', 1)
               .arg(bare, 0, 'f', 1)
               .arg(full / bare, 0, 'f', 2);

    TConnectionParams params;
    params.Database = database;
    TConnection db(params);
    db.Open();
    // Each keystroke lengthens the prefix, as a user typing a name would.
    const QStringList keystrokes{QStringLiteral("s"), QStringLiteral("sm"), QStringLiteral("smi"),
                                 QStringLiteral("smit"), QStringLiteral("smith"), QStringLiteral("smith, j")};
    // Each lookup runs in its own transaction, reads two columns of every row and returns the row
    // count.
    auto lookup = [&db](const QString& sql, const QString& prefix) {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement st(tr, sql);
        st.SetParam(QStringLiteral("PREFIX"), prefix);
        st.Execute();
        int rows = 0;
        while (st.Next()) {
            st.Value(0);
            st.Value(1);
            ++rows;
        }
        return rows;
    };
    const QString bareSql = QStringLiteral(
        "SELECT FIRST 25 CLIENT_PK, LIST_NAME FROM CLIENTS WHERE LIST_NAME STARTING WITH :PREFIX ORDER BY LIST_NAME");
    double worstOurs = 0, worstBare = 0;
    for (const QString& typed : keystrokes) {
        int rows = 0;
        // Both statements get the same TypeAheadPrefix of the typed text, so only the SQL differs.
        // The row count shown is from the program's own lookup.
        const double ours = BestOf(runs, [&] { rows = lookup(ClientLookupSql(false, {}, 25), TypeAheadPrefix(typed)); });
        const double plain = BestOf(runs, [&] { lookup(bareSql, TypeAheadPrefix(typed)); });
        worstOurs = std::max(worstOurs, ours);
        worstBare = std::max(worstBare, plain);
        out << QStringLiteral("type-ahead \"%1\" (%2 rows): %3 ms   bare STARTING WITH %4 ms   ratio %5\n")
                   .arg(typed)
                   .arg(rows)
                   .arg(ours, 0, 'f', 2)
                   .arg(plain, 0, 'f', 2)
                   .arg(ours / plain, 0, 'f', 2);
    }
    // The slowest keystroke on each side, the figure a user would feel most.
    out << QStringLiteral("type-ahead worst keystroke: %1 ms   bare worst %2 ms\n").arg(worstOurs, 0, 'f', 2).arg(worstBare, 0, 'f', 2);
    out.flush();
    db.Close();
    TFirebird::Shutdown();
    return 0;
}
