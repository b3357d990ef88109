#pragma once

#include <QColor>
#include <cstdint>

// Colour numbers as the Windows build stored them in settings and tables: $00BBGGRR, blue in the high
// byte (14024703 = $D5FFFF is a light yellow, not a light cyan). $80000000 + n is system colour n of the
// desktop; clNone ($1FFFFFFF) and clDefault ($20000000) mean "no colour" and give an invalid QColor.
class TColourNumber
{
public:
    static constexpr std::int64_t None = 0x1FFFFFFF;
    static constexpr std::int64_t Default = 0x20000000;

    static QColor ToColor(std::int64_t number);
    // An invalid colour gives None; transparency is dropped, as the numbers have no room for it.
    static std::int64_t FromColor(const QColor& colour);
};
