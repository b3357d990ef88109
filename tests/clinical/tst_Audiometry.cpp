/*
 * Qt Test cases that pin down the audiometry calculations: the three-frequency and high-frequency
 * averages, monaural and binaural percentage loss, age in years and age-related loss, the fitting
 * criteria, the computed panel, the client 3-FAHL update plan, normalisation of column values, and
 * the snapping of chart positions to frequencies, levels and speech scores. Each test slot has a
 * matching _data slot. QTest runs the test slot once per row of that _data slot and fetches the
 * row's columns by name and type with QFETCH, so the two slots must agree on both. Pure-tone
 * records come from the ClinicalFixtures helpers Pta and Flat. Pta takes the left and right
 * threshold lists in the frequency order given in averages_data, plus optional extra columns.
 */
#include "clinical/Audiometry.h"
#include "clinical/TAudiometryPanel.h"
#include "clinical/TClientThreeFahl.h"
#include "clinical/TFittingCriteria.h"
#include "clinical/ValueRules.h"
#include "tests/clinical/ClinicalFixtures.h"

#include <QTest>
#include <cmath>
#include <stdexcept>

using ClinicalFixtures::Flat;
using ClinicalFixtures::Pta;

// Lets TFittingCriteria::TStyle travel inside a QVariant, which QTest::addColumn and QFETCH need
// for the style column of fittingCriteria_data.
Q_DECLARE_METATYPE(TFittingCriteria::TStyle)
Q_DECLARE_METATYPE(TValueRule)

class TestAudiometry : public QObject
{
    Q_OBJECT

    // A date of birth that makes the client exactly `age` whole years old on `testDate` by the day count.
    static QDate BornYearsBefore(QDate testDate, int age)
    {
        // ceil makes the day count reach at least age × 365.25, so the age comes out whole and one
        // day less falls short. For age 57: 57 × 365.25 = 20819.25, which rounds up to 20820 days,
        // or 57.0007 years; 20819 days would be 56.9986 years. ageRelatedLoss relies on this to
        // test each age right at its boundary.
        return testDate.addDays(-qint64(std::ceil(age * 365.25)));
    }

private slots:
    // Rows list the six left thresholds and the expected averages. 3-FAHL averages 500, 1000 and
    // 2000 Hz, and HFA averages 2000, 3000 and 4000 Hz, each sum divided by 3 toward zero. In the
    // first row (25 + 30 + 41) / 3 = 32 and 41 / 3 = 13.67, which gives 13.
    void averages_data()
    {
        QTest::addColumn<QVariantList>("left");
        QTest::addColumn<int>("threeFahl");
        QTest::addColumn<int>("hfa");
        // 500, 1000, 1500, 2000, 3000, 4000 Hz
        QTest::newRow("25, 30, 41 average 32") << QVariantList{25, 30, 0, 41, 0, 0} << 32 << 13;
        // The null 1000 Hz value counts as 0 in 3-FAHL: (30 + 0 + 30) / 3 = 20. HFA does not use
        // 1000 Hz and gives (30 + 30 + 30) / 3 = 30.
        QTest::newRow("a missing 1000 Hz reads as 0")
            << QVariantList{30, QVariant(), 0, 30, 30, 30} << 20 << 30;
        // -10 / 3 = -3.33 truncates to -3, where flooring would give -4. HFA sees only zeros.
        QTest::newRow("sum -10 divides toward zero") << QVariantList{-10, 0, 0, 0, 0, 0} << -3 << 0;
        // 3-FAHL is (0 + 0 - 5) / 3 = -1.67, which gives -1. HFA is (-5 - 3 - 3) / 3 = -3.67,
        // which gives -3.
        QTest::newRow("sum -11 divides toward zero") << QVariantList{0, 0, 0, -5, -3, -3} << -1 << -3;
        // If 120 at 1500 Hz entered either average it would raise it above 60. Both averages stay
        // at 60: the 3-FAHL is 60, 60 and 60, and the HFA is 60, 90 and 30.
        QTest::newRow("1500 Hz is not one of them") << QVariantList{60, 60, 120, 60, 90, 30} << 60 << 60;
        // An empty list leaves every left threshold unset, and unset values read as 0.
        QTest::newRow("nothing entered") << QVariantList{} << 0 << 0;
    }

