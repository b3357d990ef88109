/*
 * Builds a modal message box from an icon label, a plain-text label and one or two push buttons,
 * and lays them out by hand with no layout manager. Callers set the text, kind, alignment and
 * buttons in any order, and none of these moves anything. The layout happens in Arrange, which the
 * setVisible override runs each time the box goes from hidden to shown. Arrange wraps the stored
 * text within half the screen's width, sizes the label to the wrapped lines, fixes the box's size
 * from the text and buttons, and places the box over the main window. OK accepts and the second
 * button rejects, so exec tells them apart.
 */
#include "core/ui/CVMessageDialog.h"

#include "core/ui/MessageText.h"
#include "core/ui/WindowPlacement.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace {

const QString Caption = QStringLiteral(" Quenvar Version 5.0");

constexpr int Border = 4;  // the box's own border inside its frame
constexpr int Margin = 12; // between the border and what it holds
constexpr int IconSize = 32;
constexpr int IconGap = 12; // from the icon to the text
constexpr int RightSpace = 16;
constexpr int ButtonGap = 6; // between two buttons
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int TextToButtons = 14;

// Plain has no standard icon. SP_CustomBase comes back as a marker that SetKind reads as "no
// icon"; it is never drawn.
QStyle::StandardPixmap IconOf(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Warning:
        return QStyle::SP_MessageBoxWarning;
    case TMessageKind::Error:
        return QStyle::SP_MessageBoxCritical;
    case TMessageKind::Information:
        return QStyle::SP_MessageBoxInformation;
    case TMessageKind::Question:
        return QStyle::SP_MessageBoxQuestion;
    case TMessageKind::Plain:
        break;
    }
    return QStyle::SP_CustomBase;
}

// Every choice is top-aligned. The horizontal part only decides where the shorter lines sit within
// the width of the longest one, and Left is also the fallback.
Qt::Alignment AlignmentOf(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::Right:
        return Qt::AlignRight | Qt::AlignTop;
    case TAlignment::Centre:
        return Qt::AlignHCenter | Qt::AlignTop;
    case TAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

} // namespace

// The main window becomes the parent only while IsMainWindowShown accepts it. m_mainWindow is kept
// either way, so Arrange can still use it for the screen and the placement.
TdlgCVMessage::TdlgCVMessage(QWidget* mainWindow, bool flat)
    : QDialog(IsMainWindowShown(mainWindow) ? mainWindow : nullptr, Qt::Tool), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("dlgCVMessage"));
    setWindowTitle(Caption);

    QColor background;
    // With a shown main window, the box takes that window's font, and `flat` picks the Button
    // colour over the Window colour. Without one, the default font and the start-up colour are
    // used.
    if (IsMainWindowShown(mainWindow)) {
        setFont(mainWindow->font());
        background = mainWindow->palette().color(flat ? QPalette::Button : QPalette::Window);
    } else {
        background = StartupMessageColour;
    }
    // Only the Window role is replaced, and autoFillBackground makes the box paint it.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    setPalette(colours);
    setAutoFillBackground(true);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("Icon"));
    m_icon->setFixedSize(IconSize, IconSize);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Msg"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(false); // the lines are broken when the box is arranged
    m_message->setMargin(0);
    m_message->setIndent(0);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    // As the default button, it takes Enter, and accept ends exec with Accepted.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // It stays hidden until SetButtons gives it a caption. Arrange reads this visibility to choose
    // between one and two buttons.
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(m_ok, m_cancel);
    // Runs SetKind with the default Warning, so the icon label holds a pixmap before any caller
    // picks a kind.
    SetKind(m_kind);
}

void TdlgCVMessage::SetText(const QString& text)
{
    // Only stored here; the label gets the text in Arrange, after wrapping.
    m_text = WithoutAccelerators(WithLineBreaks(text));
}

void TdlgCVMessage::SetKind(TMessageKind kind)
{
    m_kind = kind;
    const QStyle::StandardPixmap icon = IconOf(kind);
    // For Plain, the icon is cleared and hidden, but Arrange still keeps its room, so the text
    // starts at the same left edge.
    if (icon == QStyle::SP_CustomBase) {
        m_icon->clear();
        m_icon->hide();
        return;
    }
    m_icon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(IconSize, IconSize));
    m_icon->show();
}

