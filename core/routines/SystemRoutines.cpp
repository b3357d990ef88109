#include "core/routines/SystemRoutines.h"

#include <QSysInfo>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int MaxUserNameLength = 255;

} // namespace

QString WindowsUserName()
{
    // USERNAME is the Windows session's, USER and LOGNAME those of a Unix login.
    for (const char* variable : {"USER", "USERNAME", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable).trimmed();
        if (!name.isEmpty())
            return name.left(MaxUserNameLength);
    }
    return QStringLiteral("Unknown");
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

void TrimWorkingSet()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
