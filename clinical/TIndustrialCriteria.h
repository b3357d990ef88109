#pragma once

class TSettings;

// The practice's occupational hearing criteria (section Industrial), in dB. A negative limit switches
// that frequency's check off.
struct TIndustrialCriteria
{
    int Norm500 = -1;
    int Norm1000 = -1;
    int Norm1500 = -1;
    int Norm2000 = -1;
    int Norm3000 = -1;
    int Norm4000 = 20;
    int Norm6000 = -1;
    int Norm8000 = -1;
    int AgeAdjustment30 = 15; // added to the 4000 Hz limit from 31 to 45 years
    int AgeAdjustment45 = 25; // and over 45
    int Change500 = -1;
    int Change1000 = -1;
    int Change1500 = -1;
    int Change2000 = -1;
    int Change3000 = 10;
    int Change4000 = 10;

    // Read at every save, so that a change of the options applies to the next test saved.
    static TIndustrialCriteria Read(const TSettings& settings);

    int Norm(int frequency) const;   // -1 for a frequency without a limit
    int Change(int frequency) const; // likewise
};
