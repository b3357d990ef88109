/*
 * Sets the browser's download folder to the e-claim folder through a per-user registry value, then
 * opens the portal address from the settings. A failed registry write does not stop the portal
 * from opening.
 */
#include "claims/ClaimsPortal.h"

#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "platform/IniFile.h"
#include "platform/ProcessLauncher.h"
#include "platform/UserRegistry.h"

#include <QDir>

bool ConnectToClaimsPortal(const TSettings& settings, const QString& eClaimFolder)
{
    try {
        TUserRegistry registry;
        registry.WriteString(QStringLiteral("Software\\Microsoft\\Internet Explorer"),
                             QStringLiteral("Download Directory"), QDir::toNativeSeparators(eClaimFolder));
    } catch (const std::exception&) {
        // The portal still opens; the user then saves the responses by hand.
    }
    // Trimmed, so an address of only spaces also falls back to the setting's default.
    QString address = settings.ReadText(Setting::OHS_URL).trimmed();
    if (address.isEmpty())
        address = settings.DefaultText(Setting::OHS_URL);
    return TProcessLauncher::OpenUrl(address);
}
