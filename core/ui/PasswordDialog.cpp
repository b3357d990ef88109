/*
 * Runs the frameless one-field password prompt. Return or Enter, caught in keyPressEvent, reads
 * the edit and clears it. The dialog is accepted only when the entry is not empty and the
 * `accepts` callback returns true; any other outcome rejects, so one wrong try ends the prompt.
 */
#include "core/ui/PasswordDialog.h"

#include "core/ui/WindowPlacement.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>

TdlgPassword::TdlgPassword(std::function<bool(const QString&)> accepts, QWidget* mainWindow)
    : QDialog(IsMainWindowShown(mainWindow) ? mainWindow : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_accepts(std::move(accepts)), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("dlgPassword"));
    setWindowTitle(QStringLiteral("Enter Password"));
    if (IsMainWindowShown(mainWindow))
        setFont(mainWindow->font());
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtPassword"));
    m_edit->setEchoMode(QLineEdit::Password);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Enter Password:"), m_edit);
    // Enter in the edit reaches keyPressEvent (the edit passes it on): there is no default button.
    m_edit->setMinimumWidth(25 * fontMetrics().averageCharWidth());
    m_edit->setFocus();
}

void TdlgPassword::Enter()
{
    const QString entry = m_edit->text();
    // Cleared before the check, so the entry leaves the widget whatever the result.
    m_edit->clear();
    // An empty callback rejects every entry.
    if (!entry.isEmpty() && m_accepts && m_accepts(entry))
        accept();
    else
        reject();
}

void TdlgPassword::keyPressEvent(QKeyEvent* event)
{
    // Both the main Return key and the keypad Enter count.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Enter();
        return;
    }
    QDialog::keyPressEvent(event); // Escape rejects
}

void TdlgPassword::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // Placed by its final size, which the layout gives only once asked.
        adjustSize();
        // Placed after adjustSize, so the placement uses the laid-out size.
        PlaceLikeMessage(this, m_mainWindow);
    }
    QDialog::setVisible(visible);
}
