// The client grid of a generated practice against the bare statement doing the same work: the first
// page shown, "Load All Records", grouping every client by suburb, and exports to CSV and XLSX.
//
//   quenvar-cli demo create /tmp/practice.fdb --clients 200000
//   QT_QPA_PLATFORM=offscreen bench_grid /tmp/practice.fdb [RUNS]

#include "bench/BenchSupport.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TableRules.h"
#include "core/messages/TScriptedMessenger.h"
#include "exchange/ExportFiles.h"
#include "exchange/TCsvWriter.h"
#include "exchange/TExportSource.h"
#include "exchange/TXlsxTableWriter.h"
#include "widgets/TDataGrid.h"

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QString kSelect = QStringLiteral("SELECT * FROM CLIENTS ORDER BY COALESCE(FAMILY_NAME, '') || ', ' || "
                                       "COALESCE(GIVEN_NAME, '') || ASCII_CHAR(1) || LPAD(CLIENT_PK, 10, '0')");

// Every row of the statement, each cell made text: the least work any export does. `read` is told when the
// last row is in, before the statement and its transaction close.
qint64 BareReadAll(TConnection& db, int rows = -1, const std::function<void()>& read = {})
{
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    TStatement statement(tr, kSelect);
    statement.Execute();
    qint64 count = 0;
    QString cell;
    while ((rows < 0 || count < rows) && statement.Next()) {
        for (int c = 0; c < statement.ColumnCount(); ++c)
            cell = statement.Value(c).toString();
        ++count;
    }
    if (read)
        read();
    return count;
}

// The statement's rows as read, columns as they come: what the spreadsheet writer needs at the least, without
// a grid, a model or the display formats.
class TBareRows : public TExportSource
{
public:
    explicit TBareRows(TConnection& db)
    {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement statement(tr, kSelect);
        statement.Execute();
        // The grid leaves its blob columns out (hidden); so does this.
        QList<int> columns;
        for (int c = 0; c < statement.ColumnCount(); ++c) {
            const TFieldType type = statement.Column(c).Type;
            if (type != TFieldType::TextBlob && type != TFieldType::BinaryBlob) {
                columns << c;
                m_captions << statement.Column(c).Name;
            }
        }
        while (statement.Next()) {
            QVariantList row;
            for (int c : columns)
                row << statement.Value(c);
            m_rows.push_back(std::move(row));
        }
    }
    int ColumnCount() const override { return int(m_captions.size()); }
    QString Caption(int column) const override { return m_captions.at(column); }
    Qt::Alignment Alignment(int) const override { return Qt::AlignLeft; }
    int RowCount() const override { return int(m_rows.size()); }
    TRowKind Kind(int) const override { return TRowKind::Data; }
    int Level(int) const override { return 0; }
    QString Text(int row, int column) const override { return m_rows[size_t(row)].at(column).toString(); }
    QVariant Value(int row, int column) const override { return m_rows[size_t(row)].at(column); }

private:
    QStringList m_captions;
    std::vector<QVariantList> m_rows;
};

// Counts the paints of the widgets it watches.
class TPaintCounter : public QObject
{
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const auto args = ParseBenchArgs(argc, argv, "bench_grid", 3, out);
    if (!args)
        return 2;
    const int runs = args->Runs;
    TConnection db(args->Params);
    db.Open();
    TDataSession session(db);
    // Defaults, flags and formats as the program's data module declares them.
    DeclareTableRules(session);
    session.Table(QStringLiteral("CLIENTS"));
    TScriptedMessenger messages;
    TMessengerScope scope(messages);

    auto open = [&](TDataset& clients) {
        clients.SetSql(kSelect);
        clients.Open();
    };
    auto report = [&](const char* what, double layer, double bare) {
        out << QStringLiteral("%1 %2 ms   bare statement %3 ms   ratio %4\n")
                   .arg(QString::fromLatin1(what), -34)
                   .arg(layer, 9, 'f', 1)
                   .arg(bare, 9, 'f', 1)
                   .arg(bare > 0 ? layer / bare : 0.0, 0, 'f', 2);
        out.flush();
    };

    // The grid opens inside a window already on screen, as a work area opens in the main window: the window's
    // backing store exists, and the grid is painted once, by the update its showing asks for.
    QWidget host;
    host.resize(1200, 800);
    host.show();
    QApplication::processEvents();
    TPaintCounter paints;
    int page = 0;
    // Each side is timed until its rows are there (shown, or read), without closing and tearing down.
    const double first = BestOfUntil(runs, [&](const std::function<void()>& shown) {
        TDataset clients(session, QStringLiteral("Clients"));
        open(clients);
        TDatasetModel model(&clients);
        TDataGrid grid(&host);
        grid.setGeometry(host.rect());
        grid.SetModel(&model);
        grid.View()->viewport()->installEventFilter(&paints);
        grid.show();
        QApplication::processEvents();
        shown();
        page = model.rowCount();
        clients.Close();
    });
    report("first page of the client grid", first,
           BestOfUntil(runs, [&](const std::function<void()>& read) { BareReadAll(db, page, read); }));
    out << "  rows read: " << page << ", paints of the rows per opening: " << double(paints.Count) / runs << "\n";
    // For a profiler run of the first page alone.
    if (qEnvironmentVariableIsSet("QUENVAR_BENCH_FIRST_PAGE_ONLY")) {
        session.Release();
        return 0;
    }

