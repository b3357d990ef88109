/*
 * Builds a data grid around a tree view, with a drop strip for grouping above it, a summary footer
 * below it, and a delegate that paints plain cells and check boxes itself. SetModel takes a flat
 * model. When no filter is given and the model does not filter itself, an in-memory filter proxy
 * is put in front of it. Rewire then shows either that flat model or a TGroupModel over it,
 * depending on whether any column is grouped. Signals from the flat model keep the footer current
 * and bring back header state saved before a reset. Rows are read page by page until filtering,
 * grouping in memory, printing or exporting needs all of them.
 */
#include "widgets/TDataGrid.h"

#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/data/TField.h"
#include "core/data/TMemoryFilterProxy.h"
#include "core/messages/TMessenger.h"
#include "core/ui/TLayoutStore.h"
#include "exchange/EExportError.h"
#include "exchange/TExportSource.h"
#include "exchange/THtmlTableWriter.h"
#include "richtext/TRtfReader.h"
#include "widgets/TGridHeader.h"
#include "widgets/TGroupModel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCache>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <functional>

// The strip above the columns that holds the grouped columns; a caption dropped on it groups by that column.
class TGroupByBox : public QFrame
{
public:
    // Set by the grid. It is called with the logical column that was dropped, from the event loop
    // once the drop has finished.
    std::function<void(int)> Dropped;
    // Called with the logical column of the chip whose button was clicked.
    std::function<void(int)> Removed;

    explicit TGroupByBox(QWidget* parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("GroupByBox"));
        setAcceptDrops(true);
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        QPalette p = palette();
        // The strip is filled slightly darker than the window so that it stands apart from the
        // header below it.
        p.setColor(QPalette::Window, p.color(QPalette::Window).darker(106));
        setPalette(p);
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(6, 4, 6, 4);
        m_hint = new QLabel(QStringLiteral("Drag a column header here to group by that column"), this);
        m_hint->setEnabled(false);
        m_layout->addWidget(m_hint);
        // The stretch keeps the chips packed at the left. Chips are inserted at their position,
        // ahead of the hint and the stretch.
        m_layout->addStretch();
    }

    void Show(const QStringList& captions, const QList<int>& columns)
    {
        // Every call rebuilds the chips from nothing. Captions and columns are paired by position,
        // so captions needs at least as many entries as columns.
        qDeleteAll(m_chips);
        m_chips.clear();
        // The hint shows only while nothing is grouped.
        m_hint->setVisible(columns.isEmpty());
        for (int i = 0; i < columns.size(); ++i) {
            auto* chip = new QToolButton(this);
            // The name carries the logical column, for example "GroupChip3", so a chip can be
            // found by its column.
            chip->setObjectName(QStringLiteral("GroupChip%1").arg(columns.at(i)));
            chip->setText(captions.at(i) + QStringLiteral("  \u2715"));
            chip->setToolTip(QStringLiteral("Remove this grouping"));
            const int column = columns.at(i);
            connect(chip, &QToolButton::clicked, this, [this, column] {
                if (Removed)
                    QTimer::singleShot(0, this, [this, column] { Removed(column); });
            });
            // Inserting at i keeps the chips in grouping order.
            m_layout->insertWidget(i, chip);
            m_chips.append(chip);
        }
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Only drags that carry a column from the grid's header are accepted; any other payload is
        // refused here.
        if (event->mimeData()->hasFormat(QString::fromLatin1(TGridHeader::ColumnMimeType)))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        bool ok = false;
        // The payload is the logical column number as text. A payload that does not parse as a
        // number is ignored.
        const int column =
            event->mimeData()->data(QString::fromLatin1(TGridHeader::ColumnMimeType)).toInt(&ok);
        if (!ok || !Dropped)
            return;
        event->acceptProposedAction();
        // Deferred as well, because Dropped regroups and rewires the view while the drag is still
        // being completed.
        QTimer::singleShot(0, this, [this, column] { Dropped(column); });
    }

private:
    QHBoxLayout* m_layout;
    QLabel* m_hint;
    QList<QToolButton*> m_chips;
};

// The summaries under the columns, kept in line with the header as columns move, resize and scroll.
class TGridFooter : public QWidget
{
public:
    TGridFooter(QWidget* parent, QTreeView* view) : QWidget(parent), m_view(view)
    {
        setObjectName(QStringLiteral("GridFooter"));
        // One line of the font plus 8 pixels of padding.
        setFixedHeight(fontMetrics().height() + 8);
        setAutoFillBackground(true);
    }
    void SetTexts(const QStringList& texts, const QList<Qt::Alignment>& alignments)
    {
        m_texts = texts;
        m_alignments = alignments;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window).darker(104));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, 0, width(), 0);
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        const QHeaderView* header = m_view->header();
        // The footer is a sibling of the view, so the viewport's x in the parent minus the
        // footer's own x gives the viewport's origin in footer coordinates.
        // sectionViewportPosition already includes horizontal scrolling.
        const int origin = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        // Texts are indexed by logical column, so a moved section still gets its own text.
        for (int logical = 0; logical < m_texts.size(); ++logical) {
            // Empty texts, hidden sections and texts past the header's last column are skipped.
            if (m_texts.at(logical).isEmpty() || logical >= header->count() || header->isSectionHidden(logical))
                continue;
            // The cell is inset by 4 pixels on each side, so its width is the section size minus
            // 8.
            const QRect cell(origin + header->sectionViewportPosition(logical) + 4, 0,
                             header->sectionSize(logical) - 8, height());
            // The alignment comes from UpdateFooter (left when none is given), always centred
            // vertically, and the text is elided to fit the cell.
            painter.drawText(cell, int(m_alignments.value(logical, Qt::AlignLeft) | Qt::AlignVCenter),
                             painter.fontMetrics().elidedText(m_texts.at(logical), Qt::ElideRight, cell.width()));
        }
    }

private:
    QTreeView* m_view;
    QStringList m_texts;
    QList<Qt::Alignment> m_alignments;
};

