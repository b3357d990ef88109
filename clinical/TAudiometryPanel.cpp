/*
 * Fills the audiometry panel from one pure-tone record. The four ear averages come first. Only for
 * records in HL does it go on to the percentage losses, the age-related figure and the fitting
 * criteria, which read the averages it has just set.
 */
#include "clinical/TAudiometryPanel.h"

#include "clinical/Audiometry.h"

TAudiometryPanel TAudiometryPanel::Compute(const TRecordValues& pta, QDate dateOfBirth, QDate testDate,
                                           const QString& sex, int threeFahlCriterion, int hfaCriterion)
{
    TAudiometryPanel panel;
    const QString left = QStringLiteral("L");
    const QString right = QStringLiteral("R");
    panel.LeftThreeFahl = ThreeFrequencyAverage(pta, left);
    panel.RightThreeFahl = ThreeFrequencyAverage(pta, right);
    panel.LeftHfa = HighFrequencyAverage(pta, left);
    panel.RightHfa = HighFrequencyAverage(pta, right);
    // This early return leaves every later figure at 0, and leaves Criteria unevaluated with an
    // empty sentence and no style.
    if (pta.Text(QStringLiteral("DB_UNITS")) != QLatin1String("HL"))
        return panel;
    panel.BinauralPercentLoss = ::BinauralPercentLoss(pta);
    panel.LeftPercentLoss = MonauralPercentLoss(pta, left);
    panel.RightPercentLoss = MonauralPercentLoss(pta, right);
    panel.AgeRelated = AgeRelatedLoss(dateOfBirth, testDate, sex);
    // Runs after the binaural loss is set, because it takes that figure as input.
    panel.AgeRelatedShown = ::AgeRelatedShown(panel.AgeRelated, panel.BinauralPercentLoss);
    panel.Criteria = EvaluateFittingCriteria(panel.LeftThreeFahl, panel.RightThreeFahl, panel.LeftHfa,
                                             panel.RightHfa, threeFahlCriterion, hfaCriterion);
    return panel;
}
