/*
 * Lets administrators, and any practice whose UseCVP setting is off, through without asking;
 * anyone else is asked for a gate password, checked by AcceptsGatePassword against the settings,
 * and a refusal beeps and shows an error.
 */
#include "core/dm/SupervisorCheck.h"

#include "core/messages/TMessenger.h"
#include "core/rights/TGatePasswords.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

bool CheckSupervisorPassword(bool administrator, const TSettings& settings)
{
    if (administrator || !settings.ReadBool(Setting::UseCVP))
        return true;
    if (Messenger().AskGatePassword(
            [&settings](const QString& entry) { return AcceptsGatePassword(settings, entry); }))
        return true;
    Messenger().Beep();
    ShowMessageBox(QStringLiteral("Password was incorrect!"), TMessageKind::Error);
    return false;
}
