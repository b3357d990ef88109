/*
 * Keeps the run's current messenger in a global pointer and sends every free message function
 * through it, falling back to a standard-error messenger that throws on any question.
 * TMessengerScope swaps that pointer in and puts the previous one back when it goes, so scopes
 * nest when they end in reverse order. Errors from a user operation travel from RunGuarded to
 * HandleApplicationException, which ends a silent abort quietly and passes anything else to the
 * installed handler, or to DefaultHandler when none is set.
 */
#include "core/messages/TMessenger.h"

#include <QTextStream>
#include <cstdio>

namespace {

// Before a program installs its own: messages go to standard error, questions are faults.
class TStderrMessenger : public TMessenger
{
public:
    void ShowMessageBox(const QString& text, TMessageKind, TAlignment) override
    {
        QTextStream err(stderr);
        // Carriage returns become line breaks, so "a\rb" prints as two lines.
        err << QString(text).replace(u'\r', u'\n') << '\n';
    }
    bool AskChoice(const QString& text, TMessageKind, const QString&, TAlignment) override
    {
        throw EUnexpectedQuestion(text);
    }
    bool AskText(const QString&, const QString& prompt, QString&) override
    {
        throw EUnexpectedQuestion(prompt);
    }
    std::unique_ptr<TWaitWindow> OpenWaitWindow(const QString&) override
    {
        struct TNone : TWaitWindow
        {
            void SetText(const QString&) override {}
        };
        return std::make_unique<TNone>();
    }
};

// Null until a TMessengerScope installs a messenger; Messenger() then answers with the fallback.
TMessenger* g_messenger = nullptr;
TExceptionHandler g_handler;

// A refusal is shown through Text(), its QString, rather than the std::string its what() holds;
// other standard exceptions are shown as errors.
void DefaultHandler(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ESilentAbort&) {
    } catch (const ERefusal& refusal) {
        Messenger().ShowMessageBox(refusal.Text(), TMessageKind::Warning, TAlignment::Left);
    } catch (const std::exception& other) {
        Messenger().ShowMessageBox(QString::fromStdString(other.what()), TMessageKind::Error,
                                   TAlignment::Left);
    }
}

} // namespace

TMessenger& Messenger()
{
    // Built on first use.
    static TStderrMessenger fallback;
    return g_messenger ? *g_messenger : fallback;
}

TMessengerScope::TMessengerScope(TMessenger& messenger) : m_previous(g_messenger)
{
    // The previous messenger is saved in the initializer first, so the destructor can restore it.
    g_messenger = &messenger;
}

TMessengerScope::~TMessengerScope()
{
    g_messenger = m_previous;
}

void ShowMessageBox(const QString& text, TMessageKind kind, bool abortAfter, TAlignment alignment)
{
    Messenger().ShowMessageBox(text, kind, alignment);
    // The box is shown before the throw, so a RunGuarded caller ends quietly after the user has
    // seen it.
    if (abortAfter)
        throw ESilentAbort();
}

void StopWithError(const QString& text, TMessageKind kind)
{
    Messenger().ShowMessageBox(text, kind, TAlignment::Left);
    throw ESilentAbort();
}

bool AskChoice(const QString& text, TMessageKind kind, const QString& buttons, TAlignment alignment)
{
    return Messenger().AskChoice(text, kind, buttons, alignment);
}

bool AskText(const QString& caption, const QString& prompt, QString& value)
{
    return Messenger().AskText(caption, prompt, value);
}

bool AskPassword(const QString& caption, const QString& prompt, QString& value)
{
    return Messenger().AskPassword(caption, prompt, value);
}

TWaitMessage::TWaitMessage(const QString& text) : m_window(Messenger().OpenWaitWindow(text)) {}

void TWaitMessage::SetText(const QString& text)
{
    // A messenger may return no window; text changes are then dropped.
    if (m_window)
        m_window->SetText(text);
}

void SetApplicationExceptionHandler(TExceptionHandler handler)
{
    g_handler = std::move(handler);
}

void HandleApplicationException(std::exception_ptr error)
{
    // Rethrown only to test for a silent abort; any other type is caught here and passed on whole.
    try {
        std::rethrow_exception(error);
    } catch (const ESilentAbort&) {
        return; // its message has been shown
    } catch (...) {
    }
    if (g_handler)
        g_handler(error);
    else
        DefaultHandler(error);
}

// Returns false both for a silent abort and for an error the handler dealt with.
bool RunGuarded(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const ESilentAbort&) {
        return false;
    } catch (...) {
        HandleApplicationException(std::current_exception());
        return false;
    }
}
