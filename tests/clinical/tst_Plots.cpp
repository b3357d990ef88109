/*
 * Checks that TAudiogramPlot::Build turns a record into chart titles, fixed axes, titled series
 * and per-point symbols, and that TSpeechPlot::Build pairs speech levels with scores. One shared
 * record is built both as an ear-by-ear test and, with BINAURAL set, as a sound-field test, and
 * series are looked up by title. Symbols are compared as a shape, a colour and polylines of pixel
 * offsets, which is how no-response arrows and bone brackets are drawn.
 */
#include "clinical/TAudiogramPlot.h"
#include "clinical/TSpeechPlot.h"

#include <QTest>

using TShape = TPlotSeries::TSymbol::TShape;
// QTest data columns and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(TShape)
Q_DECLARE_METATYPE(TPlotColour)

class TestPlots : public QObject
{
    Q_OBJECT

    // One record for both layouts: as an ear-by-ear test, and with BINAURAL set as a sound-field test.
    static TRecordValues Audiogram(bool binaural)
    {
        // 115, 112 and 125 dB sit above the plot's cut-offs, so the tests can check where points
        // are clamped. L_AIR_2000 is null to stand for an untested frequency.
        return TRecordValues(QVariantMap{
            {"DB_UNITS", "HL"},
            {"BINAURAL", binaural ? "T" : "F"},
            {"L_AIR_250", 115},
            {"L_AIR_500", 40},
            {"L_AIR_500_MASKED", "T"},
            {"L_AIR_1000", 125},
            {"L_AIR_1000_NR", "T"},
            {"L_AIR_2000", QVariant()},
            {"R_AIR_250", 112},
            {"R_AIR_250_MASKED", "T"},
            {"R_AIR_4000", 60},
            {"R_AIR_4000_NR", "T"},
            {"L_BONE_250", 45},
            {"L_BONE_1000", 30},
            {"L_BONE_1000_MASKED", "T"},
            {"L_BONE_1000_NR", "T"},
            {"R_BONE_500", 20},
        });
    }

