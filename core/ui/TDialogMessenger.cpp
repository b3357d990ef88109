#include "core/ui/TDialogMessenger.h"

#include "core/ui/AskTextDialog.h"
#include "core/ui/PasswordDialog.h"
#include "core/ui/CVMessageDialog.h"
#include "core/ui/MessageForm.h"

#include <QApplication>

namespace {

// Holds the wait window for its caller. The window may go first when its parent, the main window,
// closes under it; the holder then has nothing left to free.
class TWaitWindowHolder : public TWaitWindow
{
public:
    explicit TWaitWindowHolder(TfrmMessage* window) : m_window(window) {}
    ~TWaitWindowHolder() override { delete m_window.data(); }
    void SetText(const QString& text) override
    {
        if (m_window)
            m_window->SetText(text);
    }

private:
    QPointer<TfrmMessage> m_window;
};

} // namespace

TDialogMessenger::~TDialogMessenger()
{
    if (QCoreApplication::instance())
        SetBusy(false);
}

void TDialogMessenger::SetMainWindow(QWidget* mainWindow)
{
    m_mainWindow = mainWindow;
}

void TDialogMessenger::SetProgressHandler(std::function<void(int, int)> handler)
{
    m_progress = std::move(handler);
}

void TDialogMessenger::ShowMessageBox(const QString& text, TMessageKind kind, TAlignment alignment)
{
    TdlgCVMessage dialog(m_mainWindow, m_flat);
    dialog.SetText(text);
    dialog.SetKind(kind);
    dialog.SetAlignment(alignment);
    dialog.exec();
}

bool TDialogMessenger::AskChoice(const QString& text, TMessageKind kind, const QString& buttons,
                                 TAlignment alignment)
{
    const qsizetype split = buttons.indexOf(u';');
    TdlgCVMessage dialog(m_mainWindow, m_flat);
    dialog.SetText(text);
    dialog.SetKind(kind);
    dialog.SetAlignment(alignment);
    if (split < 0)
        dialog.SetButtons(buttons);
    else
        dialog.SetButtons(buttons.left(split), buttons.mid(split + 1));
    // Closing the box any other way than with the first button is not a yes to it.
    return dialog.exec() == QDialog::Accepted;
}

bool TDialogMessenger::AskText(const QString& caption, const QString& prompt, QString& value)
{
    TdlgAskText dialog(caption, prompt, value, m_mainWindow);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.Value();
    return true;
}

bool TDialogMessenger::AskPassword(const QString& caption, const QString& prompt, QString& value)
{
    TdlgAskText dialog(caption, prompt, QString(), m_mainWindow);
    dialog.SetMasked(true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.Value();
    return true;
}

bool TDialogMessenger::AskGatePassword(const std::function<bool(const QString&)>& accepts)
{
    TdlgPassword dialog(accepts, m_mainWindow);
    return dialog.exec() == QDialog::Accepted;
}

std::unique_ptr<TWaitWindow> TDialogMessenger::OpenWaitWindow(const QString& text)
{
    auto* window = new TfrmMessage(text, m_mainWindow);
    window->ShowNow();
    return std::make_unique<TWaitWindowHolder>(window);
}

void TDialogMessenger::Progress(int position, int maximum)
{
    if (m_progress)
        m_progress(position, maximum);
}

void TDialogMessenger::SetBusy(bool busy)
{
    // Only one busy cursor at a time: a second "busy" must not leave the cursor stuck after one "done".
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TDialogMessenger::Beep()
{
    QApplication::beep();
}