    void averages()
    {
        QFETCH(QVariantList, left);
        QFETCH(int, threeFahl);
        QFETCH(int, hfa);
        // Flags do not enter: every threshold is marked masked and no-response.
        QVariantMap flags;
        for (int f : {500, 1000, 2000, 3000, 4000}) {
            flags.insert(QStringLiteral("L_AIR_%1_MASKED").arg(f), QStringLiteral("T"));
            flags.insert(QStringLiteral("L_AIR_%1_NR").arg(f), QStringLiteral("T"));
        }
        // The third argument of Pta adds the flag columns to the record. The right ear is a flat
        // 70 dB, which the last compare uses to check that the ear letter selects the right-hand
        // columns.
        const TRecordValues pta = Pta(left, Flat(70), flags);
        QCOMPARE(ThreeFrequencyAverage(pta, QStringLiteral("L")), threeFahl);
        QCOMPARE(HighFrequencyAverage(pta, QStringLiteral("L")), hfa);
        QCOMPARE(ThreeFrequencyAverage(pta, QStringLiteral("R")), 70);
    }

    // Rows give both threshold lists and the expected binaural, left and right percentage losses.
    // Results come with one decimal, truncated and not rounded: the flat 50 dB row gives 48.0.
    void percentLoss_data()
    {
        QTest::addColumn<QVariantList>("left");
        QTest::addColumn<QVariantList>("right");
        QTest::addColumn<double>("binaural");
        QTest::addColumn<double>("leftLoss");
        QTest::addColumn<double>("rightLoss");
        const QVariant none;
        QTest::newRow("flat 95 dB") << Flat(95) << Flat(95) << 99.7 << 99.7 << 99.7;
        // Thresholds above 95 dB are limited to 95, so 110 and 120 give the same 99.7 as a flat
        // 95.
        QTest::newRow("above 95 dB counts as 95") << Flat(120) << Flat(110) << 99.7 << 99.7 << 99.7;
        // 48.058: rounding would give 48.1.
        QTest::newRow("flat 50 dB truncates") << Flat(50) << Flat(50) << 48.0 << 48.0 << 48.0;
        // Levels of 15 dB and below, and 20 dB at 4000 Hz, add nothing, so every result here is
        // 0.0.
        QTest::newRow("at the floors") << QVariantList{15, 15, 15, 15, 15, 20}
                                       << QVariantList{-10, 0, 10, 15, 5, 20} << 0.0 << 0.0 << 0.0;
        // Raising only the left 4000 Hz level from 20 to 21 moves the left loss and the binaural
        // loss to 0.1. The right ear stays at 0.0.
        QTest::newRow("just above the 4000 Hz floor")
            << QVariantList{15, 15, 15, 15, 15, 21} << Flat(0) << 0.1 << 0.1 << 0.0;
        // Null 1500 and 3000 Hz values on the left are filled by interpolation and not read as 0,
        // and the two ears give different results.
        QTest::newRow("1500 and 3000 Hz interpolated, ears differ")
            << QVariantList{40, 50, none, 60, none, 70} << QVariantList{20, 25, 30, 35, 40, 45} << 24.4
            << 53.5 << 15.2;
        // The mean of 45 and 40 at 1500 Hz is 42.5: 42 (halves to even) for one ear, unrounded for both
        // ears together. Rounding halves up would give 39.5 for one ear.
        QTest::newRow("a half at 1500 Hz")
            << QVariantList{40, 45, none, 40, none, 60} << QVariantList{40, 45, none, 40, none, 60} << 39.3
            << 39.1 << 39.1;
        // Two empty lists give no loss at all and raise no error.
        QTest::newRow("nothing entered") << QVariantList{} << QVariantList{} << 0.0 << 0.0 << 0.0;
    }

