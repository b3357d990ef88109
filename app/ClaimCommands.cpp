/*
 * Provides two database commands for the command line. "claims price" reads one claim as a JSON
 * object and opens the database. It loads the practice settings into a throwaway folder, installs
 * the claim rules and prints the priced result as indented JSON, mapping its outcome to the exit
 * status. "schedule copy" carries the last schedule forward to a new start date. For items, fees
 * and device categories it then prints how many rows were copied and from which date.
 */
#include "app/ClaimCommands.h"

#include "app/TCli.h"
#include "claims/ClaimPricing.h"
#include "claims/ClaimRules.h"
#include "claims/ScheduleCopy.h"
#include "claims/Schedules.h"
#include "core/db/TConnection.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/settings/SettingsImage.h"
#include "core/settings/TSettings.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const char* const PriceUsage = "claims price --db DSN [--input FILE]   (JSON in, JSON out; claims --help)";
const char* const CopyUsage = "schedule copy --db DSN --to YYYY-MM-DD [--from YYYY-MM-DD]";

const char* const PriceGuide = R"(claims price --db DSN [--input FILE]

Enters one claim as the claims screen would, prices it from the dated schedules and runs the checks
before a save. The claim is read as one JSON object from FILE or standard input:

  {
    "client": 123,                      CLIENT_PK of the client (required)
    "service_date": "2024-05-20",       default today
    "item": "700",
    "left":  {"device_code": "AB1234", "fitting_date": "2024-05-06", "tier": "C2",
              "serial_number": "S123"},
    "right": {...},                     the same for the right ear
    "site_number": "...", "practitioner_number": "...", "authorised_person": "...",
    "manual_claim": false, "e_claim": false, "still_eligible": true,
    "rehab_date": "2024-06-01",
    "maintenance_amount": "49.95",      overrides the priced client contribution
    "answers": [true, false],           answers to the questions asked, in order (true = first button)
    "save": false                       true stores the claim when the checks pass
  }

Fields are entered in the order above; every entry reprices the claim as it would on the screen.
The result is one JSON object:

  "claim":    the claim's columns after pricing (money as text with two decimals, dates YYYY-MM-DD)
  "messages": [{"kind": "warning|error|information|question", "text": "...", "answer": true}]
  "outcome":  "passed" (checks passed, not saved), "saved", "stopped" (an error that stops; its text
              is the last message) or "refused" ("error" holds the text)
  "claim_pk": the new claim's key, once saved

Exit status: 0 passed or saved, 3 stopped or refused, 2 wrong arguments, 1 database error.
)";

int Price(TCli& cli, const QStringList& raw)
{
    const TCliArgs args =
        TCliArgs::Parse(raw, {QStringLiteral("db"), QStringLiteral("input"), QStringLiteral("user"),
                              QStringLiteral("role")});
    // Only --db is required; the claim comes from --input or, as the guide says, from standard
    // input.
    if (!args.Options.contains(QStringLiteral("db")))
        throw EUsage("claims price needs --db DSN");
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(ReadInputDocument(args), &parseError);
    // Malformed text, or valid JSON that is an array or a bare value rather than one object, is a
    // usage error, which the guide gives as exit status 2.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw EUsage(QStringLiteral("The input is not one JSON object: %1")
                         .arg(parseError.errorString())
                         .toStdString());

    TConnection db(ParamsFrom(args, args.Option(QStringLiteral("db"))));
    db.Open();
    // The practice's settings, read from the database into a private folder: the user's own files are
    // not touched.
    QTemporaryDir folder;
    // Every settings folder points at the temporary directory, which is removed when it goes out
    // of scope, and the user name is "cli". This way the stored practice settings are read without
    // touching a real profile.
    TSettings settings(TSettingsFolders{folder.path(), folder.path(), folder.path(), {}, QStringLiteral("cli")});
    LoadSettingsImage(db, settings);
    QJsonObject result;
    {
        // The data module, its opened dataset and the rules live in this inner scope, so they are
        // destroyed before the connection is closed.
        TdmData dm(db, QString());
        dm.Active_Provider_Numbers.Open();
        TClaimRules rules(dm, settings);
        rules.Install();
        try {
            result = PriceClaim(dm, rules, document.object());
        } catch (const std::invalid_argument& error) {
            throw EUsage(error.what());
        }
    }
    db.Close();
    cli.Out() << QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Indented));
    cli.Out().flush();
    const QString outcome = result.value(QStringLiteral("outcome")).toString();
    // Example: "passed" and "saved" exit with 0, while "stopped", "refused" or any other outcome
    // exits with 3.
    return outcome == u"passed" || outcome == u"saved" ? 0 : 3;
}