// Cells as the grid paints them: a rich-text note shows its words, not its markup; a check box sits at the
// left of its cell or in its middle, as the user chose for every grid. The texts of the rows in view are kept,
// so that scrolling does not read the same RTF again and again.
class TGridItemDelegate : public QStyledItemDelegate
{
public:
    TGridItemDelegate(QObject* parent, const TDataGrid& grid) : QStyledItemDelegate(parent), m_grid(grid) {}

    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        // Non-string values, such as numbers and dates, are formatted by the base delegate.
        if (value.typeId() != QMetaType::QString)
            return QStyledItemDelegate::displayText(value, locale);
        const QString text = value.toString();
        // Only a text that begins with the RTF signature is parsed; any other string is returned
        // unchanged.
        if (!text.startsWith(QLatin1String("{\\rtf")))
            return text;
        // The cache is keyed by the whole RTF text, so identical notes in many rows are parsed
        // once.
        if (const QString* known = m_plain.object(text))
            return *known;
        QString plain;
        try {
            QTextDocument document;
            TRtfReader::Read(text.toUtf8(), document);
            // simplified() collapses line breaks and runs of spaces into single spaces, so the
            // note fits on one line.
            plain = document.toPlainText().simplified();
        } catch (const std::exception&) {
            plain = text; // not RTF after all (or cut short): shown as it is stored
        }
        // QCache takes ownership of the string. Each entry costs 1, so at most 500 texts are kept,
        // and older ones are dropped as new ones come.
        m_plain.insert(text, new QString(plain));
        return plain;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The fast path covers unselected cells that hold only text. Whatever it declines falls
        // through to the paths below.
        if (PaintPlainText(painter, option, index))
            return;
        // Most cells hold no check box: they are painted as the style paints them, without a second look.
        if (m_grid.CheckBoxesLeft() || !index.data(Qt::CheckStateRole).isValid())
            return QStyledItemDelegate::paint(painter, option, index);
        // The full style option is built only for centred boxes in cells that have a check state.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // A check box beside text or an icon keeps the style's own layout.
        if (!IsLoneCheck(opt))
            return QStyledItemDelegate::paint(painter, option, index);
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        // The cell as any other (selection, focus), then its box where the user wants it.
        QStyleOptionViewItem cell = opt;
        // With the indicator removed, the style draws the cell's background, selection and focus
        // but no box.
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, opt.widget);
        QStyleOptionViewItem check = opt;
        check.rect = CheckRect(opt);
        // Focus is drawn once, around the cell, and not again around the box.
        check.state &= ~QStyle::State_HasFocus;
        // Partly checked maps to NoChange, so a tri-state value keeps its own look.
        check.state |= opt.checkState == Qt::Checked            ? QStyle::State_On
                       : opt.checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, opt.widget);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Qt ticks a check box by a click or the space bar whatever the view's edit triggers say: a grid the
        // screen made read-only takes neither.
        if (m_grid.ReadOnly())
            return false;
        // A box placed at the left sits where the style puts it, so the base delegate's own hit
        // test matches it.
        if (m_grid.CheckBoxesLeft() || !index.data(Qt::CheckStateRole).isValid())
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const Qt::ItemFlags flags = model->flags(index);
        // Only a lone box that is both checkable and enabled is handled here; every other cell
        // goes to the base delegate.
        if (!IsLoneCheck(opt) || !(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // The click counts where the box is painted, not where the style would have put it.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Clicks outside the centred box, or with any button but the left, are not consumed.
            if (mouse->button() != Qt::LeftButton || !CheckRect(opt).contains(mouse->position().toPoint()))
                return false;
            // Press and double-click are consumed without toggling. Each release inside the box
            // toggles once.
            if (event->type() != QEvent::MouseButtonRelease)
                return true;
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        // Anything but Checked, including partly checked, becomes Checked, and Checked becomes
        // Unchecked.
        const Qt::CheckState next = opt.checkState == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        // The result is the model's answer, which is false when it refuses the change.
        return model->setData(index, int(next), Qt::CheckStateRole);
    }

    // Where the box of a check-box cell is: the style's place at the left, or the middle of the cell.
    QRect CheckRect(const QStyleOptionViewItem& opt) const
    {
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        // The style's own place for the indicator. Its size is used even when the box is centred.
        const QRect natural = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
        if (m_grid.CheckBoxesLeft())
            return natural;
        // Centred in the cell at its natural size, with the layout direction taken into account.
        return QStyle::alignedRect(opt.direction, Qt::AlignCenter, natural.size(), opt.rect);
    }

    QRect CheckRect(const QModelIndex& index, const QRect& cell, const QWidget* view) const
    {
        // Builds the option the view would use for this cell, so that callers outside painting,
        // such as CheckBoxRect, get the same rectangle that paint used.
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.widget = view;
        opt.rect = cell;
        initStyleOption(&opt, index);
        return CheckRect(opt);
    }

private:
    // Nearly every cell a grid shows is a text on the row's own background: not selected, not current, without
    // a colour, font, icon or check box of its own. Such a cell is painted here, with its text shaped once; the
    // style's own path lays the text out twice (once to size it, once to draw it), which is most of a page's
    // paint. The result is the style's: the same colour, margins, alignment and elision.
    bool PaintPlainText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        // Selected or focused cells take the style's path, which draws their highlight and focus
        // frame.
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus) || !index.isValid())
            return false;
        // All seven roles are fetched in one multiData call instead of seven data() calls.
        std::array<QModelRoleData, 7> roles{QModelRoleData(Qt::DisplayRole),    QModelRoleData(Qt::TextAlignmentRole),
                                            QModelRoleData(Qt::CheckStateRole), QModelRoleData(Qt::DecorationRole),
                                            QModelRoleData(Qt::FontRole),       QModelRoleData(Qt::ForegroundRole),
                                            QModelRoleData(Qt::BackgroundRole)};
        index.model()->multiData(index, roles);
        // Roles from index 2 on (check state, icon, font, foreground, background) each need the
        // style, so any one of them being set declines the fast path.
        for (size_t r = 2; r < roles.size(); ++r)
            if (roles[r].data().isValid())
                return false;
        const QVariant& value = roles[0].data();
        // Returning true paints nothing over what the view has already drawn for the row.
        if (!value.isValid())
            return true; // nothing on the row's background
        const QString text = displayText(value, option.locale);
        if (text.isEmpty())
            return true;

        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The horizontal margin is the focus frame margin plus one. For example, a metric of 2
        // gives 3 pixels on each side.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
        // A column narrower than its two margins shows no text.
        if (room.width() <= 0)
            return true;
        const QVariant& aligned = roles[1].data();
        // The column's own alignment if the model gives one, otherwise the view's default.
        const Qt::Alignment alignment = aligned.isValid() ? Qt::Alignment(aligned.toInt()) : option.displayAlignment;

        const QTextLine line = LaidOut(text, option, alignment, room.width(), painter->device());
        // Vertically the line box is placed as the alignment asks. Horizontally it spans the whole
        // room, since the layout already aligns the text within the line width.
        const QRect placed = QStyle::alignedRect(option.direction, (alignment & Qt::AlignVertical_Mask) | Qt::AlignLeft,
                                                 QSize(room.width(), qCeil(line.height())), room);

        // Disabled for a disabled view, Inactive for an enabled view whose window is not active,
        // and Normal otherwise.
        QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const QPen pen = painter->pen();
        painter->setPen(option.palette.color(group, QPalette::Text));
        // The text overflows only when elision is off. Clipping, with its save and restore, is
        // done only in that case.
        const bool clip = line.naturalTextWidth() > room.width();
        if (clip) {
            painter->save();
            painter->setClipRect(room, Qt::IntersectClip);
        }
        line.draw(painter, QPointF(placed.left(), placed.top()));
        if (clip)
            painter->restore();
        // The painter's pen is put back for the cells painted after this one.
        painter->setPen(pen);
        return true;
    }

    // A cell's text laid out on one line as wide as the cell's room, aligned within it as the style aligns it
    // (so that a number does not move by a fraction of a pixel when its row is selected), cut short with an
    // ellipsis when it does not fit. Lines are kept: a page repeats many texts (sites, codes, suburbs), and
    // scrolling paints the same rows again.
    QTextLine LaidOut(const QString& text, const QStyleOptionViewItem& option, Qt::Alignment alignment, int width,
                      QPaintDevice* device) const
    {
        // Every input that changes shaping or placement is part of the key, including the DPI of
        // the device painted on, so a screen and a printer get separate layouts.
        TLineKey key{text, option.font, width, int(alignment), option.direction, option.textElideMode,
                     device ? device->logicalDpiY() : 0};
        // The returned line refers into the cached layout, which the cache owns.
        if (const QTextLayout* known = m_lines.object(key))
            return known->lineAt(0);
        // visualAlignment turns leading and trailing into left and right for the direction. Only
        // the horizontal part goes to the layout; PaintPlainText does the vertical placement.
        QTextOption textOption(QStyle::visualAlignment(option.direction, alignment) & Qt::AlignHorizontal_Mask);
        textOption.setWrapMode(QTextOption::NoWrap);
        textOption.setTextDirection(option.direction);
        auto* layout = new QTextLayout(text, option.font, device);
        layout->setTextOption(textOption);
        auto lay = [&] {
            layout->beginLayout();
            QTextLine line = layout->createLine();
            // The line is given the full room width, so the text's alignment within it matches the
            // style's.
            line.setLineWidth(width);
            layout->endLayout();
            return line;
        };
        QTextLine line = lay();
        // A text wider than the room is replaced by its elided form and laid out again. For
        // example, a 300-pixel name in a 120-pixel room becomes a prefix followed by an ellipsis.
        if (line.naturalTextWidth() > width && option.textElideMode != Qt::ElideNone) {
            layout->setText(QFontMetrics(option.font, device).elidedText(text, option.textElideMode, width));
            line = lay();
        }
        // The cache takes ownership of the layout. Each entry costs 1, so at most 1500 layouts are
        // kept.
        m_lines.insert(std::move(key), layout);
        return line;
    }

    // Equality compares every field and the hash mixes every field, so texts that differ only in
    // font or width get separate entries.
    struct TLineKey
    {
        QString Text;
        QFont Font;
        int Width;
        int Alignment;
        Qt::LayoutDirection Direction;
        Qt::TextElideMode Elide;
        int Dpi;
        bool operator==(const TLineKey&) const = default;
        friend size_t qHash(const TLineKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.Text, key.Width, key.Alignment, int(key.Direction), int(key.Elide), key.Dpi,
                              key.Font);
        }
    };

    // A cell that is only a check box (a "T"/"F" column); a check beside a text keeps the style's place.
    static bool IsLoneCheck(const QStyleOptionViewItem& opt)
    {
        // An indicator with neither text nor icon.
        return (opt.features & QStyleOptionViewItem::HasCheckIndicator) && opt.text.isEmpty() &&
               opt.icon.isNull();
    }

    // The grid is asked at paint and event time, so a change of CheckBoxesLeft takes effect at the
    // next repaint.
    const TDataGrid& m_grid;
    // Mutable because displayText and paint are const members.
    mutable QCache<QString, QString> m_plain{500};
    mutable QCache<TLineKey, QTextLayout> m_lines{1500};
};

