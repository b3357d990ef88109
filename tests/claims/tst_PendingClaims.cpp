// Sending claims to e-claims pending and taking them off again.
#include "ClaimsFixture.h"
#include "claims/PendingClaims.h"
#include "core/messages/TScriptedMessenger.h"
#include "tests/support/TTestDatabase.h"

#include <QTest>

using namespace ClaimsFixture;

class TestPendingClaims : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestDatabase> m_db;
    // The tests queue answers here with Press before a call that asks a question, and read back
    // what was shown through Texts and Records. It is a plain member, so it lives across all test
    // functions; init clears it.
    TScriptedMessenger m_messages;
    // Built around m_messages in init and destroyed in cleanup before the database, so each test
    // function runs inside its own scope.
    std::unique_ptr<TMessengerScope> m_scope;
    // Primary key of the one client that init creates; every claim in these tests belongs to it.
    qint64 m_client = 0;
    // The service day that SendToPending and RemoveFromPending sweep. Claims put on other days
    // (m_day.addDays(-30), -3, +10, +20) test whether the sweep stays within that day.
    const QDate m_day{2024, 2, 5};
    // The minor CSID registered through Provider in init and given to every claim.
    const QString m_csid{QStringLiteral("1234")};

    TConnection& Db() { return m_db->Db(); }

    // Inserts one ITEMS row into the 2023-07-01 schedule with ITEM_AMOUNT 100, storing each flag
    // as 'T' or 'F'. For example, Schedule("710", true, true) stores FITTING_ITEM 'T' and
    // MAINTENANCE_ITEM 'T'.
    void Schedule(const char* item, bool fitting, bool maintenance)
    {
        TestSql::Exec(Db(),
                      QStringLiteral("INSERT INTO ITEMS (SCHEDULE_DATE, ITEM, ITEM_AMOUNT, FITTING_ITEM, "
                                     "MAINTENANCE_ITEM) VALUES ('2023-07-01', :ITEM, 100, :F, :M)"),
                      {{"ITEM", QString::fromLatin1(item)},
                       {"F", fitting ? QStringLiteral("T") : QStringLiteral("F")},
                       {"M", maintenance ? QStringLiteral("T") : QStringLiteral("F")}});
    }

