/*
 * Checks IndustrialClassification, which turns current thresholds, an optional reference test, the
 * dates of birth and of testing, and criteria read from Practice settings into one letter: N, A,
 * B, C or D. The Criteria helper writes the given Industrial keys into a fresh TSettings and reads
 * TIndustrialCriteria back from it, so every row starts from the defaults. The data rows drive the
 * limit scan, the age allowance and the change scan against a reference. The last two tests cover
 * the missing date of birth and TIndustrialReference::Find choosing a reference from database
 * rows.
 */
#include "clinical/IndustrialClassification.h"
#include "clinical/TIndustrialCriteria.h"
#include "clinical/TIndustrialReference.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSettingsRegistry.h"
#include "tests/support/TTestDatabase.h"

#include <QTest>
#include <cmath>

class TestIndustrialClassification : public QObject
{
    Q_OBJECT

    static QDate BornYearsBefore(QDate testDate, int age)
    {
        // Goes back ceil(age * 365.25) days, so the birth date is never short of the full years.
        // For example, age 40 gives exactly 14610 days and age 31 gives 11322.75, rounded up to
        // 11323.
        return testDate.addDays(-qint64(std::ceil(age * 365.25)));
    }

    static TIndustrialCriteria Criteria(const QVariantMap& industrial)
    {
        // Each call builds new settings, so keys not in the map keep the defaults that
        // criteriaDefaults checks.
        TSettings settings{TSettingsFolders()};
        for (auto it = industrial.cbegin(); it != industrial.cend(); ++it)
            settings.WriteText(
                *TSettingsRegistry::Find(TSettingsFile::Practice, QStringLiteral("Industrial"), it.key()),
                it.value().toString());
        return TIndustrialCriteria::Read(settings);
    }

private slots:
    void criteriaDefaults()
    {
        const TIndustrialCriteria criteria = Criteria({});
        // With no keys written, 4000 Hz has a limit of 20 dB. 500 and 8000 Hz return -1, which the
        // switched-off rows below treat as no check.
        QCOMPARE(criteria.Norm(4000), 20);
        QCOMPARE(criteria.Norm(500), -1);
        QCOMPARE(criteria.Norm(8000), -1);
        QCOMPARE(criteria.AgeAdjustment30, 15);
        QCOMPARE(criteria.AgeAdjustment45, 25);
        // Change limits default to 10 dB at 3000 and 4000 Hz only. Other frequencies return -1
        // until a ChangeNNNN key is set.
        QCOMPARE(criteria.Change(3000), 10);
        QCOMPARE(criteria.Change(4000), 10);
        QCOMPARE(criteria.Change(2000), -1);
        // A written key overrides its default, which is how the rows below switch single checks on
        // or off.
        QCOMPARE(Criteria({{"Norm1500", 30}, {"Change1000", 5}}).Norm(1500), 30);
    }

