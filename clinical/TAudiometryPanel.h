#pragma once

#include "clinical/TFittingCriteria.h"
#include "clinical/TRecordValues.h"

#include <QDate>
#include <QString>

// Every figure the audiometry form shows beside the audiogram, recomputed on each change of the record.
struct TAudiometryPanel
{
    int LeftThreeFahl = 0;
    int RightThreeFahl = 0;
    int LeftHfa = 0;
    int RightHfa = 0;
    double BinauralPercentLoss = 0;
    double LeftPercentLoss = 0;
    double RightPercentLoss = 0;
    double AgeRelated = 0;
    double AgeRelatedShown = 0;
    TFittingCriteria Criteria;

    // Figures in dB SPL mean nothing to these formulas: for any unit but "HL" the percentages and the
    // criteria stay 0 and no sentence is set. The averages are shown whatever the unit.
    static TAudiometryPanel Compute(const TRecordValues& pta, QDate dateOfBirth, QDate testDate,
                                    const QString& sex, int threeFahlCriterion, int hfaCriterion);
};
