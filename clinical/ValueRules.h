#pragma once

#include <QString>
#include <QVariant>

// The corrections applied to a value typed into a test record, and the snapping of a click on a test
// chart. Levels move to the nearest multiple of 5 dB.

int NormaliseAirLevel(double level);                         // -10..120
int NormaliseBoneLevel(double level, const QString& column); // -10..40 at 250 Hz, else -10..80
double NormalisePressure(double pressure);                   // -600..200 daPa, not rounded
double NormaliseScore(double score);                         // 0..100 %
double NormaliseLatency(double latency);                     // 0..10, not rounded

// Which of the rules above the test screens apply to a column, by its name.
enum class TValueRule { None, AirLevel, BoneLevel, Pressure, Score, Latency };
TValueRule ValueRuleForColumn(const QString& column);
// The value corrected by its column's rule; a null stays null. TValueRule::None gives the value back.
QVariant NormaliseColumnValue(const QString& column, const QVariant& value);

// Chart clicks: x in kHz, y in dB (or % for the speech score).
double SnapAirFrequency(double x, bool show750);
double SnapBoneFrequency(double x);
int SnapAirLevel(double y);
int SnapBoneLevel(double y, double frequency);
int SnapSpeechLevel(double y);
// "AB" word lists score phonemes in thirds of a word: results end in 0, 3 or 7.
int SnapSpeechScore(double score, const QString& wordLists);
