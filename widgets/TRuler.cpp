/*
 * Ruler over the editor's text column that draws a centimetre scale along with the indents and tab
 * stops of the paragraph holding the text cursor. The paragraph is read afresh from the editor on
 * every paint and hit test. A press picks a marker into m_drag, each move updates m_dragTo with
 * snapping and clamping and repaints both the ruler and the editor viewport, where GuideX gives
 * the guide line. A release commits the change through the editor's indent and tab-stop setters.
 * Indent values are placed without LayoutScale, while the scale and tab positions are multiplied
 * by it.
 */
#include "widgets/TRuler.h"

#include "widgets/TRichTextEdit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <cmath>

namespace {

// Document units are pixels at 96 per inch, as RTF's twips are converted.
constexpr double UnitsPerCentimetre = 96.0 / 2.54;
// Markers and tabs are put on quarter centimetres unless Alt is held.
constexpr double Snap = UnitsPerCentimetre / 4;
// What is left of a line between the indents at the least.
constexpr double MinimumLine = UnitsPerCentimetre / 2;
// How far from a marker a press still takes it, and how far off the ruler a tab must be dragged to go.
constexpr int Grip = 5;
// How far the mouse may go above or below the ruler, in pixels, before a dragged tab counts as
// pulled off.
constexpr int OffDistance = 12;
// Half the base of a triangular indent marker, in pixels.
constexpr int MarkerHalfWidth = 5;

} // namespace

TRuler::TRuler(TRichTextEdit* editor) : QWidget(editor), m_editor(editor)
{
    QFont small = font();
    // Scale numbers use 80 % of the widget font, but never less than 6 points.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    setFont(small);
    // paintEvent fills the whole widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button must reach mouseMoveEvent so the cursor can change over the
    // markers.
    setMouseTracking(true);
}

QSize TRuler::sizeHint() const
{
    // Tall enough for the numbers plus 14 pixels of room, and never less than 24.
    return {100, std::max(24, fontMetrics().height() + 14)};
}

QSize TRuler::minimumSizeHint() const
{
    return sizeHint();
}

// A document position to a ruler x, following the editor's zoom and horizontal scrolling. With the
// column at 40, scale 1.5 and no scrolling, 1 cm (37.8 units) lands at x ≈ 96.7.
double TRuler::XOf(double position) const
{
    return m_editor->TextColumnLeft() + position * m_editor->LayoutScale() -
           m_editor->horizontalScrollBar()->value();
}

// The inverse of XOf.
double TRuler::PositionAt(double x) const
{
    return (x + m_editor->horizontalScrollBar()->value() - m_editor->TextColumnLeft()) /
           m_editor->LayoutScale();
}

// An indent to a ruler x, without LayoutScale, in the same measure as TextColumnLeft.
double TRuler::IndentX(double indent) const
{
    return m_editor->TextColumnLeft() + indent - m_editor->horizontalScrollBar()->value();
}

double TRuler::IndentAt(double x) const
{
    return x + m_editor->horizontalScrollBar()->value() - m_editor->TextColumnLeft();
}

// Tab stops are offsets from the start of the cursor's line, scaled by the zoom.
double TRuler::TabX(double tab) const
{
    return IndentX(LineStart()) + tab * m_editor->LayoutScale();
}

double TRuler::TabAt(double x) const
{
    return (x - IndentX(LineStart())) / m_editor->LayoutScale();
}

double TRuler::ColumnWidth() const
{
    return m_editor->TextColumnWidth();
}

double TRuler::LineStart() const
{
    // Tab stops count from the start of the line they are on, and the first line starts at its own indent.
    const QTextCursor cursor = m_editor->textCursor();
    // Before the block is laid out there may be no layout or no lines; the first line's indent is
    // then used.
    const QTextLayout* layout = cursor.block().layout();
    const TParagraph paragraph = Current();
    if (layout && layout->lineCount() > 0 &&
        layout->lineForTextPosition(cursor.positionInBlock()).lineNumber() > 0)
        return paragraph.Left;
    return paragraph.First;
}

