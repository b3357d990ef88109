/*
 * Column header whose bottom band holds one filter editor per column while the filter row is on.
 * sizeHint adds the band's height to the captions' height, and paintSection draws the captions
 * above it. PlaceEditors lays the editors over the band at each section's position, kept current
 * by the resize, move, geometry and count signals. m_filterTexts holds each column's filter text,
 * so it survives while editors are dropped and made again. Presses in the band bypass the base
 * class, and a caption dragged above the header starts a drag carrying its logical index.
 */
#include "widgets/TGridHeader.h"

#include <QComboBox>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

TGridHeader::TGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Each of these signals can shift a section's position or width, so the editors are moved with
    // it.
    connect(this, &QHeaderView::sectionResized, this, [this] { PlaceEditors(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { PlaceEditors(); });
    connect(this, &QHeaderView::geometriesChanged, this, [this] { PlaceEditors(); });
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { PlaceEditors(); });
}

int TGridHeader::FilterHeight() const
{
    if (!m_filterVisible)
        return 0;
    // Measured once from a default line edit and cached; the member is mutable because sizeHint
    // and painting are const.
    if (m_editorHeight == 0)
        m_editorHeight = QLineEdit().sizeHint().height();
    return m_editorHeight;
}

QSize TGridHeader::sizeHint() const
{
    QSize size = CaptionSizeHint();
    size.setHeight(size.height() + FilterHeight());
    return size;
}

// The base measures every caption (up to two hundred) to find the tallest, and a wide table opens noticeably
// slower for it. A row of one-line captions in the header's font, without icons, is as tall as any one of
// them: the first shown caption is measured alone. Anything else is left to the base.
QSize TGridHeader::CaptionSizeHint() const
{
    const QAbstractItemModel* source = model();
    if (orientation() != Qt::Horizontal || !source)
        return QHeaderView::sizeHint();
    int first = -1;
    for (int logical = 0; logical < count(); ++logical) {
        // Every section is checked, hidden ones too: an icon, a font of its own or a line break in
        // any caption means the first caption's height may not be the tallest, so the base
        // measures them all.
        if (source->headerData(logical, Qt::Horizontal, Qt::DecorationRole).isValid() ||
            source->headerData(logical, Qt::Horizontal, Qt::FontRole).isValid() ||
            source->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString().contains(u'\n'))
            return QHeaderView::sizeHint();
        if (first < 0 && !isSectionHidden(logical))
            first = logical;
    }
    return first < 0 ? QHeaderView::sizeHint() : sectionSizeFromContents(first);
}

void TGridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const
{
    // The caption gets the section's rect minus the band, so the base paints the text above the
    // editors.
    QHeaderView::paintSection(painter, rect.adjusted(0, 0, 0, -FilterHeight()), logical);
}

void TGridHeader::SetFilterRowVisible(bool visible)
{
    if (m_filterVisible == visible)
        return;
    m_filterVisible = visible;
    // Editors are made only once the row is shown after a rebuild; a count that differs from the
    // column count means they were never made for these columns.
    if (visible && m_editors.size() != m_booleanColumns.size())
        MakeEditors();
    updateGeometry();
    PlaceEditors();
    // The view lays its header out again only when told its geometry changed.
    QTimer::singleShot(0, this, [this] { emit geometriesChanged(); });
    viewport()->update();
}

void TGridHeader::RebuildFilterEditors(const QVector<bool>& booleanColumns)
{
    DropEditors();
    m_booleanColumns = booleanColumns;
    // All filter texts start empty for the new columns, because texts kept for the old columns
    // would sit at the wrong indexes.
    m_filterTexts = QVector<QString>(booleanColumns.size());
    if (m_filterVisible)
        MakeEditors();
}

void TGridHeader::DropEditors()
{
    // An editor may be the one whose signal got us here: it goes when control is back in the event loop.
    for (QWidget* editor : m_editors) {
        editor->hide();
        // The name is cleared so a search for "FilterEditor<n>" does not find an editor still
        // waiting for deletion.
        editor->setObjectName(QString());
        // Disconnected so a late signal from a dropped editor can neither write m_filterTexts nor
        // emit FilterEdited.
        editor->disconnect(this);
        editor->deleteLater();
    }
    m_editors.clear();
}