void TGridView::keyboardSearch(const QString& search)
{
    // Typed characters go to the grid, which builds up the search string, instead of the view's
    // own search.
    emit SearchTyped(search);
}

TDataGrid::TDataGrid(QWidget* parent) : QWidget(parent)
{
    // Object names let Action and other code find the parts by name with findChild.
    setObjectName(QStringLiteral("cxGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_groupBox = new TGroupByBox(this);
    m_groupBox->Dropped = [this](int column) { GroupBy(column); };
    m_groupBox->Removed = [this](int column) { Ungroup(column); };
    layout->addWidget(m_groupBox);

    m_view = new TGridView(this);
    m_view->setObjectName(QStringLiteral("cxGridTable"));
    // The header is created with the view as its parent and then installed on it.
    m_header = new TGridHeader(m_view);
    m_header->setObjectName(QStringLiteral("cxGridTableHeader"));
    m_view->setHeader(m_header);
    // Uniform row heights let the view size every row from a single one instead of measuring each.
    m_view->setUniformRowHeights(true);
    m_view->setAlternatingRowColors(true);
    m_view->setRootIsDecorated(false);
    // Group rows of the group model need to be expandable.
    m_view->setItemsExpandable(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid starts read-only; SetEditable changes the triggers.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The delegate keeps a reference to this grid, and its parent, the view, is deleted in the
    // destructor.
    m_view->setItemDelegate(new TGridItemDelegate(m_view, *this));
    layout->addWidget(m_view, 1);

    m_footer = new TGridFooter(this, m_view);
    m_footer->hide();
    layout->addWidget(m_footer);

    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, &TDataGrid::ShowHeaderMenu);
    connect(m_header, &TGridHeader::FilterEdited, this,
            [this](int column, const QString& text) { SetColumnFilter(column, text); });
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!m_source)
            return;
        // Clicking the section already sorted ascending sorts it descending; any other click sorts
        // ascending.
        const Qt::SortOrder order = m_header->sortIndicatorSection() == logical &&
                                            m_header->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        m_header->setSortIndicatorShown(true);
        m_header->setSortIndicator(logical, order);
        // The sort is applied to the flat model, beneath any grouping.
        RunGuarded([&] { FlatModel()->sort(logical, order); });
    });
    // Footer texts are drawn under their sections, so any resize, move or horizontal scroll
    // repaints the footer.
    const auto footer = [this] { m_footer->update(); };
    connect(m_header, &QHeaderView::sectionResized, this, footer);
    connect(m_header, &QHeaderView::sectionMoved, this, footer);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, footer);
    connect(m_view, &TGridView::SearchTyped, this, [this](const QString& typed) {
        // A static, so one timer is shared by every grid. A pause longer than the keyboard input
        // interval starts a new search string.
        static QElapsedTimer since;
        if (!since.isValid() || since.elapsed() > QApplication::keyboardInputInterval())
            m_search.clear();
        since.start();
        m_search += typed;
        IncrementalSearch(m_search);
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        TDataset* dataset = Dataset();
        // With database grouping, the row's values come from the group model, so the key is read
        // from the row itself.
        if (m_groups && m_groups->FromDatabase()) {
            // A row read for its group: the key is in the row itself.
            const QVariant key = m_groups->RowValue(index, QStringLiteral("CLIENT_PK"));
            if (key.isValid() && !key.isNull())
                emit ClientChosen(key.toLongLong());
            return;
        }
        const QModelIndex flat = FlatIndexOfView(index);
        if (!flat.isValid() || !dataset || !dataset->FindField(QStringLiteral("CLIENT_PK")))
            return;
        // The dataset is addressed by source row, so a memory proxy's row is mapped back first.
        const int row = m_memoryFilter ? m_memoryFilter->mapToSource(flat).row() : flat.row();
        const int field = dataset->FindField(QStringLiteral("CLIENT_PK"))->Index();
        const QVariant key = dataset->ValueAt(row, field);
        if (key.isValid() && !key.isNull())
            emit ClientChosen(key.toLongLong());
    });
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Opening a group that the database counted reads that group's rows at that moment.
        if (m_groups && m_groups->FromDatabase())
            RunGuarded([&] { m_groups->ReadRows(index); });
    });
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_view->viewport()->mapToGlobal(pos)); });

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmGridMode"));
    // Each menu action is owned by the grid and given an object name, so that Action and
    // UpdateActions can find it.
    auto add = [this](const char* name, const QString& text, bool checkable, std::function<void(bool)> run) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, [run](bool checked) { run(checked); });
        m_menu->addAction(action);
        return action;
    };
    auto* loadAll = add("LoadAllRecords", QStringLiteral("Load All Records"), true, [this](bool) { LoadAllRecords(); });
    auto* onDemand = add("LoadOnDemand", QStringLiteral("Load On-Demand"), true, [this](bool) { LoadOnDemand(); });
    // The two load modes are exclusive, and loading on demand is checked first.
    auto* loadGroup = new QActionGroup(this);
    loadGroup->addAction(loadAll);
    loadGroup->addAction(onDemand);
    onDemand->setChecked(true);
    m_menu->addSeparator();
    add("Filtering", QStringLiteral("Filtering"), true, [this](bool on) { SetFiltering(on); });
    add("ExpandAll1", QStringLiteral("Expand All"), false, [this](bool) {
        // A single item toggles; UpdateActions sets its text to match m_expanded.
        if (m_expanded)
            CollapseAll();
        else
            ExpandAll();
    });
    m_menu->addSeparator();
    add("AutoColumnWidth", QStringLiteral("Auto Column Width"), true, [this](bool on) { SetAutoColumnWidth(on); });
    add("BestColumnFit", QStringLiteral("Best Fit (all columns)"), false, [this](bool) { BestFit(); });
    m_menu->addSeparator();
    add("PrintTable", QStringLiteral("Print..."), false, [this](bool) { Print(m_administrator); });

    // The format buttons: choosing one writes the file at once and stays the export command's format.
    m_exportMenu = m_menu->addMenu(QStringLiteral("Export"));
    m_exportMenu->setObjectName(QStringLiteral("pmExport"));
    m_exportMenu->menuAction()->setObjectName(QStringLiteral("ExportTable"));
    // Hidden until SetExportTarget supplies a settings folder.
    m_exportMenu->menuAction()->setVisible(false);
    auto* formats = new QActionGroup(this);
    const QList<std::pair<const char*, TExportFormat>> buttons = {
        {"dxbCSV", TExportFormat::Csv},   {"dxbExcel", TExportFormat::Xlsx}, {"dxbHTML", TExportFormat::Html},
        {"dxbXML", TExportFormat::XmlPacket}, {"dxbText", TExportFormat::Text}};
    for (const auto& [name, format] : buttons) {
        const TExportFormatInfo info = ExportFormatInfo(format);
        // The button's text is the filter's description up to " (", followed by an ellipsis. For
        // example, a filter "Text files (*.txt)" gives "Text files...".
        auto* action = new QAction(info.Filter.left(info.Filter.indexOf(QStringLiteral(" ("))) + QStringLiteral("..."), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setChecked(format == m_exportFormat);
        // The format is kept as item data so that SetExportFormat can check the matching button.
        action->setData(int(format));
        formats->addAction(action);
        m_exportMenu->addAction(action);
        // Choosing a format both records it and exports at once.
        connect(action, &QAction::triggered, this, [this, format = format] {
            SetExportFormat(format);
            ExportTable();
        });
    }
    // Sets the menu's checks and visibility to match the initial state.
    UpdateActions();
}

