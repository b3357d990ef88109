#pragma once

#include <QString>

// The sentence an ABR or ECoG analysis chose for the test's note, and the settings key it was read from.
struct TEvokedVerdict
{
    QString Key;      // "NormalIPII-VLR", "LeftNormal", ...
    QString Sentence; // the practice's text for that key, or its default

    bool IsEmpty() const { return Key.isEmpty(); }
};
