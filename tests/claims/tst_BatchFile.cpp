// The e-claim file writer and the batch numbering, against batch files written by hand.
#include "claims/BatchFile.h"
#include "tests/support/TestData.h"

#include <QRegularExpression>
#include <QTest>
#include <algorithm>

namespace {

// Parses Latin-1 text into a TDecimal.
TDecimal D(const char* text)
{
    return TDecimal::Parse(QString::fromLatin1(text));
}

// Fills the provider aggregate by position, with a fixed provider number and name.
TBatchProvider Provider(const char* csid, bool registered, bool exempt, const char* abn,
                        const char* extension)
{
    return {QString::fromLatin1(csid),
            QStringLiteral("2468ab"),
            QStringLiteral("Demo Hearing Services"),
            QString::fromLatin1(abn),
            QString::fromLatin1(extension),
            registered,
            exempt};
}

// A claim with nothing on it but its identity; each case fills in what it is about.
TBatchRow Row(qint64 client, QDate service, const char* claim, const char* item, const char* voucher)
{
    // Fields other than these five keep their default values.
    TBatchRow row;
    row.ClientPk = client;
    row.ServiceDate = service;
    row.ClaimId = QString::fromLatin1(claim);
    row.Item = QString::fromLatin1(item);
    row.OhsNumber = QString::fromLatin1(voucher);
    return row;
}

} // namespace

// Each private slot is a test case. A slot ending in _data supplies the rows for the slot of the
// same name, which reads them with QFETCH.
class TestBatchFile : public QObject
{
    Q_OBJECT

private slots:
    // One maintenance claim with one device on the left. The whole written file must match the
    // hand-made file byte for byte.
    void SingleFittingClaim()
    {
        TBatchRow row = Row(1, QDate(2024, 1, 15), "5123", "700", "AB12345678-01012024");
        row.LTier = QStringLiteral("C1");
        row.L3fahl = 35;
        row.R3fahl = 40;
        row.TotalClientPays = D("95");
        row.AuthorisedPerson = QStringLiteral("Helen Carter");
        row.AuthorisedPersonSigned = QDate(2024, 1, 15);
        row.WillPayFee = true;
        row.MaintenanceAmount = D("95.00");
        row.StillEligible = true;
        row.ClientName = QStringLiteral("Joan Citizen");
        row.ClientSigned = QDate(2024, 1, 16);
        row.SiteNumber = QStringLiteral("S40101");
        row.PractitionerNumber = QStringLiteral("P71001");
        row.LDeviceCode = QStringLiteral("DM100");
        row.LFittingDate = QDate(2024, 1, 15);
        row.LAmount = D("650");
        row.LTax = D("65.00");
        row.LTotal = D("715.00");
        row.ItemAmount = D("420.00");
        row.ItemTax = D("42.00");
        row.ItemTotal = D("462.00");
        row.FittingAmount = D("650.00");
        row.FittingTax = D("65.00");
        row.FittingTotal = D("715.00");

        // The batch number given here must come back from the first line, as checked below.
        TBatchWriter writer(17, Provider("1234", true, false, "12 345 678 901", "001"), QDate(2024, 2, 1));
        writer.Add(row);
        const QStringList lines = writer.Finish(QDateTime(QDate(2024, 2, 1), QTime(17, 5, 9)));
        // FileBytes is compared with the raw data file here; MixedClaims compares FileText with
        // the same kind of file as text.
        QCOMPARE(TBatchWriter::FileBytes(lines), TestDataFile(QStringLiteral("claims/batch_single.txt")));
        QCOMPARE(writer.Claims(), 1);
        QCOMPARE(writer.Items(), 1);
        QCOMPARE(BatchNumberOfLine(lines.front()), QStringLiteral("17"));
    }

