// The data module's start on a generated practice: from creating the module to every shared dataset
// open, beside the same statements prepared, run and read to their first page on the bare connection.
//
//   quenvar-cli demo create /tmp/practice.fdb --clients 200000
//   bench_startup /tmp/practice.fdb

#include "bench/BenchSupport.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TCatalogueCache.h"
#include "core/dm/TdmData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "Usage: bench_startup DATABASE [RUNS] [TABLE_SQL_FOLDER]\n";
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    // The installation's table SQL folder is searched for each dataset's own statement and captions.
    const QString tableSql = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    TConnectionParams params;
    params.Database = QString::fromLocal8Bit(argv[1]);
    TConnection db(params);
    db.Open();

    QStringList statements;
    QStringList prepared;
    int datasets = 0;
    {
        TdmData dm(db, tableSql);
        for (TDataset* dataset : dm.OpenAtStart())
            statements << dataset->Sql().Text();
        datasets = int(statements.size());
        db.SetMonitor([&prepared](const TMonitorEvent& event) {
            if (event.Kind == TMonitorEvent::TKind::Prepare)
                prepared << event.Text;
        });
        dm.OpenSharedDatasets();
        db.SetMonitor({});
    }
    if (qEnvironmentVariableIsSet("QUENVAR_BENCH_DUMP")) {
        for (const QString& sql : prepared)
            out << "PREPARED " << sql << "\n";
        for (const QString& sql : statements)
            out << "BARE " << sql << "\n";
    }

    // QUENVAR_BENCH_PART=module or =bare runs that side alone (after one start that keeps the catalogue),
    // for a profiler.
    const QByteArray part = qgetenv("QUENVAR_BENCH_PART");
    // As the program starts: the catalogue from the copy an earlier start kept (made by the first run here).
    QTemporaryDir kept;
    const auto moduleStart = [&] {
        TdmData dm(db, tableSql);
        dm.KeepCatalogueIn(kept.path());
        dm.OpenSharedDatasets();
    };
    const auto bareStart = [&] {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        for (const QString& sql : statements) {
            TStatement statement(tr, sql);
            for (const QString& name : statement.ParamNames())
                statement.SetParam(name, QVariant());
            statement.Execute();
            for (int row = 0; row < 200 && statement.Next(); ++row)
                for (int c = 0; c < statement.ColumnCount(); ++c)
                    statement.Value(c);
        }
    };
    if (!part.isEmpty()) {
        moduleStart();
        QElapsedTimer timer;
        timer.start();
        for (int run = 0; run < runs; ++run) {
            if (part == "module")
                moduleStart();
            else
                bareStart();
        }
        out << part << ": " << double(timer.nsecsElapsed()) / 1e6 / runs << " ms a run\n";
        out.flush();
        db.Close();
        TFirebird::Shutdown();
        return 0;
    }
    const double module = BestOf(runs + 1, moduleStart);
    // The very first start, or the first after the schema changed: the catalogue read from the database.
    const double unkept = BestOf(runs, [&] {
        TdmData dm(db, tableSql);
        dm.OpenSharedDatasets();
    });
    const double fingerprint = BestOf(runs, [&] {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TCatalogueCache::Fingerprint(tr);
    });
    const double bare = BestOf(runs, bareStart);
    // The same, with every cursor kept open as the datasets keep theirs.
    const double bareOpen = BestOf(runs, [&] {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        std::vector<std::unique_ptr<TStatement>> open;
        for (const QString& sql : statements) {
            auto statement = std::make_unique<TStatement>(tr, sql);
            for (const QString& name : statement->ParamNames())
                statement->SetParam(name, QVariant());
            statement->Execute();
            for (int row = 0; row < 200 && statement->Next(); ++row)
                for (int c = 0; c < statement->ColumnCount(); ++c)
                    statement->Value(c);
            open.push_back(std::move(statement));
        }
    });
    out << QStringLiteral("bare statements with their cursors kept open: %1 ms\n").arg(bareOpen, 0, 'f', 1);
    const double construct = BestOf(runs, [&] { TdmData dm(db, QString()); });
    const double catalogue = BestOf(runs, [&] {
        TDataSession session(db);
        session.Table(QStringLiteral("CLIENTS"));
    });
    out << QStringLiteral("reading the catalogue: %1 ms   its fingerprint alone: %2 ms\n")
               .arg(catalogue, 0, 'f', 1)
               .arg(fingerprint, 0, 'f', 1);
    out << QStringLiteral("data module start without a kept catalogue: %1 ms\n").arg(unkept, 0, 'f', 1);
    out << QStringLiteral("shared datasets opened: %1 (creating the module alone: %2 ms)\n")
               .arg(datasets)
               .arg(construct, 0, 'f', 1);
    out << QStringLiteral("data module start %1 ms   bare statements %2 ms   ratio %3\n")
               .arg(module, 0, 'f', 1)
               .arg(bare, 0, 'f', 1)
               .arg(module / bare, 0, 'f', 2);
    out.flush();
    db.Close();
    TFirebird::Shutdown();
    return 0;
}
