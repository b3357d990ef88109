/*
 * Adds the claims subcommands pending, unpend, prepare, load, reconcile and reset to the command
 * line, each a thin driver over the claims logic. Each one parses its options together with the
 * shared --db, --user and --role, and installs scripted messages that echo to standard error. A
 * question is answered only when --yes is given. The command then opens the database, runs one
 * operation and prints a short summary to standard output. Failures the logic has already reported
 * end with exit status 1, and wrong arguments raise usage errors.
 */
#include "app/ClaimsCommands.h"

#include "app/TCli.h"
#include "claims/BatchLogReset.h"
#include "claims/BatchPreparation.h"
#include "claims/PendingClaims.h"
#include "claims/Reconciliation.h"
#include "claims/ResponseFile.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The name of the --yes option, used both in the option lists and in the check inside
// TCommandMessages.
const QString Yes = QStringLiteral("yes");

// The logic's messages go to standard error; its one question is answered only when --yes was given,
// otherwise it fails the command.
class TCommandMessages
{
public:
    // affirmative is the button caption pressed for a question. An empty caption, which pending,
    // load and reconcile pass, queues no answer even with --yes. questions is how many presses are
    // queued, one per question the logic is expected to ask.
    TCommandMessages(TCli& cli, const TCliArgs& args, const QString& affirmative, int questions = 1)
    {
        // Only records of kind Message are printed, with carriage returns turned into newlines.
        // The stream is flushed after every record, printed or not.
        m_messenger.SetEcho([&cli](const TScriptedMessenger::TRecord& record) {
            if (record.What == TScriptedMessenger::TWhat::Message)
                cli.Err() << QString(record.Text).replace(u'\r', u'\n') << '\n';
            cli.Err().flush();
        });
        if (args.Options.contains(Yes) && !affirmative.isEmpty())
            for (int i = 0; i < questions; ++i)
                m_messenger.Press(affirmative);
        // The scope is made only after the answers are queued, and it is held for as long as this
        // object lives, which is the length of the command.
        m_scope = std::make_unique<TMessengerScope>(m_messenger);
    }

private:
    TScriptedMessenger m_messenger;
    // Held by pointer so that it can be built in the constructor body after the messenger is set
    // up.
    std::unique_ptr<TMessengerScope> m_scope;
};

// The user defaults to SYSDBA when --user is absent. The password is read from an environment
// variable, not from the command line.
TConnectionParams Params(const TCliArgs& args)
{
    TConnectionParams params;
    params.Database = args.Option(QStringLiteral("db"));
    params.User = args.Option(QStringLiteral("user"), QStringLiteral("SYSDBA"));
    params.Role = args.Option(QStringLiteral("role"));
    params.Password = qEnvironmentVariable("QUENVAR_PASSWORD");
    return params;
}

// Adds the connection options to the caller's known list. It then requires --db and exactly
// `positional` positional words: 1 for load and reconcile (the ZIP), 0 for the rest. Example:
// "claims load --db x" with no ZIP fails with "claims load needs one ZIP".
TCliArgs Parse(const QStringList& raw, QStringList known, const char* what, int positional)
{
    known << QStringLiteral("db") << QStringLiteral("user") << QStringLiteral("role");
    const TCliArgs args = TCliArgs::Parse(raw, known);
    if (!args.Options.contains(QStringLiteral("db")))
        throw EUsage(QStringLiteral("claims %1 needs --db DSN").arg(QLatin1String(what)).toStdString());
    if (args.Positional.size() != positional)
        throw EUsage(
            positional == 1
                ? QStringLiteral("claims %1 needs one ZIP").arg(QLatin1String(what)).toStdString()
                : QStringLiteral("claims %1 takes no further words").arg(QLatin1String(what)).toStdString());
    return args;
}

// The value must parse as a positive whole number. A missing option, "abc", "0" and "-5" all give
// the same usage error.
qint64 Key(const TCliArgs& args, const QString& name)
{
    bool ok = false;
    const qint64 key = args.Option(name).toLongLong(&ok);
    if (!args.Options.contains(name) || !ok || key <= 0)
        throw EUsage(QStringLiteral("--%1 takes a record key (a whole number)").arg(name).toStdString());
    return key;
}

