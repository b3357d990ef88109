#pragma once

#include <QString>

// Whether the client's ears meet the programme's fitting criteria, as the "OHS Fitting Criteria" panel
// shows it. Codes: bit 1 the left ear, bit 2 the right ear.
struct TFittingCriteria
{
    enum class TStyle { None, Normal, Warning, CannotFit };

    int ThreeFahlCode = 0;
    int HfaCode = 0;
    QString Sentence; // "Meets Criteria?"; empty when not evaluated
    TStyle Style = TStyle::None;

    // The style as the command line names it: "normal", "warning", "cannot-fit" or "".
    static QString StyleName(TStyle style);
};

// threeFahlCriterion and hfaCriterion are the practice's OHS3FAHLCriterion and OHSHFACriterion.
TFittingCriteria EvaluateFittingCriteria(int leftThreeFahl, int rightThreeFahl, int leftHfa, int rightHfa,
                                         int threeFahlCriterion, int hfaCriterion);
