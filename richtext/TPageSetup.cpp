/*
 * Holds paper size and margins in twips (1440 to the inch), bounds them, and converts them to and
 * from QPageLayout, which works in points of 20 twips. A setup travels with a QTextDocument as a
 * dynamic property, and StoreIn always stores the bounded form.
 */
#include "richtext/TPageSetup.h"

#include <QTextDocument>
#include <algorithm>

namespace {

const char* const PageSetupProperty = "quenvarPageSetup";

// 1 inch to 2 metres of paper; margins up to the paper itself.
constexpr int MinPaper = 1440;
constexpr int MaxPaper = 113386;

} // namespace

int TPageSetup::TextWidth() const
{
    // The text area is never taken as narrower than one inch, even when the margins leave less
    // room.
    return std::max(1440, PaperWidth - MarginLeft - MarginRight);
}

TPageSetup TPageSetup::Bounded() const
{
    TPageSetup page = *this;
    // The paper is clamped first because each margin's limit is half the clamped side: a width of
    // 500 becomes 1440, and a left margin of 1000 then becomes 720.
    page.PaperWidth = std::clamp(PaperWidth, MinPaper, MaxPaper);
    page.PaperHeight = std::clamp(PaperHeight, MinPaper, MaxPaper);
    page.MarginLeft = std::clamp(MarginLeft, 0, page.PaperWidth / 2);
    page.MarginRight = std::clamp(MarginRight, 0, page.PaperWidth / 2);
    page.MarginTop = std::clamp(MarginTop, 0, page.PaperHeight / 2);
    page.MarginBottom = std::clamp(MarginBottom, 0, page.PaperHeight / 2);
    return page;
}

QPageLayout TPageSetup::PageLayout() const
{
    const TPageSetup page = Bounded();
    // RTF gives the paper as it lies; QPageSize wants it upright with the orientation beside it.
    const int shortSide = std::min(page.PaperWidth, page.PaperHeight);
    const int longSide = std::max(page.PaperWidth, page.PaperHeight);
    // The page is landscape when the flag says so or the width exceeds the height; 16838 by 11906
    // twips gives an upright 595.3 by 841.9 point page, turned to landscape.
    const bool landscape = page.Landscape || page.PaperWidth > page.PaperHeight;
    const QPageSize size(QSizeF(shortSide / 1440.0 * 72.0, longSide / 1440.0 * 72.0), QPageSize::Point,
                         QString(), QPageSize::FuzzyMatch);
    const QMarginsF margins(page.MarginLeft / 20.0, page.MarginTop / 20.0, page.MarginRight / 20.0,
                            page.MarginBottom / 20.0);
    QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Point);
    // FullPageMode is set before the margins, so setMargins checks them against the paper alone
    // and not against a minimum.
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins);
    return layout;
}

TPageSetup TPageSetup::FromPageLayout(const QPageLayout& layout)
{
    TPageSetup page;
    // fullRect follows the orientation, so a landscape layout gives a width greater than its
    // height, the way RTF gives the paper.
    const QSizeF paper = layout.fullRect(QPageLayout::Point).size();
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    page.PaperWidth = qRound(paper.width() * 20.0);
    page.PaperHeight = qRound(paper.height() * 20.0);
    page.MarginLeft = qRound(margins.left() * 20.0);
    page.MarginRight = qRound(margins.right() * 20.0);
    page.MarginTop = qRound(margins.top() * 20.0);
    page.MarginBottom = qRound(margins.bottom() * 20.0);
    page.Landscape = layout.orientation() == QPageLayout::Landscape;
    return page.Bounded();
}

TPageSetup TPageSetup::Of(const QTextDocument& document)
{
    const QVariant value = document.property(PageSetupProperty);
    // A document without the property, or with some other kind of value under that name, gives a
    // default setup.
    return value.canConvert<TPageSetup>() ? value.value<TPageSetup>() : TPageSetup();
}

bool TPageSetup::IsSet(const QTextDocument& document)
{
    return document.property(PageSetupProperty).canConvert<TPageSetup>();
}

void TPageSetup::StoreIn(QTextDocument& document) const
{
    document.setProperty(PageSetupProperty, QVariant::fromValue(Bounded()));
}

void TPageSetup::Clear(QTextDocument& document)
{
    // Setting an empty QVariant removes the dynamic property, and IsSet then returns false.
    document.setProperty(PageSetupProperty, QVariant());
}