TDataGrid::~TDataGrid()
{
    // The view goes before the proxies it looks through.
    delete m_view;
    m_view = nullptr;
}

QAction* TDataGrid::Action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

TDataset* TDataGrid::Dataset() const
{
    // Only a TDatasetModel has a dataset; any other model, or no model, gives null.
    auto* model = qobject_cast<TDatasetModel*>(m_source.data());
    return model ? model->Dataset() : nullptr;
}

QAbstractItemModel* TDataGrid::FlatModel() const
{
    // The model beneath any grouping: the memory proxy if there is one, else the source.
    return m_memoryFilter ? static_cast<QAbstractItemModel*>(m_memoryFilter) : m_source.data();
}

void TDataGrid::SetModel(QAbstractItemModel* model, TColumnFilterTarget* filter)
{
    // Signals from the previous flat model are disconnected first, so its resets and row changes
    // no longer reach this grid.
    for (const auto& c : m_sourceConnections)
        disconnect(c);
    m_sourceConnections.clear();
    // The view lets go of the old models before the group model and proxy are deleted.
    m_view->setModel(nullptr);
    delete m_groups;
    m_groups = nullptr;
    delete m_memoryFilter;
    m_memoryFilter = nullptr;
    m_filter = nullptr;
    m_source = model;
    // Grouping belongs to the old model's columns and is dropped.
    m_groupColumns.clear();
    m_footerStale = true;
    if (!model) {
        UpdateActions();
        return;
    }
    // Filtering is taken from, in this order, the filter passed in, the model itself, or a new
    // memory proxy that then also becomes the flat model.
    if (filter) {
        m_filter = filter;
    } else if (auto* own = dynamic_cast<TColumnFilterTarget*>(model)) {
        // A dataset's model filters through the dataset: the database does it.
        m_filter = own;
    } else {
        m_memoryFilter = new TMemoryFilterProxy(this);
        m_memoryFilter->setSourceModel(model);
        m_filter = m_memoryFilter;
    }
    QAbstractItemModel* flat = FlatModel();
    // Deferred to the event loop, so the footer is computed after the model has finished the
    // change it is signalling.
    const auto changed = [this] { QTimer::singleShot(0, this, [this] { UpdateFooter(); }); };
    // Rows read further leave the database's totals as they are; a change of rows does not.
    const auto stale = [this, changed] {
        m_footerStale = true;
        changed();
    };
    m_sourceConnections = {
        connect(flat, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] {
                    // A view forgets its column widths, order and hidden columns when its rows are all
                    // replaced (a filter, a refresh): they come back once the view has taken the new rows, by
                    // the columns' names, since the new rows may have other columns.
                    if (m_savedHeader.isEmpty() && m_header->count() > 0) {
                        // Saved only once. A second reset before the first layout has been applied
                        // keeps the first saved state.
                        m_savedHeader = m_header->saveState();
                        m_savedColumns = m_columnSet;
                    }
                }),
        connect(flat, &QAbstractItemModel::modelReset, this,
                [this, changed] {
                    // Runs once the view has the new columns. Blob columns are hidden first, then
                    // the saved layout is applied and can override that.
                    QTimer::singleShot(0, this, [this] {
                        ApplyDefaultColumns();
                        ApplyPendingHeader();
                        m_footer->update();
                    });
                    // A dataset read again (a new filter, a refresh) keeps the load mode the user chose; groups
                    // the database counts need no rows read.
                    m_footerStale = true;
                    // Whether the database groups is decided again for the rows as they are now (this runs
                    // before the groups are made again).
                    const bool byDatabase = GroupsByDatabase();
                    if (m_groups)
                        m_groups->SetDatabaseMode(byDatabase);
                    // All rows are read after the reset when the user chose to load everything, or
                    // when grouping must be done in memory.
                    if (m_loadAll || (!m_groupColumns.isEmpty() && !byDatabase))
                        QTimer::singleShot(0, this, [this] { FetchAllRows(); });
                    // Filter editors are rebuilt only when the column count changes. Their texts
                    // are then set from the filter in force.
                    if (m_header->FilterColumnCount() != m_source->columnCount())
                        m_header->RebuildFilterEditors(BooleanColumns());
                    for (int c = 0; m_filter && c < m_source->columnCount(); ++c)
                        m_header->SetFilterText(c, m_filter->ColumnFilter(c));
                    changed();
                }),
        connect(flat, &QAbstractItemModel::rowsInserted, this, changed),
        connect(flat, &QAbstractItemModel::rowsRemoved, this, stale),
        connect(flat, &QAbstractItemModel::dataChanged, this, stale),
        connect(flat, &QAbstractItemModel::layoutChanged, this, stale)};
    // Puts the flat model, or a group model over it, into the view.
    Rewire();
    // Cleared so that ApplyDefaultColumns runs even when the new model has the same column names
    // as the old one.
    m_columnSet.clear();
    ApplyDefaultColumns();
    ApplyPendingHeader();
    m_header->RebuildFilterEditors(BooleanColumns());
    UpdateFooter();
}

QStringList TDataGrid::ColumnNames() const
{
    QStringList names;
    auto* datasetModel = qobject_cast<TDatasetModel*>(m_source.data());
    // Field names for a dataset model, header captions for any other model, and an empty list
    // without a source.
    for (int c = 0; m_source && c < m_source->columnCount(); ++c)
        names << (datasetModel ? datasetModel->FieldOf(c)->FieldName()
                               : m_source->headerData(c, Qt::Horizontal).toString());
    return names;
}

THeaderLayout TDataGrid::HeaderLayout() const
{
    // A layout still waiting for its columns (the rows not read yet) is the user's, not the empty header.
    if (!m_savedHeader.isEmpty())
        return {m_savedHeader, m_savedColumns};
    return {m_header->saveState(), ColumnNames()};
}

bool TDataGrid::RestoreHeaderLayout(const THeaderLayout& layout)
{
    m_savedHeader = layout.State;
    m_savedColumns = layout.Columns;
    // With no columns yet, the layout waits for ApplyPendingHeader and is reported as applied.
    if (m_header->count() == 0)
        return true; // applied when the columns come
    return ApplyPendingHeader();
}

