/*
 * Builds the ABR and ECoG limits from the practice's settings. Each latency limit is the mean plus
 * the standard deviation times the one-sided normal quantile for the 95th or 99th percentile. Sex
 * picks the male or female latency settings, while the inter-ear limits and nSPAP are the same for
 * both sexes. Field and FieldNames give the thirteen values by index, in the same order.
 */
#include "clinical/TAbrNorms.h"

#include "core/db/TDecimal.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

namespace {

// The standard normal's one-sided 95th and 99th percentile quantiles.
constexpr double Z95 = 1.645;
constexpr double Z99 = 2.326;

// The fallback is used when the setting is absent or its trimmed text does not parse as a decimal.
double Read(const TSettings& settings, const TSettingKey& key, double fallback)
{
    TDecimal value;
    if (settings.IsPresent(key) && TDecimal::TryParse(settings.ReadText(key).trimmed(), value))
        return value.ToString().toDouble();
    return fallback;
}

double Read(const TSettings& settings, const TSettingKey& key)
{
    return settings.ReadDecimal(key).ToString().toDouble();
}

} // namespace

// The order must match the array in Field, because callers pair a name and a value by index.
const char* const TAbrNorms::FieldNames[13] = {"n95I_III", "n95III_V", "n95I_V", "n95V",     "n99I_III",
                                               "n99III_V", "n99I_V",   "n99V",   "n95ITI_V", "n99ITI_V",
                                               "n95ITV",   "n99ITV",   "nSPAP"};

double TAbrNorms::Field(int index) const
{
    const double fields[13] = {n95I_III, n95III_V, n95I_V,   n95V,   n99I_III, n99III_V, n99I_V,
                               n99V,     n95ITI_V, n99ITI_V, n95ITV, n99ITV,   nSPAP};
    // An index outside 0 to 12 gives 0.
    return index >= 0 && index < 13 ? fields[index] : 0;
}

bool TAbrNorms::UsesMaleNorms(const QString& sex)
{
    // An empty sex is as unknown as "U", and unknown takes the male norms.
    const QString letter = sex.trimmed().left(1);
    // The test is case-sensitive on the first non-blank letter: " M" takes the male norms, while
    // "m", "F" or any other letter takes the female ones.
    return letter.isEmpty() || letter == QLatin1String("M") || letter == QLatin1String("U");
}

TAbrNorms TAbrNorms::Load(const TSettings& settings, const QString& sex)
{
    TAbrNorms norms;
    auto limits = [](double mean95, double sd95, double mean99, double sd99, double& n95, double& n99) {
        // Example: a mean of 4.0 and an SD of 0.2 give 4.329 at the 95th percentile and 4.4652 at
        // the 99th.
        n95 = sd95 * Z95 + mean95;
        n99 = sd99 * Z99 + mean99;
    };
    if (UsesMaleNorms(sex)) {
        const double iii = Read(settings, Setting::Abr_mI_III), iiiS = Read(settings, Setting::Abr_mI_IIIs);
        const double iiiV = Read(settings, Setting::Abr_mIII_V), iiiVS = Read(settings, Setting::Abr_mIII_Vs);
        const double iV = Read(settings, Setting::Abr_mI_V), iVS = Read(settings, Setting::Abr_mI_Vs);
        const double v = Read(settings, Setting::Abr_mV), vS = Read(settings, Setting::Abr_mVs);
        limits(iii, iiiS, iii, iiiS, norms.n95I_III, norms.n99I_III);
        limits(iiiV, iiiVS, iiiV, iiiVS, norms.n95III_V, norms.n99III_V);
        limits(iV, iVS, iV, iVS, norms.n95I_V, norms.n99I_V);
        limits(v, vS, v, vS, norms.n95V, norms.n99V);
    } else {
        // The female I-III and III-V norms have one default for the 95th-percentile limit and another
        // for the 99th; a value the practice has set serves both.
        limits(Read(settings, Setting::Abr_fI_III), Read(settings, Setting::Abr_fI_IIIs),
               Read(settings, Setting::Abr_fI_III, 2.1), Read(settings, Setting::Abr_fI_IIIs, 0.1),
               norms.n95I_III, norms.n99I_III);
        limits(Read(settings, Setting::Abr_fIII_V), Read(settings, Setting::Abr_fIII_Vs),
               Read(settings, Setting::Abr_fIII_V, 1.84), Read(settings, Setting::Abr_fIII_Vs, 0.16),
               norms.n95III_V, norms.n99III_V);
        const double iV = Read(settings, Setting::Abr_fI_V), iVS = Read(settings, Setting::Abr_fI_Vs);
        const double v = Read(settings, Setting::Abr_fV), vS = Read(settings, Setting::Abr_fVs);
        limits(iV, iVS, iV, iVS, norms.n95I_V, norms.n99I_V);
        limits(v, vS, v, vS, norms.n95V, norms.n99V);
    }
    const double itdIV = Read(settings, Setting::Abr_I_Vitd), itdIVS = Read(settings, Setting::Abr_I_Vitds);
    // The inter-ear limits are read once, after the sex branch, for both sexes.
    limits(itdIV, itdIVS, itdIV, itdIVS, norms.n95ITI_V, norms.n99ITI_V);
    const double itdV = Read(settings, Setting::Abr_Vitd), itdVS = Read(settings, Setting::Abr_Vitds);
    limits(itdV, itdVS, itdV, itdVS, norms.n95ITV, norms.n99ITV);
    norms.nSPAP = Read(settings, Setting::ECoG_SPAPNorm);
    return norms;
}
