/*
 * Tests that copy the practice settings file to and from table INI as a text image, so a save on
 * one workstation can be loaded on another with identical bytes. Encoding and decoding are checked
 * on their own, then through real connections with UTF8 and ASCII character sets. Further tests
 * cover empty, older and damaged images, and the PROGRAM_DEFAULTS row built from the settings. The
 * last test saves everything with both passwords set and scans the files, table INI, the statement
 * monitor and the message log for any trace of either password. The helpers in the anonymous
 * namespace read table INI directly, each in its own transaction.
 */
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/settings/ESettingsError.h"
#include "core/settings/ProgramDefaults.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsImage.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSmtpPassword.h"
#include "core/settings/TSupervisorPassword.h"
#include "tests/core/settings/SettingsFixtures.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QTest>

using SettingsFixtures::ReadBytes;
using SettingsFixtures::WriteBytes;

namespace {

// The table comes with the schema; made here only when a template predates it.
void EnsureIniTable(TConnection& db)
{
    TTransaction tr(db);
    // The relation name in the system catalogue is compared in upper case.
    TStatement exists(tr, "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'INI'");
    const bool found = exists.ExecuteAndFetch();
    // The cursor is closed and the read committed before any CREATE, so the check and the creation
    // run as separate steps.
    exists.CloseCursor();
    tr.Commit();
    if (!found)
        db.ExecuteImmediate("CREATE TABLE INI (PROGRAM_NAME VARCHAR(30) NOT NULL PRIMARY KEY, "
                            "INI_FILE BLOB SUB_TYPE TEXT)");
}

// Returns a null QVariant when no QUENVAR5 row exists.
QVariant StoredImage(TConnection& db)
{
    TTransaction tr(db);
    TStatement query(tr, "SELECT INI_FILE FROM INI WHERE PROGRAM_NAME = 'QUENVAR5'");
    QVariant value;
    if (query.ExecuteAndFetch())
        value = query.Value(0);
    query.CloseCursor();
    tr.Commit();
    return value;
}

// Counts every row, so a save that added a row instead of replacing one would show here.
int ImageRows(TConnection& db)
{
    TTransaction tr(db);
    TStatement query(tr, "SELECT COUNT(*) FROM INI");
    query.ExecuteAndFetch();
    const int rows = query.Value(0).toInt();
    query.CloseCursor();
    tr.Commit();
    return rows;
}

// Holds a comment line, a blank line, single non-ASCII bytes, and a value containing both '=' and
// '%'. This exercises the image's escapes and the file's key=value split.
const QByteArray PracticeFile =
    "; Practice settings\r\n"
    "[Options]\r\n"
    "PayTo=Please make your cheque payable to Caf\xE9 Audiology \x96 \xA3 only\r\n"
    "MaxWorkAreas=6\r\n"
    "Query=A=1 %20 100%\r\n"
    "\r\n"
    "[Practice]\r\n"
    "TradingName=\x93The Ear Clinic\x94 \x80\r\n";

} // namespace

class TestSettingsImage : public QObject
{
    Q_OBJECT

private:
private slots:
    // Keeps secrets in the file store for every test here.
    void initTestCase() { qputenv("QUENVAR_NO_KEYRING", "1"); }

    void encodingIsAsciiAndExact()
    {
        QByteArray every;
        // All 256 byte values, so every escape the encoder makes is exercised.
        for (int b = 0; b < 256; ++b)
            every.append(char(b));
        const QString image = EncodeSettingsImage(every);
        for (QChar c : image)
            QVERIFY(c.unicode() < 0x80);
        QByteArray back;
        QVERIFY(DecodeSettingsImage(image, back));
        QCOMPARE(back, every);

        // An image without the marker is the file's own text, as older installations stored it.
        QVERIFY(DecodeSettingsImage(QString::fromUtf8("[Practice]\r\nTradingName=Café\r\n"), back));
        QCOMPARE(back, QByteArray("[Practice]\r\nTradingName=Caf\xE9\r\n"));
        // Damaged escapes are refused.
        QVERIFY(!DecodeSettingsImage(EncodeSettingsImage("a%b").replace("%25", "%"), back));
    }

