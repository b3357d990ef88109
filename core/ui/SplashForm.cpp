/*
 * Builds the fixed-size frameless start-up window: a large bold title above a progress bar, whose
 * format string carries the current status text. Each setter updates the bar and then calls
 * PaintNow. PaintNow repaints and processes events only while the window is visible, so changes
 * made while it is hidden are kept until ShowNow paints them.
 */
#include "core/ui/SplashForm.h"

#include "core/ui/WindowPlacement.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString WelcomeText = QStringLiteral("Welcome to Quenvar 5.0");
const QString ProgramTitle = QStringLiteral("Quenvar 5.0");
constexpr QSize SplashSize(420, 150);

} // namespace

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Box);
    auto* title = new QLabel(ProgramTitle, panel);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont large = title->font();
    // Twice the label's default point size, in bold.
    large.setPointSizeF(large.pointSizeF() * 2);
    large.setBold(true);
    title->setFont(large);

    m_progress = new QProgressBar(panel);
    m_progress->setObjectName(QStringLiteral("pbProgress"));
    // A one-step range until SetSteps gives the real count, so the bar starts empty.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    m_progress->setAlignment(Qt::AlignCenter);

    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(20, 20, 20, 20);
    inner->addWidget(title, 1);
    inner->addWidget(m_progress);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    setFixedSize(SplashSize);
    SetText(WelcomeText);
}

void TfrmSplash::SetText(const QString& text)
{
    m_text = text;
    m_progress->setFormat(text);
    PaintNow();
}

void TfrmSplash::SetSteps(int count)
{
    // A count of zero or less becomes one, so SetSteps(0) gives the range 0 to 1.
    m_progress->setRange(0, std::max(1, count));
    m_progress->setValue(0);
    PaintNow();
}

void TfrmSplash::Step()
{
    // Steps past the count are ignored, and the bar stays full.
    if (m_progress->value() < m_progress->maximum())
        m_progress->setValue(m_progress->value() + 1);
    PaintNow();
}

void TfrmSplash::ShowNow()
{
    PlaceOnScreen(this);
    show();
    PaintNow();
}

void TfrmSplash::HideNow()
{
    hide();
    // Processes events so the hide takes effect before the caller goes on.
    QApplication::processEvents();
}

void TfrmSplash::PaintNow()
{
    if (!isVisible())
        return;
    repaint();
    QApplication::processEvents();
}
