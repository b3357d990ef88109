// The client search as the search view runs it (the statement built from the criteria, opened as a
// dataset and read to the end) beside the bare statement doing the same work, for a family-name prefix
// and a postcode prefix on a generated practice; prints times and ratios.
//
//   quenvar-cli demo create /tmp/practice.fdb --clients 200000
//   bench_client_search /tmp/practice.fdb [RUNS]

#include "bench/BenchSupport.h"
#include "clients/ClientSearch.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TableRules.h"

#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>

namespace {

struct TCase
{
    const char* Name;
    TClientSearchCriteria Criteria;
    // The same search written by hand: the columns the view shows, one condition, no parts.
    QString Bare;
    QString Value;
};

int ReadAll(TConnection& db, const QString& sql, const QVariantMap& params)
{
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    TStatement statement(tr, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        statement.SetParam(it.key(), it.value());
    statement.Execute();
    int rows = 0;
    while (statement.Next()) {
        for (int c = 0; c < statement.ColumnCount(); ++c)
            statement.Value(c);
        ++rows;
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const auto args = ParseBenchArgs(argc, argv, "bench_client_search", 5, out);
    if (!args)
        return 2;
    const int runs = args->Runs;
    TConnection db(args->Params);
    db.Open();
    TDataSession session(db);
    // Defaults, flags and formats as the program's data module declares them.
    DeclareTableRules(session);
    session.Table(QStringLiteral("CLIENTS"));

    const QString columns = QStringLiteral("SELECT ") + ClientSearch::SelectList() +
                            QStringLiteral(" FROM ") + ClientSearch::From();
    QList<TCase> cases;
    TClientSearchCriteria family;
    family.FamilyName = QStringLiteral("SMI");
    cases << TCase{"family name SMI", family,
                   columns +
                       QStringLiteral(" WHERE UPPER(C.FAMILY_NAME) STARTING WITH :P ORDER BY C.LIST_NAME"),
                   QStringLiteral("SMI")};
    TClientSearchCriteria postcode;
    postcode.Postcode = QStringLiteral("2750");
    cases << TCase{"postcode 2750", postcode,
                   columns + QStringLiteral(" WHERE UPPER(C.POSTCODE) STARTING WITH :P ORDER BY C.LIST_NAME"),
                   QStringLiteral("2750")};

    for (const TCase& test : cases) {
        const TSearchStatement statement = ClientSearch::Build(test.Criteria);
        int rows = 0;
        const double view = BestOf(runs, [&] {
            TDataset result(session, QStringLiteral("qrySearch"));
            result.SetSql(statement.Sql);
            for (auto it = statement.Params.begin(); it != statement.Params.end(); ++it)
                result.SetParam(it.key(), it.value());
            result.SetReadOnly(true);
            result.Open();
            result.FetchAll();
            rows = result.RowCount();
            result.Close();
        });
        const double same = BestOf(runs, [&] { ReadAll(db, statement.Sql, statement.Params); });
        int bareRows = 0;
        const double bare = BestOf(runs, [&] {
            bareRows = ReadAll(db, test.Bare, {{QStringLiteral("P"), test.Value}});
        });
        out << QStringLiteral("%1: %2 rows (bare %3)   search as the view opens it %4 ms   "
                              "its statement alone %5 ms   bare statement %6 ms   ratio to bare %7\n")
                   .arg(QString::fromLatin1(test.Name))
                   .arg(rows)
                   .arg(bareRows)
                   .arg(view, 0, 'f', 2)
                   .arg(same, 0, 'f', 2)
                   .arg(bare, 0, 'f', 2)
                   .arg(view / bare, 0, 'f', 2);
    }
    out.flush();
    session.Release();
    db.Close();
    TFirebird::Shutdown();
    return 0;
}
