/*
 * Wraps a Qt rich-text editor with word-processor commands: formatting, lists, indents, tab stops,
 * zoom, page setup, RTF load and save, and spell checking. Commands are named QActions built once
 * in the constructor and found again by object name. UpdateActions brings their checked and
 * enabled states in line with the cursor's formats and the read-only state. Every command that
 * edits first calls MakeEditable, which emits EditRequested while the editor is read-only and then
 * goes ahead only if editing has been turned on. Zoom sets a scaled paint device on the document
 * layout, and the ruler, page width and column geometry all work in that scaled space.
 */
#include "widgets/TRichTextEdit.h"

#include "core/messages/TMessenger.h"
#include "platform/CodePage1252.h"
#include "richtext/ERtfError.h"
#include "richtext/TRichTextFormat.h"
#include "richtext/TRtfReader.h"
#include "richtext/TRtfWriter.h"
#include "widgets/TRichTextPageSetupDialog.h"
#include "widgets/TRuler.h"
#include "widgets/TSpellChecker.h"
#include "widgets/TSpellingHighlighter.h"
#include "widgets/TThesaurus.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cmath>

namespace {

// One step of Indent and Outdent outside lists: half an inch.
constexpr double IndentStep = 48;

// Tab stops closer than this (document units) are one stop.
constexpr double TabTolerance = 0.5;

// Lists the blocks from the one holding the selection start to the one holding its end, both
// included; with no selection that is just the block at the cursor.
QList<QTextBlock> SelectedBlocks(const QTextCursor& cursor)
{
    QList<QTextBlock> blocks;
    const QTextDocument* document = cursor.document();
    QTextBlock block = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    while (block.isValid()) {
        blocks << block;
        if (block == last)
            break;
        block = block.next();
    }
    return blocks;
}

// The resolution the layout measures fonts for when it has no paint device of its own.
int ScreenDpi()
{
    // Without a primary screen, or when it reports a resolution of zero or less, 96 is used.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    return dpi > 0 ? dpi : 96;
}

// Checked in this order both when deciding whether a paste is possible and when picking which data
// to paste.
const char* const RtfMimeTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

} // namespace

// The spelling highlighter starts with no document; SetLiveSpelling gives it one later.
TRichTextEdit::TRichTextEdit(QWidget* parent)
    : QTextEdit(parent), m_checker(TSpellChecker::Shared()), m_thesaurus(TThesaurus::Shared()),
      m_highlighter(new TSpellingHighlighter(nullptr, m_checker))
{
    setAcceptRichText(true);
    // Off, the highlighter has no document to belong to: the editor keeps it.
    m_highlighter->setParent(this);
    // The actions must exist before anything calls UpdateActions, which looks each one up by name
    // and dereferences it without a check.
    CreateActions();
    connect(this, &QTextEdit::currentCharFormatChanged, this, &TRichTextEdit::UpdateActions);
    connect(this, &QTextEdit::cursorPositionChanged, this, &TRichTextEdit::UpdateActions);
    connect(this, &QTextEdit::copyAvailable, this, &TRichTextEdit::UpdateActions);
    connect(this, &QTextEdit::undoAvailable, this, &TRichTextEdit::UpdateActions);
    connect(this, &QTextEdit::redoAvailable, this, &TRichTextEdit::UpdateActions);
    // Sets the paper colour, turns live spelling on and fills in the actions' states for the first
    // time.
    SetEditing(true);
}

// The layout may still hold a raw pointer to m_zoomDevice, which this object owns.
TRichTextEdit::~TRichTextEdit()
{
    // The layout must not keep pointing at the zoom's paint device once it is gone.
    if (document() && document()->documentLayout())
        document()->documentLayout()->setPaintDevice(nullptr);
}

// Each action is added to the editor so its shortcut works. It is also a direct child of the
// editor, which is how Action finds it by name.
QAction* TRichTextEdit::AddAction(const char* name, const QString& text, const QKeySequence& shortcut,
                                  bool checkable)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // Limits the shortcut to the editor and its children, so the same keys stay free for other
        // widgets in the window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    addAction(action);
    return action;
}

