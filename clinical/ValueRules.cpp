/*
 * Corrects typed test values and snaps chart clicks. ValueRuleForColumn picks a rule from the
 * column name by regular expression, and NormaliseColumnValue applies that rule. The Snap
 * functions move a click to the nearest frequency the chart offers and to a whole level.
 */
#include "clinical/ValueRules.h"

#include "clinical/TRecordValues.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

int NearestFive(double value)
{
    // Halves round away from zero. For example, 12.5 gives 15, and -7.5 gives -10 because
    // std::round(-1.5) is -2.
    return int(std::round(value / 5)) * 5;
}

} // namespace

int NormaliseAirLevel(double level)
{
    return std::clamp(NearestFive(level), -10, 120);
}

int NormaliseBoneLevel(double level, const QString& column)
{
    // Any column name containing "250" is capped at 40. For example, 55 typed into L_BONE_250
    // becomes 40, while the same value at L_BONE_500 stays 55.
    return std::clamp(NearestFive(level), -10, column.contains(QLatin1String("250")) ? 40 : 80);
}

double NormalisePressure(double pressure)
{
    return std::clamp(pressure, -600.0, 200.0);
}

double NormaliseScore(double score)
{
    return std::clamp(score, 0.0, 100.0);
}

double NormaliseLatency(double latency)
{
    // Returns 10 for anything from 10 up and 0 for anything below 0, with no rounding.
    if (latency >= 10)
        return 10;
    if (latency < 0)
        return 0;
    return latency;
}

TValueRule ValueRuleForColumn(const QString& column)
{
    struct TPattern
    {
        const char* Pattern;
        TValueRule Rule;
    };
    // Audiometry, speech, impedance, ABR and ECoG columns; flags, codes and compliances have no rule.
    static const TPattern patterns[] = {
        {"^[LR]_AIR_(250|500|750|1000|1500|2000|3000|4000|6000|8000)$", TValueRule::AirLevel},
        {"^[LR]_BONE_(250|500|1000|1500|2000|3000|4000)$", TValueRule::BoneLevel},
        {"^[LR]_LEVEL[1-5]$", TValueRule::AirLevel},
        {"^[LR]_SCORE[1-5]$", TValueRule::Score},
        {"^[LR]_(IPSI|CONTRA)_(500|1000|2000|4000)$", TValueRule::AirLevel},
        {"^[LR]_MIDDLE_EAR_PRESSURE$", TValueRule::Pressure},
        {"^[LR]_(4K|DB)$", TValueRule::AirLevel},
        {"^[LR]_(I|III|V)$", TValueRule::Latency},
        {"^[LR]_SPAP$", TValueRule::Latency},
    };
    // The name is trimmed and upper-cased, so " l_air_500 " matches. The patterns are anchored, so
    // a name such as L_AIR_5000 gets no rule.
    const QString name = column.trimmed().toUpper();
    for (const TPattern& pattern : patterns)
        if (QRegularExpression(QLatin1String(pattern.Pattern)).match(name).hasMatch())
            return pattern.Rule;
    return TValueRule::None;
}

QVariant NormaliseColumnValue(const QString& column, const QVariant& value)
{
    if (TRecordValues::IsNullValue(value))
        return QVariant();
    // The value is converted once, for whichever rule applies. None returns the original value,
    // not the converted number.
    const double number = TRecordValues::ToNumber(value);
    switch (ValueRuleForColumn(column)) {
    case TValueRule::AirLevel:
        // Level rules return an int in the QVariant; the other rules return a double.
        return NormaliseAirLevel(number);
    case TValueRule::BoneLevel:
        return NormaliseBoneLevel(number, column);
    case TValueRule::Pressure:
        return NormalisePressure(number);
    case TValueRule::Score:
        return NormaliseScore(number);
    case TValueRule::Latency:
        return NormaliseLatency(number);
    case TValueRule::None:
        break;
    }
    return value;
}

double SnapAirFrequency(double x, bool show750)
{
    // Each band ends halfway between neighbouring frequencies. For example, 0.7 gives 0.75 when
    // the 750 Hz row is shown and 1 when it is not; 2.9 gives 3; anything from 7 up gives 8.
    if (x < 0.4)
        return 0.25;
    if (x < 0.65)
        return 0.5;
    // Without the 750 Hz row on the form the click falls through to 1 kHz.
    if (x < 0.85 && show750)
        return 0.75;
    if (x < 1.3)
        return 1;
    if (x < 1.8)
        return 1.5;
    if (x < 2.6)
        return 2;
    if (x < 3.6)
        return 3;
    if (x < 5)
        return 4;
    if (x < 7)
        return 6;
    return 8;
}

double SnapBoneFrequency(double x)
{
    // Uses the same bands as air conduction, but 750 Hz is never offered and everything from 3.6
    // up goes to 4 kHz.
    if (x < 0.4)
        return 0.25;
    if (x < 0.65)
        return 0.5;
    if (x < 1.3)
        return 1;
    if (x < 1.8)
        return 1.5;
    if (x < 2.6)
        return 2;
    if (x < 3.6)
        return 3;
    return 4;
}

int SnapAirLevel(double y)
{
    return NearestFive(y);
}

int SnapBoneLevel(double y, double frequency)
{
    const int level = NearestFive(y);
    // A 250 Hz click is capped at 40 dB and any other at 80. Low values keep their rounded level.
    if (frequency == 0.25 && level > 40)
        return 40;
    return std::min(level, 80);
}

int SnapSpeechLevel(double y)
{
    // Limited to -20 to 120 dB.
    return std::clamp(NearestFive(y), -20, 120);
}

int SnapSpeechScore(double score, const QString& wordLists)
{
    int snapped;
    if (wordLists == QLatin1String("AB")) {
        // Whole percent, not tenths of a word: 38 % is 3 words and 8 %, where 3.8 - 3 as binary
        // fractions is just below 0.8 and would snap to 37.
        const double words = std::floor(score / 10);
        const double rest = score - words * 10;
        int addition;
        if (rest < 2)
            addition = 0;
        else if (rest < 5)
            addition = 3;
        else if (rest < 8)
            addition = 7;
        else
            addition = 10;
        snapped = int(words) * 10 + addition;
    } else {
        // Any other word-list setting uses the nearest 5 %.
        snapped = NearestFive(score);
    }
    // The final clamp catches overflow: an AB score of 104 snaps to 103 and is then cut to 100.
    return std::clamp(snapped, 0, 100);
}
