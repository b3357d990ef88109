/*
 * Turns a speech record into chart series. Each ear reads five level and score slots under its
 * column prefix. Each ear is built twice, once with all its points and once with only the masked
 * ones. The marks are the audiogram's air symbols.
 */
#include "clinical/TSpeechPlot.h"

namespace {

using TEar = TPlotSeries::TEar;

TPlotSeries SpeechSeries(const TRecordValues& speech, const QString& prefix, TEar ear, const QString& name,
                         bool maskedOnly)
{
    TPlotSeries series;
    series.Ear = ear;
    series.Colour = TPlotSeries::EarColour(ear);
    series.Title = name + (maskedOnly ? QStringLiteral(" Masked") : QString());
    // Points keep slot order. A slot missing either its level or its score is skipped, so a series
    // can hold fewer than five points.
    for (int slot = 1; slot <= 5; ++slot) {
        const QString level = prefix + QStringLiteral("LEVEL") + QString::number(slot);
        const QString score = prefix + QStringLiteral("SCORE") + QString::number(slot);
        if (speech.IsNull(level) || speech.IsNull(score))
            continue;
        TPlotSeries::TPoint point;
        point.Masked = speech.Flag(level + QStringLiteral("_MASKED"));
        // The masked series drops unmasked points. The all-points series keeps masked points, but
        // for the left and right ears AirSymbol gives them an empty symbol.
        if (maskedOnly && !point.Masked)
            continue;
        point.X = speech.Integer(level);
        point.Y = speech.Integer(score);
        // The same marks as the audiogram's air points, so that the two charts read alike.
        point.Symbol = TPlotSeries::AirSymbol(ear, maskedOnly, point.Masked, false);
        series.Points << point;
    }
    return series;
}

} // namespace

TSpeechPlot TSpeechPlot::Build(const TRecordValues& speech)
{
    TSpeechPlot plot;
    // Without a current record there are no series at all. A row of nulls, by contrast, still
    // gives four empty series.
    if (!speech.HasRecord())
        return plot;
    // A binaural test reads only the L_ columns; the R_ values are not plotted.
    if (speech.Flag(QStringLiteral("BINAURAL"))) {
        plot.Series << SpeechSeries(speech, QStringLiteral("L_"), TEar::Binaural, QStringLiteral("Binaural"),
                                    false)
                    << SpeechSeries(speech, QStringLiteral("L_"), TEar::Binaural, QStringLiteral("Binaural"),
                                    true);
        return plot;
    }
    plot.Series << SpeechSeries(speech, QStringLiteral("L_"), TEar::Left, QStringLiteral("Left"), false)
                << SpeechSeries(speech, QStringLiteral("L_"), TEar::Left, QStringLiteral("Left"), true)
                << SpeechSeries(speech, QStringLiteral("R_"), TEar::Right, QStringLiteral("Right"), false)
                << SpeechSeries(speech, QStringLiteral("R_"), TEar::Right, QStringLiteral("Right"), true);
    return plot;
}
