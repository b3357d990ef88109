// Preparing a batch on a real database: the Minor CSID, the numbering against file and log, the files,
// the log row and the processing script in one transaction, and what a failure leaves behind.
#include "ClaimsFixture.h"
#include "claims/BatchFile.h"
#include "claims/BatchPreparation.h"
#include "core/messages/TScriptedMessenger.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <utility>

using namespace ClaimsFixture;

namespace {

// Fixed clock passed as options.Now: it shows up as 01032024 in the header, as the trailer's
// timestamp and as the log row's PREPARED value.
const QDateTime Now(QDate(2024, 3, 1), QTime(9, 30, 15));

// An unreadable or missing file reads as empty, so a comparison fails instead of the test
// stopping.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Smallest current file the numbering reads: the batch number sits in the MSH field after Z10^Z11,
// where BatchNumberOfFile finds it, and the trailer counts no claims and no items.
QByteArray FileOfBatch(int number)
{
    return QStringLiteral("MSH|||^~\\&|||||||Z10^Z11|%1|P|2.3||||||||\r\nZ15|TRL|0|0|01012024 00:00:00|\r\n")
        .arg(number)
        .toLatin1();
}

// Adds a log row holding only a batch number and Minor CSID, as the numbering cases need.
void Log(TConnection& db, const QString& csid, int number)
{
    TestSql::Exec(db, QStringLiteral("INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, MINOR_CSID) VALUES (:N, :CSID)"),
                  {{"N", number}, {"CSID", csid}});
}

// The other workstation acts once the selection has been read.
class TRaceMessenger : public TScriptedMessenger
{
public:
    // Runs once, at the first progress report that starts at zero with a positive maximum;
    // exchange empties it before the call, so a later report of position zero does not run the
    // other workstation's change again.
    std::function<void()> OnSelection;
    void Progress(int position, int maximum) override
    {
        if (position == 0 && maximum > 0 && OnSelection)
            std::exchange(OnSelection, nullptr)();
    }
};

} // namespace

class TestBatchPreparation : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestDatabase> m_db;
    QString m_folder;
    // A fresh one for every test and every stop: an answer left unused must not answer a later question.
    std::unique_ptr<TScriptedMessenger> m_script;
    int m_portal = 0;

    // Creates the script on first use or when fresh is asked for; fresh replaces the old one,
    // dropping its answers and records.
    TScriptedMessenger& Messages(bool fresh = false)
    {
        if (fresh || !m_script)
            m_script = std::make_unique<TScriptedMessenger>();
        return *m_script;
    }

    TConnection& Db() { return m_db->Db(); }

    // An empty choice accepts the offered Minor CSID, cancel closes the choice without one, and
    // any other text is returned as typed, valid or not. Portal connections are counted so each
    // test can see whether the portal opened.
    TBatchPreparationOptions Options(const QString& choice = {})
    {
        TBatchPreparationOptions options;
        options.EClaimFolder = m_folder;
        options.ReportFolder = QStringLiteral(QUENVAR_REPORTS);
        options.Now = Now;
        options.CurrentMinorCsid = QStringLiteral("1234");
        options.ChooseMinorCsid = [choice](const QString& current) -> std::optional<QString> {
            if (choice == u"cancel")
                return std::nullopt;
            return choice.isEmpty() ? current : choice;
        };
        options.ConnectPortal = [this] { ++m_portal; };
        return options;
    }

    TBatchResult Prepare(TBatchPreparationOptions options, TMessenger& messenger)
    {
        // Keeps the messenger in place only for the run, so each preparation talks to the script
        // it was given.
        TMessengerScope scope(messenger);
        return TBatchPreparation(Db(), std::move(options)).Run();
    }
    TBatchResult Prepare(const QString& choice = {})
    {
        // A fresh script with one Yes, for the question that confirms the batch.
        Messages(true).Press(QStringLiteral("&Yes"));
        return Prepare(Options(choice), Messages());
    }
    // A preparation that stops with a message: the message.
    QString Stopped(const QString& choice = {})
    {
        try {
            Prepare(choice);
        } catch (const ESilentAbort&) {
            // The message that stopped the run is the last one recorded.
            return Messages().Records().back().Text;
        }
        return QStringLiteral("not stopped");
    }

    int Count(const QString& sql) { return TestSql::Scalar(Db(), sql).toInt(); }

