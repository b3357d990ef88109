#include "clinical/EvokedResponses.h"

#include "clinical/TAbrNorms.h"
#include "core/messages/TMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSettingsRegistry.h"

#include <cmath>
#include <cstdint>

namespace {

void RequireRecord(const TRecordValues& record)
{
    if (!record.HasRecord())
        StopWithError(QLatin1String(NoTestRecordMessage));
}

// In a release build a key missing from the registry still returns the verdict's key, with a null
// text.
TEvokedVerdict Verdict(const TSettings& settings, const char* section, const char* key)
{
    const TSettingKey* setting =
        TSettingsRegistry::Find(TSettingsFile::Practice, QLatin1String(section), QLatin1String(key));
    Q_ASSERT(setting);
    return {QLatin1String(key), setting ? settings.ReadText(*setting) : QString()};
}

// Latencies are stored to the hundredth; differences are taken in millionths so that 5.7 - 5.6 is the
// 0.1 the clinician sees, not a binary fraction just beside it.
std::int64_t Micro(double value)
{
    // 5.7 becomes 5700000 and 5.6 becomes 5600000, so their difference is exactly 100000, that is
    // 0.1 ms.
    return std::llround(value * 1e6);
}

double Milliseconds(std::int64_t micro)
{
    return double(micro) / 1e6;
}

} // namespace

TEvokedVerdict AnalyseAbr(const TRecordValues& abr, const TSettings& settings)
{
    RequireRecord(abr);
    for (const char* column : {"L_DB", "L_4K", "R_DB", "R_4K"})
        if (abr.IsNull(QLatin1String(column)))
            StopWithError(QStringLiteral("Enter the 4 kHz threshold and the stimulus level of both ears "
                                         "before the analysis!"));
    // The sensation level is the stimulus minus the 4 kHz threshold, and only more than 10 counts
    // as enough: 80 over 75 gives 5, which is low.
    const int slLeft = abr.Integer(QStringLiteral("L_DB")) - abr.Integer(QStringLiteral("L_4K"));
    const int slRight = abr.Integer(QStringLiteral("R_DB")) - abr.Integer(QStringLiteral("R_4K"));
    const bool vLeft = !abr.IsNull(QStringLiteral("L_V"));
    const bool vRight = !abr.IsNull(QStringLiteral("R_V"));
    auto verdict = [&settings](const char* key) { return Verdict(settings, "ABR", key); };

    // With neither wave V, the key shows which ears had a low level: left 20 and right 5 give
    // "NoWaveVLRLowSLR".
    if (!vLeft && !vRight) {
        if (slLeft > 10 && slRight > 10)
            return verdict("NoWaveVLR");
        if (slLeft > 10)
            return verdict("NoWaveVLRLowSLR");
        if (slRight > 10)
            return verdict("NoWaveVLRLowSLL");
        return verdict("NoWaveVLRLowSLLR");
    }
    if (!vRight)
        return verdict(slRight > 10 ? "NoWaveVR" : "NoWaveVRLowSLR");
    if (!vLeft)
        return verdict(slLeft > 10 ? "NoWaveVL" : "NoWaveVLLowSLL");

    // The norms are loaded only once both ears have a wave V; before that, the verdicts need no
    // norms.
    const TAbrNorms norms = TAbrNorms::Load(settings, abr.Text(QStringLiteral("SEX")));
    const std::int64_t leftV = Micro(abr.Number(QStringLiteral("L_V")));
    const std::int64_t rightV = Micro(abr.Number(QStringLiteral("R_V")));
    auto interpeak = [&abr](const char* waveI, std::int64_t waveV) -> double {
        if (abr.IsNull(QLatin1String(waveI)))
            return 0;
        return Milliseconds(waveV - Micro(abr.Number(QLatin1String(waveI))));
    };
    const double ipLeft = interpeak("L_I", leftV);
    const double ipRight = interpeak("R_I", rightV);

    if (ipLeft > 0 && ipRight > 0) {
        const double d = std::abs(Milliseconds(Micro(ipLeft) - Micro(ipRight)));
        // The inter-ear difference is tested before each ear's interval, and the 99th limit before
        // the 95th, so the stronger finding decides.
        if (d > norms.n99ITI_V)
            return verdict("ITDI-V99");
        if (d > norms.n95ITI_V)
            return verdict("ITDI-V95");
        // Within each limit, both ears beyond it is checked first, so a single-ear key means the
        // other ear is within that limit.
        if (ipLeft > norms.n99I_V && ipRight > norms.n99I_V)
            return verdict("IPII-V99LR");
        if (ipLeft > norms.n99I_V)
            return verdict("IPII-V99L");
        if (ipRight > norms.n99I_V)
            return verdict("IPII-V99R");
        if (ipLeft > norms.n95I_V && ipRight > norms.n95I_V)
            return verdict("IPII-V95LR");
        if (ipLeft > norms.n95I_V)
            return verdict("IPII-V95L");
        if (ipRight > norms.n95I_V)
            return verdict("IPII-V95R");
        return verdict("NormalIPII-VLR");
    }

    // A wave I is missing: the wave V latencies decide.
    const double left = Milliseconds(leftV);
    const double right = Milliseconds(rightV);
    // Taken from the millionths directly, so two latencies of the same value differ by exactly 0.
    const double dv = std::abs(Milliseconds(leftV - rightV));
    if (dv > norms.n99ITV)
        return verdict("ITDV99");
    if (dv > norms.n95ITV)
        return verdict("ITDV95");
    if (left > norms.n99V && right > norms.n99V)
        return verdict("V99LR");
    if (left > norms.n99V)
        return verdict("V99L");
    if (right > norms.n99V)
        return verdict("V99R");
    if (left > norms.n95V && right > norms.n95V)
        return verdict("V95LR");
    if (left > norms.n95V)
        return verdict("V95L");
    if (right > norms.n95V)
        return verdict("V95R");
    // Both latencies are within the 95th percentile here, a left one exactly on the limit too: it is
    // normal as a right one on the limit is, rather than leaving the note as an earlier analysis wrote it.
    return verdict("NormalWaveVLR");
}