    // Saved on one workstation, loaded on another, byte for byte; also through an ASCII connection.
    void roundTripThroughTheDatabase_data()
    {
        QTest::addColumn<QString>("charset");
        QTest::newRow("UTF8 connection") << "UTF8";
        QTest::newRow("ASCII connection") << "ASCII";
    }

    void roundTripThroughTheDatabase()
    {
        QFETCH(QString, charset);
        TTestDatabase test;
        EnsureIniTable(test.Db());
        TConnectionParams params = test.Params();
        // Only this connection uses the row's character set; the second connection comes from the
        // fixture's defaults.
        params.Charset = charset;
        TConnection db(params);
        db.Open();

        const TSettingsFolders first = SettingsFixtures::FoldersIn(test.TempDir() + "/first");
        WriteBytes(QDir(first.SettingsFolder).filePath("Quenvar5.ini"), PracticeFile);
        TSettings firstSettings(first);
        SaveSettingsImage(db, firstSettings);
        QCOMPARE(ImageRows(db), 1);

        // A second save replaces the row rather than adding one.
        firstSettings.WriteInteger(Setting::MaxWorkAreas, 8);
        SaveSettingsImage(db, firstSettings);
        QCOMPARE(ImageRows(db), 1);
        const QByteArray saved = ReadBytes(firstSettings.FilePath(TSettingsFile::Practice));
        QVERIFY(saved.contains("MaxWorkAreas=8\r\n"));

        const TSettingsFolders second = SettingsFixtures::FoldersIn(test.TempDir() + "/second");
        // The second workstation starts with a different local value, so the load is visible.
        WriteBytes(QDir(second.SettingsFolder).filePath("Quenvar5.ini"), "[Options]\r\nMaxWorkAreas=3\r\n");
        TSettings secondSettings(second);
        QCOMPARE(secondSettings.ReadInteger(Setting::MaxWorkAreas), 3);
        auto other = test.OpenSecond();
        // Loading writes the stored bytes over the local file and refreshes the same TSettings,
        // which reads 8 straight after.
        QVERIFY(LoadSettingsImage(*other, secondSettings));
        QCOMPARE(ReadBytes(secondSettings.FilePath(TSettingsFile::Practice)), saved);
        QCOMPARE(secondSettings.ReadInteger(Setting::MaxWorkAreas), 8);
        QCOMPARE(secondSettings.ReadText(Setting::TradingName), QString::fromUtf8("“The Ear Clinic” €"));
        other->Close();
        db.Close();
    }

    void emptyTableKeepsTheLocalFile()
    {
        TTestDatabase test;
        EnsureIniTable(test.Db());
        const TSettingsFolders folders = SettingsFixtures::FoldersIn(test.TempDir());
        const QString local = QDir(folders.SettingsFolder).filePath("Quenvar5.ini");
        WriteBytes(local, PracticeFile);
        TSettings settings(folders);
        QVERIFY(!LoadSettingsImage(test.Db(), settings));
        QCOMPARE(ReadBytes(local), PracticeFile);

        // No local file either: every setting has its default.
        QFile::remove(local);
        // The TSettings still held the removed file's contents, so it is reloaded before the
        // defaults can show.
        settings.Reload(TSettingsFile::Practice);
        QVERIFY(!LoadSettingsImage(test.Db(), settings));
        QCOMPARE(settings.ReadInteger(Setting::MaxWorkAreas), 5);
        // Nothing to store without a file: the image is not replaced by an empty one.
        QVERIFY_THROWS_EXCEPTION(ESettingsError, SaveSettingsImage(test.Db(), settings));
        QCOMPARE(ImageRows(test.Db()), 0);
    }