void TdlgCVMessage::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
}

void TdlgCVMessage::SetButtons(const QString& okCaption, const QString& cancelCaption)
{
    m_ok->setText(okCaption);
    m_cancel->setText(cancelCaption);
    // An empty caption hides the button, and Arrange then lays out OK alone.
    m_cancel->setVisible(!cancelCaption.isEmpty());
}

void TdlgCVMessage::Arrange()
{
    // The text is broken into lines here, within half the screen's width, so that the box and the label
    // agree on every line whatever the label would make of a word longer than the room it has.
    const int maxWidth = ScreenArea(m_mainWindow).width() / 2;
    const QStringList lines = WrapText(m_text, m_message->font(), maxWidth);
    const QString shown = lines.join(u'\n');
    const Qt::Alignment alignment = AlignmentOf(m_alignment);
    m_message->setAlignment(alignment);
    m_message->setText(shown);
    // Measured on the already wrapped text. The width is the longest line's, at most maxWidth.
    const QSize textSize =
        m_message->fontMetrics().boundingRect(QRect(0, 0, maxWidth, 0), int(alignment), shown).size();

    const int iconLeft = Border + Margin;
    const int iconTop = Border + Margin;
    m_icon->move(iconLeft, iconTop);
    const int labelLeft = iconLeft + IconSize + IconGap;
    // Text lower than the icon is centred against it. With a 16-pixel line, labelTop is 16 + (32 -
    // 16) / 2 = 24.
    const int labelTop =
        textSize.height() > IconSize ? iconTop : iconTop + (IconSize - textSize.height()) / 2;
    m_message->setGeometry(labelLeft, labelTop, textSize.width(), textSize.height());

    // isVisibleTo, not isVisible, because the box itself is still hidden when Arrange runs from
    // setVisible.
    const bool twoButtons = m_cancel->isVisibleTo(this);
    // Both buttons get one size: the largest of the fixed minimum and each visible button's size
    // hint.
    int buttonWidth = std::max(ButtonWidth, m_ok->sizeHint().width());
    int buttonHeight = std::max(ButtonHeight, m_ok->sizeHint().height());
    if (twoButtons) {
        buttonWidth = std::max(buttonWidth, m_cancel->sizeHint().width());
        buttonHeight = std::max(buttonHeight, m_cancel->sizeHint().height());
    }
    const int buttonsWidth = twoButtons ? 2 * buttonWidth + ButtonGap : buttonWidth;

    // The width follows the text; the buttons only widen a box whose text is shorter than they are.
    const int width = std::max(Border * 2 + labelLeft + textSize.width() + RightSpace,
                               Border * 2 + 2 * Margin + buttonsWidth);
    // The buttons go below whichever ends lower, the icon or the text. A 40-pixel text at labelTop
    // 16 gives max(48, 56) + 14 = 70, and the height is then 70 + 25 + 12 + 4 = 111.
    const int buttonsTop = std::max(iconTop + IconSize, labelTop + textSize.height()) + TextToButtons;
    const int height = buttonsTop + buttonHeight + Margin + Border;
    setFixedSize(width, height);

    // The buttons are centred as a group, whether there are one or two.
    const int buttonsLeft = (width - buttonsWidth) / 2;
    m_ok->setGeometry(buttonsLeft, buttonsTop, buttonWidth, buttonHeight);
    if (twoButtons)
        m_cancel->setGeometry(buttonsLeft + buttonWidth + ButtonGap, buttonsTop, buttonWidth, buttonHeight);

    // The box is placed after setFixedSize, so the placement sees its final size.
    PlaceLikeMessage(this, m_mainWindow);
}

void TdlgCVMessage::setVisible(bool visible)
{
    // The box is arranged only on the change from hidden to shown, so what was set before showing
    // is laid out once for that showing.
    if (visible && !isVisible())
        Arrange();
    QDialog::setVisible(visible);
}