private slots:
    // QtTest runs this before each test function, so every test starts from a new database holding
    // one provider, one client and three scheduled items.
    void init()
    {
        m_db = std::make_unique<TTestDatabase>();
        m_scope = std::make_unique<TMessengerScope>(m_messages);
        m_messages.Clear();
        // Registers m_csid before any claim is created, because every claim created later uses it.
        Provider(Db(), {m_csid});
        m_client = Client(Db(), QStringLiteral("Citizen"), QStringLiteral("AB12345678-01012024"));
        // Items 711 (maintenance only) and 710 (fitting and maintenance) are used in Maintenance.
        // Item 700 is a fitting item and is used in most tests.
        Schedule("700", true, false);
        Schedule("711", false, true);
        Schedule("710", true, true);
    }
    // Tears down in the reverse order of init: the messenger scope goes first, then the database.
    void cleanup()
    {
        m_scope.reset();
        m_db.reset();
    }

    // Every open claim of the client and day goes; a paid one, and other days, stay as they are.
    void SendsTheWholeDay()
    {
        // Three open claims on the same day. Only the first is passed to SendToPending. The paid
        // claim and the claim dated 30 days earlier are controls that must not change.
        const qint64 sent = Claim(Db(), m_client, "700", m_day, m_csid, TState::New);
        const qint64 second = Claim(Db(), m_client, "777", m_day, m_csid, TState::New);
        const qint64 third = Claim(Db(), m_client, "600", m_day, m_csid, TState::New);
        const qint64 paid = Claim(Db(), m_client, "930", m_day, m_csid, TState::Paid);
        const qint64 otherDay = Claim(Db(), m_client, "600", m_day.addDays(-30), m_csid, TState::New);
        // Sending one claim moves all three open claims of that client and day to "TTFF", the same
        // state a claim created as TState::Pending shows.
        QVERIFY(PendingClaims::SendToPending(Db(), sent));
        for (qint64 claim : {sent, second, third})
            QCOMPARE(ClaimState(Db(), claim), QStringLiteral("TTFF"));
        QCOMPARE(ClaimState(Db(), paid), QStringLiteral("TFFT"));
        QCOMPARE(ClaimState(Db(), otherDay), QStringLiteral("FFFF"));
        // A send that passes every check shows no message at all.
        QVERIFY(m_messages.Records().isEmpty());
        // Three claims of 100.00 without tax wait to be lodged; one of next year does not count yet.
        Claim(Db(), m_client, "600", QDate::currentDate().addYears(1), m_csid, TState::Pending);
        // 3 × 100.00 = 300.00. The Pending claim dated a year from today is left out of today's
        // worth.
        QCOMPARE(PendingClaims::PendingWorthToday(Db()), TDecimal::Parse("300.00"));

        // Taken off again: every pending e-claim of that day, whichever claim the view stood on.
        m_messages.Press(QStringLiteral("&OK"));
        // The "&OK" queued just before answers the confirmation question. The return value is the
        // number of claims taken off pending, here 3, and all three go back to "FFFF".
        QCOMPARE(PendingClaims::RemoveFromPending(Db(), m_client, m_day), 3);
        for (qint64 claim : {sent, second, third})
            QCOMPARE(ClaimState(Db(), claim), QStringLiteral("FFFF"));
        QCOMPARE(ClaimState(Db(), paid), QStringLiteral("TFFT"));
    }

    // Declining the confirmation returns -1 and leaves the claim pending. Confirming returns 1,
    // because only the claim on m_day is removed. The claim three days earlier keeps "TTFF".
    void RemoveDeclined()
    {
        const qint64 pending = Claim(Db(), m_client, "700", m_day, m_csid, TState::Pending);
        const qint64 otherDay = Claim(Db(), m_client, "600", m_day.addDays(-3), m_csid, TState::Pending);
        m_messages.Press(QStringLiteral("&Cancel"));
        QCOMPARE(PendingClaims::RemoveFromPending(Db(), m_client, m_day), -1);
        QCOMPARE(ClaimState(Db(), pending), QStringLiteral("TTFF"));
        m_messages.Press(QStringLiteral("&OK"));
        QCOMPARE(PendingClaims::RemoveFromPending(Db(), m_client, m_day), 1);
        QCOMPARE(ClaimState(Db(), otherDay), QStringLiteral("TTFF"));
    }

    // Each check stops with its message, in this order, and nothing becomes pending.
    void Checks_data()
    {
        // Each row gives an SQL change that breaks one rule and the single message expected.
        // Several rows also break a rule checked later. For example, "practitioner" also blanks
        // SITE_NUMBER and "pending" also sets PAID. So the expected message fixes which check runs
        // first.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("practitioner") << "UPDATE CLAIMS SET PRACTITIONER_NUMBER = '', SITE_NUMBER = ''"
                                      << "No Practitioner has been entered!";
        // The site number is a single space here, so a blank-only value counts as missing.
        QTest::newRow("site") << "UPDATE CLAIMS SET SITE_NUMBER = ' '"
                              << "No Site has been entered!";
        QTest::newRow("authorised person") << "UPDATE CLAIMS SET AUTHORISED_PERSON = ''"
                                           << "No Authorised Person has been entered!";
        // CLIENT_SIGNED is also nulled, so the manual-claim check must come before the
        // client-signed check.
        QTest::newRow("manual claim") << "UPDATE CLAIMS SET MANUAL_CLAIM = 'T', CLIENT_SIGNED = NULL"
                                      << "A \"Manual Claim\" cannot be Sent to Pending!";
        QTest::newRow("client signed")
            << "UPDATE CLAIMS SET CLIENT_SIGNED = NULL, AUTHORISED_PERSON_SIGNED = NULL"
            << "No \"Client Signed\" date has been entered!";
        QTest::newRow("authorised signed") << "UPDATE CLAIMS SET AUTHORISED_PERSON_SIGNED = NULL"
                                           << "No \"Authorised Person Signed\" date has been entered!";
        QTest::newRow("zero amount") << "UPDATE CLAIMS SET ITEM_AMOUNT = 0"
                                     << "This claim has a zero item amount!";
        QTest::newRow("pending") << "UPDATE CLAIMS SET PENDING = 'T', PAID = 'T'"
                                 << "This claim is already pending!";
        QTest::newRow("processing") << "UPDATE CLAIMS SET PROCESSING = 'T', PAID = 'T'"
                                    << "This claim is being processed by Medicare!";
        QTest::newRow("paid") << "UPDATE CLAIMS SET PAID = 'T'"
                              << "This claim has already been paid!";
        // These two CLIENTS rows get no WHERE clause, because "CLIENTS" does not contain "CLAIMS".
        // Both null left and right, so the left check must come first.
        QTest::newRow("left 3FAHL") << "UPDATE CLIENTS SET L_3FAHL = NULL, R_3FAHL = NULL"
                                    << "Missing left 3FAHL in Client Details!";
        QTest::newRow("right 3FAHL") << "UPDATE CLIENTS SET R_3FAHL = NULL"
                                     << "Missing right 3FAHL in Client Details!";
    }
    void Checks()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        const qint64 claim = Claim(Db(), m_client, "700", m_day, m_csid, TState::New);
        const qint64 sibling = Claim(Db(), m_client, "600", m_day, m_csid, TState::New);
        // Only changes to the CLAIMS table are narrowed to the claim under test, so the sibling
        // claim keeps valid values. The sibling's "FFFF" below then shows that the whole-day send
        // stopped, not that the sibling failed a check.
        TestSql::Exec(Db(), change + (change.contains(QStringLiteral("CLAIMS"))
                                          ? QStringLiteral(" WHERE CLAIM_PK = ") + QString::number(claim)
                                          : QString()));
        // A failed check shows its message and then throws ESilentAbort, so the caller gets no
        // return value. Texts must equal exactly one message, so no later check runs.
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, PendingClaims::SendToPending(Db(), claim));
        QCOMPARE(m_messages.Texts(), QStringList{message});
        QCOMPARE(ClaimState(Db(), sibling), QStringLiteral("FFFF"));
    }

    void ManualItem()
    {
        // Item 631 does not throw. SendToPending returns false and leaves the claim marked as a
        // manual claim, not an e-claim, not pending ("TFF" below).
        const qint64 claim = Claim(Db(), m_client, "631", m_day, m_csid, TState::New);
        const qint64 sibling = Claim(Db(), m_client, "600", m_day, m_csid, TState::New);
        QVERIFY(!PendingClaims::SendToPending(Db(), claim));
        QCOMPARE(m_messages.Texts(), QStringList{"This item should be claimed manually!"});
        QCOMPARE(TestSql::Scalar(Db(),
                                 "SELECT MANUAL_CLAIM || E_CLAIM || PENDING FROM CLAIMS WHERE CLAIM_PK = "
                                 ":PK",
                                 {{"PK", claim}})
                     .toString(),
                 QStringLiteral("TFF"));
        QCOMPARE(ClaimState(Db(), sibling), QStringLiteral("FFFF"));
        // IsManualItem matches whole item codes: "960" matches, while "96" and an empty string do
        // not.
        QVERIFY(PendingClaims::IsManualItem(QStringLiteral("960")));
        QVERIFY(!PendingClaims::IsManualItem(QStringLiteral("96")));
        QVERIFY(!PendingClaims::IsManualItem(QString()));
    }

    // A maintenance claim moves the client's maintenance forward, and needs no 3-FAHL; the client's
    // payment date is never moved back.
    void Maintenance()
    {
        // The client has no 3FAHL values, a maintenance payment dated 2024-06-01 and an amount of
        // 80. No 3FAHL is needed for maintenance item 711.
        TestSql::Exec(Db(),
                      QStringLiteral("UPDATE CLIENTS SET L_3FAHL = NULL, R_3FAHL = NULL, MAINTENANCE_PAID = "
                                     "'2024-06-01', MAINTENANCE_AMOUNT = 80"));
        const qint64 claim = Claim(Db(), m_client, "711", m_day, m_csid, TState::New);
        // This UPDATE has no WHERE clause, so it reaches the one claim in the table. The claim's
        // paid date, 2024-02-05, is earlier than the client's 2024-06-01.
        TestSql::Exec(
            Db(), QStringLiteral("UPDATE CLAIMS SET MAINTENANCE_PAID = '2024-02-05', MAINTENANCE_AMOUNT = "
                                 "95, L_CLIENT_PAYS = 10"));
        QVERIFY(PendingClaims::SendToPending(Db(), claim));
        QCOMPARE(m_messages.Texts(),
                 (QStringList{"Please make sure you have fully documented this top-up fitting!",
                              "Maintenance Date has also been updated!"}));
        // MAINTENANCE_DATE takes the service day, 2024-02-05. MAINTENANCE_PAID stays 2024-06-01,
        // because the claim's date is earlier. MAINTENANCE_AMOUNT stays 80.00 with it, not the
        // claim's 95.
        QCOMPARE(TestSql::Scalar(Db(), "SELECT MAINTENANCE_DATE || '/' || MAINTENANCE_PAID || '/' || "
                                       "MAINTENANCE_AMOUNT FROM CLIENTS")
                     .toString(),
                 QStringLiteral("2024-02-05/2024-06-01/80.00"));

        // A fitting-and-maintenance item counts from its earlier fitting date; without one it fails.
        m_messages.Clear();
        // The 3FAHL values are filled again before sending item 710. The client's MAINTENANCE_PAID
        // is cleared so the claim's paid date can be taken.
        TestSql::Exec(
            Db(), QStringLiteral("UPDATE CLIENTS SET L_3FAHL = 30, R_3FAHL = 30, MAINTENANCE_PAID = NULL"));
        const qint64 fitting = Claim(Db(), m_client, "710", m_day.addDays(10), m_csid, TState::New);
        // The right fitting date, 2024-03-03, is earlier than the left, 2024-03-10. It becomes
        // MAINTENANCE_DATE below, not the service day 2024-02-15.
        TestSql::Exec(Db(),
                      QStringLiteral("UPDATE CLAIMS SET L_FITTING_DATE = '2024-03-10', R_FITTING_DATE = "
                                     "'2024-03-03', MAINTENANCE_PAID = '2024-03-01', MAINTENANCE_AMOUNT = 50 "
                                     "WHERE CLAIM_PK = :PK"),
                      {{"PK", fitting}});
        QVERIFY(PendingClaims::SendToPending(Db(), fitting));
        // With the client's MAINTENANCE_PAID null, the claim's 2024-03-01 and 50 are taken as they
        // are.
        QCOMPARE(TestSql::Scalar(Db(), "SELECT MAINTENANCE_DATE || '/' || MAINTENANCE_PAID || '/' || "
                                       "MAINTENANCE_AMOUNT FROM CLIENTS")
                     .toString(),
                 QStringLiteral("2024-03-03/2024-03-01/50.00"));

        m_messages.Clear();
        // Item 710 again, twenty days on, with no fitting dates. The send still succeeds, but the
        // maintenance date cannot be derived, which brings the manual-update message.
        const qint64 undated = Claim(Db(), m_client, "710", m_day.addDays(20), m_csid, TState::New);
        QVERIFY(PendingClaims::SendToPending(Db(), undated));
        QCOMPARE(m_messages.Texts(), QStringList{"Maintenance Date could not be updated!\r\rTry updating the "
                                                 "Maintenance Date in Client Details manually..."});
        // The failed maintenance update does not undo the send: the claim is pending.
        QCOMPARE(ClaimState(Db(), undated), QStringLiteral("TTFF"));
    }
};

// Runs the tests without a GUI application, since no widgets are used here.
QTEST_GUILESS_MAIN(TestPendingClaims)
#include "tst_PendingClaims.moc"