    void olderAndDamagedImages()
    {
        TTestDatabase test;
        EnsureIniTable(test.Db());
        const TSettingsFolders folders = SettingsFixtures::FoldersIn(test.TempDir());
        const QString local = QDir(folders.SettingsFolder).filePath("Quenvar5.ini");
        WriteBytes(local, "[Options]\r\nMaxWorkAreas=4\r\n");
        TSettings settings(folders);
        // Replaces the whole table with a single QUENVAR5 row holding the given text.
        const auto store = [&](const QString& image) {
            TTransaction tr(test.Db());
            TStatement(tr, "DELETE FROM INI").Execute();
            TStatement insert(tr, "INSERT INTO INI (PROGRAM_NAME, INI_FILE) VALUES ('QUENVAR5', :IMAGE)");
            insert.SetParam("IMAGE", image);
            insert.Execute();
            tr.Commit();
        };

        // An older image with no marker, stored as text. Written locally, ë becomes the single
        // byte \xEB.
        store(QString::fromUtf8("[Practice]\r\nTradingName=Zoë's\r\n"));
        QVERIFY(LoadSettingsImage(test.Db(), settings));
        QCOMPARE(ReadBytes(local), QByteArray("[Practice]\r\nTradingName=Zo\xEB's\r\n"));

        // The local file is reset so each damaged load can be checked against it.
        WriteBytes(local, "[Options]\r\nMaxWorkAreas=4\r\n");
        // The three damaged images: an escape that is not hex, an image cut short by one
        // character, and non-ASCII text after the encoded part.
        for (const QString& damaged :
             {EncodeSettingsImage("[Options]\r\nPayTo=100%\r\n").replace("%25", "%G5"),
              EncodeSettingsImage("[Options]\r\nPayTo=100%").chopped(1),
              EncodeSettingsImage("[Options]\r\n") + QString::fromUtf8("PayTo=é")}) {
            store(damaged);
            QVERIFY_THROWS_EXCEPTION(ESettingsError, LoadSettingsImage(test.Db(), settings));
            // A refused load leaves the local file exactly as it was.
            QCOMPARE(ReadBytes(local), QByteArray("[Options]\r\nMaxWorkAreas=4\r\n"));
        }
    }

    void programDefaultsKeepTheLastBackup()
    {
        TTestDatabase test;
        TConnection& db = test.Db();
        // Set before the rewrite; it must survive, because the settings do not carry it.
        const QDateTime backup(QDate(2024, 3, 4), QTime(5, 6, 7));
        {
            TTransaction tr(db);
            TStatement(tr, "DELETE FROM PROGRAM_DEFAULTS").Execute();
            TStatement insert(tr, "INSERT INTO PROGRAM_DEFAULTS (PRIMARY_KEY, LAST_BACKUP) VALUES (1, :B)");
            insert.SetParam("B", backup);
            insert.Execute();
            tr.Commit();
        }
        const TSettingsFolders folders = SettingsFixtures::FoldersIn(test.TempDir());
        TSettings settings(folders);
        settings.WriteText(Setting::MinorCSPID, "1234");
        settings.WriteBool(Setting::UseLetterhead, true);
        settings.WriteInteger(Setting::LabelsAcross, 2);
        RewriteProgramDefaults(db, TProgramDefaults::FromSettings(settings));
        // A second rewrite must still leave one row, as the Next check below shows.
        RewriteProgramDefaults(db, TProgramDefaults::FromSettings(settings));

        TTransaction tr(db);
        TStatement query(tr,
                         "SELECT PRIMARY_KEY, MINOR_CSID, USE_LETTERHEAD, LETTERHEAD_HEIGHT, LABELS_ACROSS, "
                         "LABELS_DOWN, LABELS_TOP_MARGIN, LAST_BACKUP FROM PROGRAM_DEFAULTS");
        QVERIFY(query.ExecuteAndFetch());
        QCOMPARE(query.Value("PRIMARY_KEY").toInt(), 1);
        QCOMPARE(query.Value("MINOR_CSID").toString(), QString("1234"));
        // The boolean is stored as "T".
        QCOMPARE(query.Value("USE_LETTERHEAD").toString(), QString("T"));
        // LETTERHEAD_HEIGHT, LABELS_DOWN and LABELS_TOP_MARGIN were not written above, so these
        // values come from the settings' defaults; 8 labels down matches the registry.
        QCOMPARE(query.Value("LETTERHEAD_HEIGHT").toInt(), 25);
        QCOMPARE(query.Value("LABELS_ACROSS").toInt(), 2);
        QCOMPARE(query.Value("LABELS_DOWN").toInt(), 8);
        QCOMPARE(query.Value("LABELS_TOP_MARGIN").toInt(), 5);
        QCOMPARE(query.Value("LAST_BACKUP").toDateTime(), backup);
        QVERIFY(!query.Next());
        query.CloseCursor();
        tr.Commit();
    }