    // Paired items without a claim line of their own, a replacement with its follow-up under one claim
    // line, a follow-up on another day with its own, null 3-FAHLs and dates, amounts of 0, tax, devices.
    void MixedClaims()
    {
        // The binaural claim and the paired 777 after it share one claim line. Together with the
        // replacement group and the later follow-up, that gives 3 claim lines for 5 item lines.
        TBatchRow binaural = Row(10, QDate(2024, 2, 5), "2001", "710", "CD98765432-05012024");
        binaural.LTier = binaural.RTier = QStringLiteral("C2");
        binaural.L3fahl = 45;
        binaural.R3fahl = 50;
        binaural.TotalClientPays = D("300.00");
        binaural.AuthorisedPerson = QStringLiteral("Mark Nguyen");
        binaural.AuthorisedPersonSigned = binaural.ClientSigned = QDate(2024, 2, 5);
        binaural.StillEligible = true;
        binaural.ClientName = QStringLiteral("Tom O'Brien");
        binaural.SiteNumber = QStringLiteral("S40102");
        binaural.PractitionerNumber = QStringLiteral("P71002");
        binaural.LDeviceCode = binaural.RDeviceCode = QStringLiteral("DM102");
        binaural.LFittingDate = binaural.RFittingDate = QDate(2024, 2, 5);
        binaural.LClientPays = binaural.RClientPays = D("150.00");
        binaural.LAmount = binaural.RAmount = D("480.00");
        binaural.LTax = binaural.RTax = D("48.00");
        binaural.LTotal = binaural.RTotal = D("528.00");
        binaural.ItemAmount = D("640.00");
        binaural.ItemTax = D("64.00");
        binaural.ItemTotal = D("704.00");
        binaural.FittingAmount = D("960.00");
        binaural.FittingTax = D("96.00");
        binaural.FittingTotal = D("1056.00");
        binaural.PairedItems = 1;

        // Only the item, money and people fields are set; it has no claim line of its own and sits
        // under the binaural claim before it.
        TBatchRow paired = Row(10, QDate(2024, 2, 5), "2002", "777", "CD98765432-05012024");
        paired.AuthorisedPerson = QStringLiteral("Mark Nguyen");
        paired.SiteNumber = QStringLiteral("S40102");
        paired.PractitionerNumber = QStringLiteral("P71002");
        paired.ItemAmount = D("35.00");
        paired.ItemTax = D("3.50");
        paired.ItemTotal = D("38.50");
        paired.PairedItems = 1;

        // The 930 right after it, on the same day and voucher, goes under this claim line.
        TBatchRow replacement = Row(11, QDate(2024, 2, 10), "2003", "840", "EF11223344-01022024");
        replacement.LTier = QStringLiteral("C1");
        replacement.L3fahl = 30;
        replacement.AuthorisedPerson = QStringLiteral("Helen Carter");
        replacement.WillPayFee = true;
        replacement.ClientName = QStringLiteral("Ann Lee");
        replacement.RehabDate = QDate(2024, 2, 12);
        replacement.SiteNumber = QStringLiteral("S40101");
        replacement.PractitionerNumber = QStringLiteral("P71001");
        replacement.LDeviceCode = QStringLiteral("DM101");
        replacement.LAmount = D("120.00");
        replacement.LTax = D("12.00");
        replacement.LTotal = D("132.00");
        replacement.ItemAmount = D("120.00");
        replacement.ItemTax = D("12.00");
        replacement.ItemTotal = D("132.00");
        replacement.FittingAmount = D("120.00");
        replacement.FittingTax = D("12.00");
        replacement.FittingTotal = D("132.00");

        // The voucher is compared without regard to case.
        TBatchRow followUp = Row(11, QDate(2024, 2, 10), "2004", "930", "ef11223344-01022024");
        followUp.SiteNumber = QStringLiteral("S40101");
        followUp.PractitionerNumber = QStringLiteral("P71001");

        // Ten days after the replacement, so it gets a claim line of its own.
        TBatchRow laterFollowUp = Row(11, QDate(2024, 2, 20), "2005", "930", "EF11223344-01022024");
        laterFollowUp.AuthorisedPerson = QStringLiteral("Helen Carter");
        laterFollowUp.AuthorisedPersonSigned = laterFollowUp.ClientSigned = QDate(2024, 2, 20);
        laterFollowUp.StillEligible = true;
        laterFollowUp.ClientName = QStringLiteral("Ann Lee");
        laterFollowUp.SiteNumber = QStringLiteral("S40101");
        laterFollowUp.PractitionerNumber = QStringLiteral("P71001");
        laterFollowUp.ItemAmount = D("85.00");
        laterFollowUp.ItemTax = D("8.50");
        laterFollowUp.ItemTotal = D("93.50");

        // A provider that is not GST-registered, is exempt and has an empty ABN extension.
        TBatchWriter writer(3, Provider("5678", false, true, "98 765 432 109", ""), QDate(2024, 3, 1));
        for (const TBatchRow& row : {binaural, paired, replacement, followUp, laterFollowUp})
            writer.Add(row);
        const QStringList lines = writer.Finish(QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
        QCOMPARE(TBatchWriter::FileText(lines), QString::fromLatin1(TestDataFile("claims/batch_mixed.txt")));
        QCOMPARE(writer.Claims(), 3);
        QCOMPARE(writer.Items(), 5);
    }

    // A follow-up item goes under the replacement's claim line only right after it, on the same voucher
    // and day; a paired item at the very start of a batch has nothing to belong to.
    void ClaimLines_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<int>("claims");
        QTest::addColumn<int>("itemLines");
        // Rows 840, 850 and 760 are each followed by a follow-up on the same day: one claim line,
        // two item lines. "a row between": 600 breaks the run, so every row gets its own claim
        // line. "paired first": the leading 777 gets no item line at all, leaving one claim with
        // one item.
        QTest::newRow("840 then 930") << QStringList{"840", "930"} << QStringList{"1", "1"} << 1 << 2;
        QTest::newRow("850 then 940") << QStringList{"850", "940"} << QStringList{"1", "1"} << 1 << 2;
        QTest::newRow("760 then 930") << QStringList{"760", "930"} << QStringList{"1", "1"} << 1 << 2;
        QTest::newRow("other days") << QStringList{"840", "930"} << QStringList{"1", "2"} << 2 << 2;
        QTest::newRow("a row between")
            << QStringList{"840", "600", "930"} << QStringList{"1", "1", "1"} << 3 << 3;
        QTest::newRow("700 then 930") << QStringList{"700", "930"} << QStringList{"1", "1"} << 2 << 2;
        QTest::newRow("paired first") << QStringList{"777", "700"} << QStringList{"1", "1"} << 1 << 1;
        QTest::newRow("paired after")
            << QStringList{"700", "777", "888"} << QStringList{"1", "1", "1"} << 1 << 3;
    }
    void ClaimLines()
    {
        QFETCH(QStringList, items);
        QFETCH(QStringList, days);
        QFETCH(int, claims);
        QFETCH(int, itemLines);
        TBatchWriter writer(1, Provider("1234", true, false, "1", ""), QDate(2024, 1, 1));
        // Each day is a day of January 2024, and every row has the same client and voucher. Rows
        // set only what Row sets, so the result turns on item code and day alone.
        for (int i = 0; i < items.size(); ++i)
            writer.Add(Row(1, QDate(2024, 1, days[i].toInt()), "9", qPrintable(items[i]), "AB12345678"));
        const QStringList lines = writer.Finish(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        QCOMPARE(writer.Claims(), claims);
        QCOMPARE(writer.Items(), itemLines);
        // Z13 lines count claims and Z14 lines count items. The Z15 trailer repeats both counts
        // after the Finish time, written as ddMMyyyy hh:mm:ss.
        QCOMPARE(lines.filter(QRegularExpression("^Z13")).size(), claims);
        QCOMPARE(lines.filter(QRegularExpression("^Z14")).size(), itemLines);
        QCOMPARE(lines.back(), QStringLiteral("Z15|TRL|%1|%2|01012024 00:00:00|").arg(claims).arg(itemLines));
    }

    void MoneyAndDates()
    {
        // Money always gives two decimals and keeps the sign, and 0.005 becomes 0.01. Date writes
        // ddMMyyyy, and a null date gives an empty string.
        QCOMPARE(TBatchWriter::Money(TDecimal()), QStringLiteral("0.00"));
        QCOMPARE(TBatchWriter::Money(D("1234.5")), QStringLiteral("1234.50"));
        QCOMPARE(TBatchWriter::Money(D("0.005")), QStringLiteral("0.01"));
        QCOMPARE(TBatchWriter::Money(D("-12.3")), QStringLiteral("-12.30"));
        QCOMPARE(TBatchWriter::Date(QDate(2024, 2, 1)), QStringLiteral("01022024"));
        QCOMPARE(TBatchWriter::Date(QDate()), QString());
    }

    // A value that holds the separator or a line break would shift every field after it: refused before
    // anything is written, naming the claim and the field.
    void FieldsThatBreakTheFormat_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("separator") << QStringLiteral("Carter | Nguyen");
        QTest::newRow("carriage return") << QStringLiteral("Carter\rNguyen");
        QTest::newRow("line feed") << QStringLiteral("Carter\nNguyen");
    }
    void FieldsThatBreakTheFormat()
    {
        QFETCH(QString, value);
        // Add must throw before it counts the row, which is why Items is still 0 afterwards. The
        // constructor must also throw when the CSID holds the separator.
        TBatchWriter writer(1, Provider("1234", true, false, "1", ""), QDate(2024, 1, 1));
        TBatchRow row = Row(1, QDate(2024, 1, 1), "5123", "700", "AB12345678");
        row.AuthorisedPerson = value;
        try {
            writer.Add(row);
            QFAIL("the value was taken");
        } catch (const EBatchField& refused) {
            // The message must name the claim id and the field in lower case with underscores.
            QVERIFY(refused.Text().startsWith(QStringLiteral("Claim 5123: authorised_person holds")));
        }
        QCOMPARE(writer.Items(), 0);
        QVERIFY_THROWS_EXCEPTION(EBatchField,
                                 TBatchWriter(1, Provider("12|34", true, false, "1", ""), QDate(2024, 1, 1)));
    }