int Claims(TCli& cli, const QStringList& raw)
{
    // No words at all, --help anywhere, or "help" first all print the full price guide and
    // succeed.
    if (raw.isEmpty() || raw.contains(QStringLiteral("--help")) || raw.value(0) == QLatin1String("help")) {
        cli.Out() << PriceGuide;
        return 0;
    }
    // Only "price" is known here; the words after it are handed to Price without the subcommand.
    if (raw.value(0) != QLatin1String("price"))
        throw EUsage(QStringLiteral("Unknown claims command %1").arg(raw.value(0)).toStdString());
    return Price(cli, raw.mid(1));
}

// An absent option gives an invalid QDate, meaning not given. A present one must be an ISO date,
// so "01/07/2024" is refused with a usage error.
QDate DateOption(const TCliArgs& args, const QString& name)
{
    if (!args.Options.contains(name))
        return {};
    const QDate date = QDate::fromString(args.Option(name), Qt::ISODate);
    if (!date.isValid())
        throw EUsage(QStringLiteral("--%1 takes a date as YYYY-MM-DD").arg(name).toStdString());
    return date;
}

int ScheduleCopy(TCli& cli, const QStringList& raw)
{
    const TCliArgs args =
        TCliArgs::Parse(raw, {QStringLiteral("db"), QStringLiteral("to"), QStringLiteral("from"),
                              QStringLiteral("user"), QStringLiteral("role")});
    // Both --db and --to must be present. --from may stay an invalid date, which leaves the choice
    // of source schedule to CopyScheduleForward.
    if (!args.Options.contains(QStringLiteral("db")) || !args.Options.contains(QStringLiteral("to")))
        throw EUsage("schedule copy needs --db DSN and --to YYYY-MM-DD");
    const QDate to = DateOption(args, QStringLiteral("to"));
    const QDate from = DateOption(args, QStringLiteral("from"));
    TConnection db(ParamsFrom(args, args.Option(QStringLiteral("db"))));
    db.Open();
    try {
        const TScheduleCopy copy = CopyScheduleForward(db, to, from);
        // Prints one line per table. Zero rows means that table was kept as it was; otherwise the
        // line gives the row count and the schedule date the rows came from.
        auto line = [&cli, &copy](const char* what, int rows, const QDate& source) {
            cli.Out() << what << ": ";
            if (rows == 0)
                cli.Out() << "kept as they were\n";
            else
                cli.Out() << rows << " row(s) copied from " << source.toString(Qt::ISODate) << '\n';
        };
        cli.Out() << "Schedule " << copy.To.toString(Qt::ISODate) << '\n';
        line("Items", copy.Items, copy.ItemsFrom);
        line("OHS Fees", copy.Fees, copy.FeesFrom);
        line("Device Categories", copy.Tiers, copy.TiersFrom);
    } catch (const ERefusal& refusal) {
        // A refusal's text may use carriage returns as line breaks; they become newlines on
        // standard error, and the command exits 3 instead of 0.
        cli.Err() << QString(refusal.Text()).replace(u'\r', u'\n') << '\n';
        return 3;
    }
    db.Close();
    return 0;
}

} // namespace

void RegisterClaimCommands(TCli& cli)
{
    cli.Register({QStringLiteral("claims")}, QLatin1String(PriceUsage),
                 [&cli](const QStringList& args) { return Claims(cli, args); });
    cli.Register({QStringLiteral("schedule"), QStringLiteral("copy")}, QLatin1String(CopyUsage),
                 [&cli](const QStringList& args) { return ScheduleCopy(cli, args); });
}
