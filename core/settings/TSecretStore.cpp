/*
 * Stores named secrets in the desktop keyring when available, otherwise in per-name files sealed
 * with libsodium secretbox under an installation key kept in the connection file. Read and Write
 * try the keyring first. A read failure other than entry-not-found, or any write failure, turns
 * m_keyringOn off for the rest of this object's life, and later calls use the files only. Each
 * file holds magic, nonce, then the sealed name, a NUL and the secret, so it opens only under its
 * own name. Read and Write reset m_lastError and m_usedKeyring, so these describe the latest call.
 */
#include "core/settings/TSecretStore.h"

#include "core/settings/ESettingsError.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "platform/Desktop.h"
#include "platform/FileLookup.h"
#include "platform/Folders.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

#include <qt6keychain/keychain.h>
#include <sodium.h>

namespace {

const QString KeyringService = QStringLiteral("Quenvar");
const QByteArray FileMagic = QByteArrayLiteral("QVS1");
constexpr int KeyringTimeoutMs = 15000;

// Keyring jobs report through signals; the settings code is synchronous, so wait for the answer here,
// with a limit in case the keyring service hangs.
bool RunJob(QKeychain::Job& job, QKeychain::Error& error)
{
    QEventLoop loop;
    bool finished = false;
    // The flag lets a job that finishes inside start() be seen without entering the loop, which
    // would otherwise wait out the timeout.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&]() {
        finished = true;
        loop.quit();
    });
    // On timeout the loop quits with finished still false, and the error is reported as
    // OtherError, which callers treat as no keyring.
    QTimer::singleShot(KeyringTimeoutMs, &loop, &QEventLoop::quit);
    // Auto-delete is off because the job lives on the caller's stack.
    job.setAutoDelete(false);
    job.start();
    if (!finished)
        loop.exec();
    error = finished ? job.error() : QKeychain::OtherError;
    return finished;
}

