/*
 * Computes hearing figures from one pure-tone record: whole-number averages of three air
 * thresholds, binaural and monaural percentage losses, the loss explained by age, and the smaller
 * of that and the binaural loss. Thresholds are read by building a column name from the ear letter
 * and frequency. Both percentage losses clamp each level, turn a cubic polynomial into a logistic
 * term per frequency and truncate the sum to one decimal. They differ only in how an untested 1500
 * or 3000 Hz level is filled and in the polynomial's inputs.
 */
#include "clinical/Audiometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

// The six frequencies of the percentage loss and their weights; the last one, 4000 Hz, has its own
// floor and exponent.
constexpr std::array<int, 6> LossFrequencies = {500, 1000, 1500, 2000, 3000, 4000};
// Each term is at most its weight, because the exponential in Term is positive, so a loss can
// never reach the weights' total of 100.43.
constexpr std::array<double, 6> LossWeights = {20.09, 25.14, 20.09, 15.06, 10.02, 10.03};
// Position of 4000 in LossFrequencies; Floor and the choice of exponent both key on it, so
// reordering the arrays means changing it too.
constexpr int Index4000 = 5;

// ("L", 500) gives "L_AIR_500".
QString AirColumn(const QString& ear, int frequency)
{
    return ear + QStringLiteral("_AIR_") + QString::number(frequency);
}

int AverageOf(const TRecordValues& pta, const QString& ear, int a, int b, int c)
{
    // Example: 25, 30 and 31 sum to 86, which gives 28.
    const int sum =
        pta.Integer(AirColumn(ear, a)) + pta.Integer(AirColumn(ear, b)) + pta.Integer(AirColumn(ear, c));
    return sum / 3; // C++ divides whole numbers toward zero, as the averages require
}

// Ties go to the even whole number: 42.5 stays 42 and 43.5 becomes 44; for -2.5 the floor is -3,
// fmod gives -1, and the result is -2.
int RoundHalfToEven(double value)
{
    const double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2) != 0))
        return int(whole) + 1;
    return int(whole);
}

double Floor(int index)
{
    return index == Index4000 ? 20 : 15;
}

// Keeps a level within the frequency's floor and 95: at 500 Hz, 10 becomes 15 and 110 becomes 95.
double Limit(double level, int index)
{
    return std::clamp(level, Floor(index), 95.0);
}

// A term counts only when the (worse) ear is beyond the floor.
double Term(int index, double exponent, double worse)
{
    if (worse <= Floor(index))
        return 0;
    // A logistic in the exponent: an exponent of 0 gives half the weight, and a large negative one
    // gives nearly all of it.
    return LossWeights[index] / (std::exp(exponent) + 1);
}

} // namespace

int ThreeFrequencyAverage(const TRecordValues& pta, const QString& ear)
{
    return AverageOf(pta, ear, 500, 1000, 2000);
}

int HighFrequencyAverage(const TRecordValues& pta, const QString& ear)
{
    return AverageOf(pta, ear, 2000, 3000, 4000);
}

// 20.1 * 10 can come out as 200.99999...; the added tolerance lifts it to 201, so the result is
// 20.1 and not 20.0.
double TruncateToOneDecimal(double value)
{
    // The tolerance is far below any tenth the formulas can tell apart, and far above the error of the
    // arithmetic that produced the value.
    return std::floor(value * 10 + 1e-9) / 10;
}

double BinauralPercentLoss(const TRecordValues& pta)
{
    if (!pta.HasRecord())
        return 0;
    // 1500 and 3000 Hz may be left untested: the ear's neighbours stand in, their mean unrounded.
    auto level = [&pta](const QString& ear, int index) -> double {
        const int frequency = LossFrequencies[index];
        if ((frequency == 1500 || frequency == 3000) && pta.IsNull(AirColumn(ear, frequency))) {
            const int below = frequency == 1500 ? 1000 : 2000;
            const int above = frequency == 1500 ? 2000 : 4000;
            // Example: 30 at 1000 Hz and 45 at 2000 Hz give 37.5, which is kept as it is.
            return (pta.Integer(AirColumn(ear, below)) + pta.Integer(AirColumn(ear, above))) / 2.0;
        }
        return pta.Integer(AirColumn(ear, frequency));
    };
    double sum = 0;
    for (int i = 0; i < int(LossFrequencies.size()); ++i) {
        const double left = level(QStringLiteral("L"), i);
        const double right = level(QStringLiteral("R"), i);
        // Clamping preserves order, so worse is still at least better and n below is never
        // negative.
        const double worse = Limit(std::max(left, right), i);
        const double better = Limit(std::min(left, right), i);
        // Example at 500 Hz: worse 60 and better 40 give m = 0 and n = 0.2, an exponent of 0.518
        // and a term of 20.09 / (e^0.518 + 1), about 7.50.
        const double m = (worse + better) * 0.01 - 1;
        const double n = (worse - better) * 0.01;
        const double m2 = m * m;
        const double m3 = m2 * m;
        const double exponent =
            i == Index4000
                ? 11.578 * m3 * n - 3.573 * m2 * n + 2.541 * n - 5.746 * m3 + 2.807 * m2 - 3.519 * m + 0.258
                : 10.576 * m3 * n - 1.817 * m2 * n + 2.255 * n - 4.884 * m3 + 1.509 * m2 - 3.008 * m + 0.067;
        sum += Term(i, exponent, worse);
    }
    return TruncateToOneDecimal(sum);
}

