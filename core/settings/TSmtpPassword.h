#pragma once

#include <QString>

class TSecretStore;
class TSettings;

// The password the program logs on to the mail server with. It is kept per workstation and user in the
// secret store, never in the practice settings, whose image every login can read. A password that an
// older installation left scrambled in the practice settings is still read, and moved out of them.
class TSmtpPassword
{
public:
    static constexpr const char* SecretName = "smtp-password";

    TSmtpPassword(TSettings& settings, TSecretStore& store);

    QString Read();
    // Stores the password (empty removes it) and takes any old scrambled copy out of the practice
    // settings; the caller saves them. Throws ESettingsError when the password cannot be stored.
    void Write(const QString& password);
    // Moves an old scrambled password into the secret store; true when the practice settings changed.
    bool MigrateLegacy();

private:
    QString LegacyValue() const;

    TSettings& m_settings;
    TSecretStore& m_store;
};
