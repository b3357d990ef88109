// The client details view as a receptionist steps from client to client: the record card, the list, and
// the client's appointments and mail tabs all follow the new client. Beside it the bare statements that
// read the same: the client's row, its appointments and its mail. Prints the time per client and the
// ratio, and the view's first showing.
//
//   quenvar-cli demo create /tmp/practice.fdb --clients 200000
//   QT_QPA_PLATFORM=offscreen bench_client_details /tmp/practice.fdb [RUNS]

#include "bench/BenchSupport.h"
#include "clients/ui/DetailsForm.h"
#include "core/data/TDataset.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"

#include <QApplication>
#include <QTextStream>

namespace {

// Clients stepped through in each run, from the first page of the list.
constexpr int Steps = 50;

int ReadAll(TTransaction& tr, const QString& sql, qint64 key)
{
    TStatement statement(tr, sql);
    statement.SetParam(QStringLiteral("CLIENT_PK"), key);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const auto args = ParseBenchArgs(argc, argv, "bench_client_details", 5, out);
    if (!args)
        return 2;
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    TConnection db(args->Params);
    db.Open();
    {
        TdmData dm(db, QString());
        for (TDataset* dataset : {&dm.Clients, &dm.Appointments, &dm.MailOuts})
            dataset->Open();
        TFormContext context;
        context.Data = &dm;
        TfrmDetails details(context);
        details.resize(1200, 800);
        details.show();
        const double firstShow = BestOf(1, [&] {
            details.FormShow();
            QCoreApplication::processEvents();
        });

        QList<qint64> keys;
        dm.Clients.First();
        for (int row = 0; row < Steps && row < dm.Clients.RowCount(); ++row)
            keys << dm.Clients.ValueAt(row, dm.Clients.FieldByName(QStringLiteral("CLIENT_PK")).Index()).toLongLong();

        const double view = BestOf(args->Runs, [&] {
            for (int row = 0; row < keys.size(); ++row) {
                dm.Clients.MoveTo(row);
                QCoreApplication::processEvents();
            }
        });
        const QString appointments = dm.Appointments.Sql().Text();
        const QString mail = dm.MailOuts.Sql().Text();
        const double bare = BestOf(args->Runs, [&] {
            for (const qint64 key : keys) {
                TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
                ReadAll(tr, QStringLiteral("SELECT * FROM CLIENTS WHERE CLIENT_PK = :CLIENT_PK"), key);
                ReadAll(tr, appointments, key);
                ReadAll(tr, mail, key);
                tr.Commit();
            }
        });
        const int steps = std::max<int>(1, int(keys.size()));
        out << "first show of the details view: " << QString::number(firstShow, 'f', 1) << " ms\n";
        out << "step to a client (card, list, appointments, mail): " << QString::number(view / steps, 'f', 2)
            << " ms; bare statements " << QString::number(bare / steps, 'f', 2) << " ms; ratio "
            << QString::number(view / std::max(bare, 1e-6), 'f', 2) << "x\n";
        details.FormHide();
    }
    db.Close();
    return 0;
}