double MonauralPercentLoss(const TRecordValues& pta, const QString& ear)
{
    // The ear is checked before the record, so a bad ear throws even when there is no record.
    if (ear != QLatin1String("L") && ear != QLatin1String("R"))
        throw std::invalid_argument("Specified \"Ear\" must be either \"L\" or \"R\"!");
    if (!pta.HasRecord())
        return 0;
    // Unlike the binaural loss, a missing 1500 or 3000 Hz level is the neighbours' mean rounded to a
    // whole decibel, halves to the even one.
    auto level = [&pta, &ear](int index) -> int {
        const int frequency = LossFrequencies[index];
        if ((frequency == 1500 || frequency == 3000) && pta.IsNull(AirColumn(ear, frequency))) {
            const int below = frequency == 1500 ? 1000 : 2000;
            const int above = frequency == 1500 ? 2000 : 4000;
            const double mean =
                (pta.Integer(AirColumn(ear, below)) + pta.Integer(AirColumn(ear, above))) / 2.0;
            // 30 and 45 give 37.5, which becomes 38; 30 and 35 give 32.5, which becomes 32.
            return RoundHalfToEven(mean);
        }
        return pta.Integer(AirColumn(ear, frequency));
    };
    double sum = 0;
    for (int i = 0; i < int(LossFrequencies.size()); ++i) {
        const double x = Limit(level(i), i);
        // With both ears at x, the binaural m equals t and its n is 0, so these polynomials are
        // the binaural ones for ears that hear alike. The clamp keeps t between -0.7 and 0.9.
        const double t = 0.02 * x - 1;
        const double t2 = t * t;
        const double t3 = t2 * t;
        const double exponent = i == Index4000 ? 2.807 * t2 - 3.519 * t - 5.746 * t3 + 0.258
                                               : 1.509 * t2 - 3.008 * t - 4.884 * t3 + 0.067;
        sum += Term(i, exponent, x);
    }
    return TruncateToOneDecimal(sum);
}

int AgeInYears(QDate from, QDate to)
{
    // Example: 20819 days / 365.25 = 57.0, which gives 57.
    return int(std::abs(from.daysTo(to)) / 365.25);
}

double AgeRelatedLoss(QDate dateOfBirth, QDate testDate, const QString& sex)
{
    // A null sex returns 0 here; an empty but non-null sex, or any letter but "M" or "F", reaches
    // the final return 0.
    if (!dateOfBirth.isValid() || !testDate.isValid() || sex.isNull())
        return 0;
    const int age = AgeInYears(dateOfBirth, testDate);
    auto formula = [age](double a2, double a1, double a0) {
        const double v = a2 * age * age + a1 * age + a0;
        // A negative value of the quadratic is reported as no loss.
        return v <= 0 ? 0.0 : TruncateToOneDecimal(v);
    };
    if (sex == QLatin1String("M")) {
        if (age <= 56)
            return 0;
        if (age <= 79)
            return formula(0.01696, -1.79509, 47.15875);
        return 12.5;
    }
    if (sex == QLatin1String("F")) {
        if (age <= 68)
            return 0;
        if (age <= 79)
            return formula(0.01444, -1.81723, 56.81628);
        return 3.9;
    }
    return 0;
}

double AgeRelatedShown(double ageRelatedLoss, double binauralPercentLoss)
{
    const float age = float(ageRelatedLoss);
    const float total = float(binauralPercentLoss);
    const float smaller = age < total ? age : total;
    // std::round takes halves away from zero, so 2.25 read back from float rounds to 2.3.
    return std::round(double(smaller) * 10) / 10;
}
