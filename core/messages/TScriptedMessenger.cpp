/*
 * Records every message, question and wait text in order, and answers questions from a queue
 * filled in advance, throwing when a question finds it empty. Add is where each record is appended
 * and echoed.
 */
#include "core/messages/TScriptedMessenger.h"

QStringList TScriptedMessenger::Texts() const
{
    QStringList texts;
    for (const TRecord& record : m_records)
        texts << record.Text;
    return texts;
}

void TScriptedMessenger::Add(TRecord record)
{
    m_records << record;
    // The echo gets the stored record, after it has been appended.
    if (m_echo)
        m_echo(m_records.constLast());
}

void TScriptedMessenger::ShowMessageBox(const QString& text, TMessageKind kind, TAlignment)
{
    Add({TWhat::Message, text, kind, {}, {}});
}

bool TScriptedMessenger::AskChoice(const QString& text, TMessageKind kind, const QString& buttons, TAlignment)
{
    if (m_answers.isEmpty())
        throw EUnexpectedQuestion(text);
    const QVariant answer = m_answers.dequeue();
    bool first;
    // A string answer is a button caption, matched exactly: Press("&No") with buttons "&Yes;&No"
    // finds index 1, so false.
    if (answer.typeId() == QMetaType::QString) {
        const QStringList captions = buttons.split(u';');
        const int index = int(captions.indexOf(answer.toString()));
        if (index < 0)
            throw EUnexpectedQuestion(text + " (no button " + answer.toString() + " among " + buttons + ")");
        first = index == 0;
    } else {
        // Any other answer is read as a bool.
        first = answer.toBool();
    }
    Add({TWhat::Choice, text, kind, buttons, first});
    return first;
}

bool TScriptedMessenger::AskText(const QString& caption, const QString& prompt, QString& value)
{
    if (m_answers.isEmpty())
        throw EUnexpectedQuestion(prompt);
    const QVariant answer = m_answers.dequeue();
    // The raw answer is recorded, a null one for a cancel included; Buttons holds the caption.
    Add({TWhat::Text, prompt, TMessageKind::Question, caption, answer});
    // A null answer cancels and leaves `value` as it was.
    if (answer.isNull())
        return false;
    value = answer.toString();
    return true;
}

std::unique_ptr<TWaitWindow> TScriptedMessenger::OpenWaitWindow(const QString& text)
{
    struct TRecordedWait : TWaitWindow
    {
        // A plain pointer back to the messenger; the window must not outlive it.
        TScriptedMessenger* Owner;
        void SetText(const QString& text) override
        {
            Owner->Add({TWhat::Wait, text, TMessageKind::Plain, {}, {}});
        }
    };
    // Opening records one Wait entry, and each later SetText another.
    Add({TWhat::Wait, text, TMessageKind::Plain, {}, {}});
    auto window = std::make_unique<TRecordedWait>();
    window->Owner = this;
    return window;
}
