#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class TConnection;
class TSecretStore;

// The password that protects PDF documents e-mailed to a correspondent (ADDRESS_BOOK.PDF_KEY). The
// program needs it back to encrypt those documents, so it cannot be hashed: it is stored sealed with a
// key of the practice's installation, which lives in the secret store (never in code, never in the
// database beside what it protects). Screens and grids show it masked; exports and synchronisation
// carry the sealed text only.
class TPdfKeyCipher
{
public:
    // The name of the installation's key in the secret store.
    static constexpr const char* SecretName = "pdf-password-key";
    // Every sealed value starts so: a value without it is one stored before passwords were sealed.
    static constexpr const char* SealedPrefix = "QPK1:";
    // The longest password a correspondent can be given (what the dialog has always allowed).
    static constexpr int MaxPasswordLength = 10;
    // What screens show in place of a password.
    static constexpr const char* Mask = "********";

    explicit TPdfKeyCipher(TSecretStore& store);

    // The stored form of a password: empty stays empty, a sealed value stays as it is. The
    // installation's key is made on first use. Throws ESettingsError when the key cannot be kept.
    QString Seal(const QString& password);
    // The password in a stored value; a value stored before sealing is taken as it is. Nothing when
    // this installation's key does not open it (LastError() says why).
    std::optional<QString> Open(const QString& stored);
    QString LastError() const { return m_lastError; }

    static bool IsSealed(const QString& stored);
    // The mask for any password that is there, empty for none: the length is not given away.
    static QString Masked(const QString& stored);
    // Characters the sealed form of a password of that many characters takes.
    static int SealedLength(int passwordLength);

    // Seals every ADDRESS_BOOK password still stored in the clear; the number sealed. Does nothing
    // (0) while the column is too narrow for the sealed form (a database not yet updated).
    int SealStoredPasswords(TConnection& db);

    // The key as hex, for carrying it to another workstation of the practice; and taking it there.
    // Throws ESettingsError when the text is not a key.
    QString ExportKey();
    void ImportKey(const QString& hexKey);

private:
    QByteArray Key(bool create);

    TSecretStore& m_store;
    QByteArray m_key;
    QString m_lastError;
};