bool TDataGrid::ApplyPendingHeader()
{
    if (m_savedHeader.isEmpty() || m_header->count() == 0)
        return true;
    // The saved layout is matched to the current columns by name; the result is
    // ApplyHeaderLayout's.
    const bool applied = ApplyHeaderLayout(m_header, {m_savedHeader, m_savedColumns}, ColumnNames());
    // Cleared whether or not it applied, so each saved layout is applied only once.
    m_savedHeader.clear();
    m_savedColumns.clear();
    FitLoneColumn();
    return applied;
}

void TDataGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read on every show, so a changed option reaches a grid when it comes back into view.
    ReadCheckBoxesLeft();
    FitLoneColumn();
    // A view scrolled while hidden has no size to scroll in: the current row is brought into view now.
    QTimer::singleShot(0, this, [this] {
        if (m_view->currentIndex().isValid())
            m_view->scrollTo(m_view->currentIndex());
    });
}

void TDataGrid::FitLoneColumn()
{
    int shown = 0;
    // Counting stops at two, since only "exactly one visible column" matters.
    for (int c = 0; c < m_header->count() && shown < 2; ++c)
        shown += m_header->isSectionHidden(c) ? 0 : 1;
    // A lone visible column stretches to fill the view, unless auto width already stretches every
    // column.
    m_header->setStretchLastSection(shown == 1 && !m_autoWidth);
}

void TDataGrid::ApplyDefaultColumns()
{
    const QStringList columns = ColumnNames();
    // An unchanged set of columns returns here, so a blob column the user showed again is not
    // hidden again.
    if (columns == m_columnSet)
        return;
    m_columnSet = columns;
    // Notes and pictures belong to the card; a list that shows them is wide and slow to read.
    auto* datasetModel = qobject_cast<TDatasetModel*>(m_source.data());
    for (int c = 0; datasetModel && c < datasetModel->columnCount(); ++c)
        if (datasetModel->FieldOf(c)->IsBlob())
            m_header->hideSection(c);
    FitLoneColumn();
}

QVector<bool> TDataGrid::BooleanColumns() const
{
    QVector<bool> result(m_source ? m_source->columnCount() : 0);
    auto* datasetModel = qobject_cast<TDatasetModel*>(m_source.data());
    for (int c = 0; c < result.size(); ++c) {
        // A dataset column is boolean by its field. A column without a field, or any column of
        // another model, counts as boolean when its first row carries a check state; an empty
        // model gives false for all.
        if (const TField* field = datasetModel ? datasetModel->FieldOf(c) : nullptr)
            result[c] = field->IsBoolean() || field->Type() == TFieldType::Boolean;
        else if (m_source->rowCount() > 0)
            result[c] = m_source->index(0, c).data(Qt::CheckStateRole).isValid();
    }
    return result;
}

void TDataGrid::Rewire()
{
    // setModel resets the header's sections, so its state is saved before the switch and restored
    // afterwards.
    QByteArray headerState;
    if (m_view->model())
        headerState = m_header->saveState();
    QAbstractItemModel* flat = FlatModel();
    if (!m_groupColumns.isEmpty()) {
        if (!m_groups) {
            // Created on the first grouping and given the group summaries already set.
            m_groups = new TGroupModel(this);
            m_groups->SetSummaries(m_groupSummaries);
            connect(m_groups, &QAbstractItemModel::modelReset, this, [this] {
                // Spans and expansion belong to the view; a regrouped model needs them again.
                QTimer::singleShot(0, this, [this] { SpanGroupRows(); });
            });
            connect(m_groups, &TGroupModel::DatabaseModeFailed, this, [this] {
                // Grouped in memory after all: that takes every row.
                m_groups->SetDatabaseMode(false);
                FetchAllRows();
            });
        }
        // Database mode is decided afresh on each rewire, since loading all rows or adding a
        // filter changes the answer.
        m_groups->SetDatabaseMode(GroupsByDatabase());
        // Hidden blob fields are named so that the group model's reads can leave them out.
        m_groups->SetUnreadFields(HiddenBlobFields());
        if (m_groups->SourceModel() != flat)
            m_groups->SetSourceModel(flat);
        m_groups->SetGroupColumns(m_groupColumns);
    }
    QAbstractItemModel* shown = m_groupColumns.isEmpty() ? flat : m_groups;
    // setModel runs only when the shown model changes. Each call brings a new selection model, so
    // the currentRowChanged connection is made again.
    if (m_view->model() != shown) {
        m_view->setModel(shown);
        connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { SyncDatasetRow(current); });
    }
    // Expansion arrows appear only while grouped.
    m_view->setRootIsDecorated(!m_groupColumns.isEmpty());
    if (m_groupColumns.isEmpty()) {
        // Deleted only after the view has moved to the flat model.
        delete m_groups;
        m_groups = nullptr;
    } else {
        SpanGroupRows();
    }
    if (!headerState.isEmpty())
        m_header->restoreState(headerState);
    m_header->SetFilterRowVisible(m_filtering);
    QStringList captions;
    // Captions are taken from the source header in grouping order, matching m_groupColumns for
    // Show.
    for (int c : m_groupColumns)
        captions.append(m_source ? m_source->headerData(c, Qt::Horizontal).toString() : QString());
    m_groupBox->Show(captions, m_groupColumns);
    FitLoneColumn();
    UpdateActions();
}

void TDataGrid::SpanGroupRows()
{
    if (!m_groups)
        return;
    // Each group row spans all columns. The recursion descends only when a group's first child is
    // itself a group, so data rows are never visited.
    const std::function<void(const QModelIndex&)> span = [&](const QModelIndex& parent) {
        for (int r = 0; r < m_groups->rowCount(parent); ++r) {
            const QModelIndex index = m_groups->index(r, 0, parent);
            if (m_groups->IsGroup(index)) {
                m_view->setFirstColumnSpanned(r, parent, true);
                if (m_groups->IsGroup(m_groups->index(0, 0, index)))
                    span(index);
            }
        }
    };
    span({});
    // A regrouped model opens fully again if the user had expanded everything.
    if (m_expanded)
        m_view->expandAll();
}

void TDataGrid::SyncDatasetRow(const QModelIndex& current)
{
    TDataset* dataset = Dataset();
    if (dataset && m_groups && m_groups->FromDatabase()) {
        // A row read for its group is found in the dataset by its key, so that the screen's card shows it.
        const QStringList keys = dataset->KeyFields();
        // Nothing happens without key fields or a current row, or when a group heading is current.
        if (keys.isEmpty() || !current.isValid() || m_groups->IsGroup(current))
            return;
        QVariantList values;
        for (const QString& key : keys)
            values << m_groups->RowValue(current, key);
        // Locate moves the dataset to the row with the same key values; any error from it is
        // handled by RunGuarded.
        RunGuarded([&] { dataset->Locate(keys, values); });
        return;
    }
    const QModelIndex flat = FlatIndexOfView(current);
    // Skipped when the dataset is already on that row, so no move is made.
    if (!dataset || !flat.isValid() || dataset->CurrentRow() == flat.row())
        return;
    RunGuarded([&] { dataset->MoveTo(flat.row()); });
}

QModelIndex TDataGrid::FlatIndexOfView(const QModelIndex& view) const
{
    if (!view.isValid())
        return {};
    // With groups, the view's index is mapped to the flat model; without them, the two are the
    // same.
    return m_groups ? m_groups->MapToSource(view) : view;
}

QModelIndex TDataGrid::ViewIndexOfFlat(const QModelIndex& flat) const
{
    return m_groups ? m_groups->MapFromSource(flat) : flat;
}

