/*
 * Loads the occupational limits from the practice settings and looks them up by frequency. Norm
 * gives a frequency's threshold limit and Change its limit on change. A limit of -1 is the same as
 * a switched-off check.
 */
#include "clinical/TIndustrialCriteria.h"

#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

TIndustrialCriteria TIndustrialCriteria::Read(const TSettings& settings)
{
    TIndustrialCriteria criteria;
    // Each field takes whatever ReadInteger returns. The defaults in the struct declaration are
    // overwritten here, so the value returned for an unset key is the one that stays.
    criteria.Norm500 = settings.ReadInteger(Setting::Norm500);
    criteria.Norm1000 = settings.ReadInteger(Setting::Norm1000);
    criteria.Norm1500 = settings.ReadInteger(Setting::Norm1500);
    criteria.Norm2000 = settings.ReadInteger(Setting::Norm2000);
    criteria.Norm3000 = settings.ReadInteger(Setting::Norm3000);
    criteria.Norm4000 = settings.ReadInteger(Setting::Norm4000);
    criteria.Norm6000 = settings.ReadInteger(Setting::Norm6000);
    criteria.Norm8000 = settings.ReadInteger(Setting::Norm8000);
    criteria.AgeAdjustment30 = settings.ReadInteger(Setting::AgeAdjustment30);
    criteria.AgeAdjustment45 = settings.ReadInteger(Setting::AgeAdjustment45);
    criteria.Change500 = settings.ReadInteger(Setting::Change500);
    criteria.Change1000 = settings.ReadInteger(Setting::Change1000);
    criteria.Change1500 = settings.ReadInteger(Setting::Change1500);
    criteria.Change2000 = settings.ReadInteger(Setting::Change2000);
    criteria.Change3000 = settings.ReadInteger(Setting::Change3000);
    criteria.Change4000 = settings.ReadInteger(Setting::Change4000);
    return criteria;
}

// Maps the eight chart frequencies to their limits. Any other frequency, 750 Hz for example, gives
// -1, which reads as no check.
int TIndustrialCriteria::Norm(int frequency) const
{
    switch (frequency) {
    case 500:
        return Norm500;
    case 1000:
        return Norm1000;
    case 1500:
        return Norm1500;
    case 2000:
        return Norm2000;
    case 3000:
        return Norm3000;
    // This is the bare 4000 Hz limit: neither AgeAdjustment30 nor AgeAdjustment45 is added here.
    case 4000:
        return Norm4000;
    case 6000:
        return Norm6000;
    case 8000:
        return Norm8000;
    }
    return -1;
}

// Only six frequencies carry a change limit. 6000 and 8000 Hz, like any value not listed, give -1.
int TIndustrialCriteria::Change(int frequency) const
{
    switch (frequency) {
    case 500:
        return Change500;
    case 1000:
        return Change1000;
    case 1500:
        return Change1500;
    case 2000:
        return Change2000;
    case 3000:
        return Change3000;
    case 4000:
        return Change4000;
    }
    return -1;
}
