// Response zips read straight from the archive, and their reconciliation into claims and the batch log.
// The response files in tests/data hold filler in every column a reader must not read.
#include "ClaimsFixture.h"
#include "claims/Reconciliation.h"
#include "claims/ResponseFile.h"
#include "core/messages/TScriptedMessenger.h"
#include "platform/ZipWriter.h"
#include "tests/support/TTestDatabase.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTest>

using namespace ClaimsFixture;

namespace {

// Reads a fixed response file from the claims/response folder of the test data.
QByteArray Golden(const char* name)
{
    return TestDataFile(QStringLiteral("claims/response/") + QLatin1String(name));
}

// The golden SUMMARY with some columns replaced (1-based position).
QByteArray Summary(int line, int position, const QByteArray& text)
{
    // The line number is a 0-based index into the split lines. Position is 1-based and turned into
    // a 0-based index here. For example, Summary(2, 71, "    258,00") overwrites 10 bytes starting
    // at index 70 of the third line. The line keeps its length, so later columns stay in place.
    QList<QByteArray> lines = Golden("SUMMARY.TXT").split('\n');
    lines[line].replace(position - 1, text.size(), text);
    return lines.join('\n');
}

// Primary keys of the two clients and five claims that init creates, so tests can ask for each
// claim's outcome.
struct TClaims
{
    qint64 Citizen = 0, Lee = 0;
    qint64 Fitting = 0, Paired = 0, Assessment = 0, Replacement = 0, FollowUp = 0;
};

} // namespace

class TestResponses : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestDatabase> m_db;
    TScriptedMessenger m_messages;
    std::unique_ptr<TMessengerScope> m_scope;
    TClaims m_claims;

    TConnection& Db() { return m_db->Db(); }

    // Writes a zip into the test database's temp folder holding SUMMARY from the given bytes,
    // REJECT from the golden file, and ACCEPT unless withAccept is false. An empty extension gives
    // bare entry names such as "SUMMARY". Returns the zip's path.
    QString Zip(const QString& name, const QByteArray& summary,
                const QString& extension = QStringLiteral(".TXT"), bool withAccept = true)
    {
        const QString path = QDir(m_db->TempDir()).filePath(name);
        TZipWriter zip(path);
        zip.Add(QStringLiteral("SUMMARY") + extension, summary);
        if (withAccept)
            zip.Add(QStringLiteral("ACCEPT") + extension, Golden("ACCEPT.TXT"));
        zip.Add(QStringLiteral("REJECT") + extension, Golden("REJECT.TXT"));
        zip.Close();
        return path;
    }
    // The zip name is recorded as the log row's RESPONSE_FILE when reconciled, checked as
    // "response7.zip" in ReconcileTwice.
    QString GoldenZip() { return Zip(QStringLiteral("response7.zip"), Golden("SUMMARY.TXT")); }

    int Count(const QString& sql) { return TestSql::Scalar(Db(), sql).toInt(); }

    // One string for a claim: PAID, PENDING and PROCESSING flags, then error code or "-", payment
    // due or "-", and ELOG_PK or 0. For example, "TFF/-/2024-03-15/12" is a paid claim linked to
    // log row 12.
    QString Outcome(qint64 claim)
    {
        return TestSql::Scalar(
                   Db(),
                   QStringLiteral("SELECT PAID || PENDING || PROCESSING || '/' || COALESCE(ERROR_CODE, "
                                  "'-') || '/' || COALESCE(CAST(PAYMENT_DUE AS VARCHAR(10)), '-') || "
                                  "'/' || COALESCE(ELOG_PK, 0) FROM CLAIMS WHERE CLAIM_PK = :PK"),
                   {{"PK", claim}})
            .toString();
    }

    TReconcileResult Reconcile(const TResponse& response)
    {
        // The reports path is built at compile time by joining the QUENVAR_REPORTS string literal
        // with "/Quick Reports".
        return TReconciliation(Db(), QStringLiteral(QUENVAR_REPORTS "/Quick Reports")).Run(response);
    }