void SetOwnerOnly(QFileDevice& file)
{
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

// The keyring is used only when asked for and the desktop may have one; the default folder is
// "secrets" under the user data folder.
TSecretStore::TSecretStore(TSettings& settings, TKeyring keyring, const QString& folder)
    : m_settings(settings), m_keyringOn(keyring == TKeyring::Auto && TDesktop::KeyringMayExist()),
      m_folder(folder.isEmpty() ? QDir(TFolders::UserDataFolder()).filePath(QStringLiteral("secrets"))
                                : folder)
{
}

QString TSecretStore::FileFor(const QString& name) const
{
    return QDir(m_folder).filePath(TFileLookup::BareFileName(name) + QStringLiteral(".secret"));
}

QByteArray TSecretStore::InstallationKey(bool create)
{
    // The key is stored as hex: 64 hex digits give the 32 bytes crypto_secretbox_KEYBYTES needs.
    // Any other length counts as no key. Reading then returns empty; creating replaces it with a
    // new random key.
    QByteArray key = QByteArray::fromHex(m_settings.ReadText(Setting::SecretKey).trimmed().toLatin1());
    if (key.size() == crypto_secretbox_KEYBYTES || !create)
        return key.size() == crypto_secretbox_KEYBYTES ? key : QByteArray();
    key.resize(crypto_secretbox_KEYBYTES);
    randombytes_buf(key.data(), size_t(key.size()));
    // Only the key goes to disk now; other changes to the connection file wait for their own save.
    m_settings.WriteSecretTextNow(Setting::SecretKey, QString::fromLatin1(key.toHex()));
    return key;
}

std::optional<QString> TSecretStore::Read(const QString& name)
{
    m_lastError.clear();
    m_usedKeyring = false;
    if (m_keyringOn) {
        QKeychain::ReadPasswordJob job(KeyringService);
        job.setKey(name);
        QKeychain::Error error = QKeychain::NoError;
        if (RunJob(job, error) && error == QKeychain::NoError) {
            m_usedKeyring = true;
            return job.textData();
        }
        // Entry-not-found keeps the keyring on and falls through to the file, which may hold a
        // secret written while the keyring failed.
        if (error != QKeychain::EntryNotFound)
            m_keyringOn = false; // no keyring after all: the file is the store from here on
    }
    return ReadFile(name);
}

std::optional<QString> TSecretStore::ReadFile(const QString& name)
{
    QFile file(FileFor(name));
    if (!file.exists())
        return std::nullopt;
    if (sodium_init() < 0 || !file.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("The stored password cannot be read; please enter it again.");
        return std::nullopt;
    }
    const QByteArray data = file.read(64 * 1024);
    const QByteArray key = InstallationKey(false);
    // The header is magic plus nonce; data shorter than header plus MAC cannot hold a sealed box,
    // even an empty one.
    const qsizetype header = FileMagic.size() + crypto_secretbox_NONCEBYTES;
    if (key.isEmpty() || !data.startsWith(FileMagic) ||
        data.size() < header + qsizetype(crypto_secretbox_MACBYTES)) {
        m_lastError = QStringLiteral("The stored password cannot be read; please enter it again.");
        return std::nullopt;
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(data.constData() + FileMagic.size());
    const auto* box = reinterpret_cast<const unsigned char*>(data.constData() + header);
    const qsizetype boxSize = data.size() - header;
    // The plaintext is the box minus its MAC; opening checks the MAC, so a wrong key or any
    // altered byte fails.
    QByteArray plain(boxSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const bool opened =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box, quint64(boxSize),
                                   nonce, reinterpret_cast<const unsigned char*>(key.constData())) == 0;
    // The name is sealed in with the secret, so a file copied over another's name does not open.
    const QByteArray expectedName = name.toUtf8() + '\0';
    std::optional<QString> result;
    if (opened && plain.startsWith(expectedName))
        result = QString::fromUtf8(plain.mid(expectedName.size()));
    else
        m_lastError = QStringLiteral("The stored password cannot be read; please enter it again.");
    // The decrypted bytes are wiped whether or not they matched.
    sodium_memzero(plain.data(), size_t(plain.size()));
    return result;
}

void TSecretStore::Write(const QString& name, const QString& secret)
{
    m_lastError.clear();
    m_usedKeyring = false;
    if (secret.isEmpty()) {
        Remove(name);
        return;
    }
    if (m_keyringOn) {
        QKeychain::WritePasswordJob job(KeyringService);
        job.setKey(name);
        job.setTextData(secret);
        QKeychain::Error error = QKeychain::NoError;
        if (RunJob(job, error) && error == QKeychain::NoError) {
            m_usedKeyring = true;
            QFile::remove(FileFor(name)); // an older copy in the file would outlive a change
            return;
        }
        m_keyringOn = false;
    }
    WriteFile(name, secret);
}

void TSecretStore::WriteFile(const QString& name, const QString& secret)
{
    if (sodium_init() < 0)
        throw ESettingsError(QStringLiteral("The password library could not be started."));
    // The folder is made owner-only (read, write, enter) before any file goes into it.
    if (!QDir().mkpath(m_folder) ||
        !QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw ESettingsError(
            QStringLiteral("Cannot create the folder %1 for stored passwords.").arg(m_folder));
    const QByteArray key = InstallationKey(true);

    QByteArray plain = name.toUtf8() + '\0' + secret.toUtf8();
    QByteArray data = FileMagic;
    // Layout: magic, nonce, then the box, which is the MAC followed by ciphertext as long as the
    // plaintext.
    data.resize(FileMagic.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    auto* nonce = reinterpret_cast<unsigned char*>(data.data() + FileMagic.size());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()), quint64(plain.size()),
                          nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(plain.data(), size_t(plain.size()));

    QSaveFile file(FileFor(name));
    if (!file.open(QIODevice::WriteOnly))
        throw ESettingsError(
            QStringLiteral("Cannot write to %1: %2").arg(file.fileName(), file.errorString()));
    // Permissions are restricted right after opening, before the sealed data is written.
    SetOwnerOnly(file);
    if (file.write(data) != data.size() || !file.commit())
        throw ESettingsError(
            QStringLiteral("Cannot write to %1: %2").arg(file.fileName(), file.errorString()));
}

void TSecretStore::Remove(const QString& name)
{
    if (m_keyringOn) {
        QKeychain::DeletePasswordJob job(KeyringService);
        job.setKey(name);
        QKeychain::Error error = QKeychain::NoError;
        // Keyring errors are ignored here, and the file copy is removed in every case.
        RunJob(job, error);
    }
    QFile::remove(FileFor(name));
}
