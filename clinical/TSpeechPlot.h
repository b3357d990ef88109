#pragma once

#include "clinical/TPlotSeries.h"
#include "clinical/TRecordValues.h"

#include <QList>

// The points of a speech record (REPORTS_SPEECH): level in dB across, score in % up.
struct TSpeechPlot
{
    QList<TPlotSeries> Series;

    // Left and right series with their masked series; for a binaural test the left-ear columns hold
    // the results and are drawn as one binaural pair.
    static TSpeechPlot Build(const TRecordValues& speech);
};