    // Saving the options with a mail password and a supervisor password leaves neither in any file, in
    // table INI, in the statement monitor or in the program's log.
    void noSecretAnywhere()
    {
        // Messages may come from the keyring's own threads.
        static QMutex loggedLock;
        // Static because qInstallMessageHandler takes a plain function pointer, and only a lambda
        // with no captures converts to one.
        static QStringList logged;
        // Statics outlive the test, so anything kept from an earlier run is cleared.
        logged.clear();
        const auto previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                const QMutexLocker locker(&loggedLock);
                logged.append(text);
            });

        TTestDatabase test;
        EnsureIniTable(test.Db());
        QStringList monitored;
        // Every statement's text and parameters are kept for the secret scan.
        test.Db().SetMonitor([&](const TMonitorEvent& event) { monitored << event.Text << event.Params; });
        // The connection outlives `monitored` and reports its closing too.
        const auto unhook = qScopeGuard([&] { test.Db().SetMonitor({}); });

        const QString mailPassword = "Mail-Secret-7731";
        const QString supervisorPassword = "Super-Secret-4417";
        const TSettingsFolders folders = SettingsFixtures::FoldersIn(test.TempDir() + "/ws");
        TSettings settings(folders);
        // The secret folder lies under the ws folder, so the file scan below covers it.
        TSecretStore store(settings, TSecretStore::TKeyring::Auto, test.TempDir() + "/ws/data/secrets");

        settings.WriteText(Setting::SmtpHost, "mail.example.com");
        settings.WriteText(Setting::SmtpUserID, "clinic");
        TSmtpPassword(settings, store).Write(mailPassword);
        TSupervisorPassword::Change(settings, supervisorPassword);
        settings.WriteBool(Setting::UseCVP, true);
        // All three files are saved, so their contents on disk are part of the scan.
        settings.Save(TSettingsFile::Connection);
        settings.Save(TSettingsFile::Practice);
        settings.Save(TSettingsFile::Profile);
        RewriteProgramDefaults(test.Db(), TProgramDefaults::FromSettings(settings));
        SaveSettingsImage(test.Db(), settings);
        // The previous handler is restored once the saving is done, so only messages from the
        // writes and saves above are collected.
        qInstallMessageHandler(previous);

        // Both still work.
        TSettings reread(folders);
        // Fresh objects read everything back from disk, which shows that both passwords were kept,
        // just not in the clear.
        TSecretStore rereadStore(reread, TSecretStore::TKeyring::Auto, test.TempDir() + "/ws/data/secrets");
        QCOMPARE(TSmtpPassword(reread, rereadStore).Read(), mailPassword);
        QVERIFY(TSupervisorPassword::Verify(reread, supervisorPassword));

        const QString image = StoredImage(test.Db()).toString();
        QVERIFY(image.contains("UseCVP=1"));
        // The supervisor password is present in the image only as its argon2id hash under
        // SerialNo.
        QVERIFY(image.contains("SerialNo=$argon2id$"));
        // Not even scrambled: the scramble is no protection from anyone who has the program.
        QVERIFY(!image.contains("Password=", Qt::CaseInsensitive));
        for (const QString& secret : {mailPassword, supervisorPassword}) {
            QVERIFY2(!image.contains(secret), "in table INI");
            // The hex form is checked too, in either case.
            QVERIFY2(!image.contains(secret.toUtf8().toHex(), Qt::CaseInsensitive), "hex in table INI");
            QVERIFY2(!logged.join('\n').contains(secret), "in the log");
            QVERIFY2(!monitored.join('\n').contains(secret), "in the statement monitor");
            // Hidden files are included in the scan.
            QDirIterator files(test.TempDir() + "/ws", QDir::Files | QDir::Hidden,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QByteArray bytes = ReadBytes(files.next());
                QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(files.filePath()));
                // The bytes are lowered because toHex produces lower-case digits, so hex in either
                // case is caught.
                QVERIFY2(!bytes.toLower().contains(secret.toUtf8().toHex()), qPrintable(files.filePath()));
            }
        }
        // Shows the monitor did see statements, so its empty-of-secrets check above was not
        // vacuous.
        QVERIFY(!monitored.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsImage)
#include "tst_SettingsImage.moc"