void TDataGrid::FetchAllRows()
{
    // Guards against re-entry, since fetching emits row signals whose handlers can ask to fetch
    // everything again.
    if (m_fetchingAll || !m_source)
        return;
    m_fetchingAll = true;
    Messenger().SetBusy(true);
    if (TDataset* dataset = Dataset()) {
        // One read of the rest instead of a page at a time; the model hears of them at once.
        RunGuarded([&] {
            // The dataset reads the rest in one go, and only if it is open and not yet fully read.
            if (dataset->IsOpen() && !dataset->AllFetched())
                dataset->FetchAll();
        });
    }
    // The model is then fetched until it reports nothing more, which also covers a model without a
    // dataset.
    while (m_source && m_source->canFetchMore({}))
        m_source->fetchMore({});
    Messenger().SetBusy(false);
    m_fetchingAll = false;
    // The footer is recomputed over the rows now loaded.
    UpdateFooter();
}

int TDataGrid::LoadedRows() const
{
    return m_source ? m_source->rowCount() : 0;
}

void TDataGrid::LoadAllRecords()
{
    if (!m_source)
        return;
    qint64 total = 0;
    if (TDataset* dataset = Dataset()) {
        // The database counts the rows before any is read, so the warning comes before the wait.
        if (!RunGuarded([&] { total = dataset->IsOpen() ? dataset->RecordCount() : 0; }))
            return;
        // For example, any count above LoadAllWarningRows shows the warning, and the rows are
        // still read afterwards.
        if (total > LoadAllWarningRows)
            ShowMessageBox(QString::fromLatin1(LoadAllWarningText), TMessageKind::Warning);
        FetchAllRows();
    } else {
        // Another model can only tell by reading.
        FetchAllRows();
        if (m_source->rowCount() > LoadAllWarningRows)
            ShowMessageBox(QString::fromLatin1(LoadAllWarningText), TMessageKind::Warning);
    }
    // Kept across resets: the modelReset handler reads all rows again while this is set.
    m_loadAll = true;
    // Every row read: the groups are made of them from now on (and so follow edits at once).
    if (m_groups && m_groups->FromDatabase())
        Rewire();
    UpdateActions();
    emit LoadModeChanged(true);
}

void TDataGrid::LoadOnDemand()
{
    m_loadAll = false;
    UpdateActions();
    emit LoadModeChanged(false);
}

void TDataGrid::GroupBy(int column)
{
    // No source, a column outside the model, or a column already grouped: nothing changes.
    if (!m_source || column < 0 || column >= m_source->columnCount() || m_groupColumns.contains(column))
        return;
    // Grouping in memory holds all rows: it reads every row first. The database groups rows not read yet.
    m_groupColumns.append(column);
    if (!GroupsByDatabase())
        FetchAllRows();
    // The grouped column is hidden from the table; its caption shows in the group box instead.
    m_header->hideSection(column);
    Rewire();
    emit GroupingChanged();
}

void TDataGrid::Ungroup(int column)
{
    // A column that is not grouped is ignored.
    if (!m_groupColumns.removeOne(column))
        return;
    m_header->showSection(column);
    if (m_groupColumns.isEmpty()) {
        // With no groups left, the expanded state resets, so the menu offers Expand All again.
        m_expanded = false;
    }
    Rewire();
    emit GroupingChanged();
}

void TDataGrid::ClearGrouping()
{
    for (int c : m_groupColumns)
        m_header->showSection(c);
    m_groupColumns.clear();
    m_expanded = false;
    Rewire();
    emit GroupingChanged();
}

QString TDataGrid::GroupedColumnsText() const
{
    QStringList parts;
    for (int c : m_groupColumns)
        parts.append(QString::number(c));
    return parts.join(u',');
}

// Reads the form GroupedColumnsText writes: "2,0" groups by column 2 and then by column 0. Parts
// that are not numbers are skipped, and GroupBy ignores columns that are out of range or repeated.
void TDataGrid::SetGroupedColumnsText(const QString& text)
{
    ClearGrouping();
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int column = part.trimmed().toInt(&ok);
        if (ok)
            GroupBy(column);
    }
}

void TDataGrid::ExpandAll()
{
    if (!m_groups)
        return;
    // Every group open shows every row, as "Load All Records" would: the same warning first.
    if (m_groups->FromDatabase() && m_groups->TotalRows() > LoadAllWarningRows)
        ShowMessageBox(QString::fromLatin1(LoadAllWarningText), TMessageKind::Warning);
    m_view->expandAll();
    m_expanded = true;
    UpdateActions();
}

void TDataGrid::CollapseAll()
{
    m_view->collapseAll();
    m_expanded = false;
    UpdateActions();
}

int TDataGrid::GroupRowCount() const
{
    return m_groups ? m_groups->GroupCount() : 0;
}

void TDataGrid::UpdateActions()
{
    if (QAction* expand = Action(QStringLiteral("ExpandAll1"))) {
        // Expand All is offered only while something is grouped.
        expand->setVisible(!m_groupColumns.isEmpty());
        expand->setText(m_expanded ? QStringLiteral("Collapse All") : QStringLiteral("Expand All"));
    }
    if (QAction* filtering = Action(QStringLiteral("Filtering")))
        filtering->setChecked(m_filtering);
    if (QAction* all = Action(QStringLiteral("LoadAllRecords")))
        all->setChecked(m_loadAll);
    if (QAction* demand = Action(QStringLiteral("LoadOnDemand")))
        demand->setChecked(!m_loadAll);
    if (QAction* autoWidth = Action(QStringLiteral("AutoColumnWidth")))
        autoWidth->setChecked(m_autoWidth);
}

void TDataGrid::SetFiltering(bool on)
{
    if (m_filtering == on)
        return;
    m_filtering = on;
    // Turning filtering on reads every row first. Turning it off clears any column filters, so
    // that no rows stay hidden by a filter row the user can no longer see.
    if (on)
        LoadAllRecords();
    else if (m_filter && m_filter->HasColumnFilters())
        RunGuarded([this] { m_filter->ClearColumnFilters(); });
    m_header->SetFilterRowVisible(on);
    UpdateActions();
    emit FilteringChanged(on);
}

bool TDataGrid::SetColumnFilter(int column, const QString& text)
{
    if (!m_filter)
        return false;
    // The filter may refuse a text, which RunGuarded reports.
    const bool done = RunGuarded([&] { m_filter->SetColumnFilter(column, text); });
    // A refused text goes back to the filter in force.
    m_header->SetFilterText(column, m_filter->ColumnFilter(column));
    return done;
}

void TDataGrid::SetFooterSummaries(const QList<TSummaryItem>& summaries)
{
    m_footerSummaries = summaries;
    m_footerStale = true;
    UpdateFooter();
}

void TDataGrid::SetGroupSummaries(const QList<TSummaryItem>& summaries)
{
    m_groupSummaries = summaries;
    // Applied at once to a group model that already exists; otherwise Rewire passes them on when
    // it creates one.
    if (m_groups)
        m_groups->SetSummaries(summaries);
}

QString TDataGrid::FooterText(int column) const
{
    // A column beyond the list gives an empty text.
    return m_footerTexts.value(column);
}