    void classification_data()
    {
        QTest::addColumn<QVariantMap>("current");
        QTest::addColumn<QVariant>("reference"); // a QVariantMap of thresholds; invalid when none was found
        QTest::addColumn<bool>("referenceIsThisTest");
        QTest::addColumn<int>("age"); // -1: no test date
        QTest::addColumn<QVariantMap>("industrial");
        QTest::addColumn<QString>("letter");
        const QVariant none;
        // Every value here is within the default limits: 30 dB at 4000 Hz is under 20 + 15 at age
        // 40. Rows that use base unchanged therefore come out N.
        const QVariantMap base{{"L_AIR_500", 10},  {"L_AIR_3000", 30}, {"L_AIR_4000", 30},
                               {"R_AIR_1000", 20}, {"R_AIR_3000", 30}, {"R_AIR_4000", 30}};
        // Copies base and overwrites or adds only the keys given. A null QVariant marks a
        // frequency as untested.
        auto with = [&base](const QVariantMap& changes) {
            QVariantMap values = base;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                values.insert(it.key(), it.value());
            return values;
        };

        // The 4000 Hz limit and the age allowance
        QTest::newRow("35 dB at 40 years: 20 + 15")
            << with({{"L_AIR_4000", 35}}) << none << false << 40 << QVariantMap() << "N";
        // At 40 years the limit is 20 + 15 = 35, so 36 dB is one over and gives A.
        QTest::newRow("36 dB at 40 years")
            << with({{"L_AIR_4000", 36}}) << none << false << 40 << QVariantMap() << "A";
        // Age 30 gets no allowance, so the plain 20 dB limit holds and 21 dB is over it.
        QTest::newRow("21 dB at 30 years: no allowance")
            << with({{"R_AIR_4000", 21}}) << none << false << 30 << QVariantMap() << "A";
        QTest::newRow("35 dB at 31 years")
            << with({{"R_AIR_4000", 35}}) << none << false << 31 << QVariantMap() << "N";
        // Age 45 still has the 15 dB allowance (limit 35). Only from 46 does the 25 dB allowance
        // apply.
        QTest::newRow("36 dB at 45 years")
            << with({{"R_AIR_4000", 36}}) << none << false << 45 << QVariantMap() << "A";
        QTest::newRow("45 dB at 46 years: 20 + 25")
            << with({{"R_AIR_4000", 45}}) << none << false << 46 << QVariantMap() << "N";
        QTest::newRow("46 dB at 46 years")
            << with({{"R_AIR_4000", 46}}) << none << false << 46 << QVariantMap() << "A";
        // Without a test date the age is unknown and the limit stays at 20.
        QTest::newRow("no test date: no allowance")
            << with({{"L_AIR_4000", 25}}) << none << false << -1 << QVariantMap() << "A";
        // A negative Norm4000 switches the check off, so even 100 dB stays N.
        QTest::newRow("4000 Hz check switched off")
            << with({{"L_AIR_4000", 100}}) << none << false << 40 << QVariantMap{{"Norm4000", -5}} << "N";

        // The other limits, and the first threshold beyond its limit deciding
        QTest::newRow("D at 1000 Hz")
            << with({{"R_AIR_1000", 30}}) << none << false << 40 << QVariantMap{{"Norm1000", 25}} << "D";
        QTest::newRow("D at 8000 Hz")
            << with({{"R_AIR_8000", 35}}) << none << false << 40 << QVariantMap{{"Norm8000", 30}} << "D";
        // The left ear is scanned before the right, and the first threshold found beyond its limit
        // decides the letter.
        QTest::newRow("left 500 Hz before right 4000 Hz")
            << with({{"L_AIR_500", 30}, {"R_AIR_4000", 90}}) << none << false << 40
            << QVariantMap{{"Norm500", 25}} << "D";
        QTest::newRow("left 4000 Hz before right 500 Hz")
            << with({{"L_AIR_4000", 90}, {"R_AIR_500", 30}}) << none << false << 40
            << QVariantMap{{"Norm500", 25}} << "A";
        // A limit of 0 would catch any tested value, but a null threshold is skipped.
        QTest::newRow("untested frequencies are not checked")
            << with({{"L_AIR_6000", QVariant()}}) << none << false << 40 << QVariantMap{{"Norm6000", 0}}
            << "N";

        // Changes against the baseline: B, then A, then C, then D
        QTest::newRow("baseline: no change") << base << QVariant(base) << false << 40 << QVariantMap() << "N";
        // A change must exceed the limit: 10 dB worse against a 10 dB change limit is no change.
        QTest::newRow("10 dB worse at 3000 Hz")
            << with({{"L_AIR_3000", 40}}) << QVariant(base) << false << 40 << QVariantMap() << "N";
        // A change at 3000 or 4000 Hz gives B, and B wins over the limit breach at 4000 Hz.
        QTest::newRow("11 dB worse at 3000 Hz, and beyond at 4000 Hz")
            << with({{"L_AIR_3000", 41}, {"L_AIR_4000", 60}}) << QVariant(base) << false << 40
            << QVariantMap() << "B";
        // At 46 the limit is 45, so 41 dB is within it; the 11 dB change alone gives B.
        QTest::newRow("11 dB worse at right 4000 Hz")
            << with({{"R_AIR_4000", 41}}) << QVariant(base) << false << 46 << QVariantMap() << "B";
        // 26 against 20 at 1000 Hz exceeds the 5 dB change limit and gives C. The 90 dB at left
        // 4000 Hz is unchanged against the reference but beyond its limit, and the expected C
        // shows that the limit scan is skipped.
        QTest::newRow("C skips the limit scan")
            << with({{"R_AIR_1000", 26}, {"L_AIR_4000", 90}}) << QVariant(with({{"L_AIR_4000", 90}})) << false
            << 40 << QVariantMap{{"Change1000", 5}} << "C";
        // The left 500 Hz change (C) comes before the right 3000 Hz change (B) in scan order, and
        // the first one found ends the scan.
        QTest::newRow("C found first ends the change scan")
            << with({{"L_AIR_500", 20}, {"R_AIR_3000", 60}}) << QVariant(base) << false << 40
            << QVariantMap{{"Change500", 5}} << "C";
        // The left 3000 Hz change is met before the right 1000 Hz one, so B stands.
        QTest::newRow("B found first ends the change scan")
            << with({{"L_AIR_3000", 60}, {"R_AIR_1000", 60}}) << QVariant(base) << false << 40
            << QVariantMap{{"Change1000", 5}} << "B";
        // A change is reported ahead of a limit breach at the same frequency.
        QTest::newRow("C beside D") << with({{"R_AIR_1000", 40}}) << QVariant(base) << false << 40
                                    << QVariantMap{{"Change1000", 5}, {"Norm1000", 25}} << "C";
        // A 10 dB change is not over the change limit, so the 40 dB beyond the 35 dB limit gives
        // A.
        QTest::newRow("A beside a change within its limit")
            << with({{"L_AIR_4000", 40}}) << QVariant(base) << false << 40 << QVariantMap() << "A";
        // Only worsening counts; a lower threshold than the reference is no change.
        QTest::newRow("better is no change")
            << with({{"L_AIR_3000", 0}}) << QVariant(with({{"L_AIR_3000", 60}})) << false << 40
            << QVariantMap() << "N";
        // A frequency untested in the reference has nothing to compare against.
        QTest::newRow("untested at the baseline")
            << with({{"L_AIR_3000", 60}}) << QVariant(with({{"L_AIR_3000", QVariant()}})) << false << 40
            << QVariantMap() << "N";
        // A negative change limit switches that frequency's change check off, and 90 dB at 3000 Hz
        // has no limit by default.
        QTest::newRow("change check switched off") << with({{"L_AIR_3000", 90}}) << QVariant(base) << false
                                                   << 40 << QVariantMap{{"Change3000", -1}} << "N";
        // When the reference is the record being saved, changes against it are ignored.
        QTest::newRow("the reference is the test being saved")
            << with({{"L_AIR_3000", 90}}) << QVariant(base) << true << 40 << QVariantMap() << "N";
    }

