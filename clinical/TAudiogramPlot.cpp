/*
 * Turns one pure-tone record into the data of its audiogram: titles, axis settings and a list of
 * point series. Build reads the record's flags to choose the titles and whether the normal band
 * shows, then asks AirSeries and BoneSeries for one series per ear and kind. Each of these walks a
 * fixed frequency list, builds the column name from the ear prefix and the frequency, skips null
 * columns, and takes each point's symbol from its masked and no-response flags. A binaural record
 * reads only the left-ear columns but is drawn as binaural.
 */
#include "clinical/TAudiogramPlot.h"

#include <algorithm>

namespace {

using TEar = TPlotSeries::TEar;

// Any ear but Right, Binaural included, reads the "L_" columns.
QString Prefix(TEar ear)
{
    return ear == TEar::Right ? QStringLiteral("R_") : QStringLiteral("L_");
}

// Binaural leaves the switch and takes the return after it.
QString EarName(TEar ear)
{
    switch (ear) {
    case TEar::Left:
        return QStringLiteral("Left");
    case TEar::Right:
        return QStringLiteral("Right");
    case TEar::Binaural:
        break;
    }
    return QStringLiteral("Binaural");
}

// The chart ends at 120 dB; at 250 Hz the ear series stop at 110 dB. The binaural series has only the
// 120 dB limit.
double PlottedAirLevel(int level, int frequency, TEar ear)
{
    // Worked case: a left-ear 250 Hz level of 115 is drawn at 110, and a 1000 Hz level of 125 at
    // 120; levels under the limit are drawn as they are.
    if (frequency == 250 && ear != TEar::Binaural)
        return std::min(level, 110);
    return std::min(level, 120);
}

// With maskedOnly false every non-null point goes in, masked ones too, so the joined line runs
// through all of them; with maskedOnly true a second, unjoined series holds only the masked
// points. The binaural series is never joined.
TPlotSeries AirSeries(const TRecordValues& pta, TEar ear, bool maskedOnly)
{
    TPlotSeries series;
    series.Ear = ear;
    series.Colour = TPlotSeries::EarColour(ear);
    series.Title = EarName(ear) + (ear == TEar::Binaural ? QString() : QStringLiteral(" Air")) +
                   (maskedOnly ? QStringLiteral(" Masked") : QString());
    series.Joined = !maskedOnly && ear != TEar::Binaural;
    for (int frequency : TAudiogramPlot::AirFrequencies()) {
        const QString column = Prefix(ear) + QStringLiteral("AIR_") + QString::number(frequency);
        if (pta.IsNull(column))
            continue;
        TPlotSeries::TPoint point;
        point.Masked = pta.Flag(column + QStringLiteral("_MASKED"));
        if (maskedOnly && !point.Masked)
            continue;
        point.NoResponse = pta.Flag(column + QStringLiteral("_NR"));
        // Hz to kHz, the unit of the frequency axis (250 Hz gives 0.25).
        point.X = frequency / 1000.0;
        point.Y = PlottedAirLevel(pta.Integer(column), frequency, ear);
        point.Symbol = TPlotSeries::AirSymbol(ear, maskedOnly, point.Masked, point.NoResponse);
        series.Points << point;
    }
    return series;
}

// columnsEar picks the columns read and drawnAs the colour, title and symbol. The two differ only
// for a binaural record, which reads the left columns. Bone levels are not clipped.
TPlotSeries BoneSeries(const TRecordValues& pta, TEar columnsEar, TEar drawnAs)
{
    TPlotSeries series;
    series.Ear = drawnAs;
    series.Colour = TPlotSeries::EarColour(drawnAs);
    series.Title = EarName(drawnAs) + QStringLiteral(" Bone");
    for (int frequency : TAudiogramPlot::BoneFrequencies()) {
        const QString column = Prefix(columnsEar) + QStringLiteral("BONE_") + QString::number(frequency);
        if (pta.IsNull(column))
            continue;
        TPlotSeries::TPoint point;
        point.Masked = pta.Flag(column + QStringLiteral("_MASKED"));
        point.NoResponse = pta.Flag(column + QStringLiteral("_NR"));
        point.X = frequency / 1000.0;
        point.Y = pta.Integer(column);
        point.Symbol = TPlotSeries::BoneSymbol(drawnAs, point.Masked, point.NoResponse);
        series.Points << point;
    }
    return series;
}

} // namespace

const QList<int>& TAudiogramPlot::AirFrequencies()
{
    static const QList<int> frequencies = {250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000};
    return frequencies;
}

const QList<int>& TAudiogramPlot::BoneFrequencies()
{
    static const QList<int> frequencies = {250, 500, 1000, 1500, 2000, 3000, 4000};
    return frequencies;
}

TAudiogramPlot TAudiogramPlot::Build(const TRecordValues& pta)
{
    TAudiogramPlot plot;
    const bool freeField = pta.Flag(QStringLiteral("FREE_FIELD"));
    const bool binaural = pta.Flag(QStringLiteral("BINAURAL"));
    // Any DB_UNITS other than "HL", an empty one included, gives the SPL title.
    plot.LevelAxisTitle = pta.Text(QStringLiteral("DB_UNITS")) == QLatin1String("HL")
                              ? QStringLiteral("Hearing Level dB HL")
                              : QStringLiteral("Hearing Level dB SPL");
    plot.ChartTitle =
        freeField ? QStringLiteral("Free-Field Audiogram") : QStringLiteral("Pure Tone Audiogram");
    if (pta.Flag(QStringLiteral("AIDED")))
        plot.ChartTitle += QStringLiteral(" (Aided)");
    // Titles and the band are set before the record check, so a plot without a record still has
    // its frame.
    plot.ShowNormalBand = !freeField && !binaural;
    if (!pta.HasRecord())
        return plot;

    // A binaural (sound-field) test keeps its results in the left-ear columns.
    if (binaural) {
        plot.Series << AirSeries(pta, TEar::Binaural, false) << BoneSeries(pta, TEar::Left, TEar::Binaural);
        return plot;
    }
    // Six series in this order: left air, left masked, right air, right masked, left bone, right
    // bone. Any of them may have no points.
    plot.Series << AirSeries(pta, TEar::Left, false) << AirSeries(pta, TEar::Left, true)
                << AirSeries(pta, TEar::Right, false) << AirSeries(pta, TEar::Right, true)
                << BoneSeries(pta, TEar::Left, TEar::Left) << BoneSeries(pta, TEar::Right, TEar::Right);
    return plot;
}