    // Rows read on demand: the database counts the groups (GROUP BY over the grid's statement) and a group's
    // rows are read when it is opened. The bare side runs the same GROUP BY and reads its rows.
    int city = -1;
    const auto groupOnDemand = [&] {
        TDataset onDemand(session, QStringLiteral("Clients"));
        open(onDemand);
        city = onDemand.FindField(QStringLiteral("CITY"))->Index();
        TDatasetModel demandModel(&onDemand);
        TDataGrid demandGrid;
        demandGrid.resize(1200, 800);
        demandGrid.SetModel(&demandModel);
        demandGrid.show();
        QApplication::processEvents();
        int groups = 0;
        const double byDatabase = BestOf(runs, [&] {
            demandGrid.ClearGrouping();
            demandGrid.GroupBy(city);
            QApplication::processEvents();
            demandGrid.View()->viewport()->repaint();
            groups = demandGrid.GroupRowCount();
        });
        const double bareGroups = BestOf(runs, [&] {
            TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
            TStatement statement(tr, QStringLiteral("SELECT CITY, COUNT(*) FROM CLIENTS GROUP BY CITY"));
            statement.Execute();
            QString cell;
            while (statement.Next())
                cell = statement.Value(0).toString() + statement.Value(1).toString();
        });
        report("group by suburb, loaded on demand", byDatabase, bareGroups);
        out << "  groups: " << groups << ", rows read: " << demandGrid.LoadedRows() << "\n";
        // The largest group opened: its rows read by its value, in the grid's order.
        const QAbstractItemModel* view = demandGrid.View()->model();
        int largest = 0;
        for (int g = 1; g < view->rowCount(); ++g)
            if (view->rowCount(view->index(g, 0)) > view->rowCount(view->index(largest, 0)))
                largest = g;
        const int largestRows = view->rowCount(view->index(largest, 0));
        const double expand = BestOf(runs, [&] {
            demandGrid.ClearGrouping();
            demandGrid.GroupBy(city);
            demandGrid.View()->expand(demandGrid.View()->model()->index(largest, 0));
            QApplication::processEvents();
            demandGrid.View()->viewport()->repaint();
        });
        report("  regroup and open the largest group", expand, byDatabase);
        out << "  its rows: " << largestRows << "\n";
        onDemand.Close();
    };
    // For a profiler run of grouping on demand alone.
    if (qEnvironmentVariableIsSet("QUENVAR_BENCH_GROUPING_ONLY")) {
        groupOnDemand();
        session.Release();
        return 0;
    }

    qint64 rows = 0;
    TDataset clients(session, QStringLiteral("Clients"));
    open(clients);
    TDatasetModel model(&clients);
    TDataGrid grid;
    grid.resize(1200, 800);
    grid.SetModel(&model);
    grid.show();
    QApplication::processEvents();
    const double loadAll = BestOf(runs, [&] {
        clients.Close();
        open(clients);
        grid.LoadAllRecords();
        QApplication::processEvents();
        rows = grid.LoadedRows();
    });
    const double bareAll = BestOf(runs, [&] { BareReadAll(db); });
    report("Load All Records", loadAll, bareAll);
    out << "  rows: " << rows << ", warnings: " << messages.Records().size() << "\n";

    city = clients.FindField(QStringLiteral("CITY"))->Index();
    const double group = BestOf(runs, [&] {
        grid.ClearGrouping();
        grid.GroupBy(city);
        QApplication::processEvents();
    });
    report("group all rows by suburb (all loaded)", group, bareAll);
    out << "  groups: " << grid.GroupRowCount() << "\n";
    grid.ClearGrouping();

    groupOnDemand();

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("clients.csv"));
    const double exportCsv = BestOf(runs, [&] { grid.Export(TExportFormat::Csv, csv, true); });
    const double bareCsv = BestOf(runs, [&] {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement statement(tr, kSelect);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        TCsvWriter::WriteResult(statement, sink);
    });
    report("export CSV (the query's rows)", exportCsv, bareAll);
    report("  CSV writer on the bare statement, to memory", bareCsv, bareAll);
    const QString xlsx = dir.filePath(QStringLiteral("clients.xlsx"));
    const double exportXlsx = BestOf(std::min(runs, 2), [&] { grid.Export(TExportFormat::Xlsx, xlsx, true); });
    report("export XLSX (the grid as shown)", exportXlsx, bareAll);
    const QString bareXlsx = dir.filePath(QStringLiteral("bare.xlsx"));
    const double writeXlsx = BestOf(std::min(runs, 2), [&] {
        const TBareRows rows(db);
        TXlsxTableWriter::Write(rows, bareXlsx, QStringLiteral("Clients"));
    });
    report("  XLSX writer on the bare statement's rows", writeXlsx, bareAll);
    out << "  resident memory: " << ResidentKb() / 1024 << " MB\n";
    clients.Close();
    session.Release();
    return 0;
}
