/*
 * Decides from the running application and environment variables alone whether asking a desktop
 * keyring is worth trying.
 */
#include "platform/Desktop.h"

#include <QCoreApplication>

bool TDesktop::KeyringMayExist()
{
    if (!QCoreApplication::instance() || qEnvironmentVariableIsSet("QUENVAR_NO_KEYRING"))
        return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
#endif
    return true;
}
