/*
 * Gives an occupational audiogram its class letter in two passes over both ears. The first
 * compares each threshold with the reference test, when there is one and it is not the record
 * being saved. The second compares each threshold with the practice's norms and is skipped once a
 * change at 500 to 2000 Hz has been found. The letters are then returned in the order B, A, C, D,
 * N.
 */
#include "clinical/IndustrialClassification.h"

#include "clinical/Audiometry.h"
#include "core/messages/TMessenger.h"

namespace {

QString AirColumn(const char* ear, int frequency)
{
    return QStringLiteral("%1_AIR_%2").arg(QLatin1String(ear)).arg(frequency);
}

} // namespace

QChar IndustrialClassification(const TRecordValues& current,
                               const std::optional<TIndustrialReference>& reference, QDate dateOfBirth,
                               QDate testDate, const TIndustrialCriteria& criteria)
{
    if (!dateOfBirth.isValid())
        StopWithError(QStringLiteral("Date of Birth has not been entered!"));

    // Example: age 50 takes AgeAdjustment45 and age 40 takes AgeAdjustment30; age 30 or under, or
    // an invalid test date, adds nothing.
    int allowance = 0;
    if (testDate.isValid()) {
        const int age = AgeInYears(dateOfBirth, testDate);
        if (age > 45)
            allowance = criteria.AgeAdjustment45;
        else if (age > 30)
            allowance = criteria.AgeAdjustment30;
    }

    bool b = false;
    bool c = false;
    if (reference && !reference->IsRecordBeingSaved) {
        // The first threshold that has worsened too far decides; later ones are not looked at.
        for (const char* ear : {"L", "R"}) {
            for (int frequency : {500, 1000, 1500, 2000, 3000, 4000}) {
                const QString column = AirColumn(ear, frequency);
                const int limit = criteria.Change(frequency);
                // A negative criterion switches that frequency off, as does a threshold missing
                // from either test.
                if (current.IsNull(column) || reference->Thresholds.IsNull(column) || limit < 0)
                    continue;
                const int shift = current.Integer(column) - reference->Thresholds.Integer(column);
                // Example: 20 in the reference, 40 now and a limit of 15 give a shift of 20, which
                // is B at 3000 Hz or above and C below.
                if (shift > limit) {
                    (frequency >= 3000 ? b : c) = true;
                    break;
                }
            }
            if (b || c)
                break;
        }
    }

    bool a = false;
    bool d = false;
    // After a B the norms are still checked, so a B can coexist with an A or a D, but B is
    // returned first.
    if (!c) {
        for (const char* ear : {"L", "R"}) {
            for (int frequency : {500, 1000, 1500, 2000, 3000, 4000, 6000, 8000}) {
                const QString column = AirColumn(ear, frequency);
                const int norm = criteria.Norm(frequency);
                if (current.IsNull(column) || norm < 0)
                    continue;
                const int level = current.Integer(column);
                // Only 4000 Hz gets the age allowance; a level above its norm plus the allowance
                // is A, and any other frequency above its norm is D.
                if (frequency == 4000 ? level > norm + allowance : level > norm) {
                    (frequency == 4000 ? a : d) = true;
                    break;
                }
            }
            if (a || d)
                break;
        }
    }

    if (b)
        return u'B';
    if (a)
        return u'A';
    if (c)
        return u'C';
    if (d)
        return u'D';
    return u'N';
}
