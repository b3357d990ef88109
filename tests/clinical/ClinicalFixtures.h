#pragma once

#include "clinical/TRecordValues.h"

#include <QVariantList>
#include <QVariantMap>

namespace ClinicalFixtures {

// Air thresholds of one ear at 500, 1000, 1500, 2000, 3000 and 4000 Hz into `values`; an invalid
// QVariant is a null column, as an untested frequency is.
inline void AddAir(QVariantMap& values, const QString& ear, const QVariantList& levels)
{
    static const int frequencies[] = {500, 1000, 1500, 2000, 3000, 4000};
    for (int i = 0; i < levels.size() && i < 6; ++i)
        values.insert(QStringLiteral("%1_AIR_%2").arg(ear).arg(frequencies[i]), levels[i]);
}

inline TRecordValues Pta(const QVariantList& left, const QVariantList& right, const QVariantMap& more = {})
{
    QVariantMap values = more;
    values.insert(QStringLiteral("DB_UNITS"), QStringLiteral("HL"));
    AddAir(values, QStringLiteral("L"), left);
    AddAir(values, QStringLiteral("R"), right);
    return TRecordValues(values);
}

inline QVariantList Flat(int level)
{
    return {level, level, level, level, level, level};
}

} // namespace ClinicalFixtures
