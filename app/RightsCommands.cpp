/*
 * Command-line handlers for the workstation's secrets and for listing users, each registered with
 * TCli under a two-word name. The two settings commands take at most one settings folder, read the
 * new value from an environment variable, write it through TSecretStore or TMaintenanceCode, and
 * then save the connection settings file. The user listing opens the database named by --db, opens
 * a TUserManager over it and prints one tab-separated line per user. Wrong calls throw EUsage,
 * which TCli::Run reports along with the usage text.
 */
#include "app/RightsCommands.h"

#include "app/TCli.h"
#include "core/db/TConnection.h"
#include "core/rights/TGatePasswords.h"
#include "core/rights/TUserManager.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "platform/Folders.h"

namespace {

// Secrets come from the environment, never from the command line, where every other user of the
// machine could read them.
QString SecretFromEnvironment(const char* variable)
{
    const QString secret = qEnvironmentVariable(variable);
    // An unset variable and one set to an empty string both end up here, so this route can never
    // blank a secret.
    if (secret.isEmpty())
        throw EUsage(QStringLiteral("Set the environment variable %1 to the new value (empty: refused)")
                         .arg(QLatin1String(variable))
                         .toStdString());
    return secret;
}

// No positional argument passes an empty folder to TSettingsFolders::ForThisRun, and one names the
// folder, which must exist. More than one is a usage error.
TSettings SettingsIn(const TCliArgs& args)
{
    if (args.Positional.size() > 1)
        throw EUsage("Give at most one SETTINGS_FOLDER");
    if (TFolders::IsMissingFolder(args.Positional.value(0)))
        throw EUsage(
            QStringLiteral("The settings folder %1 does not exist").arg(args.Positional[0]).toStdString());
    return TSettings(TSettingsFolders::ForThisRun(args.Positional.value(0)));
}

int ServicePassword(TCli& cli, const QStringList& raw)
{
    // Parsing with no known options refuses any --option. The folder checks run before the
    // variable is read, so a bad folder is reported ahead of a missing secret.
    TSettings settings = SettingsIn(TCliArgs::Parse(raw, {}));
    const QString password = SecretFromEnvironment("QUENVAR_SERVICE_PASSWORD");
    TSecretStore store(settings);
    TServiceAccountPassword::Write(store, password);
    // The Connection settings file is saved only after the password has been written into the
    // store.
    settings.Save(TSettingsFile::Connection);
    cli.Out() << "The support account's password is stored for this workstation.\n";
    return 0;
}

int MaintenanceCode(TCli& cli, const QStringList& raw)
{
    TSettings settings = SettingsIn(TCliArgs::Parse(raw, {}));
    TMaintenanceCode::Change(settings, SecretFromEnvironment("QUENVAR_MAINTENANCE_CODE"));
    settings.Save(TSettingsFile::Connection);
    cli.Out() << "The maintenance code is stored (as a one-way hash) in "
              << settings.FilePath(TSettingsFile::Connection) << ".\n";
    return 0;
}

int UsersList(TCli& cli, const QStringList& raw)
{
    // Needs --db and no positional arguments. The user defaults to SYSDBA and is upper-cased, and
    // the password comes only from QUENVAR_PASSWORD.
    const TCliArgs args = TCliArgs::Parse(raw, {QStringLiteral("db"), QStringLiteral("user")});
    if (!args.Options.contains(QStringLiteral("db")) || !args.Positional.isEmpty())
        throw EUsage("users list needs --db DSN");
    TConnectionParams params;
    params.Database = args.Option(QStringLiteral("db"));
    params.User = args.Option(QStringLiteral("user"), QStringLiteral("SYSDBA")).toUpper();
    params.Password = qEnvironmentVariable("QUENVAR_PASSWORD");
    TConnection db(params);
    db.Open();
    // This command takes no SETTINGS_FOLDER, so these settings come from the run's default folder.
    TSettings settings(TSettingsFolders::ForThisRun({}));
    TSecretStore store(settings);
    TUserManager manager(db, settings, store);
    // If the manager fails to open, the command exits with 1 and prints nothing on Out.
    if (!manager.Open())
        return 1;
    for (const TUserManager::TUser& user : manager.Users()) {
        const QString role = manager.ShownRoleOf(user.Name);
        const QStringList sites = manager.LocationsOf(user.Name);
        // Each line holds the name, the shown role or "-", the full name and the locations.
        // simplified() collapses empty parts, so first "Ann", empty middle and last "Lee" give
        // "Ann Lee".
        cli.Out() << user.Name << '\t' << (role.isEmpty() ? QStringLiteral("-") : role) << '\t'
                  << QStringList{user.FirstName, user.MiddleName, user.LastName}.join(u' ').simplified()
                  << '\t' << sites.join(QStringLiteral(", ")) << '\n';
    }
    return 0;
}

} // namespace

void RegisterRightsCommands(TCli& cli)
{
    // The lambdas capture cli by reference, so cli must outlive every later Run.
    cli.Register({QStringLiteral("users"), QStringLiteral("list")},
                 QStringLiteral("users list --db DSN [--user NAME]"),
                 [&cli](const QStringList& args) { return UsersList(cli, args); });
    cli.Register(
        {QStringLiteral("settings"), QStringLiteral("service-password")},
        QStringLiteral("settings service-password [SETTINGS_FOLDER]   (from QUENVAR_SERVICE_PASSWORD)"),
        [&cli](const QStringList& args) { return ServicePassword(cli, args); });
    cli.Register(
        {QStringLiteral("settings"), QStringLiteral("maintenance-code")},
        QStringLiteral("settings maintenance-code [SETTINGS_FOLDER]   (from QUENVAR_MAINTENANCE_CODE)"),
        [&cli](const QStringList& args) { return MaintenanceCode(cli, args); });
}
