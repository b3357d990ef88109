/*
 * Tests how vouchers are checked and how their issue date is read, calling the Voucher pattern
 * check, VoucherEntryError and VoucherIssueDate on a table of inputs. Each test installs a
 * TScriptedMessenger through a TMessengerScope so that it can check which messages were raised.
 * Entry runs the date reader without messages and expects nothing to be recorded.
 * IssueDateWithMessages runs it with messages and checks whether it stops and what it says.
 */
#include "clients/Voucher.h"
#include "core/messages/TScriptedMessenger.h"

#include <QTest>

class TstVoucher : public QObject
{
    Q_OBJECT
private slots:
    void Entry_data();
    void Entry();
    void IssueDateWithMessages_data();
    void IssueDateWithMessages();
};

void TstVoucher::Entry_data()
{
    QTest::addColumn<QString>("voucher");
    QTest::addColumn<bool>("patternMatches");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QDate>("issued");
    // The error column holds the exact texts VoucherEntryError must return; an empty string means
    // it accepts the voucher.
    const QString badDate = Voucher::InvalidIssueDateText;
    const QString badPattern = Voucher::InvalidPatternText;
    QTest::newRow("ten characters") << "ABCDE12345" << true << "" << QDate();
    QTest::newRow("leap day 2000") << "ABCDE12345-29022000" << true << "" << QDate(2000, 2, 29);
    // 1900 is divisible by 100 but not by 400, so 29 February does not exist; 2000 is divisible by
    // 400, so the row above is valid.
    QTest::newRow("1900 is no leap year") << "ABCDE12345-29021900" << true << badDate << QDate();
    QTest::newRow("31 February") << "ABCDE12345-31022020" << true << badDate << QDate();
    QTest::newRow("month 00") << "ABCDE12345-01002020" << true << badDate << QDate();
    // The pattern rejects the voucher, yet the issue date is still read as 1 January 2020. The
    // date reader therefore takes its digits without requiring the whole voucher to match.
    QTest::newRow("trailing junk") << "ABCDE12345-010120201" << false << badPattern << QDate(2020, 1, 1);
    QTest::newRow("nine characters") << "ABCDE1234" << false << badPattern << QDate();
    QTest::newRow("eleven without date") << "ABCDE123456" << false << badPattern << QDate();
    QTest::newRow("leading junk") << "XABCDE12345" << false << badPattern << QDate();
    QTest::newRow("dash, no date") << "ABCDE12345-" << false << badPattern << QDate();
    // The pattern has a limited year range that 2100 falls outside, but the date reader still
    // returns 2100-01-01 for it.
    QTest::newRow("year 2100 outside pattern")
        << "ABCDE12345-01012100" << false << badPattern << QDate(2100, 1, 1);
    // Letters are matched without regard to case.
    QTest::newRow("lower case letters") << "abcde12345-15061999" << true << "" << QDate(1999, 6, 15);
    // An empty field is no entry at all: it does not match the pattern, yet it gives no error, so
    // the editor lets it be left blank.
    QTest::newRow("empty is no voucher") << "" << false << "" << QDate();
}

// What the editor accepts, and the issue date read without messages.
void TstVoucher::Entry()
{
    QFETCH(QString, voucher);
    QFETCH(bool, patternMatches);
    QFETCH(QString, error);
    QFETCH(QDate, issued);
    // Messages raised while the scope is alive are collected here, so the test can check them.
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    QCOMPARE(Voucher::MatchesPattern(voucher), patternMatches);
    QCOMPARE(VoucherEntryError(voucher), error);
    // With false, a bad date must give a null QDate and no message; the final check confirms that
    // nothing was recorded.
    QCOMPARE(VoucherIssueDate(voucher, false), issued);
    QVERIFY(messages.Records().isEmpty());
}

void TstVoucher::IssueDateWithMessages_data()
{
    QTest::addColumn<QString>("voucher");
    QTest::addColumn<bool>("stops");
    QTest::addColumn<bool>("said");
    QTest::newRow("good date, silent") << "ABCDE12345-29022000" << false << false;
    QTest::newRow("no date part, silent") << "ABCDE12345" << false << false;
    // A date part too short to read aborts the caller through ESilentAbort after the message is
    // shown. A date that is only impossible is reported, and the caller carries on.
    QTest::newRow("short date part stops") << "ABCDE12345-0101" << true << true;
    QTest::newRow("no such day: said, goes on") << "ABCDE12345-31042020" << false << true;
    QTest::newRow("letters in the date: said") << "ABCDE12345-0A012020" << false << true;
}

void TstVoucher::IssueDateWithMessages()
{
    QFETCH(QString, voucher);
    QFETCH(bool, stops);
    QFETCH(bool, said);
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    // Every row that stops is also one that says something, so the message check below runs after
    // the throw as well.
    if (stops)
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, VoucherIssueDate(voucher, true));
    else
        VoucherIssueDate(voucher, true);
    QCOMPARE(messages.Texts(), said ? QStringList{Voucher::InvalidIssueDateText} : QStringList());
    if (said)
        QCOMPARE(messages.Records().first().Kind, TMessageKind::Error);
}

QTEST_GUILESS_MAIN(TstVoucher)
#include "tst_Voucher.moc"
