#include "core/routines/SystemRoutines.h"

#include "platform/Folders.h"
#include "platform/ProcessMemory.h"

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
    return TFolders::HostName();
}

void TrimWorkingSet()
{
    ReleaseUnusedMemory();
}