    void classification()
    {
        QFETCH(QVariantMap, current);
        QFETCH(QVariant, reference);
        QFETCH(bool, referenceIsThisTest);
        QFETCH(int, age);
        QFETCH(QVariantMap, industrial);
        QFETCH(QString, letter);
        // No valid reference means std::nullopt, as when no earlier test was found.
        std::optional<TIndustrialReference> found;
        if (reference.isValid()) {
            found = TIndustrialReference();
            found->Thresholds = TRecordValues(reference.toMap());
            found->IsRecordBeingSaved = referenceIsThisTest;
        }
        const QDate tested(2024, 3, 15);
        // When age is -1 a date of birth is still passed, set 50 years back, but the test date is
        // invalid. This way only the missing test date removes the allowance.
        const QDate born = BornYearsBefore(tested, std::max(age, 50));
        TScriptedMessenger messenger;
        TMessengerScope scope(messenger);
        // The messenger is scoped so that any message raised inside is recorded. None is expected
        // for these rows.
        const QChar result = IndustrialClassification(TRecordValues(current), found,
                                                      age < 0 ? born : BornYearsBefore(tested, age),
                                                      age < 0 ? QDate() : tested, Criteria(industrial));
        QCOMPARE(QString(result), letter);
        QVERIFY(messenger.Records().isEmpty());
    }

    void withoutDateOfBirth()
    {
        TScriptedMessenger messenger;
        TMessengerScope scope(messenger);
        // An invalid date of birth raises one error message and then aborts with ESilentAbort
        // instead of returning a letter.
        QVERIFY_THROWS_EXCEPTION(
            ESilentAbort, IndustrialClassification(TRecordValues(QVariantMap{{"L_AIR_4000", 30}}),
                                                   std::nullopt, QDate(), QDate(2024, 1, 1), Criteria({})));
        QCOMPARE(messenger.Records().size(), 1);
        QCOMPARE(messenger.Records().first().Text, QStringLiteral("Date of Birth has not been entered!"));
        QCOMPARE(messenger.Records().first().Kind, TMessageKind::Error);
    }

