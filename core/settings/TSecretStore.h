#pragma once

#include <QString>
#include <optional>

class TSettings;

// Secrets of this workstation and user (the mail password): in the desktop keyring where there is one,
// otherwise in a file of the user's data folder that only the user can read, encrypted with the
// installation's key from the connection file. A secret is never written to the shared practice
// settings, shown or logged.
class TSecretStore
{
public:
    enum class TKeyring { Auto, Off };

    // folder: where the encrypted files go; empty for the user's data folder. The keyring is also off
    // when the environment sets QUENVAR_NO_KEYRING.
    explicit TSecretStore(TSettings& settings, TKeyring keyring = TKeyring::Auto, const QString& folder = {});

    // Nothing when the secret was never stored or can no longer be read (LastError() then says why).
    std::optional<QString> Read(const QString& name);
    // Throws ESettingsError when neither the keyring nor the file can take it. An empty secret removes it.
    void Write(const QString& name, const QString& secret);
    void Remove(const QString& name);

    QString LastError() const { return m_lastError; }
    QString Folder() const { return m_folder; }
    // Whether the last read or write went to the desktop keyring.
    bool UsedKeyring() const { return m_usedKeyring; }

private:
    QString FileFor(const QString& name) const;
    QByteArray InstallationKey(bool create);
    std::optional<QString> ReadFile(const QString& name);
    void WriteFile(const QString& name, const QString& secret);

    TSettings& m_settings;
    bool m_keyringOn = true;
    QString m_folder;
    QString m_lastError;
    bool m_usedKeyring = false;
};
