/*
 * Tests TClientArchive, which writes every dataset row belonging to one client as an XML data
 * packet inside a zip file. init gives each test a fresh database and a scratch folder with tmp,
 * archive and settings subfolders, and points TMPDIR at scratch/tmp so stray temporary files show
 * up. cleanup restores TMPDIR. Each archive is read back with TZipReader and TDataPacketReader.
 * TRecordingMessenger records wait-window, busy and progress events in order, so every test can
 * require that the run ended with the window closed, progress reset and the busy state off,
 * whether it succeeded or stopped.
 */
#include "core/db/TConnection.h"
#include "core/db/TDecimal.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/routines/TClientArchive.h"
#include "core/routines/TDataPacketReader.h"
#include "platform/ZipReader.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

namespace {

// Records what the archive does to the cursor, the progress bar and the wait window, in order.
class TRecordingMessenger : public TScriptedMessenger
{
public:
    QStringList Events;

    // Reset appears as "progress 0/0", which EndedCleanly expects.
    void Progress(int position, int maximum) override
    {
        Events << QString("progress %1/%2").arg(position).arg(maximum);
    }
    void SetBusy(bool busy) override { Events << (busy ? "busy" : "not busy"); }
    // Wraps the scripted wait window so that its destruction, the moment the archive lets it go,
    // is recorded among the other events. SetText is only forwarded.
    std::unique_ptr<TWaitWindow> OpenWaitWindow(const QString& text) override
    {
        struct TClosing : TWaitWindow
        {
            std::unique_ptr<TWaitWindow> Inner;
            QStringList* Events;
            void SetText(const QString& text) override { Inner->SetText(text); }
            // Writes through a pointer into the messenger, which outlives the archive call in
            // every test.
            ~TClosing() override { *Events << "wait closed"; }
        };
        Events << "wait " + text;
        auto window = std::make_unique<TClosing>();
        window->Inner = TScriptedMessenger::OpenWaitWindow(text);
        window->Events = &Events;
        return window;
    }
    // The last steps of every archive, however it ended.
    bool EndedCleanly() const
    {
        // Compares the last three events, so the close must come before the progress reset, which
        // must come before not busy.
        return Events.mid(Events.size() - 3) == QStringList{"wait closed", "progress 0/0", "not busy"};
    }
};

// Binds the values in the order of the statement's parameter names, fetches the RETURNING key if a
// row comes back, and commits in its own transaction so the archive's reads see the row.
QVariant Insert(TConnection& db, const QString& sql, const QVariantList& values)
{
    TTransaction tr(db);
    TStatement insert(tr, sql);
    for (int i = 0; i < values.size(); ++i)
        insert.Bind(insert.ParamNames().at(i), values.at(i));
    QVariant key;
    if (insert.ExecuteAndFetch())
        key = insert.Value(0);
    tr.Commit();
    return key;
}

qint64 AddClient(TConnection& db, const QString& family, const QString& given)
{
    return Insert(db, "INSERT INTO CLIENTS (FAMILY_NAME, GIVEN_NAME) VALUES (:F, :G) RETURNING CLIENT_PK",
                  {family, given})
        .toLongLong();
}

void AddNote(TConnection& db, qint64 client, const QString& text)
{
    Insert(db, "INSERT INTO NOTES (CLIENT_PK, NOTE) VALUES (:C, :N) RETURNING NOTE_PK", {client, text});
}

TDataPacket Packet(const QString& zipFile, const QString& entry)
{
    return TDataPacketReader::Read(TZipReader(zipFile).Read(entry));
}

// Sorted, so comparisons do not depend on the order in which rows were written.
QStringList Column(const TDataPacket& packet, const QString& name)
{
    QStringList values;
    for (const QVector<QVariant>& row : packet.Rows)
        values << row.at(packet.FieldIndex(name)).toString();
    values.sort();
    return values;
}

// Returns an empty array if the file cannot be opened, which makes the comparisons fail instead of
// throwing.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstClientArchive : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TTestDatabase> m_test;
    std::unique_ptr<QTemporaryDir> m_scratch;
    QByteArray m_savedTmp;

