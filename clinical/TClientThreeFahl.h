#pragma once

#include "clinical/TRecordValues.h"

#include <QString>

// What saving a pure-tone record means for the 3-frequency averages kept on the client record, which the
// claim rules read.
struct TClientThreeFahl
{
    static constexpr const char* Question = "Update 3-Frequency averages in OHS Client data?";
    static constexpr const char* Buttons = "&Yes;&No";

    bool Update = false; // the client's values are missing or differ
    bool Ask = false;    // only an OHS client is asked; for any other the values are written unasked
    int Left = 0;
    int Right = 0;

    // From the saved record: unlike the live display, a missing threshold among the six means the test
    // gives no averages and nothing is updated.
    static TClientThreeFahl Plan(const TRecordValues& savedPta, const TRecordValues& client);
};
