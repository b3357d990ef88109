#pragma once

#include "clinical/TPlotSeries.h"
#include "clinical/TRecordValues.h"

#include <QList>
#include <QString>

// The audiogram of a pure-tone record as data, shared by the audiometry form and the report preview.
// Frequency runs on a base-2 logarithmic axis in kHz; level downwards in dB.
struct TAudiogramPlot
{
    QString ChartTitle;     // "Pure Tone Audiogram", "Free-Field Audiogram", either with " (Aided)"
    QString LevelAxisTitle; // "Hearing Level dB HL" or "Hearing Level dB SPL"
    double FrequencyFrom = 0.25;
    double FrequencyTo = 8;
    int FrequencyLogBase = 2;
    double LevelTop = -15;
    double LevelBottom = 125;
    int LevelGridStep = 10;
    int LevelMinorLinesPerStep = 1; // dotted
    bool ShowNormalBand = false;    // not for free-field or binaural tests
    double NormalBandTop = -15;
    double NormalBandBottom = 20;
    QList<TPlotSeries> Series;

    static TAudiogramPlot Build(const TRecordValues& pta);
    static const QList<int>& AirFrequencies();  // Hz
    static const QList<int>& BoneFrequencies(); // Hz
};