    // QCOMPARE on doubles uses Qt's fuzzy comparison, so one-decimal expectations such as 99.7
    // match the computed doubles.
    void percentLoss()
    {
        QFETCH(QVariantList, left);
        QFETCH(QVariantList, right);
        QFETCH(double, binaural);
        QFETCH(double, leftLoss);
        QFETCH(double, rightLoss);
        const TRecordValues pta = Pta(left, right);
        QCOMPARE(BinauralPercentLoss(pta), binaural);
        QCOMPARE(MonauralPercentLoss(pta, QStringLiteral("L")), leftLoss);
        QCOMPARE(MonauralPercentLoss(pta, QStringLiteral("R")), rightLoss);
    }

    // Both percentage functions return 0.0 for an empty record. The ear argument is checked
    // case-sensitively against "L" and "R". "B", lower-case "l" and an empty string each throw
    // std::invalid_argument with the quoted message. QFAIL catches a call that returns instead of
    // throwing.
    void percentLossWithoutRecordOrEar()
    {
        QCOMPARE(BinauralPercentLoss(TRecordValues()), 0.0);
        QCOMPARE(MonauralPercentLoss(TRecordValues(), QStringLiteral("L")), 0.0);
        for (const QString& ear : {QStringLiteral("B"), QStringLiteral("l"), QString()}) {
            try {
                MonauralPercentLoss(Pta(Flat(50), Flat(50)), ear);
                QFAIL("an ear other than L or R was taken");
            } catch (const std::invalid_argument& error) {
                QCOMPARE(QString::fromUtf8(error.what()),
                         QStringLiteral("Specified \"Ear\" must be either \"L\" or \"R\"!"));
            }
        }
    }

