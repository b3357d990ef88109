/*
 * Builds the frameless please-wait window: a boxed panel with a centred plain-text label, a tool
 * window shown without activation. ShowNow sizes the window from the label's size hint, places it
 * over the main window, then paints it and processes events, so it appears before the busy work
 * resumes. SetText on a visible window runs ShowNow again to fit the new text.
 */
#include "core/ui/MessageForm.h"

#include "core/ui/MessageText.h"
#include "core/ui/WindowPlacement.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int MinimumWidth = 260;
constexpr int SideMargin = 28;
constexpr int TopMargin = 20;

} // namespace

TfrmMessage::TfrmMessage(const QString& text, QWidget* mainWindow)
    : QWidget(IsMainWindowShown(mainWindow) ? mainWindow : nullptr, Qt::Tool | Qt::FramelessWindowHint),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmMessage"));
    // Showing the window leaves the focus where the user had it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (IsMainWindowShown(mainWindow))
        setFont(mainWindow->font());

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Box);
    m_label = new QLabel(panel);
    m_label->setObjectName(QStringLiteral("cxMessage"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(SideMargin, TopMargin, SideMargin, TopMargin);
    inner->addWidget(m_label);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    m_label->setText(WithLineBreaks(text));
}

QString TfrmMessage::Text() const
{
    return m_label->text();
}

void TfrmMessage::SetText(const QString& text)
{
    m_label->setText(WithLineBreaks(text));
    if (isVisible())
        ShowNow();
}

void TfrmMessage::Arrange()
{
    const QSize text = m_label->sizeHint();
    // The margins on both sides plus 2 for the panel's box frame. A short text still gets a window
    // 260 pixels wide.
    resize(std::max(MinimumWidth, text.width() + 2 * SideMargin + 2), text.height() + 2 * TopMargin + 2);
    PlaceLikeMessage(this, m_mainWindow);
}

void TfrmMessage::ShowNow()
{
    Arrange();
    show();
    repaint();
    // Lets the placement and the paint reach the screen before the caller's long operation holds
    // the event loop.
    QApplication::processEvents();
}
