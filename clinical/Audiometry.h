#pragma once

#include "clinical/TRecordValues.h"

#include <QDate>
#include <QString>

// The audiometric arithmetic over one pure-tone record (REPORTS_PTA columns). Ears are "L" and "R".

// Mean air threshold at 500, 1000 and 2000 Hz (null reads as 0), divided as whole numbers toward zero.
int ThreeFrequencyAverage(const TRecordValues& pta, const QString& ear);
// The same at 2000, 3000 and 4000 Hz.
int HighFrequencyAverage(const TRecordValues& pta, const QString& ear);

// Percentage loss of both ears together over 500 to 4000 Hz, truncated to one decimal; 0 without a
// record.
double BinauralPercentLoss(const TRecordValues& pta);
// The same for one ear as if both ears heard alike. Any ear but "L" or "R" throws std::invalid_argument.
double MonauralPercentLoss(const TRecordValues& pta, const QString& ear);

// Whole years between the two dates: the day difference, either way round, over 365.25, cut.
int AgeInYears(QDate from, QDate to);
// The loss that age alone explains, by sex ("M" or "F"); 0 when any input is missing.
double AgeRelatedLoss(QDate dateOfBirth, QDate testDate, const QString& sex);
// The "Age-Related" figure of the audiometry panel: the smaller of the two losses, compared in single
// precision as the panel's fields hold them, rounded to one decimal.
double AgeRelatedShown(double ageRelatedLoss, double binauralPercentLoss);

// Cuts (never rounds) to one decimal, without letting a binary fraction such as 2.0999... lose a tenth.
double TruncateToOneDecimal(double value);
