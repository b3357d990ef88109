/*
 * Seals correspondents' PDF passwords with libsodium's secretbox under one installation key, and
 * opens them again. The sealed text is the prefix followed by Base64 of a random nonce and then
 * the encrypted password with its MAC. Values without the prefix pass through unchanged. Key()
 * loads the key from the secret store, or creates it, and caches it in m_key, so Seal, Open and
 * ExportKey share one key. SealStoredPasswords rewrites clear ADDRESS_BOOK rows in one
 * transaction.
 */
#include "clients/PdfKeyCipher.h"

#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/settings/ESettingsError.h"
#include "core/settings/TSecretStore.h"

#include <sodium.h>

namespace {

QString NoKeyText()
{
    return QStringLiteral("The PDF passwords of this practice were sealed with a key this workstation does "
                          "not hold.\r\rCopy the practice's PDF password key to this workstation.");
}

} // namespace

TPdfKeyCipher::TPdfKeyCipher(TSecretStore& store) : m_store(store) {}

// The shortest sealed value is that of an empty password, which is 61 characters.
bool TPdfKeyCipher::IsSealed(const QString& stored)
{
    // A sealed value is longer than any password can be, so a password that happens to start like
    // one is still sealed.
    return stored.startsWith(QLatin1String(SealedPrefix)) && stored.size() >= SealedLength(0);
}

QString TPdfKeyCipher::Masked(const QString& stored)
{
    return stored.isEmpty() ? QString() : QString::fromLatin1(Mask);
}

// Base64 turns each started group of 3 bytes into 4 characters. For 10 characters: 24 + 16 + 10 =
// 50 bytes, and (50 + 2) / 3 * 4 = 68, plus the 5-character prefix gives 73.
int TPdfKeyCipher::SealedLength(int passwordLength)
{
    // Passwords are typed in the database's character set (ASCII): one byte a character.
    const int bytes = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + passwordLength;
    return int(qstrlen(SealedPrefix)) + (bytes + 2) / 3 * 4;
}

QByteArray TPdfKeyCipher::Key(bool create)
{
    if (!m_key.isEmpty())
        return m_key;
    if (sodium_init() < 0)
        throw ESettingsError(QStringLiteral("The encryption library could not be started."));
    const std::optional<QString> stored = m_store.Read(QLatin1String(SecretName));
    QByteArray key = stored ? QByteArray::fromHex(stored->toLatin1()) : QByteArray();
    // A stored value that does not decode to exactly crypto_secretbox_KEYBYTES bytes counts as no
    // key. With create set, a fresh random key then replaces it in the store.
    if (key.size() == int(crypto_secretbox_KEYBYTES)) {
        m_key = key;
        return m_key;
    }
    if (!create)
        return {};
    key.resize(crypto_secretbox_KEYBYTES);
    randombytes_buf(key.data(), size_t(key.size()));
    m_store.Write(QLatin1String(SecretName), QString::fromLatin1(key.toHex()));
    m_key = key;
    return m_key;
}

QString TPdfKeyCipher::Seal(const QString& password)
{
    if (password.isEmpty() || IsSealed(password))
        return password;
    const QByteArray key = Key(true);
    QByteArray plain = password.toUtf8();
    // The nonce comes first, and crypto_secretbox_easy writes the MAC and ciphertext right after
    // it. That is why the buffer holds nonce plus MAC plus password bytes.
    QByteArray data(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
                    Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(data.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()), quint64(plain.size()),
                          nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(plain.data(), size_t(plain.size()));
    return QString::fromLatin1(SealedPrefix) + QString::fromLatin1(data.toBase64());
}

std::optional<QString> TPdfKeyCipher::Open(const QString& stored)
{
    m_lastError.clear();
    if (!IsSealed(stored))
        return stored;
    const QByteArray data = QByteArray::fromBase64(stored.mid(int(qstrlen(SealedPrefix))).toLatin1(),
                                                   QByteArray::AbortOnBase64DecodingErrors);
    // The key is looked up before the length check, so a workstation without the key reports that
    // first, even for a damaged value. Key(false) never creates a key.
    const QByteArray key = Key(false);
    if (key.isEmpty()) {
        m_lastError = NoKeyText();
        return std::nullopt;
    }
    const qsizetype header = qsizetype(crypto_secretbox_NONCEBYTES);
    if (data.size() < header + qsizetype(crypto_secretbox_MACBYTES)) {
        m_lastError = QStringLiteral("The stored PDF password is damaged; please enter it again.");
        return std::nullopt;
    }
    QByteArray plain(data.size() - header - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(data.constData());
    // The ciphertext starts after the nonce and includes the MAC. A failure means either a
    // different key or altered data; both get the missing-key text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + header,
                                   quint64(data.size() - header), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0) {
        m_lastError = NoKeyText();
        return std::nullopt;
    }
    const QString password = QString::fromUtf8(plain);
    sodium_memzero(plain.data(), size_t(plain.size()));
    return password;
}

int TPdfKeyCipher::SealStoredPasswords(TConnection& db)
{
    TTransaction tr(db);
    int width = 0;
    {
        // Reads the declared length of ADDRESS_BOOK.PDF_KEY from the system tables. If the column
        // is not found, width stays 0 and nothing is sealed.
        TStatement column(
            tr,
            QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R "
                           "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                           "WHERE R.RDB$RELATION_NAME = 'ADDRESS_BOOK' AND R.RDB$FIELD_NAME = 'PDF_KEY'"));
        if (column.ExecuteAndFetch())
            width = column.Value(0).toInt();
    }
    if (width < SealedLength(MaxPasswordLength))
        return 0;
    // Every clear row is collected, and the reading statement closed, before any update runs in
    // the same transaction.
    QList<QPair<QVariant, QString>> clear;
    {
        TStatement rows(tr, QStringLiteral("SELECT ADDRESS_PK, PDF_KEY FROM ADDRESS_BOOK WHERE PDF_KEY <> '' "
                                           "AND PDF_KEY NOT STARTING WITH :PREFIX"));
        rows.Bind(QStringLiteral("PREFIX"), QString::fromLatin1(SealedPrefix));
        rows.Execute();
        while (rows.Next())
            clear << qMakePair(rows.Value(0), rows.Value(1).toString());
    }
    if (clear.isEmpty())
        return 0;
    TStatement update(tr, QStringLiteral("UPDATE ADDRESS_BOOK SET PDF_KEY = :PDF_KEY WHERE ADDRESS_PK = :K"));
    for (const auto& [key, password] : clear)
        update.Bind(QStringLiteral("PDF_KEY"), Seal(password)).Bind(QStringLiteral("K"), key).Execute();
    tr.Commit();
    return int(clear.size());
}

QString TPdfKeyCipher::ExportKey()
{
    return QString::fromLatin1(Key(true).toHex());
}

void TPdfKeyCipher::ImportKey(const QString& hexKey)
{
    const QByteArray key = QByteArray::fromHex(hexKey.trimmed().toLatin1());
    // QByteArray::fromHex skips characters that are not hex digits. So the key is encoded again
    // and compared with the trimmed, lower-cased input, and any stray character makes the two
    // differ.
    if (key.size() != int(crypto_secretbox_KEYBYTES) || key.toHex() != hexKey.trimmed().toLower().toLatin1())
        throw ESettingsError(QStringLiteral("This is not a PDF password key."));
    m_store.Write(QLatin1String(SecretName), QString::fromLatin1(key.toHex()));
    m_key = key;
}
