/*
 * Hashes, recognises and checks the supervisor password with libsodium's Argon2id. The hash comes
 * from the practice's own key or, when that is blank, from the installation's key. Each entry
 * point that calls into libsodium starts it first, and the UTF-8 copy of a typed password is wiped
 * once it has been used.
 */
#include "core/settings/TSupervisorPassword.h"

#include "core/settings/ESettingsError.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

#include <sodium.h>

namespace {

void InitSodium()
{
    // sodium_init returns a negative value only on failure, and calling it again after success is
    // harmless, which is why every entry point can call it.
    if (sodium_init() < 0)
        throw ESettingsError(QStringLiteral("The password library could not be started."));
}

QString StoredHash(const TSettings& settings)
{
    const QString own = settings.ReadText(Setting::SerialNo).trimmed();
    // Text that is blank after trimming counts as unset, so a SerialNo holding only spaces falls
    // back to InitialSerialNo.
    return !own.isEmpty() ? own : settings.ReadText(Setting::InitialSerialNo).trimmed();
}

} // namespace

QString TSupervisorPassword::Hash(const QString& password)
{
    InitSodium();
    QByteArray plain = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str_alg(hash, plain.constData(), quint64(plain.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                         crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
    // The plaintext copy is zeroed before the result is checked, so it is wiped on failure too.
    sodium_memzero(plain.data(), size_t(plain.size()));
    if (rc != 0)
        throw ESettingsError(QStringLiteral("Not enough memory to protect the password."));
    return QString::fromLatin1(hash);
}

bool TSupervisorPassword::IsHash(const QString& text)
{
    // The length test keeps the text within the buffer size that libsodium's hash strings,
    // terminator included, are made to fit.
    return text.startsWith(QLatin1String("$argon2id$")) && text.size() < int(crypto_pwhash_STRBYTES);
}

bool TSupervisorPassword::Matches(const QString& hash, const QString& password)
{
    // Anything but a hash (a password typed into the file by hand, say) matches nothing.
    if (!IsHash(hash) || password.isEmpty())
        return false;
    InitSodium();
    QByteArray plain = password.toUtf8();
    // Verification reads the salt and cost parameters from the stored string itself, so hashes
    // made with other parameters still verify.
    const QByteArray stored = hash.toLatin1();
    const bool ok =
        crypto_pwhash_str_verify(stored.constData(), plain.constData(), quint64(plain.size())) == 0;
    sodium_memzero(plain.data(), size_t(plain.size()));
    return ok;
}

bool TSupervisorPassword::IsSet(const TSettings& settings)
{
    return IsHash(StoredHash(settings));
}

bool TSupervisorPassword::Verify(const TSettings& settings, const QString& password)
{
    return Matches(StoredHash(settings), password);
}

void TSupervisorPassword::Change(TSettings& settings, const QString& password)
{
    if (password.isEmpty())
        throw ESettingsError(QStringLiteral("The supervisor password cannot be empty."));
    settings.WriteSecretText(Setting::SerialNo, Hash(password));
}
