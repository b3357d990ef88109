/*
 * Decides whether the client's stored 3-frequency averages should be rewritten from a saved
 * pure-tone record, and whether to ask first.
 */
#include "clinical/TClientThreeFahl.h"

#include "clinical/Audiometry.h"

TClientThreeFahl TClientThreeFahl::Plan(const TRecordValues& savedPta, const TRecordValues& client)
{
    TClientThreeFahl plan;
    // A null air threshold at 500, 1000 or 2000 Hz in either ear returns the default plan: Update
    // false and both averages 0.
    for (const char* ear : {"L", "R"})
        for (int frequency : {500, 1000, 2000})
            if (savedPta.IsNull(QStringLiteral("%1_AIR_%2").arg(QLatin1String(ear)).arg(frequency)))
                return plan;
    plan.Left = ThreeFrequencyAverage(savedPta, QStringLiteral("L"));
    plan.Right = ThreeFrequencyAverage(savedPta, QStringLiteral("R"));
    const QString leftColumn = QStringLiteral("L_3FAHL");
    const QString rightColumn = QStringLiteral("R_3FAHL");
    // A stored value that is null counts as differing.
    if (!client.IsNull(leftColumn) && !client.IsNull(rightColumn) &&
        client.Integer(leftColumn) == plan.Left && client.Integer(rightColumn) == plan.Right)
        return plan;
    plan.Update = true;
    // Ask is true when OHS_NUMBER holds any text.
    plan.Ask = !client.Text(QStringLiteral("OHS_NUMBER")).isEmpty();
    return plan;
}
