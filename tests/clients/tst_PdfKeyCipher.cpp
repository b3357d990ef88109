#include "clients/PdfKeyCipher.h"
#include "core/settings/ESettingsError.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One workstation: its settings and its secret store, all below one folder.
struct TWorkstation
{
    explicit TWorkstation(const QString& base)
        : Folders{base, base + "/settings", base + "/data", {}, "tester"}, Settings(MakeFolders(Folders)),
          Store(Settings, TSecretStore::TKeyring::Off, base + "/secrets"), Cipher(Store)
    {
    }
    static const TSettingsFolders& MakeFolders(const TSettingsFolders& folders)
    {
        QDir().mkpath(folders.SettingsFolder);
        return folders;
    }
    TSettingsFolders Folders;
    TSettings Settings;
    TSecretStore Store;
    TPdfKeyCipher Cipher;
};

} // namespace

class TstPdfKeyCipher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("QUENVAR_NO_KEYRING", "1"); }
    void SealAndOpen_data();
    void SealAndOpen();
    void OnlyThePracticeKeyOpens();
    void OlderPasswordsAreSealedInTheDatabase();
};

void TstPdfKeyCipher::SealAndOpen_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("empty stays empty") << "";
    QTest::newRow("one character") << "x";
    QTest::newRow("longest") << "0123456789";
    QTest::newRow("looks like the prefix") << "QPK1";
}

void TstPdfKeyCipher::SealAndOpen()
{
    QFETCH(QString, password);
    QTemporaryDir dir;
    TWorkstation here(dir.path());
    const QString sealed = here.Cipher.Seal(password);
    QCOMPARE(here.Cipher.Open(sealed), std::optional<QString>(password));
    QCOMPARE(TPdfKeyCipher::Masked(sealed), password.isEmpty() ? QString() : QStringLiteral("********"));
    if (password.isEmpty()) {
        QVERIFY(sealed.isEmpty());
        return;
    }
    QVERIFY(TPdfKeyCipher::IsSealed(sealed));
    if (password.size() > 4)
        QVERIFY(!sealed.contains(password));
    QVERIFY(sealed.size() <= TPdfKeyCipher::SealedLength(TPdfKeyCipher::MaxPasswordLength));
    // A fresh nonce each time: equal passwords do not give equal stored values.
    QVERIFY(here.Cipher.Seal(password) != sealed);
    // Sealing a sealed value changes nothing.
    QCOMPARE(here.Cipher.Seal(sealed), sealed);
    // The key is the store's; it is not in the settings files in the clear beside the data.
    QVERIFY(here.Store.Read(TPdfKeyCipher::SecretName).has_value());
}

void TstPdfKeyCipher::OnlyThePracticeKeyOpens()
{
    QTemporaryDir dir;
    TWorkstation first(dir.filePath("first"));
    TWorkstation second(dir.filePath("second"));
    const QString sealed = first.Cipher.Seal("secret");
    QVERIFY(!second.Cipher.Open(sealed).has_value());
    QVERIFY(!second.Cipher.LastError().isEmpty());
    // A value stored before passwords were sealed reads as it is.
    QCOMPARE(second.Cipher.Open("legacy"), std::optional<QString>("legacy"));
    // Damaged text does not open and does not crash.
    QVERIFY(!first.Cipher.Open(QString(TPdfKeyCipher::SealedPrefix) + QString(60, '!')).has_value());
    QVERIFY(!first.Cipher.Open(QString(TPdfKeyCipher::SealedPrefix) + QString(64, 'A')).has_value());
    // A password that merely starts like a sealed value is sealed all the same.
    const QString lookalike = first.Cipher.Seal("QPK1:abcde");
    QVERIFY(lookalike != "QPK1:abcde");
    QCOMPARE(first.Cipher.Open(lookalike), std::optional<QString>("QPK1:abcde"));

    // The practice's key carried to the second workstation opens what the first sealed.
    TWorkstation third(dir.filePath("third"));
    QVERIFY_THROWS_EXCEPTION(ESettingsError, third.Cipher.ImportKey("not a key"));
    third.Cipher.ImportKey(first.Cipher.ExportKey());
    QCOMPARE(third.Cipher.Open(sealed), std::optional<QString>("secret"));
}

void TstPdfKeyCipher::OlderPasswordsAreSealedInTheDatabase()
{
    QTemporaryDir dir;
    TWorkstation here(dir.path());
    TTestDatabase database;
    TConnection& db = database.Db();
    TestSql::Exec(db,
                  "INSERT INTO ADDRESS_BOOK (ADDRESS_PK, FAMILY_NAME, PDF_KEY) VALUES (1, 'Plain', 'abc')");
    TestSql::Exec(db, "INSERT INTO ADDRESS_BOOK (ADDRESS_PK, FAMILY_NAME, PDF_KEY) VALUES (2, 'None', NULL)");
    const QString sealed = here.Cipher.Seal("def");
    TestSql::Exec(db, "INSERT INTO ADDRESS_BOOK (ADDRESS_PK, FAMILY_NAME, PDF_KEY) VALUES (3, 'Sealed', :S)",
                  {{"S", sealed}});

    QCOMPARE(here.Cipher.SealStoredPasswords(db), 1);
    const QString first =
        TestSql::Scalar(db, "SELECT PDF_KEY FROM ADDRESS_BOOK WHERE ADDRESS_PK = 1").toString();
    QVERIFY(TPdfKeyCipher::IsSealed(first));
    QCOMPARE(here.Cipher.Open(first), std::optional<QString>("abc"));
    QVERIFY(TestSql::Scalar(db, "SELECT PDF_KEY FROM ADDRESS_BOOK WHERE ADDRESS_PK = 2").isNull());
    QCOMPARE(TestSql::Scalar(db, "SELECT PDF_KEY FROM ADDRESS_BOOK WHERE ADDRESS_PK = 3").toString(), sealed);
    QCOMPARE(here.Cipher.SealStoredPasswords(db), 0);

    // A database whose column still has the old width keeps its values until it is updated.
    TestSql::Exec(db, "DELETE FROM ADDRESS_BOOK");
    TestSql::Exec(db, "ALTER TABLE ADDRESS_BOOK DROP PDF_KEY");
    TestSql::Exec(db, "ALTER TABLE ADDRESS_BOOK ADD PDF_KEY VARCHAR(10)");
    TestSql::Exec(db, "INSERT INTO ADDRESS_BOOK (ADDRESS_PK, FAMILY_NAME, PDF_KEY) VALUES (4, 'Old', 'abc')");
    QCOMPARE(here.Cipher.SealStoredPasswords(db), 0);
    QCOMPARE(TestSql::Scalar(db, "SELECT PDF_KEY FROM ADDRESS_BOOK").toString(), QStringLiteral("abc"));
}

QTEST_GUILESS_MAIN(TstPdfKeyCipher)
#include "tst_PdfKeyCipher.moc"