TRuler::TParagraph TRuler::Current() const
{
    const QTextBlock block = m_editor->textCursor().block();
    const QTextBlockFormat format = block.blockFormat();
    TParagraph paragraph;
    // IndentOrigin covers a list's or indent level's step, so Left is where the paragraph's text
    // really starts. A negative textIndent puts First to its left, as in a hanging indent.
    paragraph.Left = m_editor->IndentOrigin(block) + format.leftMargin();
    paragraph.First = paragraph.Left + format.textIndent();
    // The right indent stays measured in from the column's right edge.
    paragraph.Right = format.rightMargin();
    paragraph.Tabs = format.tabPositions();
    return paragraph;
}

double TRuler::MarkerPosition(TMarker marker) const
{
    // While a marker is dragged it shows where it is being taken. Tabs are excluded, since
    // DrawMarkers finds the dragged tab by m_dragFrom.
    if (m_drag == marker && marker != TMarker::Tab)
        return m_dragTo;
    const TParagraph paragraph = Current();
    switch (marker) {
    case TMarker::FirstLine:
        // The first line goes along with the left indent.
        return m_drag == TMarker::Left ? paragraph.First + m_dragTo - paragraph.Left : paragraph.First;
    case TMarker::Left:
        return paragraph.Left;
    case TMarker::Right:
        // Converted to a position from the column's left: a column of 600 with a right indent of
        // 30 gives 570.
        return ColumnWidth() - paragraph.Right;
    default:
        return 0;
    }
}

double TRuler::MarkerX(TMarker marker) const
{
    return IndentX(MarkerPosition(marker));
}

// The ruler x of each tab stop of the cursor's paragraph.
QList<double> TRuler::TabXs() const
{
    QList<double> xs;
    for (const QTextOption::Tab& tab : Current().Tabs)
        xs << TabX(tab.position);
    return xs;
}

// The x of the guide line for the dragged marker. There is none when nothing is dragged, or when a
// tab is pulled off and about to be removed.
std::optional<double> TRuler::GuideX() const
{
    if (m_drag == TMarker::None || m_dragOff)
        return std::nullopt;
    if (m_drag == TMarker::Tab || m_drag == TMarker::NewTab)
        return TabX(m_dragTo);
    return IndentX(m_dragTo);
}

QRect TRuler::Band() const
{
    // The strip inside the ruler where the scale and markers are drawn; its middle line splits the
    // upper first-line marker from the lower ones.
    return rect().adjusted(0, 3, 0, -4);
}

// ---------------------------------------------------------------------------------------------------
// Painting

void TRuler::paintEvent(QPaintEvent*)
{
    // Everything is painted over, which WA_OpaquePaintEvent relies on.
    QPainter painter(this);
    const QColor desktop = m_editor->DesktopColour();
    painter.fillRect(rect(), desktop);
    painter.setPen(desktop.darker(130));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    DrawScale(painter);
    DrawMarkers(painter);
}