void TDataGrid::UpdateFooter()
{
    QAbstractItemModel* flat = FlatModel();
    m_footerTexts.clear();
    // Without a model or any summaries, the footer is hidden.
    if (!flat || m_footerSummaries.isEmpty()) {
        m_footer->hide();
        return;
    }
    const int columns = flat->columnCount();
    for (int c = 0; c < columns; ++c)
        m_footerTexts.append(QString());
    QList<Qt::Alignment> alignments;
    for (int c = 0; c < columns; ++c) {
        // Each column's alignment comes from its first row's horizontal alignment, or left when
        // the model is empty or gives none.
        const QVariant a = flat->rowCount() > 0 ? flat->index(0, c).data(Qt::TextAlignmentRole) : QVariant();
        alignments.append(a.isValid() ? Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft);
    }
    // Over rows not all read, the database sums up the whole result (once for each change of rows).
    TDataset* dataset = Dataset();
    // Database totals are used only for a dataset model with no memory proxy, open, not fully
    // read, and without a pick filter. Otherwise the rows in the model are summed.
    if (dataset && !m_memoryFilter && dataset->IsOpen() && !dataset->AllFetched() && !dataset->PickFilterActive()) {
        QList<TSummaryItem> items;
        // Summaries for columns the model does not have are left out.
        for (const TSummaryItem& item : m_footerSummaries)
            if (item.Column >= 0 && item.Column < columns)
                items << item;
        // The database is asked only while the totals are stale. Otherwise, for example after
        // rowsInserted, the earlier texts are reused.
        if (m_footerStale) {
            try {
                m_databaseFooter = TGroupModel::DatabaseSummaries(*qobject_cast<TDatasetModel*>(m_source.data()), items);
            } catch (const std::exception& error) {
                qWarning("The database could not sum up the list, the rows read are: %s", error.what());
                m_databaseFooter.clear();
            }
            m_footerStale = false;
        }
        // A length mismatch, including an empty result after a failure, falls back to summing the
        // loaded rows.
        if (m_databaseFooter.size() == items.size()) {
            for (int i = 0; i < items.size(); ++i)
                m_footerTexts[items.at(i).Column] = m_databaseFooter.at(i);
            m_footer->SetTexts(m_footerTexts, alignments);
            m_footer->show();
            return;
        }
    }
    // Marked stale so that the next update asks the database again once its conditions hold.
    m_footerStale = true;
    for (const TSummaryItem& item : m_footerSummaries) {
        if (item.Column < 0 || item.Column >= columns)
            continue;
        TSummaryAccumulator acc;
        // EditRole gives the raw values, not their display texts.
        for (int r = 0; r < flat->rowCount(); ++r)
            acc.Add(flat->index(r, item.Column).data(Qt::EditRole));
        m_footerTexts[item.Column] = acc.Text(item);
    }
    m_footer->SetTexts(m_footerTexts, alignments);
    m_footer->show();
}

int TDataGrid::CurrentSourceRow() const
{
    const QModelIndex flat = FlatIndexOfView(m_view->currentIndex());
    if (!flat.isValid())
        return -1;
    // The source row, mapped back through a memory proxy; -1 when nothing is current.
    return m_memoryFilter ? m_memoryFilter->mapToSource(flat).row() : flat.row();
}

void TDataGrid::ShowSourceRow(int row)
{
    QAbstractItemModel* flat = FlatModel();
    // A row outside the source model is ignored.
    if (!flat || !m_source || row < 0 || row >= m_source->rowCount())
        return;
    const QModelIndex source = m_source->index(row, 0);
    const QModelIndex flatIndex = m_memoryFilter ? m_memoryFilter->mapFromSource(source) : source;
    const QModelIndex target = ViewIndexOfFlat(flatIndex);
    if (!target.isValid())
        return;
    const QModelIndex current = m_view->currentIndex();
    // A row that is already current is left as it is, so the selection and scroll position stay.
    if (current.isValid() && current.row() == target.row() && current.parent() == target.parent())
        return;
    // A row inside a closed group is made visible by opening its group.
    if (target.parent().isValid())
        m_view->expand(target.parent());
    m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    m_view->scrollTo(target);
}

bool TDataGrid::IncrementalSearch(const QString& text)
{
    QAbstractItemModel* flat = FlatModel();
    if (!flat || text.isEmpty())
        return false;
    const QModelIndex current = FlatIndexOfView(m_view->currentIndex());
    // The search column is the current cell's column, or the logical column shown first when
    // nothing is current.
    const int column = m_view->currentIndex().isValid() && current.isValid()
                           ? current.column()
                           : m_header->logicalIndex(m_header->visualIndexAt(0) < 0 ? 0 : 0);
    const int start = current.isValid() ? current.row() : 0;
    auto matches = [&](int row) {
        return flat->index(row, column).data(Qt::DisplayRole).toString().startsWith(text, Qt::CaseInsensitive);
    };
    int found = -1;
    // Searches from the current row downwards, fetching further pages at the end. The current row
    // itself is checked, so typing more letters can stay on it.
    for (int row = start; found < 0; ++row) {
        if (row >= flat->rowCount()) {
            if (!flat->canFetchMore({}))
                break;
            flat->fetchMore({});
            if (row >= flat->rowCount())
                break;
        }
        if (matches(row))
            found = row;
    }
    // Then wraps round to the rows above the start.
    for (int row = 0; found < 0 && row < start; ++row) {
        if (matches(row))
            found = row;
    }
    if (found < 0)
        return false;
    const QModelIndex target = ViewIndexOfFlat(flat->index(found, column));
    if (target.parent().isValid())
        m_view->expand(target.parent());
    m_view->setCurrentIndex(target);
    m_view->scrollTo(target);
    return true;
}

void TDataGrid::SetAutoColumnWidth(bool on)
{
    m_autoWidth = on;
    // Auto width stretches every section and removes the horizontal scroll bar.
    m_header->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
    m_view->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    UpdateActions();
}

void TDataGrid::BestFit()
{
    // Fitting needs interactive widths, so auto width is switched off first.
    if (m_autoWidth)
        SetAutoColumnWidth(false);
    for (int c = 0; c < m_header->count(); ++c) {
        if (!m_header->isSectionHidden(c))
            m_view->resizeColumnToContents(c);
    }
    m_footer->update();
}

void TDataGrid::SetEditable(bool editable)
{
    m_readOnly = !editable;
    // Editing starts by key press or by clicking a selected cell; read-only takes no trigger at
    // all.
    m_view->setEditTriggers(editable ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked |
                                           QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

void TDataGrid::AddToLayoutStore(TLayoutStore& store)
{
    // The header's layout is saved and restored through the grid, so that a layout still waiting
    // for its columns survives.
    store.AddHeader(m_header, {[this] { return HeaderLayout(); },
                               [this](const THeaderLayout& layout) { return RestoreHeaderLayout(layout); }});
    store.AddProperty(this, "groupedColumns");
    store.AddProperty(this, "filtering");
    store.AddProperty(this, "autoColumnWidth");
}

void TDataGrid::ShowHeaderMenu(const QPoint& pos)
{
    const int column = m_header->logicalIndexAt(pos);
    QMenu menu(this);
    if (column >= 0) {
        menu.addAction(QStringLiteral("Group By This Column"), this, [this, column] { GroupBy(column); });
        menu.addAction(QStringLiteral("Best Fit"), this, [this, column] { m_view->resizeColumnToContents(column); });
    }
    if (!m_groupColumns.isEmpty())
        menu.addAction(QStringLiteral("Remove Grouping"), this, [this] { ClearGrouping(); });
    menu.addAction(Action(QStringLiteral("BestColumnFit")));
    // Columns the grid hides (blobs) or the user hid come back from here; a grouped column is in the box.
    QMenu* columns = menu.addMenu(QStringLiteral("Columns"));
    columns->setObjectName(QStringLiteral("ColumnsMenu"));
    // Grouped columns are left out of this list; they are managed in the group box.
    for (int c = 0; m_source && c < m_source->columnCount(); ++c) {
        if (m_groupColumns.contains(c))
            continue;
        QAction* toggle = columns->addAction(m_source->headerData(c, Qt::Horizontal).toString());
        toggle->setCheckable(true);
        toggle->setChecked(!m_header->isSectionHidden(c));
        connect(toggle, &QAction::toggled, this, [this, c](bool shown) {
            m_header->setSectionHidden(c, !shown);
            // A note shown now was left out of the rows the groups read: they are read again.
            if (m_groups && m_groups->FromDatabase() && shown)
                Rewire();
            FitLoneColumn();
            m_footer->update();
        });
    }
    menu.exec(m_header->mapToGlobal(pos));
}

std::unique_ptr<TExportSource> TDataGrid::VisibleContent() const
{
    QList<int> columns;
    QStringList footers;
    // Columns in visual order, skipping hidden ones, each with its footer text.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(logical))
            continue;
        columns.append(logical);
        footers.append(m_footerTexts.value(logical));
    }
    QAbstractItemModel* model = m_view->model();
    // Without a model in the view, the flat model is used.
    if (!model)
        return std::make_unique<TModelExportSource>(*FlatModel(), columns, footers);
    return std::make_unique<TModelExportSource>(*model, columns, footers);
}

std::unique_ptr<QTextDocument> TDataGrid::PrintDocument(const QString& title) const
{
    auto document = std::make_unique<QTextDocument>();
    const std::unique_ptr<TExportSource> source = VisibleContent();
    document->setHtml(THtmlTableWriter::ToHtml(*source, title));
    return document;
}

bool TDataGrid::Print(bool administrator, const QRect& mainWindow, bool mainWindowMaximised)
{
    return RunGuarded([&] {
        CheckPrintAllowed(administrator);
        // The printout is the whole table, as the export is.
        FetchAllRows();
        // Database groups are regrouped in memory, so every group's rows are in the document.
        GroupInMemory();
        const std::unique_ptr<QTextDocument> document = PrintDocument(windowTitle());
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog preview(&printer, this);
        // The preview opens maximised, or else on the main window's geometry when one is given.
        if (mainWindowMaximised) {
            preview.resize(800, 625);
            preview.setWindowState(Qt::WindowMaximized);
        } else if (mainWindow.isValid()) {
            preview.setGeometry(mainWindow);
        }
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [&document](QPrinter* target) { document->print(target); });
        preview.exec();
    });
}

