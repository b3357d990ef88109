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
    // Enter in the edit is the dialog's Enter: there is no default button to take it.
    connect(m_edit, &QLineEdit::returnPressed, this, &TdlgPassword::Enter);
    m_edit->setFocus();
}

void TdlgPassword::Enter()
{
    const QString entry = m_edit->text();
    m_edit->clear();
    if (!entry.isEmpty() && m_accepts && m_accepts(entry))
        accept();
    else
        reject();
}

void TdlgPassword::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Enter();
        return;
    }
    QDialog::keyPressEvent(event); // Escape rejects
}

void TdlgPassword::setVisible(bool visible)
{
    if (visible && !isVisible())
        PlaceLikeMessage(this, m_mainWindow);
    QDialog::setVisible(visible);
}
