#pragma once

#include <QTextOption>
#include <QWidget>
#include <optional>

class QPainter;
class TRichTextEdit;

// The horizontal ruler of the rich-text editor: a centimetre scale over the text column, with the current
// paragraph's first-line, left and right indents and its tab stops as markers. Dragging a marker changes
// the selected paragraphs, a click on the scale sets a left tab stop and a tab dragged off the ruler goes.
// The editor owns it and lays it out above the text; a read-only editor's markers are shown but stay put.
class TRuler : public QWidget
{
    Q_OBJECT
public:
    enum class TMarker { None, FirstLine, Left, Right, Tab, NewTab };

    explicit TRuler(TRichTextEdit* editor);

    // Where a length in the document (its units, from the text column's left edge) is drawn on the scale,
    // and the length under a point of the scale.
    double XOf(double position) const;
    double PositionAt(double x) const;
    // Where the current paragraph's indent markers stand (Left, FirstLine, Right) and its tab stops: over
    // the text they govern.
    double MarkerX(TMarker marker) const;
    QList<double> TabXs() const;
    // While a marker is dragged, where on the text it would go.
    std::optional<double> GuideX() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The current paragraph in document units from the text column's left edge; Right is the indent
    // from the column's right edge.
    struct TParagraph
    {
        double First = 0;
        double Left = 0;
        double Right = 0;
        QList<QTextOption::Tab> Tabs;
    };
    TParagraph Current() const;
    // The layout zooms fonts and tab stops but draws paragraph indents at their own size: each kind of
    // marker has its own way to and from the ruler.
    double IndentX(double indent) const;
    double IndentAt(double x) const;
    double TabX(double tab) const;
    double TabAt(double x) const;
    // The width of the text column for the indents, and where the cursor's line starts, in document units.
    double ColumnWidth() const;
    double LineStart() const;
    double MarkerPosition(TMarker marker) const;
    TMarker MarkerAt(const QPoint& point, double* tab) const;
    double DragPosition(const QPoint& point, Qt::KeyboardModifiers modifiers) const;
    bool IsOff(const QPoint& point) const;
    QRect Band() const;
    void DrawScale(QPainter& painter) const;
    void DrawMarkers(QPainter& painter) const;

    TRichTextEdit* m_editor;
    TMarker m_drag = TMarker::None;
    double m_dragFrom = 0;
    double m_dragTo = 0;
    bool m_dragOff = false;
};
