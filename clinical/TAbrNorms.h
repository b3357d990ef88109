#pragma once

#include <QString>

class TSettings;

// The normative limits the printed ABR and ECoG analyses show (the one record of the norms table), in ms
// except the SP/AP ratio. A 95th-percentile limit is mean + 1.645 SD, a 99th mean + 2.326 SD.
struct TAbrNorms
{
    double n95I_III = 0;
    double n95III_V = 0;
    double n95I_V = 0;
    double n95V = 0;
    double n99I_III = 0;
    double n99III_V = 0;
    double n99I_V = 0;
    double n99V = 0;
    double n95ITI_V = 0;
    double n99ITI_V = 0;
    double n95ITV = 0;
    double n99ITV = 0;
    double nSPAP = 0;

    // "M" and "U" take the male norms, as does a record without a sex; any other letter the female ones.
    static bool UsesMaleNorms(const QString& sex);
    // `LoadAbrNorms` for a record of the given sex (SEX of the ABR record).
    static TAbrNorms Load(const TSettings& settings, const QString& sex);

    // The fields by name, in the order of the norms table.
    static const char* const FieldNames[13];
    double Field(int index) const;
};
