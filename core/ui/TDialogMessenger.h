#pragma once

#include "core/messages/TMessenger.h"

#include <QPointer>
#include <functional>

class QWidget;

// The desktop program's messenger: message boxes, questions and the wait window as dialogs, placed over
// the main window once the program has registered one.
class TDialogMessenger : public TMessenger
{
public:
    TDialogMessenger() = default;
    ~TDialogMessenger() override;

    // The window messages are placed over and take their font and colour from; null before it exists.
    void SetMainWindow(QWidget* mainWindow);
    // Whether the main window's flat view is on: message boxes then take the button face colour.
    void SetFlat(bool flat) { m_flat = flat; }
    // Where Progress goes: the main window's progress bar.
    void SetProgressHandler(std::function<void(int position, int maximum)> handler);

    void ShowMessageBox(const QString& text, TMessageKind kind, TAlignment alignment) override;
    bool AskChoice(const QString& text, TMessageKind kind, const QString& buttons,
                   TAlignment alignment) override;
    bool AskText(const QString& caption, const QString& prompt, QString& value) override;
    bool AskPassword(const QString& caption, const QString& prompt, QString& value) override;
    bool AskGatePassword(const std::function<bool(const QString& entry)>& accepts) override;
    std::unique_ptr<TWaitWindow> OpenWaitWindow(const QString& text) override;
    void Progress(int position, int maximum) override;
    void SetBusy(bool busy) override;
    void Beep() override;

private:
    QPointer<QWidget> m_mainWindow;
    bool m_flat = false;
    bool m_busy = false;
    std::function<void(int, int)> m_progress;
};
