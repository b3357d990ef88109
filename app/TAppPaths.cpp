#include "app/TAppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace TAppPaths {

QString DefaultDatabase()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Quenvar/Quenvar.fdb");
}

}  // namespace TAppPaths
