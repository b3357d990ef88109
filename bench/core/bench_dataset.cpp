// Opens CLIENTS of a generated practice as the client list does (a dataset shown through its Qt
// model) and reads every row, sorts it by a column without an index, and steps through it with its
// detail datasets following, beside plain statements doing the same work; prints times, ratios and
// the memory the full dataset holds. Blobs (a client's notes and alert) are read only when shown.
// Reading every row is also set beside the bare Firebird object API on the same attachment and
// statement: the engine alone (each row fetched into the message buffer, nothing else), and the engine
// with every row kept (each value's bytes copied out of the buffer, as the dataset keeps every value).
// QUENVAR_BENCH_PART=dataset|statement|bare|floor reads every row one way only (for perf stat).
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
#include "core/dm/TableRules.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The client list's statement (its order is the expression of the index that keeps it).
const QString kSelect =
    QStringLiteral("SELECT * FROM CLIENTS ORDER BY COALESCE(FAMILY_NAME, '') || ', ' || "
                   "COALESCE(GIVEN_NAME, '') || ASCII_CHAR(1) || LPAD(CLIENT_PK, 10, '0')");

// The bare object API: prepare, open the cursor, fetch every row into the message buffer. With `keep`,
// each row's values are copied out, packed (a null flag, then the value's own bytes: a VARCHAR's length
// and characters, the fixed width of anything else, a blob's id unopened), into one growing block, the
// least work that holds every value of every row. Returns the rows read.
long BareFetch(TConnection& db, bool keep, std::vector<char>& kept)
{
    using namespace Firebird;
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    IMaster* master = fb_get_master_interface();
    IStatus* raw = master->getStatus();
    ThrowStatusWrapper status(raw);
    const QByteArray sql = kSelect.toUtf8();
    IStatement* statement = db.Handle()->prepare(&status, tr.Handle(), unsigned(sql.size()), sql.constData(), 3,
                                                 IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = statement->getOutputMetadata(&status);
    std::vector<unsigned char> buffer(meta->getMessageLength(&status));
    const unsigned count = meta->getCount(&status);
    struct TColumnAt
    {
        unsigned Offset, NullOffset, Length;
        bool Varying;
    };
    std::vector<TColumnAt> columns;
    for (unsigned i = 0; i < count; ++i)
        columns.push_back({meta->getOffset(&status, i), meta->getNullOffset(&status, i), meta->getLength(&status, i),
                           (meta->getType(&status, i) & ~1u) == SQL_VARYING});
    kept.clear();
    IResultSet* cursor = statement->openCursor(&status, tr.Handle(), nullptr, nullptr, meta, 0);
    long rows = 0;
    while (cursor->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
        ++rows;
        if (!keep)
            continue;
        for (const TColumnAt& c : columns) {
            short isNull;
            std::memcpy(&isNull, &buffer[c.NullOffset], sizeof isNull);
            kept.push_back(char(isNull ? 1 : 0));
            if (isNull)
                continue;
            unsigned length = c.Length;
            if (c.Varying) {
                quint16 used;
                std::memcpy(&used, &buffer[c.Offset], sizeof used);
                length = sizeof used + used;
            }
            kept.insert(kept.end(), &buffer[c.Offset], &buffer[c.Offset] + length);
        }
    }
    cursor->close(&status);
    meta->release();
    statement->free(&status);
    raw->dispose();
    return rows;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const auto args = ParseBenchArgs(argc, argv, "bench_dataset", 3, out);
    if (!args)
        return 2;
    const int runs = args->Runs;
    TConnection db(args->Params);
    db.Open();
    int page = 0;

    // The first page as a grid shows it: every cell of the rows in view, as text. The program reads
    // the catalogue once when it starts, not for each list it opens.
    TDataSession session(db);
    // Defaults, flags and formats as the program's data module declares them.
    DeclareTableRules(session);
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
    auto readAll = [&] {
        TDataset clients(session, QStringLiteral("Clients"));
        clients.SetSql(kSelect);
        clients.Open();
        clients.FetchAll();
        rowsRead = clients.RowCount();
    };
    // QUENVAR_BENCH_PART=dataset, =statement or =bare reads every row that way alone, for a profiler.
    if (const QByteArray part = qgetenv("QUENVAR_BENCH_PART"); !part.isEmpty()) {
        std::vector<char> kept;
        for (int run = 0; run < runs; ++run) {
            if (part == "dataset") {
                readAll();
            } else if (part == "statement") {
                TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
                TStatement statement(tr, kSelect);
                statement.Execute();
                std::vector<std::vector<QVariant>> rows;
                while (statement.Next()) {
                    std::vector<QVariant> row(static_cast<size_t>(statement.ColumnCount()));
                    for (int c = 0; c < statement.ColumnCount(); ++c)
                        if (const TFieldType type = statement.Column(c).Type;
                            type != TFieldType::TextBlob && type != TFieldType::BinaryBlob)
                            row[size_t(c)] = statement.Value(c);
                    rows.push_back(std::move(row));
                }
            } else {
                BareFetch(db, part == "bare", kept);
            }
        }
        session.Release();
        db.Close();
        TFirebird::Shutdown();
        return 0;
    }
    const double layerAll = BestOf(runs, readAll);
    // The bare statement twice: opening every blob as it comes, and leaving the blobs unopened.
    auto bareRead = [&](bool blobs) {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement statement(tr, kSelect);
        statement.Execute();
        std::vector<std::vector<QVariant>> rows;
        while (statement.Next()) {
            std::vector<QVariant> row(static_cast<size_t>(statement.ColumnCount()));
            for (int c = 0; c < statement.ColumnCount(); ++c) {
                const TFieldType type = statement.Column(c).Type;
                if (blobs || (type != TFieldType::TextBlob && type != TFieldType::BinaryBlob))
                    row[size_t(c)] = statement.Value(c);
            }
            rows.push_back(std::move(row));
        }
    };
    const double bareAll = BestOf(runs, [&] { bareRead(true); });
    const double bareNoBlobs = BestOf(runs, [&] { bareRead(false); });
    std::vector<char> kept;
    long bareRows = 0;
    const double engineFloor = BestOf(runs, [&] { bareRows = BareFetch(db, false, kept); });
    const double engineKept = BestOf(runs, [&] { bareRows = BareFetch(db, true, kept); });
    const size_t keptBytes = kept.size();
    std::vector<char>().swap(kept);

    // Sorted by a column no index serves, through the model as a grid's header click sorts it, to the
    // first page shown; beside the bare ORDER BY read to the same page.
    const QString sortColumn = QStringLiteral("CITY");
    const double layerSorted = BestOf(runs, [&] {
        TDataset clients(session, QStringLiteral("Clients"));
        clients.SetSql(kSelect);
        clients.Open();
        TDatasetModel model(&clients);
        model.sort(model.ColumnOf(sortColumn), Qt::AscendingOrder);
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                model.data(model.index(r, c));
        clients.Close();
    });
    const double bareSorted = BestOf(runs, [&] {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement statement(tr, QStringLiteral("SELECT * FROM CLIENTS ORDER BY %1, CLIENT_PK").arg(sortColumn));
        statement.Execute();
        QStringList cells;
        for (int r = 0; r < page && statement.Next(); ++r)
            for (int c = 0; c < statement.ColumnCount(); ++c) {
                const TFieldType type = statement.Column(c).Type;
                if (type != TFieldType::TextBlob && type != TFieldType::BinaryBlob)
                    cells << statement.Value(c).toString();
            }
    });

    // One step of the client list with its client-owned datasets following.
    const QStringList detailTables = {QStringLiteral("CLAIMS"), QStringLiteral("FITTINGS"), QStringLiteral("NOTES"),
                                      QStringLiteral("RECALLS"), QStringLiteral("REPORTS")};
    const int steps = 200;
    double layerStep = 0;
    {
        TDataset clients(session, QStringLiteral("Clients"));
        clients.SetSql(kSelect);
        std::vector<std::unique_ptr<TDataset>> details;
        for (const QString& table : detailTables) {
            details.push_back(std::make_unique<TDataset>(session, table));
            details.back()->SetSql(QStringLiteral("SELECT * FROM %1 WHERE CLIENT_PK = :CLIENT_PK").arg(table));
            details.back()->SetMaster(&clients, {QStringLiteral("CLIENT_PK")});
        }
        clients.Open();
        for (auto& detail : details)
            detail->Open();
        layerStep = BestOf(runs, [&] {
                        clients.First();
                        for (int i = 0; i < steps; ++i)
                            clients.Next();
                    }) /
                    steps;
    }
    double bareStep = 0;
    {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        std::vector<std::unique_ptr<TStatement>> statements;
        for (const QString& table : detailTables)
            statements.push_back(std::make_unique<TStatement>(
                tr, QStringLiteral("SELECT * FROM %1 WHERE CLIENT_PK = :CLIENT_PK").arg(table)));
        TStatement list(tr, kSelect);
        bareStep = BestOf(runs, [&] {
                       list.Execute();
                       for (int i = 0; i <= steps && list.Next(); ++i) {
                           for (int c = 0; c < list.ColumnCount(); ++c) {
                               const TFieldType type = list.Column(c).Type;
                               if (type != TFieldType::TextBlob && type != TFieldType::BinaryBlob)
                                   list.Value(c);
                           }
                           const QVariant key = list.Value(QStringLiteral("CLIENT_PK"));
                           for (auto& statement : statements) {
                               statement->SetParam(QStringLiteral("CLIENT_PK"), key);
                               statement->Execute();
                               while (statement->Next())
                                   for (int c = 0; c < statement->ColumnCount(); ++c)
                                       statement->Value(c);
                           }
                       }
                       list.CloseCursor();
                   }) /
                   steps;
    }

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
    out << QStringLiteral("all rows    dataset       %1 ms   statement %2 ms (blobs unopened %3 ms)   ratio %4\n")
               .arg(layerAll, 0, 'f', 1)
               .arg(bareAll, 0, 'f', 1)
               .arg(bareNoBlobs, 0, 'f', 1)
               .arg(layerAll / bareNoBlobs, 0, 'f', 2);
    out << QStringLiteral("all rows    bare API: fetch only %1 ms   fetch and keep every value %2 ms (%3 MB, %4 rows)"
                          "   dataset / kept %5   statement (blobs unopened) / kept %6\n")
               .arg(engineFloor, 0, 'f', 1)
               .arg(engineKept, 0, 'f', 1)
               .arg(double(keptBytes) / 1048576.0, 0, 'f', 0)
               .arg(bareRows)
               .arg(layerAll / engineKept, 0, 'f', 2)
               .arg(bareNoBlobs / engineKept, 0, 'f', 2);
    out << QStringLiteral("sorted by %1, first page  model %2 ms   statement %3 ms   ratio %4\n")
               .arg(sortColumn)
               .arg(layerSorted, 0, 'f', 1)
               .arg(bareSorted, 0, 'f', 1)
               .arg(layerSorted / bareSorted, 0, 'f', 2);
    out << QStringLiteral("one step with %1 details  dataset %2 ms   statements %3 ms   ratio %4\n")
               .arg(detailTables.size())
               .arg(layerStep, 0, 'f', 2)
               .arg(bareStep, 0, 'f', 2)
               .arg(layerStep / bareStep, 0, 'f', 2);
    out << QStringLiteral("resident with every client held: %1 MB (process before: %2 MB)\n")
               .arg(held / 1024)
               .arg(before / 1024);
    out.flush();
    db.Close();
    TFirebird::Shutdown();
    return 0;
}