void TDataGrid::CheckExportable(bool administrator) const
{
    CheckExportAllowed(administrator);
    TDataset* dataset = Dataset();
    // Without a source, with a closed dataset, or with a model that has no columns, the export
    // stops with the "execute the query first" text.
    if (!m_source || (dataset && !dataset->IsOpen()) || (!dataset && m_source->columnCount() == 0))
        StopWithError(QString::fromLatin1(ExecuteQueryFirstText));
}

bool TDataGrid::Export(TExportFormat format, const QString& fileName, bool administrator)
{
    return RunGuarded([&] {
        CheckExportable(administrator);
        TDataset* dataset = Dataset();
        try {
            // Query formats re-run the dataset's own select with its parameters, so the file holds
            // every row the query gives without reading them into the grid.
            if (ExportFormatInfo(format).FromQuery && dataset) {
                dataset->CheckBrowseMode();
                // The rows as the grid reads them: its filter row and sort are the dataset's.
                ExportQuery(format, dataset->Session().ReadTransaction(), dataset->EffectiveSelect().Text(),
                            dataset->EffectiveParams(), fileName, dataset->Name());
            } else {
                // A file of the table holds every row, not only the rows read so far.
                FetchAllRows();
                // Every group's rows are written: one read of them all, not one statement a group.
                GroupInMemory();
                // A query format with grouping writes the flat rows, with every column, instead of
                // the grouped view.
                if (ExportFormatInfo(format).FromQuery && !m_groupColumns.isEmpty()) {
                    // The query formats are the rows, not the groups around them.
                    TModelExportSource rows(*FlatModel());
                    ExportSource(format, rows, fileName, windowTitle());
                } else {
                    ExportSource(format, *VisibleContent(), fileName, windowTitle());
                }
            }
        } catch (const EExportError& error) {
            StopWithError(error.Text());
        }
    });
}

void TDataGrid::SetExportFormat(TExportFormat format)
{
    m_exportFormat = format;
    for (QAction* action : m_exportMenu->actions())
        action->setChecked(action->data().toInt() == int(format));
}

void TDataGrid::SetExportTarget(const QString& settingsFolder, std::function<QString()> proposedName)
{
    m_exportFolder = settingsFolder;
    m_exportName = std::move(proposedName);
    // The Export submenu shows only when a settings folder is set.
    m_exportMenu->menuAction()->setVisible(!settingsFolder.isEmpty());
}

bool TDataGrid::ExportTable()
{
    const QString name = m_exportName ? m_exportName() : windowTitle();
    // An empty proposed name falls back to "Export".
    return ExportWithDialog(m_exportFormat, m_exportFolder, name.isEmpty() ? QStringLiteral("Export") : name,
                            m_administrator);
}

bool TDataGrid::ExportWithDialog(TExportFormat format, const QString& settingsFolder, const QString& proposedName,
                                 bool administrator)
{
    QString fileName;
    const bool asked = RunGuarded([&] {
        CheckExportable(administrator);
        const QString folder = ExportFolder(settingsFolder);
        const TExportFormatInfo info = ExportFormatInfo(format);
        fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Export Data"),
                                                QDir(folder).filePath(proposedName + u'.' + info.Extension),
                                                info.Filter);
    });
    // A refused check or a cancelled dialog exports nothing.
    if (!asked || fileName.isEmpty())
        return false;
    return Export(format, fileName, administrator);
}

void TDataGrid::ReadCheckBoxesLeft()
{
    // The user's choice is kept by the window that hosts the work areas (property "CheckBoxesLeft"); a grid
    // in a dialog asks the window the dialog belongs to. It is read again each time the grid is shown, so a
    // change in the options reaches every grid when it comes back into view.
    for (const QWidget* window = this->window(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        const QVariant left = window->property("CheckBoxesLeft");
        if (left.isValid()) {
            SetCheckBoxesLeft(left.toBool());
            return;
        }
    }
}

void TDataGrid::SetCheckBoxesLeft(bool left)
{
    if (m_checkBoxesLeft == left)
        return;
    m_checkBoxesLeft = left;
    m_view->viewport()->update();
}

QRect TDataGrid::CheckBoxRect(const QModelIndex& viewIndex) const
{
    // The view's delegate is the one the constructor installed.
    const auto* delegate = static_cast<const TGridItemDelegate*>(m_view->itemDelegate());
    if (!viewIndex.isValid() || !viewIndex.data(Qt::CheckStateRole).isValid())
        return {};
    return delegate->CheckRect(viewIndex, m_view->visualRect(viewIndex), m_view);
}

bool TDataGrid::GroupsByDatabase() const
{
    // With every row read (or about to be) the rows in memory are grouped, as they are with a pick filter
    // or a model filtered in memory, which the database knows nothing of.
    TDataset* dataset = Dataset();
    auto* model = qobject_cast<TDatasetModel*>(m_source.data());
    // Any of these conditions means the rows in memory are grouped instead.
    if (m_loadAll || m_memoryFilter || !dataset || !model || !dataset->IsOpen() || dataset->AllFetched() ||
        dataset->PickFilterActive())
        return false;
    // A calculated or lookup column exists only in rows read.
    for (int c = 0; c < model->columnCount(); ++c)
        if (const TField* field = model->FieldOf(c); !field || field->Kind() != TField::TKind::Data)
            return false;
    return true;
}

void TDataGrid::GroupInMemory()
{
    // Only database groups are regrouped; memory groups already hold every row.
    if (!m_groups || !m_groups->FromDatabase())
        return;
    FetchAllRows();
    Rewire();
}

QStringList TDataGrid::HiddenBlobFields() const
{
    QStringList fields;
    auto* model = qobject_cast<TDatasetModel*>(m_source.data());
    for (int c = 0; model && c < model->columnCount(); ++c)
        if (const TField* field = model->FieldOf(c); field && field->IsBlob() && m_header->isSectionHidden(c))
            fields << field->FieldName();
    return fields;
}