TEvokedVerdict AnalyseEcog(const TRecordValues& ecog, const TSettings& settings)
{
    RequireRecord(ecog);
    // An empty ratio is no measurement: read as 0 it would make an untested ear normal.
    for (const char* column : {"L_SPAP", "R_SPAP"})
        if (ecog.IsNull(QLatin1String(column)))
            StopWithError(QStringLiteral("Enter the SP/AP ratio of both ears before the analysis!"));
    // The decimal setting is read through its text to get a double.
    const double limit = settings.ReadDecimal(Setting::ECoG_ECoGNrm).ToString().toDouble();
    // A ratio equal to the limit counts as normal: with a limit of 0.4, a ratio of 0.40 is normal.
    const bool leftNormal = !(ecog.Number(QStringLiteral("L_SPAP")) > limit);
    const bool rightNormal = !(ecog.Number(QStringLiteral("R_SPAP")) > limit);
    const char* key = leftNormal ? (rightNormal ? "BothNormal" : "LeftNormal")
                                 : (rightNormal ? "RightNormal" : "NeitherNormal");
    return Verdict(settings, "ECoG", key);
}

QVariantMap AbrPresets(const QString& clientSex, const TRecordValues& pta)
{
    QVariantMap values;
    // A null sex is stored as a null QVariant, so the column stays empty instead of holding an
    // empty string.
    values.insert(QStringLiteral("SEX"), clientSex.isNull() ? QVariant() : QVariant(clientSex));
    if (!pta.HasRecord())
        return values;
    values.insert(QStringLiteral("L_4K"), pta.Value(QStringLiteral("L_AIR_4000")));
    values.insert(QStringLiteral("R_4K"), pta.Value(QStringLiteral("R_AIR_4000")));
    const int left = pta.Integer(QStringLiteral("L_AIR_4000"));
    const int right = pta.Integer(QStringLiteral("R_AIR_4000"));
    // The ear with the higher threshold is marked; the clinician may choose otherwise on the form.
    values.insert(QStringLiteral("BETTER_EAR"), left > right   ? QStringLiteral("L")
                                                : right > left ? QStringLiteral("R")
                                                               : QStringLiteral("E"));
    auto clickLevel = [](int threshold) {
        // Example: a threshold of 65 dB gives 85; above 90 gives 95.
        return threshold <= 50 ? 80 : threshold <= 70 ? 85 : threshold <= 90 ? 90 : 95;
    };
    values.insert(QStringLiteral("L_DB"), clickLevel(left));
    values.insert(QStringLiteral("R_DB"), clickLevel(right));
    return values;
}

QVariantMap AbrCopyLeftToRight(const TRecordValues& abr)
{
    RequireRecord(abr);
    QVariantMap values;
    // The raw left values are copied, nulls included, so an empty left column clears the right
    // one.
    for (const char* column : {"4K", "DB", "I", "III", "V"})
        values.insert(QStringLiteral("R_") + QLatin1String(column),
                      abr.Value(QStringLiteral("L_") + QLatin1String(column)));
    return values;
}

QVariantMap EcogCopyLeftToRight(const TRecordValues& ecog)
{
    RequireRecord(ecog);
    return {{QStringLiteral("R_SPAP"), ecog.Value(QStringLiteral("L_SPAP"))}};
}