    // Returns the first series with that title, or nullptr. The pointer lives only as long as the
    // list it points into.
    static const TPlotSeries* Find(const QList<TPlotSeries>& series, const QString& title)
    {
        for (const TPlotSeries& one : series)
            if (one.Title == title)
                return &one;
        return nullptr;
    }

private slots:
    void titles_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("chartTitle");
        QTest::addColumn<QString>("levelTitle");
        QTest::addColumn<bool>("normalBand");
        // The level title follows DB_UNITS. AIDED adds "(Aided)" and FREE_FIELD changes the chart
        // name.
        QTest::newRow("plain") << QVariantMap{{"DB_UNITS", "HL"}} << "Pure Tone Audiogram"
                               << "Hearing Level dB HL" << true;
        QTest::newRow("aided SPL") << QVariantMap{{"DB_UNITS", "SPL"}, {"AIDED", "T"}}
                                   << "Pure Tone Audiogram (Aided)"
                                   << "Hearing Level dB SPL" << true;
        QTest::newRow("free field") << QVariantMap{{"DB_UNITS", "HL"}, {"FREE_FIELD", "T"}, {"AIDED", "T"}}
                                    << "Free-Field Audiogram (Aided)"
                                    << "Hearing Level dB HL" << false;
        // This row has no DB_UNITS and still expects dB SPL. The normal band is hidden for
        // binaural and free-field records.
        QTest::newRow("binaural") << QVariantMap{{"BINAURAL", "T"}} << "Pure Tone Audiogram"
                                  << "Hearing Level dB SPL" << false;
    }

    void titles()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, chartTitle);
        QFETCH(QString, levelTitle);
        QFETCH(bool, normalBand);
        const TAudiogramPlot plot = TAudiogramPlot::Build(TRecordValues(record));
        QCOMPARE(plot.ChartTitle, chartTitle);
        QCOMPARE(plot.LevelAxisTitle, levelTitle);
        QCOMPARE(plot.ShowNormalBand, normalBand);
        // The axes are the same for every record: -15 to 125 dB, and 0.25 to 8 on the frequency
        // axis, whose X values are in kHz.
        QCOMPARE(plot.LevelTop, -15.0);
        QCOMPARE(plot.LevelBottom, 125.0);
        QCOMPARE(plot.FrequencyFrom, 0.25);
        QCOMPARE(plot.FrequencyTo, 8.0);
    }

    void series()
    {
        // An empty record yields no series at all.
        QCOMPARE(TAudiogramPlot::Build(TRecordValues()).Series.size(), 0);
        QStringList ears;
        for (const TPlotSeries& one : TAudiogramPlot::Build(Audiogram(false)).Series)
            ears << one.Title;
        // Only series with data appear. Masked air gets its own series, while masked bone stays in
        // the plain bone series with its own symbol.
        QCOMPARE(ears, (QStringList{"Left Air", "Left Air Masked", "Right Air", "Right Air Masked",
                                    "Left Bone", "Right Bone"}));
        QStringList binaural;
        for (const TPlotSeries& one : TAudiogramPlot::Build(Audiogram(true)).Series)
            binaural << one.Title;
        QCOMPARE(binaural, (QStringList{"Binaural", "Binaural Bone"}));
    }

    void points_data()
    {
        QTest::addColumn<bool>("binaural");
        QTest::addColumn<QString>("series");
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("level"); // -1: no point
        QTest::addColumn<TShape>("shape");
        QTest::addColumn<TPlotColour>("colour");
        // The first polyline is compared only when this list is non-empty, and lines counts all of
        // them.
        QTest::addColumn<QList<QPoint>>("firstLine"); // empty: none
        QTest::addColumn<int>("lines");
        const QList<QPoint> noLine;
        QTest::newRow("left air at 250 Hz stops at 110 dB")
            << false << "Left Air" << 0.25 << 110.0 << TShape::Cross << TPlotColour::Blue << noLine << 0;
        QTest::newRow("masked air has no symbol on the line")
            << false << "Left Air" << 0.5 << 40.0 << TShape::None << TPlotColour::Blue << noLine << 0;
        QTest::newRow("left air no response, stopped at 120 dB")
            << false << "Left Air" << 1.0 << 120.0 << TShape::Cross << TPlotColour::Blue
            << QList<QPoint>{{-5, 5}, {-9, 9}} << 3;
        QTest::newRow("untested frequency")
            << false << "Left Air" << 2.0 << -1.0 << TShape::None << TPlotColour::Blue << noLine << 0;
        QTest::newRow("left masked series draws a square")
            << false << "Left Air Masked" << 0.5 << 40.0 << TShape::Square << TPlotColour::Blue << noLine
            << 0;
        QTest::newRow("unmasked points are not in the masked series")
            << false << "Left Air Masked" << 0.25 << -1.0 << TShape::None << TPlotColour::Blue << noLine << 0;
        // 112 dB masked is also clamped to 110 on the right ear's line.
        QTest::newRow("right masked at 250 Hz on the line")
            << false << "Right Air" << 0.25 << 110.0 << TShape::None << TPlotColour::Red << noLine << 0;
        QTest::newRow("right masked series draws a circle")
            << false << "Right Air Masked" << 0.25 << 110.0 << TShape::Circle << TPlotColour::Red << noLine
            << 0;
        QTest::newRow("right air no response") << false << "Right Air" << 4.0 << 60.0 << TShape::Circle
                                               << TPlotColour::Red << QList<QPoint>{{3, 3}, {9, 9}} << 3;
        QTest::newRow("left bone as stored, >")
            << false << "Left Bone" << 0.25 << 45.0 << TShape::None << TPlotColour::Blue
            << QList<QPoint>{{4, -5}, {9, 0}, {3, 6}} << 1;
        QTest::newRow("left bone masked ] with no response")
            << false << "Left Bone" << 1.0 << 30.0 << TShape::None << TPlotColour::Blue
            << QList<QPoint>{{4, -5}, {9, -5}, {9, 5}, {3, 5}} << 4;
        QTest::newRow("right bone <") << false << "Right Bone" << 0.5 << 20.0 << TShape::None
                                      << TPlotColour::Red << QList<QPoint>{{-4, -5}, {-9, 0}, {-3, 6}} << 1;
        QTest::newRow("binaural air at 250 Hz goes to 120 dB")
            << true << "Binaural" << 0.25 << 115.0 << TShape::Square << TPlotColour::Black << noLine << 0;
        QTest::newRow("binaural masked point is drawn")
            << true << "Binaural" << 0.5 << 40.0 << TShape::Square << TPlotColour::Black << noLine << 0;
        QTest::newRow("binaural no response") << true << "Binaural" << 1.0 << 120.0 << TShape::Square
                                              << TPlotColour::Black << QList<QPoint>{{-5, 5}, {-9, 9}} << 3;
        QTest::newRow("binaural bone")
            << true << "Binaural Bone" << 0.25 << 45.0 << TShape::None << TPlotColour::Black
            << QList<QPoint>{{-6, 0}, {-6, -5}, {6, -5}, {6, 0}} << 1;
        QTest::newRow("binaural bone no response")
            << true << "Binaural Bone" << 1.0 << 30.0 << TShape::None << TPlotColour::Black
            << QList<QPoint>{{-6, 0}, {-6, -5}, {6, -5}, {6, 0}} << 4;
    }

    void points()
    {
        QFETCH(bool, binaural);
        QFETCH(QString, series);
        QFETCH(double, frequency);
        QFETCH(double, level);
        QFETCH(TShape, shape);
        QFETCH(TPlotColour, colour);
        QFETCH(QList<QPoint>, firstLine);
        QFETCH(int, lines);
        const TAudiogramPlot plot = TAudiogramPlot::Build(Audiogram(binaural));
        const TPlotSeries* found = Find(plot.Series, series);
        QVERIFY(found);
        QCOMPARE(found->Colour, colour);
        const TPlotSeries::TPoint* point = nullptr;
        // If several points share a frequency, the last one found is the one checked.
        for (const TPlotSeries::TPoint& one : found->Points)
            if (one.X == frequency)
                point = &one;
        // A point must exist exactly when the row gives a level of 0 or more.
        QCOMPARE(point != nullptr, level >= 0);
        if (!point)
            return;
        QCOMPARE(point->Y, level);
        QCOMPARE(point->Symbol.Shape, shape);
        QCOMPARE(point->Symbol.Colour, colour);
        QCOMPARE(point->Symbol.Polylines.size(), lines);
        if (!firstLine.isEmpty())
            QCOMPARE(point->Symbol.Polylines.first(), firstLine);
    }

    void noResponseArrows()
    {
        // The bone arrow hangs below the symbol on the ear's side; heads from its tip.
        const TPlotSeries::TSymbol right = TPlotSeries::BoneSymbol(TPlotSeries::TEar::Right, false, true);
        // mid(1) skips the bone symbol itself and leaves the arrow: a shaft from (-4,5) down to
        // (-4,14) with both heads drawn from the tip at (-4,14).
        QCOMPARE(right.Polylines.mid(1),
                 (QList<QList<QPoint>>{{{-4, 5}, {-4, 14}}, {{-4, 14}, {-8, 10}}, {{-4, 14}, {0, 10}}}));
        const TPlotSeries::TSymbol binaural =
            TPlotSeries::BoneSymbol(TPlotSeries::TEar::Binaural, false, true);
        // The binaural arrow hangs from the cap's right end, (6,0) to (6,10).
        QCOMPARE(binaural.Polylines.mid(1),
                 (QList<QList<QPoint>>{{{6, 0}, {6, 10}}, {{6, 10}, {10, 6}}, {{6, 10}, {2, 6}}}));
        const TPlotSeries::TSymbol air = TPlotSeries::AirSymbol(TPlotSeries::TEar::Right, false, false, true);
        // The air arrow is the whole symbol here: a diagonal shaft to (9,9) and two heads back
        // along each axis.
        QCOMPARE(air.Polylines, (QList<QList<QPoint>>{{{3, 3}, {9, 9}}, {{9, 9}, {5, 9}}, {{9, 9}, {9, 5}}}));
    }

    void speech_data()
    {
        QTest::addColumn<bool>("binaural");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("left: both level and score needed")
            << false << "Left" << QList<QPointF>{{40, 20}, {60, 70}, {80, 100}};
        // Only L_LEVEL2 is masked with a score, so this series has one point; that point is also
        // in Left.
        QTest::newRow("left masked") << false << "Left Masked" << QList<QPointF>{{60, 70}};
        QTest::newRow("right") << false << "Right" << QList<QPointF>{{55, 37}};
        QTest::newRow("right masked: none") << false << "Right Masked" << QList<QPointF>{};
        // A binaural record takes its points from the L_ columns, and the right-ear values are
        // ignored.
        QTest::newRow("binaural from the left columns")
            << true << "Binaural" << QList<QPointF>{{40, 20}, {60, 70}, {80, 100}};
        QTest::newRow("binaural masked") << true << "Binaural Masked" << QList<QPointF>{{60, 70}};
    }

    void speech()
    {
        QFETCH(bool, binaural);
        QFETCH(QString, series);
        QFETCH(QList<QPointF>, points);
        const TRecordValues record(QVariantMap{
            {"BINAURAL", binaural ? "T" : "F"},
            {"L_LEVEL1", 40},
            {"L_SCORE1", 20},
            {"L_LEVEL2", 60},
            {"L_SCORE2", 70},
            {"L_LEVEL2_MASKED", "T"},
            {"L_LEVEL3", 70},
            {"L_SCORE3", QVariant()},
            {"L_LEVEL3_MASKED", "T"},
            {"L_LEVEL5", 80},
            {"L_SCORE5", 100},
            {"R_LEVEL4", 55},
            {"R_SCORE4", 37},
        });
        const TSpeechPlot plot = TSpeechPlot::Build(record);
        // Four series for ear-by-ear and two for binaural, present even when a series has no
        // points.
        QCOMPARE(plot.Series.size(), binaural ? 2 : 4);
        const TPlotSeries* found = Find(plot.Series, series);
        QVERIFY(found);
        QList<QPointF> actual;
        for (const TPlotSeries::TPoint& point : found->Points)
            actual << QPointF(point.X, point.Y);
        QCOMPARE(actual, points);
        QCOMPARE(found->Colour, binaural                    ? TPlotColour::Black
                                : series.startsWith("Left") ? TPlotColour::Blue
                                                            : TPlotColour::Red);
    }
};

QTEST_GUILESS_MAIN(TestPlots)
#include "tst_Plots.moc"
