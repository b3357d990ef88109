/*
 * Builds audiogram marks as plain data. Each mark is a shape with a radius, a colour by ear and
 * polylines for bone brackets and no-response arrows. All coordinates are pixel offsets around the
 * point.
 */
#include "clinical/TPlotSeries.h"

namespace {

constexpr int ShapeRadius = 4;

QList<QPoint> Line(std::initializer_list<QPoint> points)
{
    return QList<QPoint>(points);
}

// A short arrow from `from` to `tip` with its two heads.
void AddArrow(TPlotSeries::TSymbol& symbol, QPoint from, QPoint tip, QPoint head1, QPoint head2)
{
    // Three segments: the shaft first, then each head drawn from the tip.
    symbol.Polylines << Line({from, tip}) << Line({tip, head1}) << Line({tip, head2});
}

} // namespace

TPlotColour TPlotSeries::EarColour(TEar ear)
{
    switch (ear) {
    case TEar::Left:
        return TPlotColour::Blue;
    case TEar::Right:
        return TPlotColour::Red;
    case TEar::Binaural:
        break;
    }
    // Binaural, the only remaining case, is drawn in black.
    return TPlotColour::Black;
}

TPlotSeries::TSymbol TPlotSeries::AirSymbol(TEar ear, bool maskedSeries, bool pointMasked, bool noResponse)
{
    TSymbol symbol;
    symbol.Colour = EarColour(ear);
    // A masked point on the all-points series gets only its colour. IsEmpty then holds and nothing
    // is drawn there. A binaural point keeps its shape either way.
    if (pointMasked && !maskedSeries && ear != TEar::Binaural)
        return symbol;
    symbol.Radius = ShapeRadius;
    switch (ear) {
    case TEar::Right:
        symbol.Shape = TSymbol::TShape::Circle;
        break;
    case TEar::Left:
        // The right ear is always a circle. The left ear is a cross, or a square on its masked
        // series.
        symbol.Shape = maskedSeries ? TSymbol::TShape::Square : TSymbol::TShape::Cross;
        break;
    case TEar::Binaural:
        symbol.Shape = TSymbol::TShape::Square;
        break;
    }
    if (noResponse) {
        if (ear == TEar::Right)
            AddArrow(symbol, {3, 3}, {9, 9}, {5, 9}, {9, 5});
        else // the binaural series holds the left-ear columns and points its arrow as the left ear does
            AddArrow(symbol, {-5, 5}, {-9, 9}, {-5, 9}, {-9, 5});
    }
    return symbol;
}

TPlotSeries::TSymbol TPlotSeries::BoneSymbol(TEar ear, bool masked, bool noResponse)
{
    TSymbol symbol;
    symbol.Colour = EarColour(ear);
    if (ear == TEar::Binaural) {
        // The binaural bone mark has no shape, only a 12-pixel bracket standing above the point
        // and open at the bottom.
        symbol.Polylines << Line({{-6, 0}, {-6, -5}, {6, -5}, {6, 0}});
        if (noResponse)
            AddArrow(symbol, {6, 0}, {6, 10}, {10, 6}, {2, 6});
        return symbol;
    }
    // The right ear's "<" and "[" stand left of the point; the left ear's ">" and "]" mirror them.
    const int side = ear == TEar::Right ? -1 : 1;
    // Mirrors x by ear: at(4, -5) is (-4, -5) for the right ear and (4, -5) for the left.
    auto at = [side](int x, int y) { return QPoint(side * x, y); };
    if (masked)
        symbol.Polylines << Line({at(4, -5), at(9, -5), at(9, 5), at(3, 5)});
    else
        symbol.Polylines << Line({at(4, -5), at(9, 0), at(3, 6)});
    if (noResponse)
        AddArrow(symbol, at(4, 5), at(4, 14), at(8, 10), at(0, 10));
    return symbol;
}