void TRichTextEdit::CreateActions()
{
    // Collects the actions that change the text, so UpdateActions can disable all of them at once
    // while the editor is read-only.
    const auto editing = [this](QAction* action) {
        m_editActions << action;
        return action;
    };
    // Cut, copy, paste, undo and redo keep the keys QTextEdit itself handles.
    connect(editing(AddAction("actCut", tr("Cu&t"))), &QAction::triggered, this, &QTextEdit::cut);
    // Copy and Select All leave the text unchanged, so they stay enabled in read-only mode.
    connect(AddAction("actCopy", tr("&Copy")), &QAction::triggered, this, &QTextEdit::copy);
    connect(editing(AddAction("actPaste", tr("&Paste"))), &QAction::triggered, this, &QTextEdit::paste);
    connect(editing(AddAction("actUndo", tr("&Undo"))), &QAction::triggered, this, &QTextEdit::undo);
    connect(editing(AddAction("actRedo", tr("&Redo"))), &QAction::triggered, this, &QTextEdit::redo);
    connect(AddAction("actSelectAll", tr("Select &All")), &QAction::triggered, this, &QTextEdit::selectAll);

    // For each checkable format action, the checked state it has just switched to says whether the
    // format is set or cleared, and MergeFormat applies it to the selection, or to what is typed
    // next.
    connect(editing(AddAction("actBold", tr("&Bold"), QKeySequence::Bold, true)), &QAction::triggered, this,
            [this](bool on) {
                QTextCharFormat format;
                format.setFontWeight(on ? QFont::Bold : QFont::Normal);
                MergeFormat(format);
            });
    connect(editing(AddAction("actItalic", tr("&Italic"), QKeySequence::Italic, true)), &QAction::triggered,
            this, [this](bool on) {
                QTextCharFormat format;
                format.setFontItalic(on);
                MergeFormat(format);
            });
    connect(editing(AddAction("actUnderline", tr("&Underline"), QKeySequence::Underline, true)),
            &QAction::triggered, this, [this](bool on) {
                QTextCharFormat format;
                format.setUnderlineStyle(on ? QTextCharFormat::SingleUnderline
                                            : QTextCharFormat::NoUnderline);
                MergeFormat(format);
            });
    connect(editing(AddAction("actSuperscript", tr("Su&perscript"),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal), true)),
            &QAction::triggered, this, [this](bool on) {
                QTextCharFormat format;
                format.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript
                                               : QTextCharFormat::AlignNormal);
                MergeFormat(format);
            });
    connect(
        editing(AddAction("actSubscript", tr("Su&bscript"), QKeySequence(Qt::CTRL | Qt::Key_Equal), true)),
        &QAction::triggered, this, [this](bool on) {
            QTextCharFormat format;
            format.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
            MergeFormat(format);
        });

    // An exclusive group, so only one alignment action is checked at a time.
    auto* alignment = new QActionGroup(this);
    const auto align = [&](const char* name, const QString& text, Qt::Alignment value,
                           const QKeySequence& key) {
        QAction* action = editing(AddAction(name, text, key, true));
        alignment->addAction(action);
        connect(action, &QAction::triggered, this, [this, value] {
            if (MakeEditable())
                setAlignment(value);
        });
    };
    // AlignAbsolute keeps left and right fixed in right-to-left text rather than swapping them.
    align("actAlignLeft", tr("Align &Left"), Qt::AlignLeft | Qt::AlignAbsolute,
          QKeySequence(Qt::CTRL | Qt::Key_L));
    align("actAlignCentre", tr("C&entre"), Qt::AlignHCenter, QKeySequence(Qt::CTRL | Qt::Key_E));
    align("actAlignRight", tr("Align &Right"), Qt::AlignRight | Qt::AlignAbsolute,
          QKeySequence(Qt::CTRL | Qt::Key_R));
    align("actJustify", tr("&Justify"), Qt::AlignJustify, QKeySequence(Qt::CTRL | Qt::Key_J));

    connect(editing(AddAction("actBullets", tr("&Bullets"), {}, true)), &QAction::triggered, this,
            &TRichTextEdit::ToggleBullets);
    connect(editing(AddAction("actNumbering", tr("&Numbering"), {}, true)), &QAction::triggered, this,
            &TRichTextEdit::ToggleNumbering);
    connect(editing(AddAction("actIndent", tr("&Increase Indent"))), &QAction::triggered, this,
            &TRichTextEdit::Indent);
    connect(editing(AddAction("actOutdent", tr("&Decrease Indent"))), &QAction::triggered, this,
            &TRichTextEdit::Outdent);
    connect(editing(AddAction("actFont", tr("&Font..."))), &QAction::triggered, this,
            &TRichTextEdit::ChooseFont);
    connect(editing(AddAction("actFontColour", tr("Font &Colour..."))), &QAction::triggered, this,
            &TRichTextEdit::ChooseTextColour);
    connect(editing(AddAction("actHighlightColour", tr("&Highlight Colour..."))), &QAction::triggered, this,
            &TRichTextEdit::ChooseHighlightColour);

    // Zoom goes in steps of 10 per cent; SetZoom keeps the result within 25 to 400.
    connect(AddAction("actZoomIn", tr("Zoom &In"), QKeySequence::ZoomIn), &QAction::triggered, this,
            [this] { SetZoom(m_zoom + 10); });
    connect(AddAction("actZoomOut", tr("Zoom &Out"), QKeySequence::ZoomOut), &QAction::triggered, this,
            [this] { SetZoom(m_zoom - 10); });
    connect(AddAction("actZoomNormal", tr("Zoom 100%")), &QAction::triggered, this, [this] { SetZoom(100); });
    connect(editing(AddAction("actPageSetup", tr("Page Set&up..."))), &QAction::triggered, this,
            &TRichTextEdit::ChoosePageSetup);

    connect(AddAction("actSpelling", tr("Spell Check"), QKeySequence(Qt::Key_F7)), &QAction::triggered, this,
            &TRichTextEdit::CheckSpelling);
    connect(AddAction("actThesaurus", tr("Thesaurus"), QKeySequence(Qt::SHIFT | Qt::Key_F7)),
            &QAction::triggered, this, &TRichTextEdit::ShowThesaurus);
    // Connected to toggled rather than triggered, so the setChecked call in UpdateActions also
    // reaches SetLiveSpelling; the m_updating guard stops the loop this would start.
    connect(AddAction("actLiveSpelling", tr("Check Spelling as You Type"), {}, true), &QAction::toggled, this,
            &TRichTextEdit::SetLiveSpelling);
}