void TRuler::DrawScale(QPainter& painter) const
{
    // The white of the scale is the text column of the page; the desktop shows beside it.
    const QRect band = Band();
    // Both edges of the column are indent positions, so they move with scrolling but not with the
    // zoom.
    const double left = IndentX(0);
    const double right = IndentX(ColumnWidth());
    const QColor paper = m_editor->palette().color(QPalette::Base);
    painter.fillRect(QRectF(QPointF(left, band.top()), QPointF(right, band.bottom() + 1)), paper);
    painter.setPen(paper.darker(140));
    painter.drawLine(QPointF(left, band.top()), QPointF(left, band.bottom()));
    painter.drawLine(QPointF(right, band.top()), QPointF(right, band.bottom()));

    const double pixelsPerCm = UnitsPerCentimetre * m_editor->LayoutScale();
    const int mid = band.center().y();
    // One centimetre is added on each side so that ticks partly off the edges are still drawn.
    const int first = int(std::floor(PositionAt(0) / UnitsPerCentimetre)) - 1;
    const int last = int(std::ceil(PositionAt(width()) / UnitsPerCentimetre)) + 1;
    // At small zooms the millimetres would run together, and the numbers need room of their own.
    const bool millimetres = pixelsPerCm / 10 >= 3;
    const int labelWidth = fontMetrics().horizontalAdvance(QStringLiteral("88")) + 4;
    // Numbers go on the smallest step whose spacing fits a two-digit label. At 37.8 pixels per cm
    // every centimetre is numbered; at 9.45 pixels per cm with an 18-pixel label, every second.
    // When no step fits, every 100 cm.
    int every = 100;
    for (const int step : {1, 2, 5, 10, 20, 50}) {
        if (step * pixelsPerCm >= labelWidth) {
            every = step;
            break;
        }
    }
    painter.setPen(palette().color(QPalette::WindowText));
    for (int cm = first; cm <= last; ++cm) {
        const double x = XOf(cm * UnitsPerCentimetre);
        // Numbers count away from the column's left edge both ways, so they show without a minus
        // sign. Zero gets neither a number nor a tick, since the edge line marks it.
        if (cm != 0 && cm % every == 0) {
            const QString label = QString::number(std::abs(cm));
            const QRectF box(x - labelWidth, band.top(), 2.0 * labelWidth, band.height());
            painter.drawText(box, Qt::AlignCenter, label);
        } else if (cm != 0) {
            painter.drawLine(QPointF(x, mid - 3), QPointF(x, mid + 3));
        }
        for (int mm = 1; mm < 10; ++mm) {
            const double at = XOf((cm + mm / 10.0) * UnitsPerCentimetre);
            // The half-centimetre tick is drawn at any zoom.
            if (mm == 5)
                painter.drawLine(QPointF(at, mid - 2), QPointF(at, mid + 2));
            else if (millimetres)
                painter.drawLine(QPointF(at, mid - 1), QPointF(at, mid));
        }
    }
}