// The report folder comes from this run's settings; reconcile writes beneath it in "Quick
// Reports".
QString ReportFolder()
{
    const TSettings settings(TSettingsFolders::ForThisRun(QString()));
    return settings.ReadText(Setting::ReportDir);
}

// Invalid dates become an empty string, both in printed lines and in the JSON.
QString IsoDate(const QDate& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// Puts a client's claims of one day into pending. It finds one claim of that client and date,
// hands it to SendToPending, and then reports how many of that day's e-claims are pending.
int Pending(TCli& cli, const QStringList& raw)
{
    const TCliArgs args = Parse(raw, {QStringLiteral("client"), QStringLiteral("date"), Yes}, "pending", 0);
    const qint64 client = Key(args, QStringLiteral("client"));
    // A missing or malformed --date gives an invalid date and so a usage error.
    const QDate date = QDate::fromString(args.Option(QStringLiteral("date")), Qt::ISODate);
    if (!date.isValid())
        throw EUsage("--date takes a date as YYYY-MM-DD");
    // No answer is queued, so any question the pending logic asks fails the command.
    TCommandMessages messages(cli, args, {});
    TConnection db(Params(args));
    db.Open();
    // The claim the user would have in front of them: an open one of the day when there is one, so the
    // checks speak of a claim that can go.
    QVariant claim;
    {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        // Claims that are neither pending, processing nor paid sort first, then by key. Example:
        // keys 7 (paid) and 9 (open) on that day pick 9; with only 7, it is picked.
        TStatement first(
            tr, QStringLiteral("SELECT FIRST 1 CLAIM_PK FROM CLAIMS WHERE CLIENT_PK = :CLIENT_PK AND "
                               "SERVICE_DATE = :SERVICE_DATE ORDER BY IIF(PENDING = 'F' AND "
                               "PROCESSING = 'F' AND PAID = 'F', 0, 1), CLAIM_PK"));
        first.Bind(QStringLiteral("CLIENT_PK"), client).Bind(QStringLiteral("SERVICE_DATE"), date);
        if (first.ExecuteAndFetch())
            claim = first.Value(0);
        first.CloseCursor();
    }
    if (!claim.isValid()) {
        cli.Err() << "Client " << client << " has no claim on " << IsoDate(date) << '\n';
        return 1;
    }
    try {
        // A false result or a silent abort means the logic has already reported through the
        // messages; the command only exits 1.
        if (!PendingClaims::SendToPending(db, claim.toLongLong()))
            return 1;
    } catch (const ESilentAbort&) {
        return 1;
    }
    // A new read-committed transaction reads the state SendToPending left. Only e-claims are
    // counted, so a pending manual claim of that day is not in the figure.
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    TStatement count(
        tr, QStringLiteral("SELECT COUNT(*) FROM CLAIMS WHERE CLIENT_PK = :CLIENT_PK AND SERVICE_DATE "
                           "= :SERVICE_DATE AND E_CLAIM = 'T' AND PENDING = 'T'"));
    count.Bind(QStringLiteral("CLIENT_PK"), client).Bind(QStringLiteral("SERVICE_DATE"), date);
    count.ExecuteAndFetch();
    cli.Out() << count.Value(0).toLongLong() << " claim(s) of client " << client << " on " << IsoDate(date)
              << " pending\n";
    return 0;
}

// Looks up the claim's client and service date, then removes that client's claims of that date
// from pending.
int Unpend(TCli& cli, const QStringList& raw)
{
    const TCliArgs args = Parse(raw, {QStringLiteral("claim"), Yes}, "unpend", 0);
    const qint64 claim = Key(args, QStringLiteral("claim"));
    // With --yes, "&OK" is pressed for the one question the removal asks.
    TCommandMessages messages(cli, args, QStringLiteral("&OK"));
    TConnection db(Params(args));
    db.Open();
    QVariant client, date;
    {
        TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
        TStatement read(
            tr, QStringLiteral("SELECT CLIENT_PK, SERVICE_DATE FROM CLAIMS WHERE CLAIM_PK = :CLAIM_PK"));
        read.Bind(QStringLiteral("CLAIM_PK"), claim);
        if (read.ExecuteAndFetch()) {
            client = read.Value(0);
            date = read.Value(1);
        }
        read.CloseCursor();
    }
    // An unknown key leaves client invalid; this is reported and the command exits 1 before any
    // removal.
    if (!client.isValid()) {
        cli.Err() << "There is no claim " << claim << '\n';
        return 1;
    }
    const int removed = PendingClaims::RemoveFromPending(db, client.toLongLong(), date.toDate());
    // A negative count is a failure and ends with exit 1; zero still succeeds and prints a count
    // of 0.
    if (removed < 0)
        return 1;
    cli.Out() << removed << " claim(s) of client " << client.toLongLong() << " on " << IsoDate(date.toDate())
              << " removed from pending\n";
    return 0;
}

// Prepares the next e-claim batch file in the e-claim folder and prints its number, counts and
// path.
int Prepare(TCli& cli, const QStringList& raw)
{
    const TCliArgs args = Parse(
        raw, {QStringLiteral("minor-csid"), QStringLiteral("dir"), QStringLiteral("now"), Yes}, "prepare", 0);
    TBatchPreparationOptions options;
    // When given, --now must match "yyyy-MM-dd HH:mm:ss" exactly, for example "2024-05-20
    // 14:30:00". Otherwise options.Now keeps the value TBatchPreparationOptions gives it.
    if (args.Options.contains(QStringLiteral("now"))) {
        options.Now =
            QDateTime::fromString(args.Option(QStringLiteral("now")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!options.Now.isValid())
            throw EUsage("--now takes a time as \"YYYY-MM-DD HH:MM:SS\"");
    }
    const TSettings settings(TSettingsFolders::ForThisRun(QString()));
    // --dir overrides the e-claim folder from the settings, and the folder must already exist.
    options.EClaimFolder = args.Option(QStringLiteral("dir"), settings.ReadText(Setting::EClaimDir));
    options.ReportFolder = settings.ReadText(Setting::ReportDir);
    if (!QFileInfo(options.EClaimFolder).isDir())
        throw EUsage(
            QStringLiteral("The e-claim folder %1 does not exist").arg(options.EClaimFolder).toStdString());
    const bool chosen = args.Options.contains(QStringLiteral("minor-csid"));
    // If the preparation calls the chooser and --minor-csid was not given, a usage error ends the
    // command. With it, the given CSID is returned whatever is offered. The captured references
    // stay valid because Run finishes inside this function.
    options.ChooseMinorCsid = [&](const QString&) -> std::optional<QString> {
        if (!chosen)
            throw EUsage("Several Minor CSIDs are set up: name one with --minor-csid");
        return args.Option(QStringLiteral("minor-csid"));
    };
    // With --yes, "&Yes" is pressed for the one question the preparation asks.
    TCommandMessages messages(cli, args, QStringLiteral("&Yes"));
    TConnection db(Params(args));
    db.Open();
    TBatchResult result;
    try {
        result = TBatchPreparation(db, options).Run();
    } catch (const ESilentAbort&) {
        return 1;
    }
    // If Prepared is false and nothing was thrown, the command exits 1 with nothing on standard
    // output.
    if (!result.Prepared)
        return 1;
    cli.Out() << "Batch " << result.BatchNumber << " of Minor CSID " << result.MinorCsid << ": "
              << result.Claims << " claim(s), " << result.Items << " item(s)\n"
              << QDir::toNativeSeparators(result.FileName) << '\n';
    // The path of the kept previous file is printed only when PreviousCopy is set.
    if (!result.PreviousCopy.isEmpty())
        cli.Out() << "The previous batch file is kept as " << QDir::toNativeSeparators(result.PreviousCopy)
                  << '\n';
    // The batch is not sent by this command; it prints the address to upload it to.
    cli.Out() << "Upload the file through the claiming portal: " << settings.ReadText(Setting::OHS_URL)
              << '\n';
    return 0;
}

// Turns a loaded response into JSON: the summary fields, money as text, dates as ISO text or
// empty, and one object per item. Item amounts and GST are rounded to two places.
QJsonObject ResponseJson(const TResponse& response)
{
    QJsonObject summary{{QStringLiteral("file"), QFileInfo(response.ZipPath).fileName()},
                        {QStringLiteral("batch"), response.BatchNumber},
                        {QStringLiteral("minorCsid"), response.MinorCsid},
                        {QStringLiteral("version"), response.Version},
                        {QStringLiteral("processed"), IsoDate(response.Processed)},
                        {QStringLiteral("accepted"), response.Accepted},
                        {QStringLiteral("rejected"), response.Rejected},
                        {QStringLiteral("amountDue"), response.AmountPaid.ToString()},
                        {QStringLiteral("taxPaid"), response.TaxPaid.ToString()},
                        {QStringLiteral("paymentDue"), IsoDate(response.PaymentDue)},
                        {QStringLiteral("batchRecorded"), !response.BatchRecord.isEmpty()},
                        {QStringLiteral("complete"), response.Complete}};
    if (!response.Problem.isEmpty())
        summary.insert(QStringLiteral("problem"), response.Problem);
    QJsonArray items;
    for (const TResponseItem& item : response.Items) {
        QJsonObject row{{QStringLiteral("name"), item.Name},
                        {QStringLiteral("clientNumber"), item.ClientNumber},
                        {QStringLiteral("clientPk"), item.ClientPK},
                        {QStringLiteral("serviceDate"), IsoDate(item.ServiceDate)},
                        {QStringLiteral("item"), item.Item},
                        {QStringLiteral("amount"), item.Amount.Rounded(2).ToString()},
                        {QStringLiteral("gst"), item.GST.Rounded(2).ToString()},
                        {QStringLiteral("paid"), item.Paid},
                        {QStringLiteral("error"), item.Error},
                        {QStringLiteral("errorMessage"), item.ErrorMessage},
                        {QStringLiteral("missing"), item.Missing},
                        {QStringLiteral("paymentDue"), IsoDate(item.PaymentDue)}};
        // Items marked missing get a null claimPk instead of a key.
        row.insert(QStringLiteral("claimPk"),
                   item.Missing ? QJsonValue() : QJsonValue(item.ClaimPK.toLongLong()));
        items << row;
    }
    summary.insert(QStringLiteral("items"), items);
    return summary;
}

// A path that is not an existing file is a usage error before any reading; otherwise LoadResponse
// reads it against the database.
TResponse LoadOrFail(TCli& cli, TConnection& db, const QString& zip)
{
    if (!QFileInfo(zip).isFile())
        throw EUsage(QStringLiteral("The response file %1 does not exist").arg(zip).toStdString());
    return LoadResponse(db, zip);
}

int Load(TCli& cli, const QStringList& raw)
{
    const TCliArgs args = Parse(raw, {}, "load", 1);
    TCommandMessages messages(cli, args, {});
    TConnection db(Params(args));
    db.Open();
    // Parse has already required exactly one positional word, the ZIP path.
    const TResponse response = LoadOrFail(cli, db, args.Positional[0]);
    cli.Out() << QJsonDocument(ResponseJson(response)).toJson(QJsonDocument::Indented);
    // The JSON is printed even for an incomplete response; the problem then goes to standard error
    // and the exit status is 1.
    if (!response.Complete) {
        cli.Err() << "The response could not be read to its end: " << response.Problem << '\n';
        return 1;
    }
    return 0;
}

int Reconcile(TCli& cli, const QStringList& raw)
{
    const TCliArgs args = Parse(raw, {Yes}, "reconcile", 1);
    TCommandMessages messages(cli, args, {});
    TConnection db(Params(args));
    db.Open();
    const TResponse response = LoadOrFail(cli, db, args.Positional[0]);
    // An incomplete response is never reconciled, because reconciliation is reached only when
    // Complete is true.
    if (!response.Complete) {
        cli.Err() << "The response could not be read to its end, so nothing was reconciled: "
                  << response.Problem << '\n';
        return 1;
    }
    TReconcileResult result;
    try {
        // Reports go to "Quick Reports" beneath the report folder; for example, "/reports" gives
        // "/reports/Quick Reports".
        result =
            TReconciliation(db, QDir(ReportFolder()).filePath(QStringLiteral("Quick Reports"))).Run(response);
    } catch (const ESilentAbort&) {
        return 1;
    }
    // Prints the response totals first, then what the reconciliation changed; the batch log note
    // appears only when a log row was created.
    cli.Out() << "Batch " << response.BatchNumber << " of Minor CSID " << response.MinorCsid << ": "
              << response.Accepted << " accepted, " << response.Rejected << " rejected, amount due "
              << response.AmountPaid.Rounded(2).ToString() << ", payment due " << IsoDate(response.PaymentDue)
              << '\n'
              << result.ClaimsUpdated << " claim(s) updated, " << result.ClaimsRecreated << " claim(s) and "
              << result.ClientsRecreated << " client(s) re-created"
              << (result.LogRowCreated ? ", batch log row created" : "") << '\n';
    return 0;
}

int Reset(TCli& cli, const QStringList& raw)
{
    const TCliArgs args = Parse(raw, {QStringLiteral("dir"), Yes}, "reset", 0);
    const TSettings settings(TSettingsFolders::ForThisRun(QString()));
    const QString folder = args.Option(QStringLiteral("dir"), settings.ReadText(Setting::EClaimDir));
    if (!QFileInfo(folder).isDir())
        throw EUsage(QStringLiteral("The e-claim folder %1 does not exist").arg(folder).toStdString());
    // Both questions of the reset are answered by --yes; without it the first one fails the command.
    TCommandMessages messages(cli, args, QStringLiteral("&Yes"), 2);
    // The params are kept so that the login user name goes to ResetBatchLog as well as to the
    // connection.
    const TConnectionParams params = Params(args);
    TConnection db(params);
    db.Open();
    TBatchLogResetResult result;
    try {
        result = ResetBatchLog(db, params.User, folder);
    } catch (const ESilentAbort&) {
        return 1;
    }
    // If Done is false, the reset did not finish; the command exits 1 with nothing on standard
    // output.
    if (!result.Done)
        return 1;
    // Reports the batch log rows and files archived, with the archive path in native separators.
    cli.Out() << result.LogRows << " batch log row(s) and " << result.FilesDeleted
              << " file(s) archived into " << QDir::toNativeSeparators(result.Archive) << '\n';
    return 0;
}

} // namespace

// Each subcommand is registered under two words with its usage line. The lambdas capture cli by
// reference, so cli must outlive the registrations.
void RegisterClaimsCommands(TCli& cli)
{
    cli.Register({QStringLiteral("claims"), QStringLiteral("pending")},
                 QStringLiteral("claims pending --db DSN --client PK --date YYYY-MM-DD"),
                 [&cli](const QStringList& args) { return Pending(cli, args); });
    cli.Register({QStringLiteral("claims"), QStringLiteral("unpend")},
                 QStringLiteral("claims unpend --db DSN --claim PK [--yes]"),
                 [&cli](const QStringList& args) { return Unpend(cli, args); });
    cli.Register({QStringLiteral("claims"), QStringLiteral("prepare")},
                 QStringLiteral("claims prepare --db DSN [--minor-csid CSID] [--dir DIR] [--now \"YYYY-MM-DD "
                                "HH:MM:SS\"] [--yes]"),
                 [&cli](const QStringList& args) { return Prepare(cli, args); });
    cli.Register({QStringLiteral("claims"), QStringLiteral("load")},
                 QStringLiteral("claims load ZIP --db DSN"),
                 [&cli](const QStringList& args) { return Load(cli, args); });
    cli.Register({QStringLiteral("claims"), QStringLiteral("reconcile")},
                 QStringLiteral("claims reconcile ZIP --db DSN"),
                 [&cli](const QStringList& args) { return Reconcile(cli, args); });
    cli.Register({QStringLiteral("claims"), QStringLiteral("reset")},
                 QStringLiteral("claims reset --db DSN [--dir DIR] [--yes]"),
                 [&cli](const QStringList& args) { return Reset(cli, args); });
}
