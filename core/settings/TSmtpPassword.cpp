/*
 * Keeps the mail server password in the secret store under one fixed name, and still reads the
 * scrambled copy that older installations left in the practice settings. Read prefers the store,
 * while Write and MigrateLegacy both drop the practice-settings key, which the caller must then
 * save.
 */
#include "core/settings/TSmtpPassword.h"

#include "core/settings/Scramble.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"

TSmtpPassword::TSmtpPassword(TSettings& settings, TSecretStore& store) : m_settings(settings), m_store(store)
{
}

QString TSmtpPassword::LegacyValue() const
{
    if (!m_settings.IsPresent(Setting::SmtpPassword))
        return {};
    const QString scrambled = m_settings.ReadText(Setting::SmtpPassword);
    // An empty stored text is not unscrambled, and the scramble key is cut to 16 bits before use.
    return scrambled.isEmpty()
               ? QString()
               : UnscrambleText(scrambled, quint16(m_settings.ReadInteger(Setting::ScrambleKey)));
}

QString TSmtpPassword::Read()
{
    if (const auto stored = m_store.Read(QLatin1String(SecretName)))
        return *stored;
    return LegacyValue();
}

void TSmtpPassword::Write(const QString& password)
{
    m_store.Write(QLatin1String(SecretName), password);
    m_settings.Remove(Setting::SmtpPassword);
}

bool TSmtpPassword::MigrateLegacy()
{
    if (!m_settings.IsPresent(Setting::SmtpPassword))
        return false;
    const QString legacy = LegacyValue();
    // An entry already in the store is never overwritten by the older copy, but the practice key
    // is removed either way.
    if (!legacy.isEmpty() && !m_store.Read(QLatin1String(SecretName)))
        m_store.Write(QLatin1String(SecretName), legacy);
    m_settings.Remove(Setting::SmtpPassword);
    return true;
}