void TRuler::DrawMarkers(QPainter& painter) const
{
    const QRect band = Band();
    const int mid = band.center().y();
    const bool movable = !m_editor->isReadOnly();
    // Markers that cannot be dragged are drawn lighter, but still plain enough to read the indents by.
    const QColor fill =
        movable ? palette().color(QPalette::Button) : m_editor->palette().color(QPalette::Base);
    const QColor line = movable ? palette().color(QPalette::WindowText) : palette().color(QPalette::Dark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(line);
    painter.setBrush(fill);
    // Each triangle has its base on a band edge and its tip just short of the middle: the
    // first-line marker hangs from the top, the left and right markers stand on the bottom.
    const auto triangle = [&](double x, double base, double tip) {
        QPainterPath path;
        path.moveTo(x - MarkerHalfWidth, base);
        path.lineTo(x + MarkerHalfWidth, base);
        path.lineTo(x, tip);
        path.closeSubpath();
        painter.drawPath(path);
    };
    triangle(MarkerX(TMarker::FirstLine), band.top(), mid - 1);
    triangle(MarkerX(TMarker::Left), band.bottom(), mid + 1);
    triangle(MarkerX(TMarker::Right), band.bottom(), mid + 1);

    // Tab stops: an L for a left tab, mirrored for a right one, a T upside down for centre and decimal.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(line, 2));
    const int bottom = band.bottom() - 1;
    for (const QTextOption::Tab& tab : Current().Tabs) {
        double position = tab.position;
        // The dragged tab is found by its start position within half a unit. When pulled off it is
        // left out, and otherwise it is drawn where it is being taken.
        if (m_drag == TMarker::Tab && std::abs(position - m_dragFrom) < 0.5) {
            if (m_dragOff)
                continue;
            position = m_dragTo;
        }
        const double x = std::round(TabX(position));
        painter.drawLine(QPointF(x, bottom - 4), QPointF(x, bottom));
        if (tab.type == QTextOption::LeftTab)
            painter.drawLine(QPointF(x, bottom), QPointF(x + 5, bottom));
        else if (tab.type == QTextOption::RightTab)
            painter.drawLine(QPointF(x - 5, bottom), QPointF(x, bottom));
        else
            painter.drawLine(QPointF(x - 4, bottom), QPointF(x + 4, bottom));
    }
    // A new tab is shown as a left tab while it is placed.
    if (m_drag == TMarker::NewTab && !m_dragOff) {
        const double x = std::round(TabX(m_dragTo));
        painter.drawLine(QPointF(x, bottom - 4), QPointF(x, bottom));
        painter.drawLine(QPointF(x, bottom), QPointF(x + 5, bottom));
    }
}

// ---------------------------------------------------------------------------------------------------
// Dragging

TRuler::TMarker TRuler::MarkerAt(const QPoint& point, double* tab) const
{
    // Checked in order, so the first match wins: first-line in the upper half, then left before
    // right in the lower half, then tab stops at any height. A press elsewhere inside the column
    // starts a new tab. tab must point somewhere, and it is written only for a tab hit.
    const int mid = Band().center().y();
    const auto near = [&](double x, int grip) { return std::abs(point.x() - x) <= grip; };
    if (point.y() < mid && near(MarkerX(TMarker::FirstLine), Grip))
        return TMarker::FirstLine;
    if (point.y() >= mid && near(MarkerX(TMarker::Left), Grip))
        return TMarker::Left;
    if (point.y() >= mid && near(MarkerX(TMarker::Right), Grip))
        return TMarker::Right;
    for (const QTextOption::Tab& stop : Current().Tabs) {
        if (near(TabX(stop.position), Grip)) {
            *tab = stop.position;
            return TMarker::Tab;
        }
    }
    const double position = IndentAt(point.x());
    if (position >= 0 && position <= ColumnWidth())
        return TMarker::NewTab;
    return TMarker::None;
}

double TRuler::DragPosition(const QPoint& point, Qt::KeyboardModifiers modifiers) const
{
    // Holding Alt turns off quarter-centimetre snapping.
    const bool snap = !(modifiers & Qt::AltModifier);
    const double column = ColumnWidth();
    if (m_drag == TMarker::Tab || m_drag == TMarker::NewTab) {
        // A tab is put where the scale says, counted from the start of its line.
        const double scale = m_editor->LayoutScale();
        // The scale's position is snapped before the line start is taken off, so tabs land on
        // scale marks. They are kept between the line start and the column's right edge.
        double position = PositionAt(point.x());
        if (snap)
            position = std::round(position / Snap) * Snap;
        const double start = LineStart() / scale;
        return std::clamp(position - start, 0.0, std::max(0.0, column / scale - start));
    }
    double position = IndentAt(point.x());
    if (snap)
        position = std::round(position / Snap) * Snap;
    // Whatever is dragged leaves the line some room between the indents.
    const TParagraph paragraph = Current();
    double low = 0;
    double high = column;
    switch (m_drag) {
    case TMarker::FirstLine:
        // The first line keeps MinimumLine (about 1.9 cm) of room before the right indent.
        high = column - paragraph.Right - MinimumLine;
        break;
    case TMarker::Left:
        // The first line moves along with the left indent and has to stay on the page as well.
        low = std::max(0.0, paragraph.Left - paragraph.First);
        high = column - paragraph.Right - MinimumLine - std::max(0.0, paragraph.First - paragraph.Left);
        break;
    case TMarker::Right:
        // The right indent stays MinimumLine past the further of the two left indents: left 40 and
        // first 60 give a low limit of about 78.9.
        low = std::max(paragraph.Left, paragraph.First) + MinimumLine;
        break;
    default:
        break;
    }
    // Raising high to low keeps std::clamp's low ≤ high rule on a narrow column; low then wins.
    return std::clamp(position, low, std::max(low, high));
}

bool TRuler::IsOff(const QPoint& point) const
{
    // More than OffDistance pixels above or below the ruler.
    return point.y() < -OffDistance || point.y() > height() + OffDistance;
}

void TRuler::mousePressEvent(QMouseEvent* event)
{
    // Cleared first, so a press with another button, or on a read-only editor, leaves nothing
    // being dragged.
    m_drag = TMarker::None;
    if (event->button() != Qt::LeftButton || m_editor->isReadOnly())
        return;
    double tab = 0;
    const TMarker marker = MarkerAt(event->position().toPoint(), &tab);
    // Where the marker stands before the drag takes it.
    const double from = marker == TMarker::Tab ? tab : MarkerPosition(marker);
    m_drag = marker;
    m_dragOff = false;
    // A new tab starts at the press point and any other marker at where it stands. m_dragFrom
    // keeps that spot to find a dragged tab again and to tell whether anything moved.
    m_dragTo =
        marker == TMarker::NewTab ? DragPosition(event->position().toPoint(), event->modifiers()) : from;
    m_dragFrom = m_dragTo;
    update();
    // The viewport is repainted too, since it draws the guide line from GuideX.
    m_editor->viewport()->update();
}

void TRuler::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_drag == TMarker::None) {
        double tab = 0;
        // Without a drag, moving only sets the cursor: a resize arrow over a marker or existing
        // tab, a plain arrow elsewhere and on a read-only editor.
        const TMarker marker = m_editor->isReadOnly() ? TMarker::None : MarkerAt(point, &tab);
        setCursor(marker == TMarker::None || marker == TMarker::NewTab ? Qt::ArrowCursor : Qt::SizeHorCursor);
        return;
    }
    // Only tabs can be pulled off; indents stay clamped however far the mouse goes.
    m_dragOff = (m_drag == TMarker::Tab || m_drag == TMarker::NewTab) && IsOff(point);
    m_dragTo = DragPosition(point, event->modifiers());
    update();
    m_editor->viewport()->update();
}

