#pragma once

#include "clinical/TEvokedVerdict.h"
#include "clinical/TRecordValues.h"

#include <QVariantMap>

class TSettings;

// ABR and ECoG interpretation over a REPORTS_ABR or REPORTS_ECOG record. Without a record each of these
// shows "You must add a test record first!" as an error and stops (ESilentAbort).

// `AnalyseAbr`: the verdict for the note. The click levels and 4 kHz thresholds of both ears must be
// entered; when one is missing the analysis stops with an error and the note stays as it is.
TEvokedVerdict AnalyseAbr(const TRecordValues& abr, const TSettings& settings);
// `AnalyseEcog`: the verdict from the two SP/AP ratios against the practice's limit. Both ratios must be
// entered; when one is missing the analysis stops with an error and the note stays as it is.
TEvokedVerdict AnalyseEcog(const TRecordValues& ecog, const TSettings& settings);

// The values a new ABR record starts with: the client's sex and, when the report has a pure-tone record
// (pass a default TRecordValues when it has none), the 4 kHz thresholds, the ear marked and the click
// levels that suit those thresholds.
QVariantMap AbrPresets(const QString& clientSex, const TRecordValues& pta);

// Copy L to R: the right-ear columns to set from the left ones.
QVariantMap AbrCopyLeftToRight(const TRecordValues& abr);
QVariantMap EcogCopyLeftToRight(const TRecordValues& ecog);

// The text shown when a test form has no record to work on.
inline constexpr const char* NoTestRecordMessage = "You must add a test record first!";