    QString Scratch(const QString& name) const { return m_scratch->filePath(name); }
    // The shared temporary folder of this test: it must be as empty afterwards as before.
    QStringList TempLeftovers() const
    {
        return QDir(Scratch("tmp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }

private slots:
    // Qt runs this before every test function, so no archive, database row or environment change
    // carries over between tests.
    void init()
    {
        m_test = std::make_unique<TTestDatabase>();
        m_scratch = std::make_unique<QTemporaryDir>();
        QDir(m_scratch->path()).mkpath("tmp");
        QDir(m_scratch->path()).mkpath("archive");
        QDir(m_scratch->path()).mkpath("settings");
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(Scratch("tmp")));
    }
    // qgetenv returns a null array when the variable was unset, which is told apart from one set
    // to empty. The original state is restored exactly.
    void cleanup()
    {
        if (m_savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmp);
        m_test.reset();
        m_scratch.reset();
    }

    // Only the letters and digits of the list name are kept, followed by the client key and .zip.
    // For example, "O'Neill-Smith, Zoë" with 12 gives "ONeillSmithZo12.zip", and a name with none
    // gives "12.zip".
    void ArchiveName_data()
    {
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters of the name") << "Smith, John"
                                             << "SmithJohn12.zip";
        QTest::newRow("accents and punctuation dropped")
            << QString::fromUtf8("O'Neill-Smith, Zoë") << "ONeillSmithZo12.zip";
        QTest::newRow("no letters or digits") << "-, !"
                                              << "12.zip";
        QTest::newRow("digits kept") << "Smith 2nd, John"
                                     << "Smith2ndJohn12.zip";
    }
    void ArchiveName()
    {
        QFETCH(QString, listName);
        QFETCH(QString, expected);
        QCOMPARE(TClientArchive::ArchiveName(listName, 12), expected);
    }

    void WritesEveryTableOfTheClient_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("namePart");
        QTest::newRow("ordinary name") << "O'Neill-Smith" << QString::fromUtf8("Zoë") << "ONeillSmithZo";
        QTest::newRow("no letters or digits") << "-"
                                              << "!"
                                              << "";
    }
    void WritesEveryTableOfTheClient()
    {
        QFETCH(QString, family);
        QFETCH(QString, given);
        QFETCH(QString, namePart);
        TConnection& db = m_test->Db();
        const qint64 client = AddClient(db, family, given);
        // A second client with its own note must not appear in the archive.
        const qint64 other = AddClient(db, "Other", "Person");
        AddNote(db, client, "First note");
        AddNote(db, client, "Second note\r\nspans two lines");
        AddNote(db, other, "Not this client's");
        // Binary bytes, including a zero byte and CR LF, must come back from the packet unchanged.
        const QByteArray scan("\x89PNG\r\n\x1a\n\x00\x01", 10);
        Insert(db, "INSERT INTO DOCUMENTS (CLIENT_PK, DOCUMENT) VALUES (:C, :D) RETURNING DOCUMENT_PK",
               {client, scan});
        // The returned report key links the REPORTS_PTA row to this report.
        const QVariant report =
            Insert(db, "INSERT INTO REPORTS (CLIENT_PK, PRACTITIONER_PK) VALUES (:C, 1) RETURNING REPORT_PK",
                   {client});
        Insert(db,
               "INSERT INTO REPORTS_PTA (REPORT_PK, CLIENT_PK, PERCENT_LOSS) VALUES (:R, :C, 12.5) "
               "RETURNING REPORT_PK",
               {report, client});

        TRecordingMessenger messenger;
        TMessengerScope scope(messenger);
        const TClientArchive::TResult result =
            TClientArchive(db, Scratch("archive"), Scratch("settings")).BackupClientData(client);

        // For the row with no letters or digits, the name is just the key plus .zip.
        const QString zipName = namePart + QString::number(client) + ".zip";
        QCOMPARE(result.ClientPk, client);
        QCOMPARE(result.ListName, family + ", " + given);
        QCOMPARE(result.ArchiveFile, QDir(Scratch("archive")).filePath(zipName));
        QCOMPARE(QDir(Scratch("archive")).entryList(QDir::Files), QStringList{zipName});
        QCOMPARE(TempLeftovers(), QStringList());

        QStringList expectedEntries;
        // DatasetNames fixes both the count and the order of the zip entries.
        for (const QString& dataset : TClientArchive::DatasetNames())
            expectedEntries << dataset + ".XML";
        QCOMPARE(expectedEntries.first(), QString("Clients.XML"));
        QCOMPARE(expectedEntries.size(), 16);
        QCOMPARE(TZipReader(result.ArchiveFile).EntryNames(), expectedEntries);
        // Deflate: the method field of the first local header.
        const QByteArray zipBytes = ReadAll(result.ArchiveFile);
        QCOMPARE(zipBytes.left(4), QByteArray("PK\x03\x04"));
        // The shift binds tighter than |, so this reads the two bytes as a little-endian number; 8
        // is deflate.
        QCOMPARE(int(uchar(zipBytes.at(8))) | int(uchar(zipBytes.at(9))) << 8, 8);

        const TDataPacket clients = Packet(result.ArchiveFile, "Clients.XML");
        QCOMPARE(clients.Name, QString("Clients"));
        QCOMPARE(Column(clients, "CLIENT_PK"), QStringList{QString::number(client)});
        QCOMPARE(Column(clients, "FAMILY_NAME"), QStringList{family});
        QCOMPARE(Column(Packet(result.ArchiveFile, "Notes.XML"), "NOTE"),
                 (QStringList{"First note", "Second note\r\nspans two lines"}));
        const TDataPacket documents = Packet(result.ArchiveFile, "Documents.XML");
        QCOMPARE(documents.Rows.size(), 1);
        QCOMPARE(documents.Rows.at(0).at(documents.FieldIndex("DOCUMENT")).toByteArray(), scan);
        const TDataPacket pta = Packet(result.ArchiveFile, "Reports_PTA.XML");
        QCOMPARE(pta.Rows.size(), 1);
        // 12.5 comes back as the decimal with unscaled value 125 and scale 1.
        QCOMPARE(pta.Rows.at(0).at(pta.FieldIndex("PERCENT_LOSS")).value<TDecimal>(), TDecimal(125, 1));
        const TDataPacket claims = Packet(result.ArchiveFile, "Claims.XML");
        // A dataset with no rows for the client still writes its field definitions.
        QVERIFY(claims.Rows.isEmpty());
        QVERIFY(claims.FieldIndex("CLAIM_PK") >= 0);

        QCOMPARE(messenger.Events.first(), QString("wait Archiving client Data..."));
        QCOMPARE(messenger.Events.at(1), QString("busy"));
        QVERIFY(messenger.Events.contains("progress 16/16"));
        QVERIFY2(messenger.EndedCleanly(), qPrintable(messenger.Events.join(", ")));
        // No answers are left over, so no question was asked on a first archive.
        QCOMPARE(messenger.PendingAnswers(), 0);
    }

    void ArchivedBefore_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("otherCase");
        QTest::newRow("continue replaces it") << "&Continue" << false;
        QTest::newRow("cancel keeps it") << "&Cancel" << false;
        QTest::newRow("continue replaces one named in other case") << "&Continue" << true;
    }
    void ArchivedBefore()
    {
        QFETCH(QString, answer);
        QFETCH(bool, otherCase);
        TConnection& db = m_test->Db();
        const qint64 client = AddClient(db, "Smith", "John");
        AddNote(db, client, "Before");
        // The same archive object is used for both runs, so the second one meets the file the
        // first wrote.
        TClientArchive archive(db, Scratch("archive"), Scratch("settings"));
        QString earlier;
        {
            TRecordingMessenger first;
            TMessengerScope scope(first);
            earlier = archive.BackupClientData(client).ArchiveFile;
        }
        if (otherCase) {
            // An upper-cased file name checks that an earlier archive is found regardless of case,
            // and that Continue rewrites that same file instead of adding a second one.
            const QString renamed =
                QDir(Scratch("archive")).filePath(QFileInfo(earlier).fileName().toUpper());
            QVERIFY(QFile::rename(earlier, renamed));
            earlier = renamed;
        }
        const QByteArray before = ReadAll(earlier);
        AddNote(db, client, "After");

        TRecordingMessenger messenger;
        TMessengerScope scope(messenger);
        // Queues the button to press when the question comes.
        messenger.Press(answer);
        bool cancelled = false;
        try {
            // Continue returns the earlier path. Cancel throws ESilentAbort before the comparison
            // runs.
            QCOMPARE(archive.BackupClientData(client).ArchiveFile, earlier);
        } catch (const ESilentAbort&) {
            cancelled = true;
        }
        QCOMPARE(cancelled, answer == "&Cancel");
        QCOMPARE(messenger.Records().size(), 2); // the wait window and the question
        QCOMPARE(messenger.Records().at(1).What, TScriptedMessenger::TWhat::Choice);
        QCOMPARE(messenger.Records().at(1).Text, QString("Data for this client has already been archived!"));
        QCOMPARE(messenger.Records().at(1).Buttons, QString("&Continue;&Cancel"));
        QVERIFY2(messenger.EndedCleanly(), qPrintable(messenger.Events.join(", ")));
        // Either way, exactly one file remains.
        QCOMPARE(QDir(Scratch("archive")).entryList(QDir::Files), QStringList{QFileInfo(earlier).fileName()});
        QCOMPARE(TempLeftovers(), QStringList());
        // Cancel leaves the bytes untouched. Continue rewrites the file, so the note added after
        // the first run is now in it.
        if (cancelled)
            QCOMPARE(ReadAll(earlier), before);
        else
            QCOMPARE(Column(Packet(earlier, "Notes.XML"), "NOTE"), (QStringList{"After", "Before"}));
    }

