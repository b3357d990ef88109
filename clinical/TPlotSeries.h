#pragma once

#include <QList>
#include <QPoint>
#include <QString>

enum class TPlotColour { Blue, Red, Black };

// One series of a test chart as plain data: the chart widget draws it, the report preview redraws it.
struct TPlotSeries
{
    // What is drawn at a point, in device pixels around it (y grows downwards). A printed or scaled chart
    // may scale the pixels.
    struct TSymbol
    {
        enum class TShape { None, Circle, Cross, Square };
        TShape Shape = TShape::None;
        int Radius = 0;                 // half the width of the shape
        QList<QList<QPoint>> Polylines; // bone brackets and no-response arrows
        TPlotColour Colour = TPlotColour::Black;

        bool IsEmpty() const { return Shape == TShape::None && Polylines.isEmpty(); }
    };
    struct TPoint
    {
        double X = 0; // kHz on the audiogram, dB on the speech chart
        double Y = 0; // dB on the audiogram (as plotted, after the chart's limits), % on the speech chart
        bool Masked = false;
        bool NoResponse = false;
        TSymbol Symbol;
    };
    enum class TEar { Left, Right, Binaural };

    QString Title;
    TEar Ear = TEar::Left;
    TPlotColour Colour = TPlotColour::Black;
    bool Joined = false; // a line through the points, in their order
    QList<TPoint> Points;

    static TPlotColour EarColour(TEar ear);
    // Air conduction and speech points. A masked point is drawn by its masked series, so on the series
    // of all points (masked = false) it gets no symbol.
    static TSymbol AirSymbol(TEar ear, bool maskedSeries, bool pointMasked, bool noResponse);
    static TSymbol BoneSymbol(TEar ear, bool masked, bool noResponse);
};
