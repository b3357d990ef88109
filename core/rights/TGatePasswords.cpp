/*
 * Checks what is typed at the password gate against the stored supervisor and maintenance hashes,
 * and reads or writes the service account's password in the secret store. The maintenance code is
 * kept only as a hash, so IsSet asks whether the stored text is a hash, not merely whether it is
 * non-empty.
 */
#include "core/rights/TGatePasswords.h"

#include "core/settings/SettingKeys.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSupervisorPassword.h"

bool TMaintenanceCode::IsSet(const TSettings& settings)
{
    return TSupervisorPassword::IsHash(settings.ReadText(Setting::MaintenanceCode).trimmed());
}

bool TMaintenanceCode::Verify(const TSettings& settings, const QString& code)
{
    return TSupervisorPassword::Matches(settings.ReadText(Setting::MaintenanceCode).trimmed(), code);
}

void TMaintenanceCode::Change(TSettings& settings, const QString& code)
{
    if (code.isEmpty())
        settings.Remove(Setting::MaintenanceCode);
    else
        settings.WriteSecretText(Setting::MaintenanceCode, TSupervisorPassword::Hash(code));
}

bool AcceptsGatePassword(const TSettings& settings, const QString& entry)
{
    // An empty entry is refused here, before either stored hash is consulted.
    if (entry.isEmpty())
        return false;
    return TSupervisorPassword::Verify(settings, entry) || TMaintenanceCode::Verify(settings, entry);
}

QString TServiceAccountPassword::Read(TSecretStore& store)
{
    // An absent secret reads as empty, and EnsureServiceAccount takes empty to mean no password
    // was set up.
    return store.Read(QLatin1String(SecretName)).value_or(QString());
}

void TServiceAccountPassword::Write(TSecretStore& store, const QString& password)
{
    store.Write(QLatin1String(SecretName), password);
}