private slots:
    // Each test starts from a new database. All five claims are in Processing state, the state a
    // response is expected to settle.
    void init()
    {
        m_db = std::make_unique<TTestDatabase>();
        m_scope = std::make_unique<TMessengerScope>(m_messages);
        m_messages.Clear();
        Provider(Db(), {QStringLiteral("1234")});
        // Only E01 gets a message text, so the E99 rejection in the golden files comes back with
        // an empty ErrorMessage.
        TestSql::Exec(Db(),
                      QStringLiteral("INSERT INTO ECLAIMS_ERRORS (ERROR_CODE, ERROR_MESSAGE) VALUES ('E01', "
                                     "'Voucher has expired')"));
        m_claims.Citizen = Client(Db(), QStringLiteral("Citizen"), QStringLiteral("AB12345678-01012024"));
        m_claims.Lee = Client(Db(), QStringLiteral("Lee"), QStringLiteral("CD98765432-05012024"));
        const QString csid = QStringLiteral("1234");
        m_claims.Fitting = Claim(Db(), m_claims.Citizen, "700", QDate(2024, 1, 15), csid, TState::Processing);
        m_claims.Paired = Claim(Db(), m_claims.Citizen, "777", QDate(2024, 1, 15), csid, TState::Processing);
        m_claims.Assessment =
            Claim(Db(), m_claims.Citizen, "600", QDate(2024, 1, 9), csid, TState::Processing);
        m_claims.Replacement = Claim(Db(), m_claims.Lee, "840", QDate(2024, 2, 10), csid, TState::Processing);
        m_claims.FollowUp = Claim(Db(), m_claims.Lee, "930", QDate(2024, 2, 10), csid, TState::Processing);
        // A log row for batch 7 under another minor CSID, 5678. Tests check that the response for
        // CSID 1234 is neither matched to it nor writes to it.
        TestSql::Exec(Db(),
                      QStringLiteral("INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, MINOR_CSID, BATCH_FILE) VALUES "
                                     "(7, '5678', 'the other office''s batch 7')"));
    }
    // Load switches the default locale to German. It is put back here so later tests parse under
    // the C locale.
    void cleanup()
    {
        m_scope.reset();
        m_db.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Names with and without ".TXT" read alike; decimals are read with "." whatever the locale.
    void Load_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::newRow("with .TXT") << QStringLiteral(".TXT");
        QTest::newRow("without extension") << QString();
    }
    void Load()
    {
        QFETCH(QString, extension);
        // German uses a comma as decimal separator. Reading 23.45 and 258.00 correctly below shows
        // the reader does not follow the default locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Gives our CSID its own batch 7 row, so BatchRecord must come from this row and not from
        // the other office's.
        TestSql::Exec(Db(),
                      QStringLiteral("INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, MINOR_CSID, BATCH_FILE) VALUES "
                                     "(7, '1234', 'our batch 7')"));
        const TResponse r =
            LoadResponse(Db(), Zip(QStringLiteral("r.zip"), Golden("SUMMARY.TXT"), extension));
        QVERIFY2(r.Complete, qPrintable(r.Problem));
        QCOMPARE(r.BatchNumber, 7);
        QCOMPARE(r.MinorCsid, QStringLiteral("1234"));
        QCOMPARE(r.Version, QStringLiteral("03"));
        QCOMPARE(r.Processed, QDate(2024, 3, 5));
        QCOMPARE(r.Rejected, 2);
        QCOMPARE(r.Accepted, 5);
        QCOMPARE(r.TaxPaid, TDecimal::Parse("23.45"));
        QCOMPARE(r.AmountPaid, TDecimal::Parse("258.00"));
        QCOMPARE(r.PaymentDue, QDate(2024, 3, 15));
        QCOMPARE(r.BatchRecord, QStringLiteral("our batch 7"));
        // AcceptText holds the ACCEPT file exactly as stored, byte for byte.
        QCOMPARE(r.AcceptText.toLatin1(), Golden("ACCEPT.TXT"));

        // By name; the ITM records in file order within a name. The last REJECT line has no trailer
        // after it and is not read; the first REJECT item belongs to the last client of ACCEPT.
        struct TExpected
        {
            const char* Name;
            const char* Item;
            QDate Service;
            const char* Amount;
            const char* Gst;
            const char* Paid;
            const char* Error;
            const char* Message;
            // Zero means no claim matches the item. Then Missing is true and ClaimPK reads 0.
            qint64 Claim;
        };
        const QString unknown = QStringLiteral("Client Number not recognised!");
        // Rejected items carry amounts "0" and Paid "F". E99 has no message text, because only E01
        // is in ECLAIMS_ERRORS. The two unrecognised-client items have no claim.
        const QVector<TExpected> expected = {
            {"Citizen, Pat", "700", QDate(2024, 1, 15), "462.00", "42.00", "T", "", "", m_claims.Fitting},
            {"Citizen, Pat", "777", QDate(2024, 1, 15), "0.00", "0.00", "T", "", "", m_claims.Paired},
            {"Citizen, Pat", "600", QDate(2024, 1, 9), "0", "0", "F", "E99", "", m_claims.Assessment},
            {"Client Number not recognised!", "600", QDate(2024, 1, 10), "198.00", "18.00", "T", "", "", 0},
            {"Client Number not recognised!", "800", QDate(2024, 1, 10), "165.00", "15.00", "T", "", "", 0},
            {"Lee, Pat", "840", QDate(2024, 2, 10), "132.00", "12.00", "T", "", "", m_claims.Replacement},
            {"Lee, Pat", "930", QDate(2024, 2, 10), "0", "0", "F", "E01", "Voucher has expired",
             m_claims.FollowUp},
        };
        QCOMPARE(r.Items.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const TResponseItem& item = r.Items[i];
            const TExpected& want = expected[i];
            QCOMPARE(item.Name, QString::fromLatin1(want.Name));
            QCOMPARE(item.Item, QString::fromLatin1(want.Item));
            QCOMPARE(item.ServiceDate, want.Service);
            QCOMPARE(item.Amount, TDecimal::Parse(want.Amount));
            QCOMPARE(item.GST, TDecimal::Parse(want.Gst));
            QCOMPARE(item.Paid, QString::fromLatin1(want.Paid));
            QCOMPARE(item.Error, QString::fromLatin1(want.Error));
            QCOMPARE(item.ErrorMessage, QString::fromLatin1(want.Message));
            // Missing is set exactly when no claim was matched.
            QCOMPARE(item.Missing, want.Claim == 0);
            QCOMPARE(item.ClaimPK.toLongLong(), want.Claim);
            QCOMPARE(item.Batch, 7);
            // Only paid items take the response's payment date. Rejected items keep a null date.
            QCOMPARE(item.PaymentDue, item.Paid == u"T" ? QDate(2024, 3, 15) : QDate());
        }
        // The client number is the part of Lee's OHS number before the hyphen: "CD98765432" from
        // "CD98765432-05012024".
        QCOMPARE(r.Items[5].ClientNumber, QStringLiteral("CD98765432"));
        // An item whose client number is not recognised has ClientPK 0.
        QCOMPARE(r.Items[3].ClientPK, 0);
    }

    // Bad or old files: a clear reason, no crash, what was read before the stop stays.
    void Refused_data()
    {
        // Each row gives the SUMMARY bytes, whether ACCEPT is zipped, a text the problem must
        // contain, and whether that text is also shown as a message. Only the two version rows
        // show one.
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<bool>("withAccept");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("message");
        // Columns 77–78 of the first line hold the version. Both "02" and blanks are refused.
        QTest::newRow("version 02") << Summary(0, 77, "02") << true
                                    << "Only EDI Version 3.0 files can be processed with this function!"
                                    << true;
        QTest::newRow("no version") << Summary(0, 77, "  ") << true
                                    << "Only EDI Version 3.0 files can be processed with this function!"
                                    << true;
        // Overwriting the first three bytes of the third line with "XXX" takes away its CNT
        // marker.
        QTest::newRow("no CNT line") << Summary(2, 1, "XXX") << true << "The SUMMARY file has no CNT line"
                                     << false;
        // A comma inside the count or the amount is refused, whatever the locale.
        QTest::newRow("count not a number")
            << Summary(2, 46, "  5,0") << true << "The accepted count \"5,0\" is not a whole number" << false;
        QTest::newRow("amount with a comma")
            << Summary(2, 71, "    258,00") << true << "The amount paid \"258,00\" is not a number" << false;
        QTest::newRow("no ACCEPT") << Golden("SUMMARY.TXT") << false << "ACCEPT" << false;
    }
    void Refused()
    {
        QFETCH(QByteArray, summary);
        QFETCH(bool, withAccept);
        QFETCH(QString, problem);
        QFETCH(bool, message);
        const TResponse r =
            LoadResponse(Db(), Zip(QStringLiteral("bad.zip"), summary, QStringLiteral(".TXT"), withAccept));
        // A refused response keeps what was read before the stop: the batch number and the raw
        // SUMMARY text. No items are kept.
        QVERIFY(!r.Complete);
        QVERIFY2(r.Problem.contains(problem), qPrintable(r.Problem));
        QVERIFY(r.Items.isEmpty());
        QCOMPARE(r.BatchNumber, 7);
        QCOMPARE(r.SummaryText.toLatin1(), summary);
        QCOMPARE(m_messages.Texts().contains(problem), message);
    }

    // Bytes that are not a zip fail with some non-empty problem. A real zip without a SUMMARY
    // entry fails with this exact problem.
    void NotAResponse()
    {
        const QString text = QDir(m_db->TempDir()).filePath(QStringLiteral("notes.zip"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a zip at all");
        file.close();
        TResponse r = LoadResponse(Db(), text);
        QVERIFY(!r.Complete);
        QVERIFY(!r.Problem.isEmpty());

        const QString empty = QDir(m_db->TempDir()).filePath(QStringLiteral("empty.zip"));
        TZipWriter zip(empty);
        zip.Add(QStringLiteral("README.TXT"), "hello");
        zip.Close();
        r = LoadResponse(Db(), empty);
        QVERIFY(!r.Complete);
        QCOMPARE(r.Problem, QStringLiteral("The zip holds no SUMMARY file"));
    }

    // Every claim paid or rejected; the log row gets the response's values; an unknown client comes back
    // once for both its items. Reconciling again changes nothing.
    void ReconcileTwice()
    {
        // A log row for batch 7 and CSID 1234 with nothing else filled in. Reconciling must find
        // and fill this row rather than add one.
        TestSql::Exec(Db(), QStringLiteral("INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, MINOR_CSID) VALUES (7, "
                                           "'1234')"));
        const qint64 elog =
            TestSql::Scalar(Db(), "SELECT ELOG_PK FROM ECLAIMS_LOG WHERE MINOR_CSID = '1234'").toLongLong();
        const QString zip = GoldenZip();
        const int clientsBefore = Count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS"));

        // One client is re-created for the two items with an unknown client number, and two claims
        // are re-created for them. The five existing claims are updated.
        const TReconcileResult first = Reconcile(LoadResponse(Db(), zip));
        QCOMPARE(first.ElogPk, elog);
        QVERIFY(!first.LogRowCreated);
        QCOMPARE(first.ClientsRecreated, 1);
        QCOMPARE(first.ClaimsRecreated, 2);
        QCOMPARE(first.ClaimsUpdated, 5);
        const QString e = QString::number(elog);
        QCOMPARE(Outcome(m_claims.Fitting), "TFF/-/2024-03-15/" + e);
        QCOMPARE(Outcome(m_claims.Paired), "TFF/-/-/" + e); // accepted for nothing: no payment date
        // Rejected claims lose their Processing flag, keep the error code and get no payment date.
        // Like the paid ones, they are linked to the log row.
        QCOMPARE(Outcome(m_claims.Assessment), "FFF/E99/-/" + e);
        QCOMPARE(Outcome(m_claims.Replacement), "TFF/-/2024-03-15/" + e);
        QCOMPARE(Outcome(m_claims.FollowUp), "FFF/E01/-/" + e);
        // The log row takes the SUMMARY figures: 5 accepted, 2 rejected, 258.00 paid, 23.45 tax,
        // due 2024-03-15, and the zip's file name.
        QCOMPARE(TestSql::Scalar(
                     Db(), "SELECT ACCEPTED || '/' || REJECTED || '/' || AMOUNT_PAID || '/' || TAX_PAID "
                           "|| '/' || PAYMENT_DUE || '/' || RESPONSE_FILE FROM ECLAIMS_LOG WHERE ELOG_PK "
                           "= " +
                               e)
                     .toString(),
                 QStringLiteral("5/2/258.00/23.45/2024-03-15/response7.zip"));
        // DOWNLOADED is taken from the zip file's modification time.
        QCOMPARE(
            TestSql::Scalar(Db(), "SELECT DOWNLOADED FROM ECLAIMS_LOG WHERE ELOG_PK = " + e).toDateTime(),
            QFileInfo(zip).lastModified());
        // The re-created client is found by the OHS number it was given.
        const qint64 recreated =
            TestSql::Scalar(Db(), "SELECT CLIENT_PK FROM CLIENTS WHERE OHS_NUMBER = 'ZZ99999999-01012024'")
                .toLongLong();
        QCOMPARE(TestSql::Scalar(Db(),
                                 "SELECT FAMILY_NAME || '/' || GIVEN_NAME || '/' || SEX FROM CLIENTS WHERE "
                                 "CLIENT_PK = :PK",
                                 {{"PK", recreated}})
                     .toString(),
                 QStringLiteral("**UNKNOWN CLIENT**/**Recreated**/U"));
        // Each re-created claim stores its amount without tax. For example, 600's response amount
        // 198.00 less GST 18.00 gives 180.00, and 800's 165.00 less 15.00 gives 150.00. The
        // provider fields are filled with "UNKNOWN".
        QCOMPARE(TestSql::Scalar(Db(),
                                 "SELECT LIST(ITEM || ':' || ITEM_AMOUNT || ':' || ITEM_TAX || ':' || PAID "
                                 "|| ':' || SITE_NUMBER || ':' || PRACTITIONER_NUMBER || ':' || "
                                 "AUTHORISED_PERSON || ':' || E_CLAIM, ' ') FROM (SELECT * FROM CLAIMS WHERE "
                                 "CLIENT_PK = :PK AND CLIENT_ID = (SELECT OBJECT_ID FROM CLIENTS WHERE "
                                 "CLIENT_PK = :PK) ORDER BY ITEM)",
                                 {{"PK", recreated}})
                     .toString(),
                 QStringLiteral("600:180.00:18.00:T:UNKNOWN:UNKNOWN:UNKNOWN:T "
                                "800:150.00:15.00:T:UNKNOWN:UNKNOWN:UNKNOWN:T"));

        // Loaded again, the re-created items match.
        const TResponse again = LoadResponse(Db(), zip);
        // Loading the same zip again finds the re-created client and claims, so no item is missing
        // any more.
        QVERIFY(std::none_of(again.Items.begin(), again.Items.end(),
                             [](const TResponseItem& i) { return i.Missing; }));

        // Captures every claim's key, paid flag, error, due date and log link, plus every log
        // row's accepted count and amount. Two equal snapshots mean the second run wrote nothing
        // different.
        auto snapshot = [&] {
            return TestSql::Scalar(
                       Db(), "SELECT COUNT(*) || '/' || LIST(CLAIM_PK || PAID || COALESCE(ERROR_CODE, '') "
                             "|| COALESCE(CAST(PAYMENT_DUE AS VARCHAR(10)), '') || ELOG_PK, ',') FROM CLAIMS")
                       .toString() +
                   TestSql::Scalar(Db(), "SELECT COUNT(*) || LIST(ACCEPTED || AMOUNT_PAID) FROM ECLAIMS_LOG")
                       .toString();
        };
        const QString before = snapshot();
        const TReconcileResult second = Reconcile(again);
        QCOMPARE(second.ClientsRecreated, 0);
        QCOMPARE(second.ClaimsRecreated, 0);
        QCOMPARE(snapshot(), before);
        // Only the single re-created client from the first run was added.
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS")), clientsBefore + 1);
    }

    void PaidClaimIsLeftAlone()
    {
        // FollowUp is already paid, with its own due date and no log link. The response rejects it
        // with E01.
        TestSql::Exec(Db(),
                      QStringLiteral("UPDATE CLAIMS SET PAID = 'T', PROCESSING = 'F', PAYMENT_DUE = "
                                     "'2024-01-31' WHERE CLAIM_PK = :PK"),
                      {{"PK", m_claims.FollowUp}});
        Reconcile(LoadResponse(Db(), GoldenZip()));
        // A paid claim keeps its flags and due date, gets no error code and is not linked to the
        // log row.
        QCOMPARE(Outcome(m_claims.FollowUp), QStringLiteral("TFF/-/2024-01-31/0"));
    }

    // A batch the log does not know gets its row, dated by the zip.
    void UnknownBatchIsLogged()
    {
        // Only the other office's log row exists here, so the response for CSID 1234 matches no
        // log row.
        const QString zip = GoldenZip();
        const TReconcileResult result = Reconcile(LoadResponse(Db(), zip));
        QVERIFY(result.LogRowCreated);
        // A second batch 7 row now exists beside CSID 5678's row.
        QCOMPARE(TestSql::Scalar(Db(), "SELECT COUNT(*) FROM ECLAIMS_LOG WHERE BATCH_NUMBER = 7").toInt(), 2);
        const QDateTime stamp = QFileInfo(zip).lastModified();
        // Both PREPARED and DOWNLOADED of the new row take the zip's modification time.
        QCOMPARE(
            TestSql::Scalar(Db(), "SELECT PREPARED FROM ECLAIMS_LOG WHERE MINOR_CSID = '1234'").toDateTime(),
            stamp);
        QCOMPARE(TestSql::Scalar(Db(), "SELECT DOWNLOADED FROM ECLAIMS_LOG WHERE MINOR_CSID = '1234'")
                     .toDateTime(),
                 stamp);
        QCOMPARE(
            TestSql::Scalar(Db(), "SELECT ELOG_PK FROM ECLAIMS_LOG WHERE MINOR_CSID = '1234'").toLongLong(),
            result.ElogPk);
        // The other office's batch 7 is untouched.
        QCOMPARE(
            TestSql::Scalar(Db(), "SELECT COALESCE(ACCEPTED, 0) FROM ECLAIMS_LOG WHERE MINOR_CSID = '5678'")
                .toInt(),
            0);
    }

    // The payment-date gate keeps out old files; a response that accepts nothing may have no date.
    void PaymentDateGate_data()
    {
        // "due" is the eight-byte payment date written at column 81 of the third SUMMARY line, in
        // day-month-year order. "acceptsSome" keeps the paid items. "reconciled" says whether
        // Reconcile gets through.
        QTest::addColumn<QByteArray>("due");
        QTest::addColumn<bool>("acceptsSome");
        QTest::addColumn<bool>("reconciled");
        QTest::newRow("dated") << QByteArray("15032024") << true << true;
        // Dates before July 2000 are refused while items are paid. A blank date is refused too.
        QTest::newRow("before July 2000") << QByteArray("30062000") << true << false;
        QTest::newRow("no date, items paid") << QByteArray("        ") << true << false;
        // With nothing accepted, a blank date passes, but a date that is present and old is still
        // refused.
        QTest::newRow("no date, all rejected") << QByteArray("        ") << false << true;
        QTest::newRow("old date, all rejected") << QByteArray("01011999") << false << false;
    }
    void PaymentDateGate()
    {
        QFETCH(QByteArray, due);
        QFETCH(bool, acceptsSome);
        QFETCH(bool, reconciled);
        // Every row loads as Complete, so the date is checked by Reconcile, not by the loader.
        TResponse r = LoadResponse(Db(), Zip(QStringLiteral("gate.zip"), Summary(2, 81, due)));
        QVERIFY(r.Complete);
        // An all-rejected response is made by setting Accepted to zero and dropping every paid
        // item from the loaded response.
        if (!acceptsSome) {
            r.Accepted = 0;
            r.Items.erase(std::remove_if(r.Items.begin(), r.Items.end(),
                                         [](const TResponseItem& i) { return i.Paid == u"T"; }),
                          r.Items.end());
        }
        bool done = true;
        try {
            // A refused date shows the version message and then throws ESilentAbort. The catch
            // records that outcome instead of failing the test.
            Reconcile(r);
        } catch (const ESilentAbort&) {
            done = false;
            QCOMPARE(m_messages.Texts().back(),
                     QStringLiteral("Only EDI Version 3.0 files can be Reconciled with Quenvar v5!"));
        }
        QCOMPARE(done, reconciled);
        // FollowUp is rejected in the response. When reconciled it goes to "FFF/". When refused it
        // stays "FFT/", still processing as init left it.
        QCOMPARE(Outcome(m_claims.FollowUp).left(4),
                 reconciled ? QStringLiteral("FFF/") : QStringLiteral("FFT/"));
        // A reconciled response adds its own log row to the one for CSID 5678, giving 2 rows.
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM ECLAIMS_LOG")), reconciled ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(TestResponses)
#include "tst_Responses.moc"
