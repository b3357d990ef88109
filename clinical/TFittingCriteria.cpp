/*
 * Turns the four ear averages into two bit codes against the practice's limits. It then picks the
 * panel's sentence and style from those codes. StyleName gives the text form of the style.
 */
#include "clinical/TFittingCriteria.h"

namespace {

// The form shows the code as two ticks, Left (bit 1) and Right (bit 2).
int EarCode(int left, int right, int criterion)
{
    // A value equal to the criterion meets it. Example: left 30, right 45, criterion 35: only the
    // right ear reaches it, so the code is 2.
    if (left >= criterion && right >= criterion)
        return 3;
    if (right >= criterion)
        return 2;
    if (left >= criterion)
        return 1;
    return 0;
}

} // namespace

QString TFittingCriteria::StyleName(TStyle style)
{
    switch (style) {
    case TStyle::Normal:
        return QStringLiteral("normal");
    case TStyle::Warning:
        return QStringLiteral("warning");
    case TStyle::CannotFit:
        return QStringLiteral("cannot-fit");
    // None has no name and falls through to the empty string.
    case TStyle::None:
        break;
    }
    return QString();
}

TFittingCriteria EvaluateFittingCriteria(int leftThreeFahl, int rightThreeFahl, int leftHfa, int rightHfa,
                                         int threeFahlCriterion, int hfaCriterion)
{
    TFittingCriteria result;
    result.ThreeFahlCode = EarCode(leftThreeFahl, rightThreeFahl, threeFahlCriterion);
    result.HfaCode = EarCode(leftHfa, rightHfa, hfaCriterion);
    // The 3FAHL code decides first. HfaCode only matters when the 3FAHL code is 0, and then it can
    // give no more than a "possibly" sentence.
    if (result.ThreeFahlCode == 0 && result.HfaCode == 0) {
        result.Sentence = QStringLiteral("OHS Fitting Criteria not met!");
        result.Style = TFittingCriteria::TStyle::CannotFit;
    } else if (result.ThreeFahlCode == 0) {
        // Indexed by code 1 to 3. Entry 0 is never read, because this branch runs only when
        // HfaCode is nonzero.
        static const char* const possible[] = {"", "Could possibly fit left ear",
                                               "Could possibly fit right ear",
                                               "Could possibly fit binaurally"};
        result.Sentence = QLatin1String(possible[result.HfaCode]);
        result.Style = TFittingCriteria::TStyle::Warning;
    } else {
        // Here ThreeFahlCode is nonzero, so entry 0 is again unused and HfaCode does not change
        // the sentence.
        static const char* const can[] = {"", "Can fit left ear", "Can fit right ear", "Can fit binaurally"};
        result.Sentence = QLatin1String(can[result.ThreeFahlCode]);
        result.Style = TFittingCriteria::TStyle::Normal;
    }
    return result;
}
