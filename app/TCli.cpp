/*
 * A small command dispatcher plus the database commands it carries. Handlers are registered with a
 * word prefix and a usage line. Run picks the command whose words form the longest prefix of the
 * arguments, hands it the rest, and maps failures to exit codes: EUsage prints the message and the
 * full usage and exits 2, while EDbError and other std::exception print one message and exit 1.
 * Handlers split their own arguments with TCliArgs::Parse and build connection parameters with
 * ParamsFrom. The registered handlers create, query, back up, restore and seed databases, writing
 * results on Out and progress or row counts on Err.
 */
#include "app/TCli.h"

#include "app/TAppPaths.h"
#include "app/TDemoPractice.h"
#include "core/settings/TSettings.h"
#include "platform/Folders.h"

#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TDecimal.h"
#include "core/db/TServices.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "schema/TSchema.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

TCli::TCli(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}

void TCli::Register(const QStringList& words, const QString& usage, THandler handler)
{
    // Commands keep their registration order, which is also the order Usage lists them in.
    m_commands << TCommand{words, usage, std::move(handler)};
}

QString TCli::Usage() const
{
    QString text = QStringLiteral("Usage: quenvar-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
    for (const TCommand& command : m_commands)
        text += QStringLiteral("  ") + command.Usage + u'\n';
    text += QStringLiteral(
        "\nA DSN is a database file, or host[/port]:path on a Firebird server. The user is SYSDBA unless\n"
        "--user is given; a server password is read from the environment variable QUENVAR_PASSWORD.\n");
    return text;
}

int TCli::Run(const QStringList& args)
{
    const TCommand* best = nullptr;
    // The longest matching word list wins, and with two equal word lists the first registered is
    // kept, since only a strictly longer match replaces best. For example, "db create x.fdb"
    // matches only "db create", whose handler receives ["x.fdb"].
    for (const TCommand& command : m_commands) {
        if (args.size() >= command.Words.size() && args.mid(0, command.Words.size()) == command.Words &&
            (!best || command.Words.size() > best->Words.size()))
            best = &command;
    }
    try {
        // No arguments and unmatched arguments both count as usage errors, so both print the usage
        // too.
        if (!best)
            throw EUsage(args.isEmpty() ? "No command given" : "Unknown command");
        return best->Handler(args.mid(best->Words.size()));
    } catch (const EUsage& usage) {
        m_err << QString::fromStdString(usage.what()) << "\n\n" << Usage();
        m_err.flush();
        return 2;
    } catch (const EDbError& error) {
        // Each carriage return in the database's message becomes a newline.
        m_err << QString(error.Text()).replace(u'\r', u'\n') << '\n';
        m_err.flush();
        return 1;
    } catch (const std::exception& error) {
        m_err << QString::fromStdString(error.what()) << '\n';
        m_err.flush();
        return 1;
    }
}

// --input names the file to read. Without it, the whole of standard input is read, and an input
// file that cannot be opened is a usage error naming the system's reason.
QByteArray ReadInputDocument(const TCliArgs& args)
{
    QFile file;
    if (args.Options.contains(QStringLiteral("input"))) {
        file.setFileName(args.Option(QStringLiteral("input")));
        if (!file.open(QIODevice::ReadOnly))
            throw EUsage(QStringLiteral("Cannot read the input file %1: %2")
                             .arg(file.fileName(), file.errorString())
                             .toStdString());
    } else if (!file.open(stdin, QIODevice::ReadOnly)) {
        throw EUsage("Cannot read standard input");
    }
    return file.readAll();
}

// Only names listed in known are accepted. "replace" and "yes" are flags stored as "1", but only
// where the command lists them. Every other option takes the next argument as its value, even one
// starting with "--", and a repeated option keeps all its values. For example,
// ["--db","x.fdb","select 1"] gives Options {db: x.fdb} and Positional ["select 1"].
TCliArgs TCliArgs::Parse(const QStringList& args, const QStringList& known)
{
    TCliArgs result;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg.startsWith(QStringLiteral("--"))) {
            const QString name = arg.mid(2);
            if (!known.contains(name))
                throw EUsage(QStringLiteral("Unknown option %1").arg(arg).toStdString());
            // Flags stand alone; every other option takes a value.
            if (name == QLatin1String("replace") || name == QLatin1String("yes")) {
                result.Options.insert(name, QStringLiteral("1"));
                continue;
            }
            // An option at the end with no value is refused rather than given an empty one.
            if (i + 1 >= args.size())
                throw EUsage(QStringLiteral("Option %1 needs a value").arg(arg).toStdString());
            result.Options.insert(name, args[++i]);
        } else {
            result.Positional << arg;
        }
    }
    return result;
}

