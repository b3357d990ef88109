#include "schema/TSchema.h"

#include "core/db/TConnection.h"
#include "core/db/TScriptRunner.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace {

// The scripts run in the order of their names: domains, tables, generators, indexes, views,
// functions, procedures, triggers, rights, starter rows.
QStringList ScriptPaths()
{
    const QString folder = QStringLiteral(":/schema/sql");
    QStringList names = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& name : names)
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

QString ReadScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            ("The schema script " + path + " is missing from the program").toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

namespace TSchema {

QString CurrentVersion()
{
    return QStringLiteral("5.0.5.6");
}

void CreateDatabase(TConnection& db)
{
    const QStringList paths = ScriptPaths();
    if (paths.isEmpty())
        throw std::runtime_error("The schema scripts are missing from the program");

    db.CreateDatabase();
    try {
        TScriptRunner runner(db);
        for (const QString& path : paths)
            runner.Run(ReadScript(path));

        TTransaction tr(db);
        TStatement version(tr, QStringLiteral("INSERT INTO DB_VERSION (DB_VERSION) VALUES (:DB_VERSION)"));
        version.Bind(QStringLiteral("DB_VERSION"), CurrentVersion()).Execute();
        tr.Commit();
    } catch (...) {
        // A half-built database must not be mistaken for a working one later.
        db.DiscardNewDatabase();
        throw;
    }
}

} // namespace TSchema
