// Opens CLIENTS of a generated practice as the client list does (a dataset shown through its Qt
// model) and reads every row, beside plain statements doing the same work; prints times, ratios and
// the memory the full dataset holds.
//
//   quenvar-cli demo create /tmp/practice.fdb --clients 200000
//   bench_dataset /tmp/practice.fdb

#include "bench/BenchSupport.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The client list's statement (its order is the expression of the index that keeps it).
const QString kSelect =
    QStringLiteral("SELECT * FROM CLIENTS ORDER BY COALESCE(FAMILY_NAME, '') || ', ' || "
                   "COALESCE(GIVEN_NAME, '') || ASCII_CHAR(1) || LPAD(CLIENT_PK, 10, '0')");

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "Usage: bench_dataset DATABASE [RUNS]\n";
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    TConnectionParams params;
    params.Database = QString::fromLocal8Bit(argv[1]);
    TConnection db(params);
    db.Open();
    int page = 0;

    // The first page as a grid shows it: every cell of the rows in view, as text. The program reads
    // the catalogue once when it starts, not for each list it opens.
    TDataSession session(db);
    session.Table(QStringLiteral("CLIENTS"));
    const double layerFirst = BestOf(runs, [&] {
        TDataset clients(session, QStringLiteral("Clients"));
        clients.SetSql(kSelect);
        clients.Open();
        TDatasetModel model(&clients);
        page = model.rowCount();
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                model.data(model.index(r, c));
        clients.Close();
    });
    const double bareFirst = BestOf(runs, [&] {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement statement(tr, kSelect);
        statement.Execute();
        QStringList cells;
        for (int r = 0; r < page && statement.Next(); ++r)
            for (int c = 0; c < statement.ColumnCount(); ++c)
                cells << statement.Value(c).toString();
    });

    long rowsRead = 0;
    const double layerAll = BestOf(runs, [&] {
        TDataset clients(session, QStringLiteral("Clients"));
        clients.SetSql(kSelect);
        clients.Open();
        clients.FetchAll();
        rowsRead = clients.RowCount();
    });
    const double bareAll = BestOf(runs, [&] {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement statement(tr, kSelect);
        statement.Execute();
        std::vector<std::vector<QVariant>> rows;
        while (statement.Next()) {
            std::vector<QVariant> row(static_cast<size_t>(statement.ColumnCount()));
            for (int c = 0; c < statement.ColumnCount(); ++c)
                row[size_t(c)] = statement.Value(c);
            rows.push_back(std::move(row));
        }
    });

    const long before = ResidentKb();
    long held = 0;
    {
        TDataset clients(session, QStringLiteral("Clients"));
        clients.SetSql(kSelect);
        clients.Open();
        clients.FetchAll();
        held = ResidentKb();
    }
    session.Release();

    out << QStringLiteral("rows: %1, first page: %2 rows\n").arg(rowsRead).arg(page);
    out << QStringLiteral("first page  dataset+model %1 ms   statement %2 ms   ratio %3\n")
               .arg(layerFirst, 0, 'f', 1)
               .arg(bareFirst, 0, 'f', 1)
               .arg(layerFirst / bareFirst, 0, 'f', 2);
    out << QStringLiteral("all rows    dataset       %1 ms   statement %2 ms   ratio %3\n")
               .arg(layerAll, 0, 'f', 1)
               .arg(bareAll, 0, 'f', 1)
               .arg(layerAll / bareAll, 0, 'f', 2);
    out << QStringLiteral("resident with every client held: %1 MB (process before: %2 MB)\n")
               .arg(held / 1024)
               .arg(before / 1024);
    out.flush();
    db.Close();
    TFirebird::Shutdown();
    return 0;
}