// Only direct children are searched, so actions owned by the context menus are never found here.
QAction* TRichTextEdit::Action(const QString& objectName) const
{
    return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

void TRichTextEdit::UpdateActions()
{
    // setChecked on the live-spelling action calls SetLiveSpelling, which calls this method again;
    // the flag makes that nested call return at once.
    if (m_updating)
        return;
    m_updating = true;
    const QTextCharFormat format = currentCharFormat();
    // Weights from DemiBold up count as bold, so a semi-bold font from a loaded document still
    // shows the action as checked.
    Action(QStringLiteral("actBold"))->setChecked(format.fontWeight() >= QFont::DemiBold);
    Action(QStringLiteral("actItalic"))->setChecked(format.fontItalic());
    Action(QStringLiteral("actUnderline"))
        ->setChecked(format.underlineStyle() != QTextCharFormat::NoUnderline);
    Action(QStringLiteral("actSuperscript"))
        ->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    Action(QStringLiteral("actSubscript"))
        ->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSubScript);
    // Only the horizontal bits are kept. Left is shown as checked when none of centre, right or
    // justify is set, and that includes the default of no alignment at all.
    const Qt::Alignment align = alignment() & Qt::AlignHorizontal_Mask;
    Action(QStringLiteral("actAlignCentre"))->setChecked(align & Qt::AlignHCenter);
    Action(QStringLiteral("actAlignRight"))
        ->setChecked((align & Qt::AlignRight) && !(align & Qt::AlignHCenter));
    Action(QStringLiteral("actJustify"))->setChecked(align & Qt::AlignJustify);
    Action(QStringLiteral("actAlignLeft"))
        ->setChecked(!(align & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)));
    // Disc, circle and square lists count as bullets; any other list style counts as numbering.
    const QTextList* list = textCursor().currentList();
    const auto style = list ? list->format().style() : QTextListFormat::ListStyleUndefined;
    Action(QStringLiteral("actBullets"))
        ->setChecked(style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                     style == QTextListFormat::ListSquare);
    Action(QStringLiteral("actNumbering"))
        ->setChecked(list && !Action(QStringLiteral("actBullets"))->isChecked());
    // Every editing action is enabled or disabled first. Cut, undo and redo then also need a
    // selection or an available step, so those three are set again after the loop.
    for (QAction* action : m_editActions)
        action->setEnabled(!isReadOnly());
    Action(QStringLiteral("actCut"))->setEnabled(!isReadOnly() && textCursor().hasSelection());
    Action(QStringLiteral("actCopy"))->setEnabled(textCursor().hasSelection());
    Action(QStringLiteral("actUndo"))->setEnabled(!isReadOnly() && document()->isUndoAvailable());
    Action(QStringLiteral("actRedo"))->setEnabled(!isReadOnly() && document()->isRedoAvailable());
    Action(QStringLiteral("actLiveSpelling"))->setChecked(m_liveSpelling);
    m_updating = false;
}

// A handler of EditRequested that turns editing on lets the command go ahead. If no handler does,
// the command is dropped and false is returned.
bool TRichTextEdit::MakeEditable()
{
    if (isReadOnly())
        emit EditRequested();
    return !isReadOnly();
}

// With no selection, mergeCurrentCharFormat changes only the format of what is typed next.
// UpdateActions then shows the new state at once, without waiting for a signal.
void TRichTextEdit::MergeFormat(const QTextCharFormat& format)
{
    if (!MakeEditable())
        return;
    mergeCurrentCharFormat(format);
    UpdateActions();
}

// ---------------------------------------------------------------------------------------------------
// Content

void TRichTextEdit::SetRtf(const QByteArray& rtf)
{
    // The reader replaces the document's contents. The page width is recalculated because the RTF
    // can carry its own page setup.
    TRtfReader::Read(rtf, *document());
    UpdatePageWidth();
    moveCursor(QTextCursor::Start);
    ensureCursorVisible();
}

QByteArray TRichTextEdit::Rtf() const
{
    return TRtfWriter::Write(*document());
}

// Accepts both RTF and older plain-text contents. Plain text is loaded with the page setup
// cleared, and the document is marked unmodified, so only loading it never asks the user to save.
void TRichTextEdit::SetStoredText(const QByteArray& text)
{
    if (TRtfReader::LooksLikeRtf(text)) {
        SetRtf(text);
        return;
    }
    // Rows from before rich text came from Windows: UTF-8 when it decodes as such, else Windows-1252.
    QStringDecoder utf8(QStringConverter::Utf8);
    // A byte sequence that is not valid UTF-8 sets the decoder's error flag, and the whole text is
    // then decoded again as Windows-1252.
    QString plain = utf8.decode(text);
    if (utf8.hasError())
        plain = TCodePage1252::Decode(text);
    setPlainText(plain);
    TPageSetup::Clear(*document());
    UpdatePageWidth();
    document()->setModified(false);
    moveCursor(QTextCursor::Start);
}

// The reader inserts at the cursor, and may replace the selection. The moved cursor is set back on
// the editor so the caret ends up after the inserted text.
void TRichTextEdit::InsertRtf(const QByteArray& rtf)
{
    QTextCursor cursor = textCursor();
    TRtfReader::Insert(rtf, cursor);
    setTextCursor(cursor);
}

