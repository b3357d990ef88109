#include "core/settings/ESettingsError.h"
#include "core/settings/Scramble.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSmtpPassword.h"
#include "core/settings/TSupervisorPassword.h"
#include "tests/core/settings/SettingsFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using SettingsFixtures::ReadBytes;
using SettingsFixtures::WriteBytes;

class TestSecrets : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    int m_next = 0;

    TSettingsFolders NewFolders()
    {
        return SettingsFixtures::FoldersIn(m_root.filePath(QString::number(++m_next)));
    }

private slots:
    void initTestCase()
    {
        // The file store is what this machine has; the keyring is the desktop's and not ours to test.
        qputenv("QUENVAR_NO_KEYRING", "1");
    }

    void scrambleRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::newRow("empty stays empty") << "" << 46499;
        QTest::newRow("password") << "Tr0ub4dor&3" << 46499;
        QTest::newRow("code-page characters") << QString::fromUtf8("pâss€word£") << 1;
        QTest::newRow("key zero") << "abc" << 0;
        QTest::newRow("longest key") << "abc" << 65535;
        QTest::newRow("long text") << QString(300, 'x') << 12345;
    }

    void scrambleRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        const QString scrambled = ScrambleText(text, quint16(key));
        QCOMPARE(scrambled.size(), text.size() * 2);
        QVERIFY(QRegularExpression("^[0-9A-F]*$").match(scrambled).hasMatch());
        QCOMPARE(UnscrambleText(scrambled, quint16(key)), text);
        if (!text.isEmpty())
            QVERIFY(!scrambled.contains(text));
    }

    // The walk itself: the first byte is XOR-ed with the key's high byte; each output byte is added.
    void scrambleWalk()
    {
        // key $0100: 'A' ^ $01 = $40; running $0140; 'B' ^ $01 = $43.
        QCOMPARE(ScrambleText("AB", 0x0100), QString("4043"));
        // Older installations wrote the raw bytes; they still read.
        QCOMPARE(UnscrambleText(QString::fromLatin1("\x40\x43"), 0x0100), QString("AB"));
    }

    void supervisorPassword()
    {
        const QString hash = TSupervisorPassword::Hash("s3cret!");
        QVERIFY(hash.startsWith("$argon2id$"));
        QVERIFY(!hash.contains("s3cret"));
        QVERIFY(TSupervisorPassword::Matches(hash, "s3cret!"));
        QVERIFY(!TSupervisorPassword::Matches(hash, "s3cret"));
        QVERIFY(TSupervisorPassword::Hash("s3cret!") != hash); // salted

        TSettings settings(NewFolders());
        QVERIFY(!TSupervisorPassword::IsSet(settings));
        QVERIFY(!TSupervisorPassword::Verify(settings, ""));
        QVERIFY(!TSupervisorPassword::Verify(settings, "anything"));

        // The installation's initial password until the practice sets its own.
        settings.WriteSecretText(Setting::InitialSerialNo, TSupervisorPassword::Hash("install"));
        QVERIFY(TSupervisorPassword::Verify(settings, "install"));
        TSupervisorPassword::Change(settings, "practice");
        QVERIFY(TSupervisorPassword::Verify(settings, "practice"));
        QVERIFY(!TSupervisorPassword::Verify(settings, "install"));
        QVERIFY_THROWS_EXCEPTION(ESettingsError, TSupervisorPassword::Change(settings, ""));

        // A password typed into the file in clear is no hash and opens nothing.
        settings.WriteSecretText(Setting::SerialNo, "practice");
        QVERIFY(!TSupervisorPassword::Verify(settings, "practice"));
    }

    void secretFileIsPrivateAndEncrypted()
    {
        const TSettingsFolders folders = NewFolders();
        TSettings settings(folders);
        TSecretStore store(settings);
        QVERIFY(!store.Read("smtp-password").has_value());
        // A change to the connection file that waits for the supervisor password is not saved with the key.
        settings.WriteText(Setting::ServerName, "PENDING");
        store.Write("smtp-password", "m@il-Pa55");
        QVERIFY(!store.UsedKeyring());

        const QString file = QDir(store.Folder()).filePath("smtp-password.secret");
        QCOMPARE(QFileInfo(file).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        QCOMPARE(QFileInfo(store.Folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QVERIFY(!ReadBytes(file).contains("m@il-Pa55"));
        // The installation key was made and kept in the connection file, and is not the secret.
        const QByteArray connection = ReadBytes(settings.FilePath(TSettingsFile::Connection));
        QVERIFY(connection.contains("SecretKey="));
        QVERIFY(!connection.contains("PENDING"));
        QVERIFY(!connection.contains("m@il-Pa55"));

        TSettings again(folders);
        TSecretStore reopened(again);
        QCOMPARE(reopened.Read("smtp-password"), std::optional<QString>("m@il-Pa55"));

        // Copied over another secret's name, the file does not open.
        QFile::copy(file, QDir(store.Folder()).filePath("other.secret"));
        QVERIFY(!reopened.Read("other").has_value());
        QVERIFY(!reopened.LastError().isEmpty());

        reopened.Write("smtp-password", "");
        QVERIFY(!QFileInfo::exists(file));
    }

    void anotherInstallationCannotRead()
    {
        const TSettingsFolders folders = NewFolders();
        TSettings settings(folders);
        TSecretStore store(settings);
        store.Write("smtp-password", "abc");
        QFile::remove(settings.FilePath(TSettingsFile::Connection));
        TSettings fresh(folders);
        TSecretStore other(fresh);
        QVERIFY(!other.Read("smtp-password").has_value());
        QVERIFY(!other.LastError().isEmpty());
    }

    // An older installation left the mail password scrambled in the shared practice settings: it is
    // still read, and the first save moves it out of them for good.
    void smtpPasswordLeavesThePracticeSettings()
    {
        const TSettingsFolders folders = NewFolders();
        const QString practice = QDir(folders.SettingsFolder).filePath("Quenvar5.ini");
        {
            QFile file(practice);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[SMTP]\r\nHost=mail.example.com\r\nPassword=" +
                       ScrambleText("old-pass", 46499).toLatin1() + "\r\nUserID=clinic\r\n");
        }
        TSettings settings(folders);
        TSecretStore store(settings);
        TSmtpPassword password(settings, store);
        QCOMPARE(password.Read(), QString("old-pass"));

        QVERIFY(password.MigrateLegacy());
        settings.Save(TSettingsFile::Practice);
        QCOMPARE(ReadBytes(practice), QByteArray("[SMTP]\r\nHost=mail.example.com\r\nUserID=clinic\r\n"));
        QCOMPARE(password.Read(), QString("old-pass"));

        password.Write("new-pass");
        settings.Save(TSettingsFile::Practice);
        QCOMPARE(TSmtpPassword(settings, store).Read(), QString("new-pass"));
        QDirIterator it(m_root.filePath(QString::number(m_next)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QByteArray bytes = ReadBytes(it.next());
            QVERIFY2(!bytes.contains("new-pass") && !bytes.contains("old-pass"), qPrintable(it.filePath()));
        }
    }
};

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_Secrets.moc"
