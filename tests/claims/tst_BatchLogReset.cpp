// Resetting the batch log: only privileged logins, after two questions, and only once the log and the
// files are safely in the archive.
#include "ClaimsFixture.h"
#include "claims/BatchLogReset.h"
#include "core/messages/TScriptedMessenger.h"
#include "platform/ZipReader.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestBatchLogReset : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestDatabase> m_db;
    // m_scope puts m_messages in place from init to cleanup, so every question and message of the
    // code under test goes to this script; init clears it before each test.
    TScriptedMessenger m_messages;
    std::unique_ptr<TMessengerScope> m_scope;
    QString m_folder;

    TConnection& Db() { return m_db->Db(); }
    void Put(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(m_folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    int LogRows()
    {
        return TestSql::Scalar(Db(), QStringLiteral("SELECT COUNT(*) FROM ECLAIMS_LOG")).toInt();
    }

private slots:
    // Two log rows for different Minor CSIDs and six files: the current file, a numbered copy, a
    // bracketed copy and a response zip are the ones a reset archives, while another office's
    // current file and an unrelated file must stay.
    void init()
    {
        m_db = std::make_unique<TTestDatabase>();
        m_scope = std::make_unique<TMessengerScope>(m_messages);
        m_messages.Clear();
        m_folder = m_db->TempDir() + QStringLiteral("/EClaims");
        QDir().mkpath(m_folder);
        TestSql::Exec(Db(),
                      QStringLiteral("INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, MINOR_CSID, BATCH_FILE) VALUES "
                                     "(17, '1234', 'batch text')"));
        TestSql::Exec(
            Db(), QStringLiteral("INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, MINOR_CSID) VALUES (3, '5678')"));
        Put(QStringLiteral("ECLAIMS.TXT"), "current batch");
        Put(QStringLiteral("ECLAIMS.16"), "older batch");
        Put(QStringLiteral("eclaims.15[1]"), "an older copy");
        Put(QStringLiteral("response16.zip"), "a response");
        Put(QStringLiteral("ECLAIMS5678.TXT"), "another office's batch");
        Put(QStringLiteral("notes.txt"), "not ours");
    }
    void cleanup()
    {
        m_scope.reset();
        m_db.reset();
    }

    // The stamp reads as days since 24 July 1998 to four decimal places, point dropped, in eight
    // digits: 25 July 1998 is 0001.0000, and noon on 1 March 2024, day 45352 of the count, is
    // 9352.5000.
    void Stamp()
    {
        // 24 July 1998 is day 36000 of the count that starts on 30 December 1899.
        QCOMPARE(ResetStamp(QDateTime(QDate(1998, 7, 24), QTime(0, 0))), QStringLiteral("00000000"));
        QCOMPARE(ResetStamp(QDateTime(QDate(1998, 7, 25), QTime(0, 0))), QStringLiteral("00010000"));
        QCOMPARE(ResetStamp(QDateTime(QDate(2024, 3, 1), QTime(12, 0))), QStringLiteral("93525000"));
    }

    void RefusedOrDeclined()
    {
        // A login without the authority gets only the authority message, before any question is
        // asked.
        QVERIFY(!ResetBatchLog(Db(), QStringLiteral("reception"), m_folder).Done);
        QCOMPARE(m_messages.Texts(), QStringList{"You do not have the authority to perform this operation!"});
        // Yes then No: sysdba passes the authority check and the first question, then declines the
        // second, so both rows and all six files stay.
        m_messages.Press(QStringLiteral("&Yes"));
        m_messages.Press(QStringLiteral("&No"));
        QVERIFY(!ResetBatchLog(Db(), QStringLiteral("sysdba"), m_folder).Done);
        QCOMPARE(LogRows(), 2);
        QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 6);
    }

    void ArchivesThenEmpties()
    {
        m_messages.Press(QStringLiteral("&Yes"));
        m_messages.Press(QStringLiteral("&Yes"));
        const QDateTime now(QDate(2024, 3, 1), QTime(12, 0));
        TBatchLogResetResult result;
        try {
            result = ResetBatchLog(Db(), QStringLiteral("CORVANEL"), m_folder, now);
        } catch (const ESilentAbort&) {
            QFAIL(qPrintable(m_messages.Texts().join(u'|')));
        }
        QVERIFY(result.Done);
        QCOMPARE(result.Archive, QDir(m_folder).filePath(QStringLiteral("Archive/ECLAIMS93525000.ZIP")));
        // The count is of rows archived, the other office's row included, as the 5678 check below
        // confirms.
        QCOMPARE(result.LogRows, 2);
        QCOMPARE(LogRows(), 0);

        const TZipReader zip(result.Archive);
        QStringList names = zip.EntryNames();
        names.sort();
        QCOMPARE(names, (QStringList{"ECLAIMS.16", "ECLAIMS.TXT", "ECLAIMS_LOG93525000.XML", "eclaims.15[1]",
                                     "response16.zip"}));
        QCOMPARE(zip.Read(QStringLiteral("ECLAIMS.TXT")), QByteArray("current batch"));
        const QByteArray log = zip.Read(QStringLiteral("ECLAIMS_LOG93525000.XML"));
        QVERIFY(log.contains("batch text"));
        QVERIFY(log.contains("5678"));

        // What a particular Minor CSID's current file and other files are stays.
        QStringList left = QDir(m_folder).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, (QStringList{"ECLAIMS5678.TXT", "notes.txt"}));
    }
};

QTEST_GUILESS_MAIN(TestBatchLogReset)
#include "tst_BatchLogReset.moc"
