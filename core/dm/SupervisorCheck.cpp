#include "core/dm/SupervisorCheck.h"

#include "core/messages/TMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSupervisorPassword.h"

bool CheckSupervisorPassword(bool administrator, const TSettings& settings)
{
    if (administrator || !settings.ReadBool(Setting::UseCVP))
        return true;
    QString password;
    if (AskPassword(QStringLiteral("Supervisor Password"), QStringLiteral("Supervisor password:"),
                    password) &&
        TSupervisorPassword::Verify(settings, password))
        return true;
    Messenger().Beep();
    ShowMessageBox(QStringLiteral("Password was incorrect!"), TMessageKind::Error);
    return false;
}
