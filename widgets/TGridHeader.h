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
    // One editor per column; `booleanColumns` get the TRUE/FALSE drop-down. The editors are made when the
    // filter row is first shown: most grids never show it, and a wide table has dozens of columns.
    void RebuildFilterEditors(const QVector<bool>& booleanColumns);
    // The columns the filter row is laid out for (whether or not its editors exist yet).
    int FilterColumnCount() const { return int(m_booleanColumns.size()); }
    // The text shown in a column's filter editor (without applying it).
    void SetFilterText(int logical, const QString& text);
    QString FilterText(int logical) const;
    // Null while the filter row has not been shown since the columns changed.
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
    QSize CaptionSizeHint() const;
    int FilterHeight() const;
    void PlaceEditors();
    void DropEditors();
    void MakeEditors();

    bool m_filterVisible = false;
    mutable int m_editorHeight = 0;
    QVector<QWidget*> m_editors;
    QVector<bool> m_booleanColumns;
    QVector<QString> m_filterTexts; // what each column's editor shows, kept while there are no editors
    QPoint m_pressPos;
    int m_pressSection = -1;
    bool m_inFilterBand = false;
};