// RTF and images are accepted here even when the base class would not take them, since
// insertFromMimeData handles both itself.
bool TRichTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    for (const char* type : RtfMimeTypes)
        if (source->hasFormat(QLatin1String(type)))
            return true;
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void TRichTextEdit::insertFromMimeData(const QMimeData* source)
{
    // What another word processor copies is best taken as its RTF; a picture as PNG, kept in the text.
    for (const char* type : RtfMimeTypes) {
        if (!source->hasFormat(QLatin1String(type)))
            continue;
        // Only the first RTF type present is tried; if it cannot be read, the loop stops and the
        // other RTF types are skipped.
        try {
            InsertRtf(source->data(QLatin1String(type)));
            return;
        } catch (const ERtfError&) {
            break; // damaged RTF on the clipboard: its HTML or plain text will do
        }
    }
    // When HTML is offered as well, it is left to the base class, which keeps the picture's place
    // among the copied text.
    if (source->hasImage() && !source->hasHtml()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        if (!image.isNull()) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // The picture is saved as PNG bytes in the document's image store, and the text refers
            // to it by the name AddImage returns. Its size is given in the image's own pixels.
            image.save(&buffer, "PNG");
            QTextImageFormat format;
            format.setName(TRichTextFormat::AddImage(*document(), bytes));
            format.setWidth(image.width());
            format.setHeight(image.height());
            textCursor().insertImage(format);
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}

// ---------------------------------------------------------------------------------------------------
// Looks

void TRichTextEdit::SetEditing(bool editing)
{
    // setReadOnly(false) brings back the base class's full editing interaction. Only the read-only
    // case needs its flags set by hand, to add keyboard selection.
    m_editing = editing;
    setReadOnly(!editing);
    // A read-only editor still lets the user select and copy.
    if (!editing)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ApplyPaper();
    // Live spelling follows the editing mode, so read-only text shows no spelling marks.
    SetLiveSpelling(editing);
    UpdateActions();
}

void TRichTextEdit::SetContentColour(const QColor& colour)
{
    m_contentColour = colour;
    ApplyPaper();
}

// Setting Base in all three colour groups stops the paper changing colour when the window loses
// focus or the editor is disabled. The ruler is repainted because its look depends on these
// colours.
void TRichTextEdit::ApplyPaper()
{
    QPalette palette = this->palette();
    const QColor paper = m_editing ? QColor(Qt::white) : m_contentColour;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, paper);
    setPalette(palette);
    if (m_ruler)
        m_ruler->update();
}

void TRichTextEdit::SetDesktopColour(const QColor& colour)
{
    m_desktopColour = colour;
    if (m_ruler)
        m_ruler->update();
}

// ---------------------------------------------------------------------------------------------------
// Ruler and paragraph layout

void TRichTextEdit::SetRulersVisible(bool visible)
{
    // The ruler is made on first show and kept after that; hiding it only hides it. Its
    // connections use the ruler as context, so they end when the ruler is deleted.
    if (visible && !m_ruler) {
        m_ruler = new TRuler(this);
        m_ruler->setObjectName(QStringLiteral("Ruler"));
        const auto refresh = [this] { m_ruler->update(); };
        connect(this, &QTextEdit::cursorPositionChanged, m_ruler, refresh);
        connect(this, &QTextEdit::selectionChanged, m_ruler, refresh);
        connect(document(), &QTextDocument::contentsChanged, m_ruler, refresh);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_ruler, refresh);
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, m_ruler, refresh);
    }
    m_rulersVisible = visible;
    // The ruler lives in the frame above the text, so the text area keeps its own coordinates.
    setViewportMargins(0, visible ? m_ruler->sizeHint().height() : 0, 0, 0);
    if (m_ruler)
        m_ruler->setVisible(visible);
    UpdatePageWidth();
    PlaceRuler();
}

void TRichTextEdit::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    PlaceRuler();
}

void TRichTextEdit::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    // While a ruler marker is dragged, a line down the text shows where it takes the paragraph.
    if (const std::optional<double> x = m_ruler ? m_ruler->GuideX() : std::nullopt) {
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Text), 0, Qt::DotLine));
        painter.drawLine(QPointF(*x, 0), QPointF(*x, viewport()->height()));
    }
}

void TRichTextEdit::PlaceRuler()
{
    if (!m_ruler || !m_rulersVisible)
        return;
    const QRect area = viewport()->geometry();
    const int height = m_ruler->sizeHint().height();
    // The ruler spans exactly the width of the viewport, so its x positions match the text's.
    m_ruler->setGeometry(area.left(), area.top() - height, area.width(), height);
    m_ruler->update();
}

// Without rulers, text wraps at the window width. With rulers, it wraps at the page's text width,
// scaled by zoom, plus the root frame's left offset counted on both sides. At 150 per cent, a
// 600-pixel text width with a 4-pixel offset gives 600 × 1.5 + 2 × 4 = 908.
void TRichTextEdit::UpdatePageWidth()
{
    if (!m_rulersVisible) {
        setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        const double text = TRichTextFormat::PixelsFromTwips(PageSetup().Bounded().TextWidth());
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(qRound(text * LayoutScale() + 2 * TextColumnLeft()));
    }
    if (m_ruler)
        m_ruler->update();
}

// Example: at 150 per cent on a 96 dpi screen the device holds 5669 dots per metre, which reads
// back as about 144 dpi, so the scale is 144 / 96 = 1.5. At 100 per cent there is no device and
// the scale is 1.
double TRichTextEdit::LayoutScale() const
{
    // The layout scales fixed lengths by its paint device's resolution against the screen's, as fonts are.
    if (!m_zoomDevice)
        return 1.0;
    return double(m_zoomDevice->logicalDpiY()) / ScreenDpi();
}

// Distance from the layout's left edge to where the text column starts: the root frame's margin,
// border and padding, in zoomed units.
double TRichTextEdit::TextColumnLeft() const
{
    const QTextFrameFormat root = document()->rootFrame()->frameFormat();
    return (root.leftMargin() + root.border() + root.padding()) * LayoutScale();
}

double TRichTextEdit::TextColumnWidth() const
{
    const QTextFrameFormat root = document()->rootFrame()->frameFormat();
    const double right = (root.rightMargin() + root.border() + root.padding()) * LayoutScale();
    // Clamped at zero, so a window narrower than the frame's margins gives a zero-width column and
    // never a negative one.
    return std::max(0.0, document()->textWidth() - TextColumnLeft() - right);
}

// Where paragraph indents are measured from: the block's own indent steps plus its list's steps,
// times the document's indent width. A block with no indent in a list of indent 2 and a width of
// 40 starts at 80.
double TRichTextEdit::IndentOrigin(const QTextBlock& block) const
{
    int steps = block.blockFormat().indent();
    if (const QTextList* list = block.textList())
        steps += list->format().indent();
    return steps * document()->indentWidth();
}