void TRuler::mouseReleaseEvent(QMouseEvent* event)
{
    const TMarker drag = m_drag;
    const QPoint point = event->position().toPoint();
    // The final position is worked out again from the release point rather than taken from the
    // last move.
    const double to = drag == TMarker::None ? 0 : DragPosition(point, event->modifiers());
    m_drag = TMarker::None;
    m_editor->viewport()->update();
    // The drag ends on any release, but only a left-button release on an editable editor changes
    // the text.
    if (drag == TMarker::None || event->button() != Qt::LeftButton || m_editor->isReadOnly()) {
        update();
        return;
    }
    const bool off = IsOff(point);
    // A press and release on the spot changes nothing and leaves no step to undo.
    const bool moved = std::abs(to - m_dragFrom) >= 0.01;
    switch (drag) {
    case TMarker::FirstLine:
        if (moved)
            m_editor->SetFirstLineIndent(to);
        break;
    case TMarker::Left:
        if (moved)
            m_editor->SetLeftIndent(to);
        break;
    case TMarker::Right:
        // The drag works in positions from the column's left; the editor takes the right indent as
        // a distance from its right edge.
        if (moved)
            m_editor->SetRightIndent(ColumnWidth() - to);
        break;
    case TMarker::Tab:
        // A pulled-off tab is removed even if it did not move sideways.
        if (off)
            m_editor->RemoveTabStop(m_dragFrom);
        else if (moved)
            m_editor->MoveTabStop(m_dragFrom, to);
        break;
    case TMarker::NewTab:
        // A new tab is added even by a plain click without a drag.
        if (!off)
            m_editor->AddTabStop(to);
        break;
    case TMarker::None:
        break;
    }
    update();
}