private slots:
    void init()
    {
        m_db = std::make_unique<TTestDatabase>();
        m_folder = m_db->TempDir() + QStringLiteral("/EClaims");
        QDir().mkpath(m_folder);
        m_portal = 0;
        Provider(Db(), {QStringLiteral("1234")});
    }
    void cleanup() { m_db.reset(); }

    // Two pending claims of one client on one day go out as one claim line with two item lines,
    // and a new claim that is not pending stays out of the batch and keeps FFFF. Both sent claims
    // go from TTFF to TFTF.
    void OneMinorCsid()
    {
        const qint64 client = Client(Db(), QStringLiteral("Citizen"), QStringLiteral("AB12345678-01012024"));
        const qint64 fitting =
            Claim(Db(), client, QStringLiteral("700"), QDate(2024, 2, 5), QStringLiteral("1234"));
        const qint64 pairedItem =
            Claim(Db(), client, QStringLiteral("777"), QDate(2024, 2, 5), QStringLiteral("1234"));
        const qint64 other = Claim(Db(), client, QStringLiteral("600"), QDate(2024, 1, 9),
                                   QStringLiteral("1234"), TState::New);

        const TBatchResult result = Prepare();
        QVERIFY(result.Prepared);
        QCOMPARE(result.BatchNumber, 1);
        QCOMPARE(result.FileName, QDir(m_folder).filePath(QStringLiteral("ECLAIMS.TXT")));
        QCOMPARE(result.Claims, 1);
        QCOMPARE(result.Items, 2);
        // The first message is the confirming question, naming the Minor CSID that will be
        // batched.
        QCOMPARE(Messages().Records().front().Text,
                 QStringLiteral("Prepare new claim batch for Office 1234 now?"));
        // ConnectPortal is called once, after a batch that was prepared.
        QCOMPARE(m_portal, 1);

        const QStringList lines = QString::fromLatin1(Read(result.FileName)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 7); // six lines, each ended by CR LF
        QCOMPARE(lines[0], QStringLiteral("MSH|||^~\\&|||||||Z10^Z11|1|P|2.3||||||||"));
        QVERIFY(
            lines[1].startsWith(QStringLiteral("Z12|1234|HDR|CON|CLAIM RECORDS FOR PROCESSING|TAX INVOICE|"
                                               "01032024|HIC|2468AB|DEMO HEARING SERVICES|")));
        // The claim line carries the first claim's key; each item line's key joins the item code
        // and its own claim's key, 700 and the fitting's key for example.
        QVERIFY(lines[2].startsWith(QStringLiteral("Z13|CLM|%1|2||AB12345678-01012024|").arg(fitting)));
        QVERIFY(lines[3].startsWith(QStringLiteral("Z14|ITM|700%1|700|100.00|").arg(fitting)));
        QVERIFY(lines[4].startsWith(QStringLiteral("Z14|ITM|777%1|777|").arg(pairedItem)));
        QCOMPARE(lines[5], QStringLiteral("Z15|TRL|1|2|01032024 09:30:15|"));
        QCOMPARE(lines[6], QString()); // the last line is ended by CR LF too

        QCOMPARE(ClaimState(Db(), fitting), QStringLiteral("TFTF"));
        QCOMPARE(ClaimState(Db(), pairedItem), QStringLiteral("TFTF"));
        QCOMPARE(ClaimState(Db(), other), QStringLiteral("FFFF"));
        // The log keeps the exact text written to disk when it fits.
        QCOMPARE(TestSql::Scalar(Db(), "SELECT BATCH_FILE FROM ECLAIMS_LOG WHERE BATCH_NUMBER = 1 AND "
                                       "MINOR_CSID = '1234'")
                     .toString()
                     .toLatin1(),
                 Read(result.FileName));
        QCOMPARE(TestSql::Scalar(Db(), "SELECT PREPARED FROM ECLAIMS_LOG").toDateTime(), Now);
    }

    // A Minor CSID the provider does not have stops the run. Choosing 5678 batches only 5678's
    // claim into ECLAIMS5678.TXT and leaves 1234's claim pending, and a later run with no choice
    // takes the main window's 1234.
    void SeveralMinorCsids()
    {
        Provider(Db(), {QStringLiteral("1234"), QStringLiteral("5678")});
        const qint64 client = Client(Db(), QStringLiteral("Citizen"), QStringLiteral("AB12345678-01012024"));
        const qint64 first =
            Claim(Db(), client, QStringLiteral("700"), QDate(2024, 2, 5), QStringLiteral("1234"));
        const qint64 second =
            Claim(Db(), client, QStringLiteral("600"), QDate(2024, 1, 5), QStringLiteral("5678"));

        QCOMPARE(Stopped(QStringLiteral("9999")), QStringLiteral("Invalid Minor CSID Number!"));
        QVERIFY(!Prepare(Options(QStringLiteral("cancel")), Messages(true)).Prepared);
        // Cancelling the choice comes before the confirming question, so nothing is asked or
        // shown.
        QVERIFY(Messages().Records().isEmpty());

        const TBatchResult result = Prepare(QStringLiteral("5678"));
        QVERIFY(result.Prepared);
        QCOMPARE(QFileInfo(result.FileName).fileName(), QStringLiteral("ECLAIMS5678.TXT"));
        QCOMPARE(ClaimState(Db(), first), QStringLiteral("TTFF"));
        QCOMPARE(ClaimState(Db(), second), QStringLiteral("TFTF"));
        // The offered Minor CSID is the main window's.
        QCOMPARE(Prepare().MinorCsid, QStringLiteral("1234"));
        QCOMPARE(ClaimState(Db(), first), QStringLiteral("TFTF"));
    }

    // What the current file and the log say decides the number, the copy of the previous file, or a
    // refusal that changes no file.
    void Numbering_data()
    {
        QTest::addColumn<int>("fileBatch"); // 0: no current file
        QTest::addColumn<QList<int>>("logged");
        QTest::addColumn<QStringList>("copies"); // already in the folder
        QTest::addColumn<int>("number");         // 0: refused
        QTest::addColumn<QString>("copy");
        QTest::addColumn<bool>("warned");
        // With no file and no log the first batch is 1; with no file but a log up to 5 the next is
        // 6 and the run warns.
        QTest::newRow("first batch") << 0 << QList<int>{} << QStringList{} << 1 << QString() << false;
        QTest::newRow("no file, log at 5")
            << 0 << QList<int>{3, 4, 5} << QStringList{} << 6 << QString() << true;
        // File and log agree at 17: the batch is 18 and the old current file is kept as
        // ECLAIMS.17.
        QTest::newRow("in step") << 17 << QList<int>{16, 17} << QStringList{} << 18 << "ECLAIMS.17" << false;
        // A taken copy name gets the first free bracketed suffix, and the copies already there are
        // left alone.
        QTest::newRow("copy name taken")
            << 17 << QList<int>{17} << QStringList{"ECLAIMS.17"} << 18 << "ECLAIMS.17[1]" << false;
        QTest::newRow("two copy names taken")
            << 17 << QList<int>{17} << QStringList{"ECLAIMS.17", "ECLAIMS.17[1]"} << 18 << "ECLAIMS.17[2]"
            << false;
        // The file decides when the log has nothing: 17 on disk gives 18 without a warning.
        QTest::newRow("file ahead of the log")
            << 17 << QList<int>{} << QStringList{} << 18 << "ECLAIMS.17" << false;
        // Batch 18, the one after the file, is already in the log, so the run is refused before
        // any file changes.
        QTest::newRow("file behind the log")
            << 17 << QList<int>{17, 18} << QStringList{} << 0 << QString() << false;
        // Unlike the row above, 11, the number after the file, is not in the log: the batch is
        // made as 16, after the log's highest, with a warning.
        QTest::newRow("file behind, gap")
            << 10 << QList<int>{9, 15} << QStringList{} << 16 << "ECLAIMS.10" << true;
    }
    void Numbering()
    {
        QFETCH(int, fileBatch);
        QFETCH(QList<int>, logged);
        QFETCH(QStringList, copies);
        QFETCH(int, number);
        QFETCH(QString, copy);
        QFETCH(bool, warned);
        const QString current = QDir(m_folder).filePath(QStringLiteral("ECLAIMS.TXT"));
        if (fileBatch)
            Write(current, FileOfBatch(fileBatch));
        for (const QString& name : copies)
            Write(QDir(m_folder).filePath(name), "older");
        for (int n : logged)
            Log(Db(), QStringLiteral("1234"), n);
        Log(Db(), QStringLiteral("5678"), 40); // another Minor CSID's numbers do not count
        const qint64 client = Client(Db(), QStringLiteral("Citizen"), QStringLiteral("AB12345678-01012024"));
        const qint64 claim =
            Claim(Db(), client, QStringLiteral("700"), QDate(2024, 2, 5), QStringLiteral("1234"));
        // Folder listing taken before the run, for the refused case to compare against.
        const QStringList before = QDir(m_folder).entryList(QDir::Files);

        // Refused: the message names the next number, and the files, the current file's contents,
        // the claim and the portal are all untouched.
        if (number == 0) {
            QVERIFY(
                Stopped().startsWith(QStringLiteral("Batch Number %1 has been created previously!\r\rThere "
                                                    "appears to be a serious problem")
                                         .arg(fileBatch + 1)));
            QCOMPARE(QDir(m_folder).entryList(QDir::Files), before);
            QCOMPARE(Read(current), FileOfBatch(fileBatch));
            QCOMPARE(ClaimState(Db(), claim), QStringLiteral("TTFF"));
            QCOMPARE(m_portal, 0);
            return;
        }
        const TBatchResult result = Prepare();
        QVERIFY(result.Prepared);
        QCOMPARE(result.BatchNumber, number);
        QCOMPARE(BatchNumberOfFile(current), QString::number(number));
        QCOMPARE(QFileInfo(result.PreviousCopy).fileName(), copy);
        // The copy holds the previous current file, and the copies already in the folder still
        // hold their own text.
        if (!copy.isEmpty())
            QCOMPARE(Read(result.PreviousCopy), FileOfBatch(fileBatch));
        for (const QString& name : copies)
            QCOMPARE(Read(QDir(m_folder).filePath(name)), QByteArray("older"));
        // The out-of-sequence warning must appear exactly once when expected and not at all
        // otherwise.
        const bool warning = Messages().Texts().filter(QStringLiteral("out of sequence")).size() == 1;
        QCOMPARE(warning, warned);
        // The new batch is logged under 1234 exactly once.
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM ECLAIMS_LOG WHERE MINOR_CSID = '1234' AND "
                                      "BATCH_NUMBER = %1")
                           .arg(number)),
                 1);
    }

    // The log keeps at most 62,000 characters of batch text; the file on disk is always whole.
    void LongBatch()
    {
        const qint64 client = Client(Db(), QStringLiteral("Citizen"), QStringLiteral("AB12345678-01012024"));
        // 260 claims on different days each get a claim line, which takes the file past
        // MaxLoggedText.
        for (int day = 0; day < 260; ++day)
            Claim(Db(), client, QStringLiteral("600"), QDate(2023, 1, 1).addDays(day),
                  QStringLiteral("1234"));
        const TBatchResult result = Prepare();
        QVERIFY(result.Prepared);
        QCOMPARE(result.Claims, 260);
        QVERIFY(Read(result.FileName).size() > TBatchPreparation::MaxLoggedText);
        // The whole file, trailer and final CR LF included, is on disk even though the log could
        // not keep it.
        QVERIFY(Read(result.FileName).endsWith("|01032024 09:30:15|\r\n"));
        // Instead of a cut text, the log row holds a fixed notice.
        QCOMPARE(TestSql::Scalar(Db(), QStringLiteral("SELECT BATCH_FILE FROM ECLAIMS_LOG")).toString(),
                 QStringLiteral("Batch file exceeded 64K size limit!"));
    }

    void NothingToDo()
    {
        const qint64 client = Client(Db(), QStringLiteral("Citizen"), QStringLiteral("AB12345678-01012024"));
        const qint64 claim =
            Claim(Db(), client, QStringLiteral("700"), QDate(2024, 2, 5), QStringLiteral("1234"));
        // Declined: nothing happens.
        Messages(true).Press(QStringLiteral("&No"));
        // Answering No to the confirming question leaves the claim as it was.
        QVERIFY(!Prepare(Options(), Messages()).Prepared);
        QCOMPARE(ClaimState(Db(), claim), QStringLiteral("TTFF"));

        // With no claim pending the run stops before writing anything.
        TestSql::Exec(Db(), QStringLiteral("UPDATE CLAIMS SET PENDING = 'F'"));
        QCOMPARE(Stopped(), QStringLiteral("There are no pending claims ready to process!"));
        QVERIFY(QDir(m_folder).entryList(QDir::Files).isEmpty());
    }

    void ProviderChecks()
    {
        // A provider number with no contractor name stops the run; the \r in the expected text is
        // its line break.
        TestSql::Exec(Db(), QStringLiteral("UPDATE PROVIDER_NUMBERS SET CONTRACTOR = NULL"));
        QCOMPARE(Stopped(), QStringLiteral("OHS Contracted Service Provider Name has not been\rentered in "
                                           "Lists|Provider Numbers!"));
        TestSql::Exec(Db(), QStringLiteral("UPDATE PROVIDER_NUMBERS SET CONTRACTOR = 'X'"));
        TestSql::Exec(Db(),
                      QStringLiteral("INSERT INTO PROVIDER_NUMBERS (PROVIDER_NUMBER, CONTRACTOR) VALUES "
                                     "('OTHER', 'Other')"));
        // Every Minor CSID now points to OTHER2, which is not in the table while OTHER is, so the
        // lookup misses even with more than one provider number present.
        TestSql::Exec(Db(), QStringLiteral("UPDATE MINOR_CSIDS SET PROVIDER_NUMBER = 'OTHER2'"));
        QCOMPARE(Stopped(), QStringLiteral("OHS Contracted Service Provider Number not found!"));
    }

    // A value that would break the file stops the batch before any file is written.
    void ValueTheFileCannotCarry()
    {
        const qint64 client = Client(Db(), QStringLiteral("Citizen"), QStringLiteral("AB12345678-01012024"));
        const qint64 claim =
            Claim(Db(), client, QStringLiteral("700"), QDate(2024, 2, 5), QStringLiteral("1234"));
        // A pipe in a claim's field would split its segment; the run must stop before any file,
        // state or log change.
        TestSql::Exec(Db(), QStringLiteral("UPDATE CLAIMS SET AUTHORISED_PERSON = 'Carter|Nguyen'"));
        QCOMPARE(
            Stopped().section(u':', 0, 1),
            QStringLiteral("Claim %1: authorised_person holds \"|\" or a line break, which the batch file "
                           "cannot carry.\r\rPlease correct it and prepare the batch again.")
                .arg(claim)
                .section(u':', 0, 1));
        QVERIFY(QDir(m_folder).entryList(QDir::Files).isEmpty());
        QCOMPARE(ClaimState(Db(), claim), QStringLiteral("TTFF"));
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM ECLAIMS_LOG")), 0);
    }

    // The database update fails: nothing is committed, the current file is the previous batch again,
    // the copy of it stays, and the portal does not open for a batch that does not exist.
    void FailedProcessingRollsBack_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("reason");
        // The script is accepted and fails when it runs; the database's error is expected to name
        // CLIENT_PK.
        QTest::newRow("script fails")
            << QStringLiteral("UPDATE CLAIMS SET CLIENT_PK = NULL WHERE PENDING = 'T' "
                              "AND SITE_NUMBER = 'S' || :MINOR_CSID")
            << QStringLiteral("CLIENT_PK");
        // A script with no :MINOR_CSID is turned down with this reason.
        QTest::newRow("no Minor CSID")
            << QStringLiteral("UPDATE CLAIMS SET PROCESSING = 'T' WHERE PENDING = 'T'")
            << QStringLiteral("Processing eClaims.sql is not a valid script");
    }
    void FailedProcessingRollsBack()
    {
        QFETCH(QString, script);
        QFETCH(QString, reason);
        // A private reports folder with the shipped batch script copied in, so the processing
        // script written below is the only thing that differs.
        const QString reports = m_db->TempDir() + QStringLiteral("/Reports");
        QDir().mkpath(reports + QStringLiteral("/SQL"));
        QDir().mkpath(reports + QStringLiteral("/Quick Reports"));
        QFile::copy(QStringLiteral(QUENVAR_REPORTS "/SQL/Batch eClaims.sql"),
                    reports + QStringLiteral("/SQL/Batch eClaims.sql"));
        Write(reports + QStringLiteral("/Quick Reports/Processing eClaims.sql"), script.toLatin1());

        // Each case runs with a current file from batch 4 and then without one; the previous
        // pass's file and claims are removed so each pass holds only its own claim.
        for (const bool hadFile : {true, false}) {
            QFile::remove(QDir(m_folder).filePath(QStringLiteral("ECLAIMS.TXT")));
            const qint64 client =
                Client(Db(), QStringLiteral("Citizen"), QStringLiteral("AB12345678-01012024"));
            const qint64 claim =
                Claim(Db(), client, QStringLiteral("700"), QDate(2024, 2, 5), QStringLiteral("1234"));
            const QString current = QDir(m_folder).filePath(QStringLiteral("ECLAIMS.TXT"));
            if (hadFile)
                Write(current, FileOfBatch(4));
            TBatchPreparationOptions options = Options();
            options.ReportFolder = reports;
            Messages(true).Press(QStringLiteral("&Yes"));
            const TBatchResult result = Prepare(options, Messages());
            QVERIFY(!result.Prepared);
            // The rollback comes back in the result rather than as a stop, so the message is read
            // from the script's records.
            QVERIFY(result.RolledBack);
            const QString message = Messages().Texts().back();
            QVERIFY2(message.startsWith(QStringLiteral("An error was encountered while updating the database:"
                                                       "\r\r")),
                     qPrintable(message));
            QVERIFY2(message.contains(reason), qPrintable(message));
            QVERIFY(message.endsWith(QStringLiteral("Batch preparation has been rolled back!\rPlease contact "
                                                    "Corvanel Pty Ltd for assistance")));
            QCOMPARE(ClaimState(Db(), claim), QStringLiteral("TTFF"));
            QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM ECLAIMS_LOG")), 0);
            QCOMPARE(m_portal, 0);
            // With a file, the current file is batch 4 again and its copy ECLAIMS.4 stays; without
            // one, no current file is left behind.
            if (hadFile) {
                QCOMPARE(Read(current), FileOfBatch(4));
                QCOMPARE(Read(QDir(m_folder).filePath(QStringLiteral("ECLAIMS.4"))), FileOfBatch(4));
            } else {
                QVERIFY(!QFile::exists(current));
            }
            TestSql::Exec(Db(), QStringLiteral("DELETE FROM CLAIMS"));
        }
    }

    // Another workstation sends a claim to pending while the batch is being prepared: the claim stays
    // pending for the next batch, since it is not in this one. One that is taken off pending meanwhile
    // stops the update: the file and the log never disagree with the claims.
    void SecondWorkstation()
    {
        // The selected claim is pending from the start; the late one starts as new and is made
        // pending by the second connection once the run is past selection.
        const qint64 client = Client(Db(), QStringLiteral("Citizen"), QStringLiteral("AB12345678-01012024"));
        const qint64 selected =
            Claim(Db(), client, QStringLiteral("700"), QDate(2024, 2, 5), QStringLiteral("1234"));
        const qint64 late = Claim(Db(), client, QStringLiteral("600"), QDate(2024, 1, 9),
                                  QStringLiteral("1234"), TState::New);
        // The other workstation's changes go through a second connection.
        std::unique_ptr<TConnection> other = m_db->OpenSecond();

        TRaceMessenger race;
        race.Press(QStringLiteral("&Yes"));
        race.OnSelection = [&] {
            TestSql::Exec(*other,
                          QStringLiteral("UPDATE CLAIMS SET E_CLAIM = 'T', PENDING = 'T' WHERE CLAIM_PK = "
                                         ":PK"),
                          {{"PK", late}});
        };
        const TBatchResult result = Prepare(Options(), race);
        QVERIFY(result.Prepared);
        QCOMPARE(result.Claims, 1);
        QVERIFY(Read(result.FileName).contains("|CLM|" + QByteArray::number(selected) + '|'));
        QVERIFY(!Read(result.FileName).contains("|CLM|" + QByteArray::number(late) + '|'));
        QCOMPARE(ClaimState(Db(), selected), QStringLiteral("TFTF"));
        // The late claim stays pending, TTFF, for the next batch.
        QCOMPARE(ClaimState(Db(), late), QStringLiteral("TTFF"));

        // Now the late claim is selected, and the other workstation takes it off pending meanwhile.
        TRaceMessenger conflict;
        conflict.Press(QStringLiteral("&Yes"));
        conflict.OnSelection = [&] {
            TestSql::Exec(*other,
                          QStringLiteral("UPDATE CLAIMS SET E_CLAIM = 'F', PENDING = 'F' WHERE CLAIM_PK = "
                                         ":PK"),
                          {{"PK", late}});
        };
        // This run selects the late claim, the other connection takes it off pending, and the
        // update rolls back: the current file is batch 1 again, the log still has one row and the
        // claim keeps the other workstation's FFFF.
        const TBatchResult second = Prepare(Options(), conflict);
        QVERIFY(!second.Prepared);
        QVERIFY(second.RolledBack);
        QCOMPARE(BatchNumberOfFile(result.FileName), QStringLiteral("1"));
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM ECLAIMS_LOG")), 1);
        QCOMPARE(ClaimState(Db(), late), QStringLiteral("FFFF"));
        // Closed before cleanup resets the database it belongs to.
        other->Close();
    }
};

QTEST_GUILESS_MAIN(TestBatchPreparation)
#include "tst_BatchPreparation.moc"