// All blocks change in one edit block, so the change is a single undo step. A block whose format
// comes out the same is not written back, so it adds no undo entry. Returns false in read-only
// mode without calling MakeEditable.
bool TRichTextEdit::ChangeParagraphs(const std::function<void(const QTextBlock&, QTextBlockFormat&)>& change)
{
    if (isReadOnly())
        return false;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    for (const QTextBlock& block : SelectedBlocks(cursor)) {
        QTextBlockFormat format = block.blockFormat();
        change(block, format);
        if (format != block.blockFormat())
            QTextCursor(block).setBlockFormat(format);
    }
    cursor.endEditBlock();
    return true;
}

// position is measured from the start of the text column, and textIndent is relative to the
// paragraph's left edge. With an origin of 40, a left margin of 20 and a position of 100, the
// indent becomes 100 - 60 = 40. A negative position is treated as 0, so the first line never
// starts left of the column.
bool TRichTextEdit::SetFirstLineIndent(double position)
{
    return ChangeParagraphs([&](const QTextBlock& block, QTextBlockFormat& format) {
        const double left = IndentOrigin(block) + format.leftMargin();
        format.setTextIndent(std::max(0.0, position) - left);
    });
}

// With an origin of 40 and a position of 100, the left margin becomes 60. A negative first-line
// indent is then limited to -100, so the first line still does not start left of column zero.
bool TRichTextEdit::SetLeftIndent(double position)
{
    // The first line keeps its place against the left indent, as the two markers move together.
    return ChangeParagraphs([&](const QTextBlock& block, QTextBlockFormat& format) {
        const double origin = IndentOrigin(block);
        format.setLeftMargin(std::max(0.0, position - origin));
        const double left = origin + format.leftMargin();
        format.setTextIndent(std::max(format.textIndent(), -left));
    });
}

// Unlike the left indent, the right indent is a plain margin with no origin, never below zero.
bool TRichTextEdit::SetRightIndent(double indent)
{
    return ChangeParagraphs(
        [&](const QTextBlock&, QTextBlockFormat& format) { format.setRightMargin(std::max(0.0, indent)); });
}

namespace {

// Returns the index of the first stop within TabTolerance of position, or -1. For example, a stop
// at 100.3 matches a request for 100.
qsizetype FindTab(const QList<QTextOption::Tab>& tabs, double position)
{
    for (qsizetype i = 0; i < tabs.size(); ++i)
        if (std::abs(tabs[i].position - position) < TabTolerance)
            return i;
    return -1;
}

// A stop at the position of an existing stop is dropped, so the list never holds two stops at the
// same place. New stops are sorted in by position.
void PutTab(QList<QTextOption::Tab>& tabs, const QTextOption::Tab& tab)
{
    if (FindTab(tabs, tab.position) >= 0)
        return;
    tabs << tab;
    std::sort(tabs.begin(), tabs.end(),
              [](const QTextOption::Tab& a, const QTextOption::Tab& b) { return a.position < b.position; });
}

} // namespace

// Each selected paragraph gets its own copy of the new left tab; positions before zero are placed
// at 0.
bool TRichTextEdit::AddTabStop(double position)
{
    return ChangeParagraphs([&](const QTextBlock&, QTextBlockFormat& format) {
        QList<QTextOption::Tab> tabs = format.tabPositions();
        PutTab(tabs, QTextOption::Tab(std::max(0.0, position), QTextOption::LeftTab));
        format.setTabPositions(tabs);
    });
}

// Paragraphs with no stop at from are left unchanged. A stop moved onto another existing stop is
// dropped by PutTab, so the two become one.
bool TRichTextEdit::MoveTabStop(double from, double to)
{
    return ChangeParagraphs([&](const QTextBlock&, QTextBlockFormat& format) {
        QList<QTextOption::Tab> tabs = format.tabPositions();
        const qsizetype at = FindTab(tabs, from);
        if (at < 0)
            return;
        QTextOption::Tab tab = tabs.takeAt(at);
        tab.position = std::max(0.0, to);
        PutTab(tabs, tab);
        format.setTabPositions(tabs);
    });
}

bool TRichTextEdit::RemoveTabStop(double position)
{
    return ChangeParagraphs([&](const QTextBlock&, QTextBlockFormat& format) {
        QList<QTextOption::Tab> tabs = format.tabPositions();
        const qsizetype at = FindTab(tabs, position);
        if (at < 0)
            return;
        tabs.removeAt(at);
        format.setTabPositions(tabs);
    });
}

// ---------------------------------------------------------------------------------------------------
// Formatting

void TRichTextEdit::SetFontFamily(const QString& family)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{family});
    MergeFormat(format);
}

