/*
 * A fixed-size yes/no dialog showing a question icon, the given message as plain text, and a check
 * box for turning the reminder off. The caller runs exec, then reads the result and NeverAgain().
 * SetNeverAgain can preset the box before showing. showEvent places the dialog again each time it
 * appears.
 */
#include "claims/ui/BatchPendingDialog.h"

#include "core/ui/MessageText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TdlgBatchPending::TdlgBatchPending(const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgBatchPending"));
    setWindowTitle(QStringLiteral("Pending Claims"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Icon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    // The label's plain-text format, set below, keeps angle brackets in the message from being
    // read as rich text.
    auto* label = new QLabel(WithoutAccelerators(WithLineBreaks(text)), this);
    label->setObjectName(QStringLiteral("Msg"));
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label, 1);
    layout->addLayout(row);
    m_neverAgain = new QCheckBox(QStringLiteral("Do not show this message at start-up"), this);
    m_neverAgain->setObjectName(QStringLiteral("cbNeverAgain"));
    layout->addWidget(m_neverAgain);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* yes = buttons->addButton(QStringLiteral("&Yes"), QDialogButtonBox::AcceptRole);
    yes->setObjectName(QStringLiteral("btnYes"));
    // Yes is the default button, so Enter accepts.
    yes->setDefault(true);
    buttons->addButton(QStringLiteral("&No"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnNo"));
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // SetFixedSize fixes the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TdlgBatchPending::NeverAgain() const
{
    return m_neverAgain->isChecked();
}

void TdlgBatchPending::SetNeverAgain(bool on)
{
    m_neverAgain->setChecked(on);
}

void TdlgBatchPending::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred across the screen, a third of the free height down.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Without a screen, Qt's own placement is left alone.
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // For example, with a free area of 1920x1040 at the origin and a 400x150 dialog: x =
    // (1920-400)/2 = 760 and y = (1040-150)/3 = 296. qMax keeps a dialog taller than the free area
    // at the area's top edge.
    move(free.left() + (free.width() - width()) / 2, free.top() + qMax(0, (free.height() - height()) / 3));
}