    // A missing or empty archive folder falls back to "Client Archive" under the settings folder.
    // If that cannot be created, the run stops with the message, where %1 is the scratch path.
    void Folders_data()
    {
        QTest::addColumn<QString>("archiveFolder");
        QTest::addColumn<QString>("settingsFolder");
        QTest::addColumn<QString>("writtenTo"); // empty: stopped with the message below
        QTest::addColumn<QString>("message");
        QTest::newRow("the archive folder") << "archive"
                                            << "settings"
                                            << "archive"
                                            << "";
        QTest::newRow("missing: under the settings folder") << "missing"
                                                            << "settings"
                                                            << "settings/Client Archive"
                                                            << "";
        QTest::newRow("no archive folder given") << ""
                                                 << "settings"
                                                 << "settings/Client Archive"
                                                 << "";
        QTest::newRow("no folder can be made") << "missing"
                                               << "settings/file"
                                               << ""
                                               << "Cannot create %1/settings/file/Client Archive";
    }
    void Folders()
    {
        QFETCH(QString, archiveFolder);
        QFETCH(QString, settingsFolder);
        QFETCH(QString, writtenTo);
        QFETCH(QString, message);
        // A plain file at settings/file makes it impossible to create a folder beneath it.
        QFile blocker(Scratch("settings/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TConnection& db = m_test->Db();
        const qint64 client = AddClient(db, "Smith", "John");
        TRecordingMessenger messenger;
        TMessengerScope scope(messenger);
        // An empty row value passes a null QString rather than a path.
        TClientArchive archive(db, archiveFolder.isEmpty() ? QString() : Scratch(archiveFolder),
                               Scratch(settingsFolder));
        if (writtenTo.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(ESilentAbort, archive.BackupClientData(client));
            QCOMPARE(messenger.Texts().last(), message.arg(m_scratch->path()));
        } else {
            const QString file = archive.BackupClientData(client).ArchiveFile;
            QCOMPARE(QFileInfo(file).absolutePath(), Scratch(writtenTo));
        }
        QVERIFY2(messenger.EndedCleanly(), qPrintable(messenger.Events.join(", ")));
        // The missing archive folder is never created, even when the fallback is used.
        QVERIFY(!QFileInfo::exists(Scratch("missing")));
    }

    // An unknown key shows a message and stops with ESilentAbort. Nothing is written, and the
    // events still end cleanly.
    void UnknownClient()
    {
        TRecordingMessenger messenger;
        TMessengerScope scope(messenger);
        TClientArchive archive(m_test->Db(), Scratch("archive"), Scratch("settings"));
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, archive.BackupClientData(999999));
        QCOMPARE(messenger.Texts().last(), QString("Client 999999 cannot be found!"));
        QVERIFY(QDir(Scratch("archive")).isEmpty());
        QCOMPARE(TempLeftovers(), QStringList());
        QVERIFY(messenger.EndedCleanly());
    }
};

QTEST_GUILESS_MAIN(TstClientArchive)
#include "tst_ClientArchive.moc"