void TRichTextEdit::SetFontSize(double pointSize)
{
    // Sizes of zero or less are ignored, so no format is merged for them.
    if (pointSize <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(pointSize);
    MergeFormat(format);
}

// Only changes the typing format, not any selection. An empty family or a size of zero or less
// keeps the current value.
void TRichTextEdit::SetTypingFont(const QString& family, double pointSize)
{
    // What is typed next; a new note starts in the practice's letter font.
    QTextCharFormat format = currentCharFormat();
    if (!family.isEmpty())
        format.setFontFamilies(QStringList{family});
    if (pointSize > 0)
        format.setFontPointSize(pointSize);
    setCurrentCharFormat(format);
    // In an empty document the block's character format is set as well, so the empty paragraph
    // itself measures in the new font.
    if (document()->isEmpty()) {
        QTextCursor cursor(document());
        cursor.setBlockCharFormat(format);
    }
}

void TRichTextEdit::SetTextColour(const QColor& colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    MergeFormat(format);
}

void TRichTextEdit::SetHighlightColour(const QColor& colour)
{
    QTextCharFormat format;
    // An invalid colour removes the highlight; NoBrush is merged explicitly, since an unset
    // background would leave the old one in place.
    if (colour.isValid())
        format.setBackground(colour);
    else
        format.setBackground(Qt::NoBrush);
    MergeFormat(format);
}

void TRichTextEdit::ToggleBullets()
{
    ToggleList(QTextListFormat::ListDisc);
}

void TRichTextEdit::ToggleNumbering()
{
    ToggleList(QTextListFormat::ListDecimal);
}

namespace {

bool IsBulletStyle(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

} // namespace

// style is a QTextListFormat::Style passed as int. Example: in a numbered list, Bullets restyles
// that whole list to discs; in a bullet list, Bullets takes the selected paragraphs out of it;
// outside any list, a new list of indent 1 is made from the selection.
void TRichTextEdit::ToggleList(int style)
{
    if (!MakeEditable())
        return;
    QTextCursor cursor = textCursor();
    const QList<QTextBlock> blocks = SelectedBlocks(cursor);
    QTextList* current = cursor.currentList();
    const auto wanted = QTextListFormat::Style(style);
    // Only whether the styles are bullets or not is compared, so a circle list counts as the same
    // as the disc style asked for.
    const bool same = current && (IsBulletStyle(current->format().style()) == IsBulletStyle(wanted));
    cursor.beginEditBlock();
    if (same) {
        // The command of the list the text is in takes the paragraphs out of it.
        for (const QTextBlock& block : blocks) {
            if (QTextList* list = block.textList()) {
                list->remove(block);
                QTextCursor at(block);
                QTextBlockFormat format = block.blockFormat();
                // The list indent and object index are cleared, so the paragraph keeps no indent
                // from the list and belongs to no list object.
                format.setIndent(0);
                format.setObjectIndex(-1);
                at.setBlockFormat(format);
            }
        }
    } else if (current) {
        QTextListFormat format = current->format();
        format.setStyle(wanted);
        current->setFormat(format);
    } else {
        QTextListFormat format;
        format.setStyle(wanted);
        format.setIndent(1);
        QTextCursor first(blocks.first());
        // createList turns the first block into a new list, and the rest of the selection is added
        // to it, including blocks that were in no list before.
        QTextList* list = first.createList(format);
        for (qsizetype i = 1; i < blocks.size(); ++i)
            list->add(blocks[i]);
    }
    cursor.endEditBlock();
    UpdateActions();
}

// Paragraphs in lists go one list level deeper, up to 9; other paragraphs move right by
// IndentStep. All of it is one undo step.
void TRichTextEdit::Indent()
{
    if (!MakeEditable())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    QTextList* deeper = nullptr;
    for (const QTextBlock& block : SelectedBlocks(cursor)) {
        if (QTextList* list = block.textList()) {
            // Only the first list paragraph creates the deeper list. Every later list paragraph in
            // the selection joins that same list, whichever list it was in before.
            if (!deeper) {
                QTextListFormat format = list->format();
                format.setIndent(std::min(format.indent() + 1, 9));
                QTextCursor at(block);
                deeper = at.createList(format);
            } else {
                deeper->add(block);
            }
            continue;
        }
        QTextCursor at(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(format.leftMargin() + IndentStep);
        at.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

// A list paragraph at level 1 or less leaves its list; a deeper one moves to a new list one level
// up, which later deeper paragraphs in the selection join. A paragraph outside a list loses
// IndentStep of left margin, never going below zero.
void TRichTextEdit::Outdent()
{
    if (!MakeEditable())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    QTextList* shallower = nullptr;
    for (const QTextBlock& block : SelectedBlocks(cursor)) {
        if (QTextList* list = block.textList()) {
            const int indent = list->format().indent();
            if (indent <= 1) {
                list->remove(block);
                QTextCursor at(block);
                QTextBlockFormat format = block.blockFormat();
                format.setIndent(0);
                format.setObjectIndex(-1);
                at.setBlockFormat(format);
            } else if (!shallower) {
                QTextListFormat format = list->format();
                format.setIndent(indent - 1);
                QTextCursor at(block);
                shallower = at.createList(format);
            } else {
                shallower->add(block);
            }
            continue;
        }
        QTextCursor at(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(std::max(0.0, format.leftMargin() - IndentStep));
        at.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

void TRichTextEdit::ChooseFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, currentFont(), this, tr("Font"));
    if (!ok)
        return;
    QTextCharFormat format;
    // Only the properties the dialog actually set are merged, so other formats in the selection,
    // such as colour, stay as they are.
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    MergeFormat(format);
}

void TRichTextEdit::ChooseTextColour()
{
    const QColor colour = QColorDialog::getColor(textColor(), this, tr("Font Colour"));
    if (colour.isValid())
        SetTextColour(colour);
}

void TRichTextEdit::ChooseHighlightColour()
{
    // The dialog opens on yellow rather than on the current highlight; cancelling gives an invalid
    // colour, and nothing changes.
    const QColor colour = QColorDialog::getColor(Qt::yellow, this, tr("Highlight Colour"));
    if (colour.isValid())
        SetHighlightColour(colour);
}

// ---------------------------------------------------------------------------------------------------
// Zoom and page

void TRichTextEdit::SetZoom(int percent)
{
    // Example: at 150 per cent on a 96 dpi screen, 96 × 1.5 / 0.0254 rounds to 5669 dots per
    // metre.
    m_zoom = std::clamp(percent, 25, 400);
    // The layout measures fonts, pictures and tables for its paint device: a device with a scaled
    // resolution scales the view and leaves the document alone.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    if (m_zoom == 100) {
        // At 100 per cent the layout goes back to its default device, and the scaled image is
        // freed only after the layout has let go of it.
        layout->setPaintDevice(nullptr);
        m_zoomDevice.reset();
    } else {
        auto device = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32);
        // Against the screen's resolution, which is what the text is laid out for at 100 per cent.
        const int dotsPerMetre = qRound(ScreenDpi() * m_zoom / 100.0 / 0.0254);
        device->setDotsPerMeterX(dotsPerMetre);
        device->setDotsPerMeterY(dotsPerMetre);
        // The layout is pointed at the new device before it is stored, so the old device, freed by
        // the move assignment, is no longer in use by then.
        layout->setPaintDevice(device.get());
        m_zoomDevice = std::move(device);
    }
    // Marking every character dirty makes the layout measure everything again for the new
    // resolution.
    document()->markContentsDirty(0, document()->characterCount());
    UpdatePageWidth();
    ensureCursorVisible();
}

TPageSetup TRichTextEdit::PageSetup() const
{
    return TPageSetup::Of(*document());
}

void TRichTextEdit::SetPageSetup(const TPageSetup& page)
{
    // Nothing is stored, and the document is not marked modified, when the new page matches the
    // current one and the document already has a page setup. A document without a stored setup
    // always gets one, even when it matches the current values.
    if (page.Bounded() == PageSetup() && TPageSetup::IsSet(*document()))
        return;
    page.StoreIn(*document());
    // A new page is a change to the letter like any other: it has to be saved.
    document()->setModified(true);
    UpdatePageWidth();
}

void TRichTextEdit::ChoosePageSetup()
{
    if (!MakeEditable())
        return;
    TPageSetup page = PageSetup();
    // page is changed only when the dialog returns true.
    if (TRichTextPageSetupDialog::Edit(this, page))
        SetPageSetup(page);
}

// ---------------------------------------------------------------------------------------------------
// Spelling

void TRichTextEdit::SetSpellChecker(TSpellChecker* checker)
{
    // The highlighter gets the same checker, so what is marked and what is checked always agree.
    m_checker = checker;
    m_highlighter->SetChecker(checker);
}

void TRichTextEdit::SetThesaurus(TThesaurus* thesaurus)
{
    m_thesaurus = thesaurus;
}

void TRichTextEdit::SetLiveSpelling(bool on)
{
    // Returns early only when both the flag and the highlighter's document already agree with on.
    // The constructor's first call therefore still attaches the highlighter, even if
    // m_liveSpelling already matches.
    if (on == m_liveSpelling && (m_highlighter->document() != nullptr) == on)
        return;
    m_liveSpelling = on;
    // Off, the highlighter leaves the document, taking its marks with it.
    m_highlighter->setDocument(on ? document() : nullptr);
    // Attaching alone does not mark existing text; rehighlight checks the whole document at once.
    if (on)
        m_highlighter->rehighlight();
    UpdateActions();
}

// Returns a cursor selecting the word at position, or a null cursor. The end of a word counts as
// inside it, so in "the cat" offset 7, just after "cat", selects offsets 4 to 7.
QTextCursor TRichTextEdit::WordAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {};
    const int offset = position - block.position();
    for (const TSpellChecker::TWord& word : TSpellChecker::Words(block.text())) {
        if (offset >= word.Start && offset <= word.Start + word.Length) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + int(word.Start));
            cursor.setPosition(block.position() + int(word.Start + word.Length), QTextCursor::KeepAnchor);
            return cursor;
        }
    }
    return {};
}

// Returns nullptr when no dictionary is usable, no word is at position, or the word is spelled
// correctly. The caller owns the returned menu through parent.
QMenu* TRichTextEdit::CreateSpellingMenu(int position, QWidget* parent)
{
    if (!m_checker || !m_checker->IsValid())
        return nullptr;
    const QTextCursor word = WordAt(position);
    if (word.isNull() || m_checker->IsCorrect(word.selectedText()))
        return nullptr;
    const QString text = word.selectedText();
    auto* menu = new QMenu(parent);
    // The word's range is captured as document positions when the menu is built. A chosen
    // suggestion replaces that range, after asking for editing.
    const int start = word.selectionStart();
    const int end = word.selectionEnd();
    const QStringList suggestions = m_checker->Suggestions(text);
    for (const QString& suggestion : suggestions) {
        QAction* action = menu->addAction(suggestion);
        action->setObjectName(QStringLiteral("spellSuggestion"));
        connect(action, &QAction::triggered, this, [this, start, end, suggestion] {
            if (!MakeEditable())
                return;
            QTextCursor cursor(document());
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.insertText(suggestion);
        });
    }
    if (suggestions.isEmpty())
        menu->addAction(tr("(no suggestions)"))->setEnabled(false);
    menu->addSeparator();
    QAction* ignore = menu->addAction(tr("Ignore All"));
    ignore->setObjectName(QStringLiteral("spellIgnoreAll"));
    // The checker learns the word, so the whole document is highlighted again to clear its marks
    // everywhere.
    connect(ignore, &QAction::triggered, this, [this, text] {
        m_checker->Ignore(text);
        m_highlighter->rehighlight();
    });
    QAction* add = menu->addAction(tr("Add to Dictionary"));
    add->setObjectName(QStringLiteral("spellAdd"));
    connect(add, &QAction::triggered, this, [this, text] {
        m_checker->Add(text);
        m_highlighter->rehighlight();
    });
    return menu;
}

// One section per meaning, headed by its definition, with its synonyms below. Returns nullptr when
// there is no usable thesaurus, no word, or no entry for the word.
QMenu* TRichTextEdit::CreateThesaurusMenu(int position, QWidget* parent)
{
    if (!m_thesaurus || !m_thesaurus->IsValid())
        return nullptr;
    const QTextCursor word = WordAt(position);
    if (word.isNull())
        return nullptr;
    const QList<TThesaurus::TMeaning> meanings = m_thesaurus->Lookup(word.selectedText());
    if (meanings.isEmpty())
        return nullptr;
    auto* menu = new QMenu(tr("Synonyms"), parent);
    const int start = word.selectionStart();
    const int end = word.selectionEnd();
    for (const TThesaurus::TMeaning& meaning : meanings) {
        menu->addSection(meaning.Definition);
        for (const QString& synonym : meaning.Synonyms) {
            QAction* action = menu->addAction(synonym);
            action->setObjectName(QStringLiteral("synonym"));
            connect(action, &QAction::triggered, this, [this, start, end, synonym] {
                if (!MakeEditable())
                    return;
                QTextCursor cursor(document());
                cursor.setPosition(start);
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                cursor.insertText(synonym);
            });
        }
    }
    return menu;
}

void TRichTextEdit::ShowThesaurus()
{
    // The menu is opened at the caret and deleted when exec returns; with nothing to show, the
    // user only hears a beep.
    const std::unique_ptr<QMenu> menu(CreateThesaurusMenu(textCursor().position(), this));
    if (!menu) {
        Messenger().Beep();
        return;
    }
    menu->exec(viewport()->mapToGlobal(cursorRect().bottomLeft()));
}

// Goes through the document word by word and asks about each misspelled word. Returns false when
// there is no dictionary, editing is refused, or the user cancels; changes made before a cancel
// stay in the document.
bool TRichTextEdit::CheckSpelling()
{
    if (!m_checker || !m_checker->IsValid()) {
        ShowMessageBox(tr("No spelling dictionary is installed."), TMessageKind::Warning);
        return false;
    }
    if (!MakeEditable())
        return false;
    QHash<QString, QString> changeAll;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // Offset in the block's text from which misspelled words are still looked for, so a word
        // already answered is not asked about again.
        qsizetype from = 0;
        for (;;) {
            // Words are found again after each change: a replacement may be longer or shorter.
            const QString text = block.text();
            const QList<TSpellChecker::TWord> words = TSpellChecker::Words(text);
            const auto next = std::find_if(words.begin(), words.end(), [&](const TSpellChecker::TWord& word) {
                return word.Start >= from && !m_checker->IsCorrect(text.mid(word.Start, word.Length));
            });
            if (next == words.end())
                break;
            const QString word = text.mid(next->Start, next->Length);
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + int(next->Start));
            cursor.setPosition(block.position() + int(next->Start + next->Length), QTextCursor::KeepAnchor);
            TSpellCheckDialog::TAnswer answer;
            // A word given Change All earlier is replaced without asking again.
            if (changeAll.contains(word)) {
                answer.Kind = TSpellCheckDialog::TAnswer::Change;
                answer.Replacement = changeAll.value(word);
            } else {
                setTextCursor(cursor);
                ensureCursorVisible();
                const QStringList suggestions = m_checker->Suggestions(word);
                // m_prompt, when set, takes the place of the dialog and gets the same word and
                // suggestions.
                answer =
                    m_prompt ? m_prompt(word, suggestions) : TSpellCheckDialog::Ask(this, word, suggestions);
            }
            from = next->Start + next->Length;
            switch (answer.Kind) {
            case TSpellCheckDialog::TAnswer::Cancel:
                return false;
            case TSpellCheckDialog::TAnswer::ChangeAll:
                changeAll.insert(word, answer.Replacement);
                [[fallthrough]];
            case TSpellCheckDialog::TAnswer::Change:
                if (!answer.Replacement.isEmpty() && answer.Replacement != word) {
                    cursor.insertText(answer.Replacement);
                    // The search goes on after the replacement. For "teh cat" changed to "the",
                    // from becomes 0 + 3 = 3. An empty replacement, or one equal to the word,
                    // leaves the text and the offset as they are.
                    from = next->Start + answer.Replacement.size();
                }
                break;
            case TSpellCheckDialog::TAnswer::IgnoreAll:
                // Ignore All and Add change the checker, so later copies of the word pass
                // IsCorrect and are skipped without a prompt.
                m_checker->Ignore(word);
                break;
            case TSpellCheckDialog::TAnswer::Add:
                m_checker->Add(word);
                break;
            case TSpellCheckDialog::TAnswer::Ignore:
                break;
            }
        }
    }
    // Words ignored or added during the check are cleared from the marks on screen.
    if (m_liveSpelling)
        m_highlighter->rehighlight();
    Messenger().Beep();
    ShowMessageBox(QStringLiteral("Spell check complete!"), TMessageKind::Information);
    return true;
}

void TRichTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The standard menu is deleted when exec returns, and so are the thesaurus and spelling menus
    // parented to it.
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    const int position = cursorForPosition(event->pos()).position();
    // Extra entries are offered only while editing, since every one of them changes the text.
    if (!isReadOnly()) {
        QMenu* thesaurus = CreateThesaurusMenu(position, menu.get());
        if (thesaurus) {
            // Both additions go in front of what is at the top. The thesaurus gives [Synonyms,
            // separator, standard items]; the spelling entries then go above that, giving
            // [suggestions, Ignore All, Add, separator, Synonyms, separator, standard items]. If
            // the menu is empty, value(0) is null and the entries are appended.
            QAction* first = menu->actions().value(0);
            menu->insertMenu(first, thesaurus);
            menu->insertSeparator(first);
        }
        if (m_liveSpelling) {
            if (QMenu* spelling = CreateSpellingMenu(position, menu.get())) {
                QAction* first = menu->actions().value(0);
                menu->insertActions(first, spelling->actions());
                menu->insertSeparator(first);
            }
        }
    }
    menu->exec(event->globalPos());
}
