#pragma once

#include "clinical/TIndustrialCriteria.h"
#include "clinical/TIndustrialReference.h"
#include "clinical/TRecordValues.h"

#include <QChar>
#include <QDate>
#include <optional>

// The class of an occupational audiogram, one letter: "B" a worsening at 3000 or 4000 Hz against the
// reference test, "A" beyond the age-allowed limit at 4000 Hz, "C" a worsening at 500 to 2000 Hz, "D"
// beyond a limit at another frequency, "N" none of these. The letters' texts are the practice's own.
//
// Without a date of birth the save cannot go on: the error "Date of Birth has not been entered!" is shown
// and the operation stops (ESilentAbort).
QChar IndustrialClassification(const TRecordValues& current,
                               const std::optional<TIndustrialReference>& reference, QDate dateOfBirth,
                               QDate testDate, const TIndustrialCriteria& criteria);