    // The reference comes from the database: the latest baseline test, else the earliest test.
    void referenceTest()
    {
        // Rows for client 1 include two baselines (102 and 103). Row 105 has the earliest date but
        // a null BASELINE. Client 2 has no baselines, and client 3 has no rows at all.
        TTestDatabase test;
        {
            TTransaction tr(test.Db());
            TStatement report(
                tr, QStringLiteral("INSERT INTO REPORTS (REPORT_PK, CLIENT_PK, PRACTITIONER_PK, TEST_DATE) "
                                   "VALUES (:PK, :CLIENT, 1, :TESTED)"));
            TStatement pta(
                tr, QStringLiteral("INSERT INTO REPORTS_PTA (REPORT_PK, CLIENT_PK, BASELINE, L_AIR_3000, "
                                   "R_AIR_4000) VALUES (:PK, :CLIENT, :BASELINE, :L3000, :R4000)"));
            struct TRow
            {
                int Pk;
                int Client;
                QDate Tested;
                const char* Baseline;
                QVariant L3000;
            };
            const TRow rows[] = {
                {101, 1, QDate(2020, 1, 1), "F", 10},     {102, 1, QDate(2021, 1, 1), "T", 20},
                {103, 1, QDate(2022, 1, 1), "T", 30},     {104, 1, QDate(2023, 1, 1), "F", 40},
                {105, 1, QDate(2019, 1, 1), nullptr, 50}, // baseline never set: not a baseline
                {201, 2, QDate(2019, 6, 1), "F", 60},     {202, 2, QDate(2018, 6, 1), "F", QVariant()},
                {203, 2, QDate(2020, 6, 1), "F", 70},
            };
            for (const TRow& row : rows) {
                // Each REPORTS row gets its PTA row with the same key. R_AIR_4000 holds the key
                // itself, so the thresholds read back show which row was picked.
                report.Bind("PK", row.Pk).Bind("CLIENT", row.Client).Bind("TESTED", row.Tested).Execute();
                pta.Bind("PK", row.Pk)
                    .Bind("CLIENT", row.Client)
                    .Bind("BASELINE", row.Baseline ? QVariant(QString::fromLatin1(row.Baseline)) : QVariant())
                    .Bind("L3000", row.L3000)
                    .Bind("R4000", row.Pk)
                    .Execute();
            }
            // Committed before the reads, which run in a second transaction.
            tr.Commit();
        }
        TTransaction tr(test.Db());
        const auto latestBaseline = TIndustrialReference::Find(tr, 1);
        QVERIFY(latestBaseline);
        // 103 is the later of the two baselines. 105 is older and not a baseline, so it is not
        // chosen.
        QCOMPARE(latestBaseline->ReportPk, 103);
        QCOMPARE(latestBaseline->TestDate, QDate(2022, 1, 1));
        QCOMPARE(latestBaseline->Thresholds.Integer("L_AIR_3000"), 30);
        QCOMPARE(latestBaseline->Thresholds.Integer("R_AIR_4000"), 103);
        // L_AIR_500 was never inserted, so it reads back as null.
        QVERIFY(latestBaseline->Thresholds.IsNull("L_AIR_500"));
        // A reference found in the database is never flagged as the record being saved.
        QVERIFY(!latestBaseline->IsRecordBeingSaved);

        const auto earliest = TIndustrialReference::Find(tr, 2);
        QVERIFY(earliest);
        // With no baseline for client 2, the earliest test date (2018, row 202) is picked, even
        // though its L_AIR_3000 is null.
        QCOMPARE(earliest->ReportPk, 202);
        QVERIFY(earliest->Thresholds.IsNull("L_AIR_3000"));

        // A client without tests has no reference.
        QVERIFY(!TIndustrialReference::Find(tr, 3));
    }
};

QTEST_GUILESS_MAIN(TestIndustrialClassification)
#include "tst_IndustrialClassification.moc"
