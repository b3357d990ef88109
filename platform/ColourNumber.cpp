#include "platform/ColourNumber.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

struct TSystemColour
{
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The system colours that stored layouts and colour settings use, and the palette roles that play
// their part here.
constexpr TSystemColour SystemColours[] = {
    {5, QPalette::Active, QPalette::Base},             // window background
    {6, QPalette::Active, QPalette::Shadow},           // window frame
    {8, QPalette::Active, QPalette::Text},             // window text
    {13, QPalette::Active, QPalette::Highlight},       // selection
    {14, QPalette::Active, QPalette::HighlightedText}, // selected text
    {15, QPalette::Active, QPalette::Button},          // button face
    {16, QPalette::Active, QPalette::Dark},            // button shadow
    {17, QPalette::Disabled, QPalette::Text},          // grey text
    {18, QPalette::Active, QPalette::ButtonText},      // button text
    {20, QPalette::Active, QPalette::Light},           // button highlight
    {21, QPalette::Active, QPalette::Shadow},          // 3-D dark shadow
    {22, QPalette::Active, QPalette::Midlight},        // 3-D light
    {23, QPalette::Active, QPalette::ToolTipText},     // info text
    {24, QPalette::Active, QPalette::ToolTipBase},     // info background
};

} // namespace

QColor TColourNumber::ToColor(std::int64_t number)
{
    const auto bits = quint32(number);
    if ((bits & 0xFF000000u) == 0x80000000u) {
        const int index = int(bits & 0xFF);
        const QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                     ? QGuiApplication::palette()
                                     : QPalette();
        for (const TSystemColour& colour : SystemColours) {
            if (colour.index == index)
                return palette.color(colour.group, colour.role);
        }
        return {};
    }
    if ((bits & 0xFF000000u) != 0)
        return {};
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

std::int64_t TColourNumber::FromColor(const QColor& colour)
{
    if (!colour.isValid())
        return None;
    const QColor rgb = colour.toRgb();
    return std::int64_t(rgb.red()) | (std::int64_t(rgb.green()) << 8) | (std::int64_t(rgb.blue()) << 16);
}