void TGridHeader::MakeEditors()
{
    DropEditors();
    for (int logical = 0; logical < m_booleanColumns.size(); ++logical) {
        QWidget* editor = nullptr;
        if (m_booleanColumns.at(logical)) {
            auto* combo = new QComboBox(viewport());
            // The blank first entry means no filter. activated fires even when the same entry is
            // picked again, so FilterEdited is emitted each time.
            combo->addItems({QString(), QStringLiteral("TRUE"), QStringLiteral("FALSE")});
            connect(combo, &QComboBox::activated, this, [this, logical, combo] {
                m_filterTexts[logical] = combo->currentText();
                emit FilterEdited(logical, combo->currentText());
            });
            editor = combo;
        } else {
            auto* edit = new QLineEdit(viewport());
            edit->setClearButtonEnabled(true);
            // appliedText holds the last text emitted. editingFinished can fire on Enter and again
            // on leaving the editor, and this makes the same text emit only once.
            edit->setProperty("appliedText", QString());
            const auto commit = [this, logical, edit] {
                if (edit->text() == edit->property("appliedText").toString())
                    return;
                edit->setProperty("appliedText", edit->text());
                m_filterTexts[logical] = edit->text();
                emit FilterEdited(logical, edit->text());
            };
            connect(edit, &QLineEdit::editingFinished, this, commit);
            // Any change to empty text commits at once, whether from the clear button or from the
            // user deleting the last character.
            connect(edit, &QLineEdit::textChanged, this, [edit, commit](const QString& text) {
                if (text.isEmpty()) // the clear button
                    commit();
            });
            editor = edit;
        }
        editor->setObjectName(QStringLiteral("FilterEditor%1").arg(logical));
        m_editors.append(editor);
        // Shows the text kept from before the editors existed; m_filterTexts already has an entry
        // for each column here.
        SetFilterText(logical, m_filterTexts.at(logical));
    }
    PlaceEditors();
}

void TGridHeader::SetFilterText(int logical, const QString& text)
{
    if (logical >= 0 && logical < m_filterTexts.size())
        m_filterTexts[logical] = text;
    QWidget* editor = FilterEditor(logical);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Signals are blocked so setting the text from code does not emit FilterEdited;
        // appliedText is set too, so a later editingFinished without a change emits nothing.
        const QSignalBlocker block(edit);
        edit->setText(text);
        edit->setProperty("appliedText", text);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QSignalBlocker block(combo);
        // Any text starting with T or F, in either case, picks TRUE or FALSE: "true" gives index
        // 1, "f" gives 2, and anything else gives the blank entry. std::max turns a failed find
        // (-1) into that blank entry.
        const int i = combo->findText(text.toUpper().startsWith(u'T')   ? QStringLiteral("TRUE")
                                      : text.toUpper().startsWith(u'F') ? QStringLiteral("FALSE")
                                                                        : QString());
        combo->setCurrentIndex(std::max(i, 0));
    }
}

QString TGridHeader::FilterText(int logical) const
{
    QWidget* editor = FilterEditor(logical);
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentText();
    // Without editors, the text kept for the column.
    return m_filterTexts.value(logical);
}

QWidget* TGridHeader::FilterEditor(int logical) const
{
    return logical >= 0 && logical < m_editors.size() ? m_editors.at(logical) : nullptr;
}

void TGridHeader::PlaceEditors()
{
    const int h = FilterHeight();
    for (int logical = 0; logical < m_editors.size(); ++logical) {
        QWidget* editor = m_editors.at(logical);
        if (!m_filterVisible || logical >= count() || isSectionHidden(logical)) {
            editor->hide();
            continue;
        }
        // Editors sit in the bottom FilterHeight pixels of the viewport. sectionViewportPosition
        // accounts for horizontal scrolling and moved sections, so each editor stays under its
        // caption.
        editor->setGeometry(sectionViewportPosition(logical), viewport()->height() - h, sectionSize(logical), h);
        editor->show();
    }
}

void TGridHeader::showEvent(QShowEvent* event)
{
    QHeaderView::showEvent(event);
    PlaceEditors();
}

void TGridHeader::mousePressEvent(QMouseEvent* event)
{
    // The band of filter editors is not part of the captions: no sorting, moving or resizing from there.
    m_inFilterBand = m_filterVisible && event->position().toPoint().y() >= viewport()->height() - FilterHeight();
    if (m_inFilterBand)
        return;
    m_pressPos = event->position().toPoint();
    // Only a left press can become a group drag; -1 turns the drag test in mouseMoveEvent off.
    m_pressSection = event->button() == Qt::LeftButton ? logicalIndexAt(m_pressPos) : -1;
    QHeaderView::mousePressEvent(event);
}

void TGridHeader::mouseMoveEvent(QMouseEvent* event)
{
    if (m_inFilterBand)
        return;
    const QPoint pos = event->position().toPoint();
    // The pointer moving more than four pixels above the header's top edge is taken as a group
    // request instead of a section move.
    if (m_pressSection >= 0 && (event->buttons() & Qt::LeftButton) && pos.y() < -4) {
        const int section = m_pressSection;
        m_pressSection = -1;
        // End the header's own move where it started, then carry the column to the group-by box.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(m_pressPos), mapToGlobal(QPointF(m_pressPos)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QHeaderView::mouseReleaseEvent(&release);
        auto* mime = new QMimeData;
        // The logical index is written as decimal text (column 7 gives "7") under ColumnMimeType,
        // where a drop target can read it.
        mime->setData(QString::fromLatin1(ColumnMimeType), QByteArray::number(section));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // The picture covers the caption only, not the filter band.
        QPixmap picture(sectionSize(section), viewport()->height() - FilterHeight());
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            QHeaderView::paintSection(&painter, picture.rect(), section);
        }
        drag->setPixmap(picture);
        // exec runs its own event loop until the drop ends.
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void TGridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_inFilterBand) {
        // The press that began in the band ends here, so the next press is tested afresh.
        m_inFilterBand = false;
        return;
    }
    // A release always ends a possible group drag.
    m_pressSection = -1;
    QHeaderView::mouseReleaseEvent(event);
}
