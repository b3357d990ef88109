#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

// How a message box looks. The numbers are the ones callers have always passed.
enum class TMessageKind { Warning = 0, Error = 1, Information = 2, Question = 3, Plain = 4 };
enum class TAlignment { Left = 0, Right = 1, Centre = 2 };

// The operation in progress is abandoned without a further word: its message has been shown.
// Caught at entry points (a dataset operation, a command handler); never logged.
class ESilentAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation abandoned"; }
};

// A rule refuses the operation; the global error handler shows the text as a warning.
class ERefusal : public std::runtime_error
{
public:
    explicit ERefusal(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString Text() const { return m_text; }

private:
    QString m_text;
};

// A scripted messenger met a question its script did not expect: a fault of the test or the caller.
class EUnexpectedQuestion : public std::logic_error
{
public:
    explicit EUnexpectedQuestion(const QString& text)
        : std::logic_error(("Unexpected question: " + text).toStdString())
    {
    }
};

// The window that says what a long operation is doing while it runs. It closes when it goes.
class TWaitWindow
{
public:
    virtual ~TWaitWindow() = default;
    virtual void SetText(const QString& text) = 0;
};

// The one way logic talks to the user. The desktop program installs dialogs; tests and the command
// line install a scripted messenger.
class TMessenger
{
public:
    virtual ~TMessenger() = default;

    virtual void ShowMessageBox(const QString& text, TMessageKind kind, TAlignment alignment) = 0;
    // `buttons` is "first;second"; true only when the first button closed the box.
    virtual bool AskChoice(const QString& text, TMessageKind kind, const QString& buttons,
                           TAlignment alignment) = 0;
    // True when confirmed; `value` then holds the text entered.
    virtual bool AskText(const QString& caption, const QString& prompt, QString& value) = 0;
    // The same for a secret: what is typed is not shown.
    virtual bool AskPassword(const QString& caption, const QString& prompt, QString& value)
    {
        return AskText(caption, prompt, value);
    }
    // The supervisor password prompt of the password gate: true only when an entry that `accepts` takes
    // was given. The desktop program's prompt has no buttons; elsewhere it is an ordinary password prompt.
    virtual bool AskGatePassword(const std::function<bool(const QString& entry)>& accepts)
    {
        QString entry;
        return AskPassword(QStringLiteral("Enter Password"), QStringLiteral("Enter Password:"), entry) &&
               accepts(entry);
    }
    virtual std::unique_ptr<TWaitWindow> OpenWaitWindow(const QString& text) = 0;
    // The main window's progress bar: `maximum` 0 resets it.
    virtual void Progress(int position, int maximum) {}
    // The busy cursor while a long statement runs.
    virtual void SetBusy(bool busy) {}
    virtual void Beep() {}
};

// The messenger of this run. There is always one: before anything installs its own, messages go to
// standard error and every question is unexpected.
TMessenger& Messenger();
// Installs `messenger` (not owned) until the returned guard goes; guards nest.
class TMessengerScope
{
public:
    explicit TMessengerScope(TMessenger& messenger);
    ~TMessengerScope();
    TMessengerScope(const TMessengerScope&) = delete;
    TMessengerScope& operator=(const TMessengerScope&) = delete;

private:
    TMessenger* m_previous;
};

// The three strengths of message, as every rule uses them.
void ShowMessageBox(const QString& text, TMessageKind kind = TMessageKind::Warning, bool abortAfter = false,
                    TAlignment alignment = TAlignment::Left);
[[noreturn]] void StopWithError(const QString& text, TMessageKind kind = TMessageKind::Error);
bool AskChoice(const QString& text, TMessageKind kind, const QString& buttons,
               TAlignment alignment = TAlignment::Left);
bool AskText(const QString& caption, const QString& prompt, QString& value);
bool AskPassword(const QString& caption, const QString& prompt, QString& value);

// Holds the wait window open for one scope.
class TWaitMessage
{
public:
    explicit TWaitMessage(const QString& text);
    void SetText(const QString& text);

private:
    std::unique_ptr<TWaitWindow> m_window;
};

// What happens to an error no operation handled. The data module installs the real handler; until
// then a refusal is shown as a warning and anything else as an error.
using TExceptionHandler = std::function<void(std::exception_ptr)>;
void SetApplicationExceptionHandler(TExceptionHandler handler);
void HandleApplicationException(std::exception_ptr error);

// Runs one user operation at an entry point. A silent abort ends it quietly; anything else goes to
// the application's handler. True when the operation ran to its end.
bool RunGuarded(const std::function<void()>& operation);