    void BatchNumberOfFirstLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("number");
        // Split on '|', the number is the twelfth field, right after Z10^Z11. Trailing blanks are
        // trimmed, and a line too short to hold it gives a null string.
        QTest::newRow("one digit") << QStringLiteral("MSH|||^~\\&|||||||Z10^Z11|7|P|2.3||||||||")
                                   << QStringLiteral("7");
        QTest::newRow("four digits") << QStringLiteral("MSH|||^~\\&|||||||Z10^Z11|1234|P|2.3||||||||")
                                     << QStringLiteral("1234");
        QTest::newRow("trailing blanks")
            << QStringLiteral("MSH|||^~\\&|||||||Z10^Z11|18  |P|2.3|") << QStringLiteral("18");
        QTest::newRow("short line") << QStringLiteral("MSH") << QString();
    }
    void BatchNumberOfFirstLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, number);
        QCOMPARE(BatchNumberOfLine(line), number);
    }

    void BreakingALine()
    {
        // The six pieces yield five fields: the piece after the last separator is dropped, as on
        // written lines, which end in '|'. Fields beyond the given names get an empty Segment, and
        // an empty value comes back as "NULL".
        const QVector<TBatchField> fields =
            BreakBatchLine(QStringLiteral("Z15|TRL|1||01022024 17:05:09|tail"),
                           {QStringLiteral("Segment"), QStringLiteral("Record"), QStringLiteral("Claims")});
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields[0].Segment, QStringLiteral("Segment"));
        QCOMPARE(fields[0].Value, QStringLiteral("Z15"));
        QCOMPARE(fields[2].Value, QStringLiteral("1"));
        QCOMPARE(fields[3].Segment, QString());
        QCOMPARE(fields[3].Value, QStringLiteral("NULL"));
        QCOMPARE(fields[4].Value, QStringLiteral("01022024 17:05:09"));
    }

    void FileListOrder()
    {
        // eclaims.txt must sort first and Archive.zip last, with the numbered files between in
        // exactly the order expected below.
        QStringList names = {"ECLAIMS.17",    "eclaims.txt", "ECLAIMS.18",
                             "ECLAIMS.17[1]", "ECLAIMS.9",   "Archive.zip"};
        std::sort(names.begin(), names.end(), BatchFileListBefore);
        QCOMPARE(names, (QStringList{"eclaims.txt", "ECLAIMS.17[1]", "ECLAIMS.18", "ECLAIMS.17", "ECLAIMS.9",
                                     "Archive.zip"}));
    }

    void PreviousCopies()
    {
        // Returns the first free name for the batch: base.N, then base.N[1], base.N[2], and so on.
        // The callback decides which names are taken.
        QStringList taken;
        auto exists = [&](const QString& name) { return taken.contains(name); };
        QCOMPARE(PreviousCopyName(QStringLiteral("ECLAIMS"), 17, exists), QStringLiteral("ECLAIMS.17"));
        taken << QStringLiteral("ECLAIMS.17");
        QCOMPARE(PreviousCopyName(QStringLiteral("ECLAIMS"), 17, exists), QStringLiteral("ECLAIMS.17[1]"));
        taken << QStringLiteral("ECLAIMS.17[1]");
        QCOMPARE(PreviousCopyName(QStringLiteral("ECLAIMS"), 17, exists), QStringLiteral("ECLAIMS.17[2]"));
    }

    // The next number: the file's + 1, or the log's highest + 1 when the file is missing or behind;
    // never a number the log already holds.
    void Numbering_data()
    {
        // For example, "file behind, gap": the file holds 10 and the log tops out at 15, so the
        // next number is 16 and is out of sequence. "file ahead of the log": the file holds 17 and
        // the log 12, so 18, in sequence.
        QTest::addColumn<int>("file"); // -1: no file
        QTest::addColumn<QList<int>>("log");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("outOfSequence");
        QTest::addColumn<bool>("alreadyLogged");
        QTest::newRow("nothing yet") << -1 << QList<int>{} << 1 << false << false;
        QTest::newRow("no file, log at 5") << -1 << QList<int>{5} << 6 << true << false;
        QTest::newRow("no file, log from 1") << -1 << QList<int>{1, 2, 3} << 4 << true << false;
        QTest::newRow("file and log in step") << 17 << QList<int>{16, 17} << 18 << false << false;
        QTest::newRow("file ahead of the log") << 17 << QList<int>{12} << 18 << false << false;
        QTest::newRow("file behind, successor logged") << 17 << QList<int>{17, 18} << 18 << false << true;
        QTest::newRow("file behind, gap") << 10 << QList<int>{9, 15} << 16 << true << false;
    }
    void Numbering()
    {
        QFETCH(int, file);
        QFETCH(QList<int>, log);
        QFETCH(int, number);
        QFETCH(bool, outOfSequence);
        QFETCH(bool, alreadyLogged);
        // The log's highest number, or 0 when the log is empty. The callback answers whether the
        // log holds a given number.
        const int last = log.isEmpty() ? 0 : *std::max_element(log.begin(), log.end());
        const TBatchNumbering next = NextBatchNumber(file < 0 ? std::nullopt : std::optional<int>(file), last,
                                                     [&](int n) { return log.contains(n); });
        QCOMPARE(next.Number, number);
        QCOMPARE(next.OutOfSequence, outOfSequence);
        QCOMPARE(next.AlreadyLogged, alreadyLogged);
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestBatchFile)
#include "tst_BatchFile.moc"
