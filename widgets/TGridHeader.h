#pragma once

#include <QHeaderView>
#include <QPoint>
#include <QVector>

class QLineEdit;
class QComboBox;

// The grid's column header: captions on top and, while filtering is on, a row of filter editors under them
// (a drop-down of "TRUE"/"FALSE" for columns shown as check boxes). A caption dragged upwards out of the
// header is offered to the group-by box as a column to group by.
class TGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    static constexpr const char* ColumnMimeType = "application/x-quenvar-grid-column";

    explicit TGridHeader(QWidget* parent = nullptr);

    void SetFilterRowVisible(bool visible);
    bool FilterRowVisible() const { return m_filterVisible; }
    // Makes one editor per column; `booleanColumns` get the TRUE/FALSE drop-down.
    void RebuildFilterEditors(const QVector<bool>& booleanColumns);
    // The text shown in a column's filter editor (without applying it).
    void SetFilterText(int logical, const QString& text);
    QString FilterText(int logical) const;
    QWidget* FilterEditor(int logical) const;

    QSize sizeHint() const override;

signals:
    // The user finished a column's filter text (Enter, leaving the editor, or a choice in the drop-down).
    void FilterEdited(int logical, const QString& text);
    void GroupRequested(int logical);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int FilterHeight() const;
    void PlaceEditors();

    bool m_filterVisible = false;
    mutable int m_editorHeight = 0;
    QVector<QWidget*> m_editors;
    QPoint m_pressPos;
    int m_pressSection = -1;
    bool m_inFilterBand = false;
};