    void ageInYears_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("years");
        // 365 days are not yet a year of 365.25 days, though the calendar says a birthday has passed.
        QTest::newRow("first birthday in a common year") << QDate(2001, 3, 1) << QDate(2002, 3, 1) << 0;
        // The range 2003-03-01 to 2004-03-01 includes 29 February, so it is 366 days, and 366 /
        // 365.25 = 1.002 gives 1.
        QTest::newRow("first birthday over a leap day") << QDate(2003, 3, 1) << QDate(2004, 3, 1) << 1;
        // From 2001 to 2005 there are 1461 days, exactly 4 × 365.25, so the whole number is
        // reached with nothing to spare.
        QTest::newRow("four years") << QDate(2001, 1, 1) << QDate(2005, 1, 1) << 4;
        // Swapping the dates gives the same count, so the order of the arguments does not matter.
        QTest::newRow("dates the other way round") << QDate(2005, 1, 1) << QDate(2001, 1, 1) << 4;
        QTest::newRow("same day") << QDate(2020, 5, 5) << QDate(2020, 5, 5) << 0;
    }

    void ageInYears()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, years);
        QCOMPARE(AgeInYears(from, to), years);
    }

    // Rows give sex, age in whole years and the expected loss, truncated to one decimal. Male loss
    // starts after 57 and stays at 12.5 from 80 on (80 and 95 agree). Female loss first shows at
    // 69. Only the exact upper-case "M" and "F" give any loss.
    void ageRelatedLoss_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<int>("age");
        QTest::addColumn<double>("loss");
        QTest::newRow("male 56") << "M" << 56 << 0.0;
        QTest::newRow("male 57, formula below 0") << "M" << 57 << 0.0;
        // The formula gives 0.097 at 58, which truncates to 0.0, not 0.1.
        QTest::newRow("male 58, 0.097 truncated") << "M" << 58 << 0.0;
        QTest::newRow("male 65") << "M" << 65 << 2.1;
        QTest::newRow("male 79") << "M" << 79 << 11.1;
        QTest::newRow("male 80") << "M" << 80 << 12.5;
        QTest::newRow("male 95") << "M" << 95 << 12.5;
        QTest::newRow("female 68") << "F" << 68 << 0.0;
        QTest::newRow("female 69") << "F" << 69 << 0.1;
        QTest::newRow("female 75") << "F" << 75 << 1.7;
        QTest::newRow("female 79") << "F" << 79 << 3.3;
        QTest::newRow("female 80") << "F" << 80 << 3.9;
        // "U", lower-case "m" and a null string all give 0.0, even at 80.
        QTest::newRow("unknown sex") << "U" << 80 << 0.0;
        QTest::newRow("lower-case sex") << "m" << 80 << 0.0;
        QTest::newRow("no sex") << QString() << 80 << 0.0;
    }

    // Each row's birth date is placed so that the client has just turned `age`. The two AgeInYears
    // checks confirm that boundary: the computed birth date gives `age`, and one day later gives
    // age - 1. The loss is then taken from the same dates.
    void ageRelatedLoss()
    {
        QFETCH(QString, sex);
        QFETCH(int, age);
        QFETCH(double, loss);
        const QDate tested(2024, 6, 30);
        const QDate born = BornYearsBefore(tested, age);
        QCOMPARE(AgeInYears(born, tested), age);
        QCOMPARE(AgeInYears(born.addDays(1), tested), age - 1);
        QCOMPARE(AgeRelatedLoss(born, tested, sex), loss);
    }

    // A null birth date or a null test date gives 0.0 instead of an age.
    void ageRelatedLossWithoutDates()
    {
        QCOMPARE(AgeRelatedLoss(QDate(), QDate(2024, 1, 1), QStringLiteral("M")), 0.0);
        QCOMPARE(AgeRelatedLoss(QDate(1930, 1, 1), QDate(), QStringLiteral("M")), 0.0);
    }

    // The shown value is the smaller of the age-related loss and the binaural loss. With no
    // measured loss, nothing is put down to age.
    void ageRelatedShown_data()
    {
        QTest::addColumn<double>("ageRelated");
        QTest::addColumn<double>("binaural");
        QTest::addColumn<double>("shown");
        QTest::newRow("age explains less") << 2.1 << 24.4 << 2.1;
        QTest::newRow("the loss is smaller") << 12.5 << 3.7 << 3.7;
        QTest::newRow("equal") << 11.1 << 11.1 << 11.1;
        QTest::newRow("no loss") << 12.5 << 0.0 << 0.0;
    }

    void ageRelatedShown()
    {
        QFETCH(double, ageRelated);
        QFETCH(double, binaural);
        QFETCH(double, shown);
        QCOMPARE(AgeRelatedShown(ageRelated, binaural), shown);
    }

    // The three-frequency and HFA codes use 1 for left, 2 for right, 3 for both ears and 0 for
    // neither. An ear meets a criterion when its average is at or above it. A nonzero 3-FAHL code
    // gives "Can fit …" in the Normal style, whatever the HFA code. Otherwise a nonzero HFA code
    // gives "Could possibly fit …" as a Warning, and both codes at 0 give CannotFit.
    void fittingCriteria_data()
    {
        QTest::addColumn<QList<int>>("averages"); // left 3-FAHL, right 3-FAHL, left HFA, right HFA
        QTest::addColumn<QList<int>>("criteria"); // 3-FAHL, HFA
        QTest::addColumn<int>("threeFahlCode");
        QTest::addColumn<int>("hfaCode");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<TFittingCriteria::TStyle>("style");
        using S = TFittingCriteria::TStyle;
        QTest::newRow("default criteria 0")
            << QList<int>{0, 0, 0, 0} << QList<int>{0, 0} << 3 << 3 << "Can fit binaurally" << S::Normal;
        // Averages equal to the 3-FAHL criterion of 25 pass. The HFAs of 0 miss 40, yet the
        // sentence only follows the 3-FAHL.
        QTest::newRow("both ears at the criterion")
            << QList<int>{25, 25, 0, 0} << QList<int>{25, 40} << 3 << 0 << "Can fit binaurally" << S::Normal;
        QTest::newRow("right only") << QList<int>{24, 30, 0, 0} << QList<int>{25, 40} << 2 << 0
                                    << "Can fit right ear" << S::Normal;
        // The HFA code of 3 does not widen the sentence, because the left-only 3-FAHL code decides
        // it.
        QTest::newRow("left only") << QList<int>{30, 24, 50, 50} << QList<int>{25, 40} << 1 << 3
                                   << "Can fit left ear" << S::Normal;
        // Neither 3-FAHL reaches 25. The left HFA of 40 meets its criterion and the right HFA of
        // 39 misses by one.
        QTest::newRow("possibly left") << QList<int>{20, 20, 40, 39} << QList<int>{25, 40} << 0 << 1
                                       << "Could possibly fit left ear" << S::Warning;
        QTest::newRow("possibly right") << QList<int>{20, 20, 39, 40} << QList<int>{25, 40} << 0 << 2
                                        << "Could possibly fit right ear" << S::Warning;
        QTest::newRow("possibly both") << QList<int>{20, 20, 45, 41} << QList<int>{25, 40} << 0 << 3
                                       << "Could possibly fit binaurally" << S::Warning;
        QTest::newRow("not met") << QList<int>{24, 24, 39, 39} << QList<int>{25, 40} << 0 << 0
                                 << "OHS Fitting Criteria not met!" << S::CannotFit;
    }

    void fittingCriteria()
    {
        QFETCH(QList<int>, averages);
        QFETCH(QList<int>, criteria);
        QFETCH(int, threeFahlCode);
        QFETCH(int, hfaCode);
        QFETCH(QString, sentence);
        QFETCH(TFittingCriteria::TStyle, style);
        // The argument order follows the column comments: left 3-FAHL, right 3-FAHL, left HFA,
        // right HFA, 3-FAHL criterion, HFA criterion.
        const TFittingCriteria result = EvaluateFittingCriteria(averages[0], averages[1], averages[2],
                                                                averages[3], criteria[0], criteria[1]);
        QCOMPARE(result.ThreeFahlCode, threeFahlCode);
        QCOMPARE(result.HfaCode, hfaCode);
        QCOMPARE(result.Sentence, sentence);
        QCOMPARE(result.Style, style);
    }

    // Only the exact upper-case "HL" in DB_UNITS turns on the derived figures. "SPL", "hl" and a
    // null value all leave them at zero.
    void panelOnlyInHearingLevel_data()
    {
        QTest::addColumn<QVariant>("units");
        QTest::addColumn<bool>("computed");
        QTest::newRow("HL") << QVariant(QStringLiteral("HL")) << true;
        QTest::newRow("SPL") << QVariant(QStringLiteral("SPL")) << false;
        QTest::newRow("lower-case hl") << QVariant(QStringLiteral("hl")) << false;
        QTest::newRow("null") << QVariant() << false;
    }

    void panelOnlyInHearingLevel()
    {
        QFETCH(QVariant, units);
        QFETCH(bool, computed);
        // pta carries the units through the fixture and stays the source for the expected binaural
        // value. record is a copy of it with DB_UNITS also set through SetValue before the panel
        // is computed.
        const TRecordValues pta = Pta(Flat(50), Flat(95), {{QStringLiteral("DB_UNITS"), units}});
        TRecordValues record = pta;
        record.SetValue(QStringLiteral("DB_UNITS"), units);
        // A male client born 1940-01-01 and tested 2024-01-01 is 84, past the age at which the
        // male loss stops growing. The fitting criteria are both 0.
        const TAudiometryPanel panel = TAudiometryPanel::Compute(record, QDate(1940, 1, 1), QDate(2024, 1, 1),
                                                                 QStringLiteral("M"), 0, 0);
        // The averages come out whatever the units are: 50 for the flat left ear and 95 for the
        // flat right ear.
        QCOMPARE(panel.LeftThreeFahl, 50);
        QCOMPARE(panel.RightHfa, 95);
        QCOMPARE(panel.BinauralPercentLoss, computed ? BinauralPercentLoss(pta) : 0.0);
        QCOMPARE(panel.LeftPercentLoss, computed ? 48.0 : 0.0);
        QCOMPARE(panel.RightPercentLoss, computed ? 99.7 : 0.0);
        // At 84 the male loss is 12.5. The shown value is also 12.5, because the binaural loss is
        // at least that large.
        QCOMPARE(panel.AgeRelated, computed ? 12.5 : 0.0);
        QCOMPARE(panel.AgeRelatedShown, computed ? 12.5 : 0.0);
        // With criteria of 0 both ears fit when the units are HL. Otherwise the criteria keep an
        // empty sentence and code 0.
        QCOMPARE(panel.Criteria.Sentence, computed ? QStringLiteral("Can fit binaurally") : QString());
        QCOMPARE(panel.Criteria.ThreeFahlCode, computed ? 3 : 0);
    }

    // Rows give the left thresholds and the stored client columns, and whether the plan updates
    // the client and whether it asks first. The right ear is always a flat 40. Clients with an
    // OHS_NUMBER are asked before an update, and clients without one are updated directly.
    void clientThreeFahl_data()
    {
        QTest::addColumn<QVariantList>("left");
        QTest::addColumn<QVariantMap>("client");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("ask");
        // (25 + 30 + 41) / 3 = 32 on the left and 40 on the right. The null 1500, 3000 and 4000 Hz
        // values are outside the 3-FAHL.
        const QVariantList left{25, 30,         QVariant(),
                                41, QVariant(), QVariant()}; // 32; untested 1500 Hz is fine
        const QVariantMap ohs{{"OHS_NUMBER", "AB12345678"}};
        QTest::newRow("OHS client without averages is asked") << left << ohs << true << true;
        QTest::newRow("private client is updated unasked") << left << QVariantMap() << true << false;
        // Stored 32 and 40 already match the new averages, so there is nothing to update or ask.
        QTest::newRow("unchanged averages")
            << left << QVariantMap{{"OHS_NUMBER", "AB12345678"}, {"L_3FAHL", 32}, {"R_3FAHL", 40}} << false
            << false;
        QTest::newRow("one average differs")
            << left << QVariantMap{{"OHS_NUMBER", "AB12345678"}, {"L_3FAHL", 32}, {"R_3FAHL", 41}} << true
            << true;
        // A null stored R_3FAHL counts as a difference. Without an OHS_NUMBER the update is not
        // asked about.
        QTest::newRow("one average missing")
            << left << QVariantMap{{"L_3FAHL", 32}, {"R_3FAHL", QVariant()}} << true << false;
        // A null 1000 Hz value stops the plan, although ThreeFrequencyAverage reads the same gap
        // as 0.
        QTest::newRow("a missing threshold updates nothing")
            << QVariantList{25, QVariant(), 0, 41} << ohs << false << false;
    }

    void clientThreeFahl()
    {
        QFETCH(QVariantList, left);
        QFETCH(QVariantMap, client);
        QFETCH(bool, update);
        QFETCH(bool, ask);
        const TClientThreeFahl plan = TClientThreeFahl::Plan(Pta(left, Flat(40)), TRecordValues(client));
        QCOMPARE(plan.Update, update);
        QCOMPARE(plan.Ask, ask);
        // Left and Right are checked only when an update is planned, and they must hold the new
        // averages of 32 and 40.
        if (update) {
            QCOMPARE(plan.Left, 32);
            QCOMPARE(plan.Right, 40);
        }
    }

    // Rows give a column name, an entered value and the stored result. Levels round to the nearest
    // 5 and are then held in range. Bone conduction stays between -10 and 80 dB, or 40 dB at 250
    // Hz. Air conduction stays between -10 and 120 dB.
    void normalise_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("bone at 250 Hz stops at 40") << "L_BONE_250" << QVariant(55) << QVariant(40);
        QTest::newRow("bone 83 rounds to 85, then 80") << "L_BONE_1000" << QVariant(83) << QVariant(80);
        // 38 rounds to 40, which is the 250 Hz bone limit, so it stays at 40.
        QTest::newRow("bone 38 at 250 Hz") << "R_BONE_250" << QVariant(38) << QVariant(40);
        QTest::newRow("bone floor") << "R_BONE_4000" << QVariant(-30) << QVariant(-10);
        QTest::newRow("air 123") << "L_AIR_8000" << QVariant(123) << QVariant(120);
        QTest::newRow("air 7") << "R_AIR_750" << QVariant(7) << QVariant(5);
        // Rounding comes before the floor: -13 goes to -15, then to -10.
        QTest::newRow("air -13 rounds to -15, then -10") << "L_AIR_500" << QVariant(-13) << QVariant(-10);
        QTest::newRow("air at 250 Hz goes to 120") << "L_AIR_250" << QVariant(118) << QVariant(120);
        QTest::newRow("speech level") << "R_LEVEL5" << QVariant(62) << QVariant(60);
        // Speech scores are limited to 100 and come back as doubles.
        QTest::newRow("speech score") << "L_SCORE2" << QVariant(104) << QVariant(100.0);
        QTest::newRow("reflex level") << "R_CONTRA_2000" << QVariant(97) << QVariant(95);
        // Middle-ear pressure is not rounded. It is held between -600 and 200.
        QTest::newRow("pressure not rounded")
            << "L_MIDDLE_EAR_PRESSURE" << QVariant(-123) << QVariant(-123.0);
        QTest::newRow("pressure low") << "L_MIDDLE_EAR_PRESSURE" << QVariant(-650) << QVariant(-600.0);
        QTest::newRow("pressure high") << "R_MIDDLE_EAR_PRESSURE" << QVariant(250) << QVariant(200.0);
        QTest::newRow("ABR click level") << "L_DB" << QVariant(83) << QVariant(85);
        // Wave latencies stay between 0 and 10, keep their decimals, and are not snapped to a
        // step.
        QTest::newRow("latency 10 and above") << "R_V" << QVariant(10.0) << QVariant(10.0);
        QTest::newRow("latency kept") << "L_III" << QVariant(3.87) << QVariant(3.87);
        QTest::newRow("latency below 0") << "L_I" << QVariant(-0.1) << QVariant(0.0);
        // The SP/AP ratio is limited to 10.
        QTest::newRow("SP/AP ratio") << "R_SPAP" << QVariant(12.5) << QVariant(10.0);
        QTest::newRow("empty stays empty") << "L_AIR_500" << QVariant() << QVariant();
        QTest::newRow("flag has no rule")
            << "L_AIR_500_MASKED" << QVariant(QStringLiteral("T")) << QVariant(QStringLiteral("T"));
        // A bone column at 750 Hz matches no rule, so 83 passes unchanged, as do the flag columns.
        QTest::newRow("no bone at 750 Hz") << "L_BONE_750" << QVariant(83) << QVariant(83);
    }

    void normalise()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QVariant result = NormaliseColumnValue(column, value);
        // The results are compared as text, so an int and a double that print as the same number
        // pass. A null expectation requires a null result.
        QCOMPARE(result.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(result.toString(), expected.toString());
    }

    // Chart x positions in kHz snap to audiogram frequencies. In these rows 0.4 and 0.85 are the
    // first positions to move up to 0.5 and 1.0, and 7 is the first to reach 8. Bone conduction
    // never goes above 4 kHz and never uses 0.75.
    void snapFrequency_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("show750");
        QTest::addColumn<double>("air");
        QTest::addColumn<double>("bone");
        QTest::newRow("0.39") << 0.39 << true << 0.25 << 0.25;
        QTest::newRow("0.4") << 0.4 << true << 0.5 << 0.5;
        // With 750 Hz shown, 0.65 snaps to 0.75. Without it, 0.65 goes on to 1.0.
        QTest::newRow("0.65 with 750 Hz") << 0.65 << true << 0.75 << 1.0;
        QTest::newRow("0.65 without 750 Hz") << 0.65 << false << 1.0 << 1.0;
        QTest::newRow("0.84") << 0.84 << true << 0.75 << 1.0;
        QTest::newRow("0.85") << 0.85 << true << 1.0 << 1.0;
        QTest::newRow("1.3") << 1.3 << true << 1.5 << 1.5;
        QTest::newRow("1.8") << 1.8 << true << 2.0 << 2.0;
        QTest::newRow("2.6") << 2.6 << true << 3.0 << 3.0;
        QTest::newRow("3.6") << 3.6 << true << 4.0 << 4.0;
        // From 5 up to 6.99 air snaps to 6 kHz, and bone stays at 4 kHz.
        QTest::newRow("5") << 5.0 << true << 6.0 << 4.0;
        QTest::newRow("6.99") << 6.99 << true << 6.0 << 4.0;
        QTest::newRow("7") << 7.0 << true << 8.0 << 4.0;
    }

    void snapFrequency()
    {
        QFETCH(double, x);
        QFETCH(bool, show750);
        QFETCH(double, air);
        QFETCH(double, bone);
        QCOMPARE(SnapAirFrequency(x, show750), air);
        QCOMPARE(SnapBoneFrequency(x), bone);
    }

    // Chart y positions in dB snap to the nearest 5. Air has no upper limit. Bone stops at 80, or
    // 40 at 250 Hz, and speech stops at 120.
    void snapLevel_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("frequency");
        QTest::addColumn<int>("air");
        QTest::addColumn<int>("bone");
        QTest::addColumn<int>("speech");
        QTest::newRow("nearest 5") << 42.4 << 1.0 << 40 << 40 << 40;
        QTest::newRow("no upper limit for air") << 128.0 << 1.0 << 130 << 80 << 120;
        QTest::newRow("bone at 250 Hz") << 52.0 << 0.25 << 50 << 40 << 50;
        QTest::newRow("bone at 500 Hz") << 52.0 << 0.5 << 50 << 50 << 50;
        // -23 snaps to -25 for air and bone. Speech stops at -20. Normalise, by contrast, holds
        // stored air and bone levels at -10 or above.
        QTest::newRow("below -10") << -23.0 << 2.0 << -25 << -25 << -20;
    }

    void snapLevel()
    {
        QFETCH(double, y);
        QFETCH(double, frequency);
        QFETCH(int, air);
        QFETCH(int, bone);
        QFETCH(int, speech);
        QCOMPARE(SnapAirLevel(y), air);
        QCOMPARE(SnapBoneLevel(y, frequency), bone);
        QCOMPARE(SnapSpeechLevel(y), speech);
    }

    // Scores are held between 0 and 100. AB lists snap to their own steps, and these rows show 33,
    // 37 and 40 among them. Every other list name snaps to the nearest 5, for example 38 to 40 and
    // 37 to 35.
    void snapSpeechScore_data()
    {
        QTest::addColumn<QString>("lists");
        QTest::addColumn<double>("score");
        QTest::addColumn<int>("snapped");
        QTest::newRow("AB 33") << "AB" << 33.0 << 33;
        QTest::newRow("AB 35") << "AB" << 35.0 << 37;
        QTest::newRow("AB 38") << "AB" << 38.0 << 40;
        QTest::newRow("AB 41") << "AB" << 41.0 << 40;
        // 37.9 is nearer 37 than 40 on the AB steps, so it stays at 37.
        QTest::newRow("AB 37.9") << "AB" << 37.9 << 37;
        QTest::newRow("AB 68") << "AB" << 68.0 << 70;
        QTest::newRow("AB 98") << "AB" << 98.0 << 100;
        QTest::newRow("AB 1") << "AB" << 1.0 << 0;
        QTest::newRow("AB below 0") << "AB" << -4.0 << 0;
        QTest::newRow("AB above 100") << "AB" << 104.0 << 100;
        QTest::newRow("other lists 38") << "NU6" << 38.0 << 40;
        QTest::newRow("other lists 37") << "NU6" << 37.0 << 35;
        QTest::newRow("other lists above 100") << "NU6" << 103.0 << 100;
        // A null list name is handled like any other list, and -7 is held at 0.
        QTest::newRow("no list") << QString() << -7.0 << 0;
    }

    void snapSpeechScore()
    {
        QFETCH(QString, lists);
        QFETCH(double, score);
        QFETCH(int, snapped);
        QCOMPARE(SnapSpeechScore(score, lists), snapped);
    }
};

QTEST_GUILESS_MAIN(TestAudiometry)
#include "tst_Audiometry.moc"
