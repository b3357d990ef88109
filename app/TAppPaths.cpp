/*
 * Turns the stored server name and database path into one connection string.
 */
#include "app/TAppPaths.h"

#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

namespace TAppPaths {

TConnectionParams DatabaseConnection(const TSettings& settings)
{
    TConnectionParams params;
    const QString server = settings.ReadText(Setting::ServerName).trimmed().toUpper();
    const QString path = settings.ReadText(Setting::Database).trimmed();
    // The server is upper-cased, so "db1" with "/data/x.fdb" gives "DB1:/data/x.fdb". An empty
    // server, or "local" in any case, gives the path alone.
    params.Database = server.isEmpty() || server == QLatin1String("LOCAL") ? path : server + u':' + path;
    return params;
}

} // namespace TAppPaths