// Only options the command's Parse listed can be present here, because any others were already
// refused.
TConnectionParams ParamsFrom(const TCliArgs& args, const QString& dsn)
{
    TConnectionParams params;
    params.Database = dsn;
    params.User = args.Option(QStringLiteral("user"), QStringLiteral("SYSDBA"));
    params.Role = args.Option(QStringLiteral("role"));
    // Never from the command line, where every other user of the machine could read it.
    params.Password = qEnvironmentVariable("QUENVAR_PASSWORD");
    return params;
}

namespace {

// Formats one value as a CSV field, and an invalid QVariant gives an empty field. TDecimal is
// checked through userType first because it is a custom type. Dates are ISO, date-times and times
// carry milliseconds, bytes become lower-case hex, and doubles keep 17 significant digits so they
// read back to the same value.
QString CsvField(const QVariant& value)
{
    if (!value.isValid())
        return {};
    QString text;
    if (value.userType() == qMetaTypeId<TDecimal>())
        text = value.value<TDecimal>().ToString();
    else if (value.typeId() == QMetaType::QDate)
        text = value.toDate().toString(Qt::ISODate);
    else if (value.typeId() == QMetaType::QDateTime)
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    else if (value.typeId() == QMetaType::QTime)
        text = value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    else if (value.typeId() == QMetaType::QByteArray)
        text = QString::fromLatin1(value.toByteArray().toHex());
    else if (value.typeId() == QMetaType::Double)
        text = QString::number(value.toDouble(), 'g', 17);
    else
        text = value.toString();
    // A field holding a comma, a quote or a line break is wrapped in quotes with inner quotes
    // doubled, so a"b,c becomes "a""b,c".
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')) {
        text.replace(u'"', QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text;
}

int DbCreate(TCli& cli, const QStringList& raw)
{
    // The database is made by TSchema::CreateDatabase from a connection this handler does not open
    // itself, and it is closed before the schema version is reported.
    const TCliArgs args = TCliArgs::Parse(raw, {QStringLiteral("user")});
    if (args.Positional.size() != 1)
        throw EUsage("db create needs one PATH");
    TConnection db(ParamsFrom(args, args.Positional[0]));
    TSchema::CreateDatabase(db);
    db.Close();
    cli.Out() << "Created " << args.Positional[0] << " at version " << TSchema::CurrentVersion() << '\n';
    return 0;
}

// Runs one statement in one transaction. A result set is printed as CSV under a header of column
// aliases. Otherwise the affected-row count goes to Err, so Out stays empty.
int Sql(TCli& cli, const QStringList& raw)
{
    const TCliArgs args = TCliArgs::Parse(
        raw, {QStringLiteral("db"), QStringLiteral("param"), QStringLiteral("user"), QStringLiteral("role")});
    if (!args.Options.contains(QStringLiteral("db")))
        throw EUsage("sql needs --db DSN");
    if (args.Positional.size() != 1)
        throw EUsage("sql needs exactly one STATEMENT");
    QList<QPair<QString, QString>> params;
    for (const QString& pair : args.Options.values(QStringLiteral("param"))) {
        // Splits at the first '=', so NAME=a=b gives the value "a=b". A pair with no '=', or with
        // an empty name as in "=x", is refused before any connection is made.
        const int eq = pair.indexOf(u'=');
        if (eq <= 0)
            throw EUsage(QStringLiteral("--param takes NAME=VALUE, not %1").arg(pair).toStdString());
        params << qMakePair(pair.left(eq), pair.mid(eq + 1));
    }

    TConnection db(ParamsFrom(args, args.Option(QStringLiteral("db"))));
    db.Open();
    TTransaction tr(db);
    TStatement statement(tr, args.Positional[0]);
    for (const auto& [name, value] : params) {
        // Every given parameter must exist in the statement.
        if (!statement.HasParam(name))
            throw EUsage(QStringLiteral("The statement has no parameter :%1").arg(name).toStdString());
        statement.SetParam(name, value);
    }
    // Every parameter of the statement must also be given. Names are compared without regard to
    // case, so --param ID=1 counts for :id.
    for (const QString& name : statement.ParamNames()) {
        bool given = false;
        for (const auto& param : params)
            given = given || param.first.compare(name, Qt::CaseInsensitive) == 0;
        if (!given)
            throw EUsage(QStringLiteral("The statement needs --param %1=VALUE").arg(name).toStdString());
    }
    statement.Execute();
    if (statement.ColumnCount() > 0) {
        QStringList header;
        for (const TColumn& column : statement.Columns())
            header << CsvField(column.Alias);
        cli.Out() << header.join(u',') << '\n';
        while (statement.Next()) {
            QStringList row;
            for (int i = 0; i < statement.ColumnCount(); ++i)
                row << CsvField(statement.Value(i));
            cli.Out() << row.join(u',') << '\n';
        }
    } else {
        cli.Err() << statement.RowsAffected() << " row(s) affected\n";
    }
    statement.CloseCursor();
    // The commit comes only after every row is printed, so an error while reading rows throws
    // before it.
    tr.Commit();
    return 0;
}

int DbBackup(TCli& cli, const QStringList& raw)
{
    const TCliArgs args = TCliArgs::Parse(raw, {QStringLiteral("db"), QStringLiteral("user")});
    if (!args.Options.contains(QStringLiteral("db")) || args.Positional.size() != 1)
        throw EUsage("db backup needs --db DSN and one FILE");
    TServices services(ParamsFrom(args, args.Option(QStringLiteral("db"))));
    // Each progress line from the service is written on Err as it arrives. Only the final
    // confirmation goes to Out.
    services.Backup(args.Positional[0], [&](const QString& line) { cli.Err() << line << '\n'; });
    cli.Out() << "Backed up to " << args.Positional[0] << '\n';
    return 0;
}

int DbRestore(TCli& cli, const QStringList& raw)
{
    const TCliArgs args =
        TCliArgs::Parse(raw, {QStringLiteral("db"), QStringLiteral("user"), QStringLiteral("replace")});
    if (!args.Options.contains(QStringLiteral("db")) || args.Positional.size() != 1)
        throw EUsage("db restore needs one FILE and --db DSN");
    const QString file = args.Positional[0];
    TConnectionParams params = ParamsFrom(args, args.Option(QStringLiteral("db")));
    // The backup file is checked beforehand only for an embedded connection. Otherwise the path is
    // passed to the service unchecked.
    if (params.IsEmbedded() && !QFileInfo::exists(file))
        throw EUsage(QStringLiteral("The backup file %1 does not exist").arg(file).toStdString());
    TServices services(params);
    services.Restore(file, args.Options.contains(QStringLiteral("replace")),
                     [&](const QString& line) { cli.Err() << line << '\n'; });
    cli.Out() << "Restored " << params.Database << '\n';
    return 0;
}

int DemoCreate(TCli& cli, const QStringList& raw)
{
    const TCliArgs args = TCliArgs::Parse(raw, {QStringLiteral("clients"), QStringLiteral("seed"),
                                                QStringLiteral("today"), QStringLiteral("user")});
    if (args.Positional.size() != 1)
        throw EUsage("demo create needs one PATH");
    TDemoPractice::TOptions options;
    bool ok = true;
    // --clients defaults to 1000 and must lie from 0 to 10000000. All argument checks come before
    // the database file is made, so a bad value leaves nothing behind.
    options.Clients = args.Option(QStringLiteral("clients"), QStringLiteral("1000")).toInt(&ok);
    if (!ok || options.Clients < 0 || options.Clients > 10000000)
        throw EUsage("--clients takes a whole number from 0 to 10000000");
    // The ok flag is reused. toULongLong resets it, so a bad seed is caught even after a good
    // client count.
    options.Seed = args.Option(QStringLiteral("seed"), QStringLiteral("1")).toULongLong(&ok);
    if (!ok)
        throw EUsage("--seed takes a whole number");
    if (args.Options.contains(QStringLiteral("today"))) {
        options.Today = QDate::fromString(args.Option(QStringLiteral("today")), Qt::ISODate);
        if (!options.Today.isValid())
            throw EUsage("--today takes a date as YYYY-MM-DD");
    }
    TConnection db(ParamsFrom(args, args.Positional[0]));
    TSchema::CreateDatabase(db);
    TDemoPractice demo(db, options);
    // Err is flushed after each step so progress shows at once.
    demo.SetProgress([&](int done, int total) {
        cli.Err() << done << " of " << total << " clients\n";
        cli.Err().flush();
    });
    try {
        demo.Build();
    } catch (...) {
        // Half a demo practice is no use to anyone: take the file away again, also when the
        // connection is gone already (an interrupted run).
        db.DiscardNewDatabase();
        // Rethrown after the cleanup so Run still reports the failure and exits with 1.
        throw;
    }
    db.Close();
    cli.Out() << "Created the demo practice " << args.Positional[0] << " with " << options.Clients
              << " clients\n";
    return 0;
}

int DbPath(TCli& cli, const QStringList& raw)
{
    // Takes at most one settings folder, which must exist, and prints only the database string
    // that DatabaseConnection builds from it.
    const TCliArgs args = TCliArgs::Parse(raw, {});
    if (args.Positional.size() > 1)
        throw EUsage("db path takes at most one SETTINGS_FOLDER");
    if (TFolders::IsMissingFolder(args.Positional.value(0)))
        throw EUsage(
            QStringLiteral("The settings folder %1 does not exist").arg(args.Positional[0]).toStdString());
    const TSettings settings(TSettingsFolders::ForThisRun(args.Positional.value(0)));
    cli.Out() << TAppPaths::DatabaseConnection(settings).Database << '\n';
    return 0;
}

} // namespace

void RegisterDbCommands(TCli& cli)
{
    // The order of registration here is the order Usage lists these commands in.
    cli.Register({QStringLiteral("db"), QStringLiteral("path")}, QStringLiteral("db path [SETTINGS_FOLDER]"),
                 [&cli](const QStringList& args) { return DbPath(cli, args); });
    cli.Register({QStringLiteral("demo"), QStringLiteral("create")},
                 QStringLiteral("demo create PATH [--clients N] [--seed S] [--today YYYY-MM-DD]"),
                 [&cli](const QStringList& args) { return DemoCreate(cli, args); });
    cli.Register({QStringLiteral("db"), QStringLiteral("create")}, QStringLiteral("db create PATH"),
                 [&cli](const QStringList& args) { return DbCreate(cli, args); });
    cli.Register({QStringLiteral("sql")},
                 QStringLiteral("sql --db DSN \"STATEMENT\" [--param NAME=VALUE]..."),
                 [&cli](const QStringList& args) { return Sql(cli, args); });
    cli.Register({QStringLiteral("db"), QStringLiteral("backup")}, QStringLiteral("db backup --db DSN FILE"),
                 [&cli](const QStringList& args) { return DbBackup(cli, args); });
    cli.Register({QStringLiteral("db"), QStringLiteral("restore")},
                 QStringLiteral("db restore FILE --db DSN [--replace]"),
                 [&cli](const QStringList& args) { return DbRestore(cli, args); });
}
