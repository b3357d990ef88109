#pragma once

#include "core/messages/TMessenger.h"

#include <QList>
#include <QQueue>
#include <QVariant>
#include <functional>

// A messenger that reads its answers from a script: for tests and the command line. It records
// every text it was given, and a question with no answer left is a fault (EUnexpectedQuestion).
class TScriptedMessenger : public TMessenger
{
public:
    enum class TWhat { Message, Choice, Text, Wait };
    struct TRecord
    {
        TWhat What;
        QString Text;
        TMessageKind Kind = TMessageKind::Plain;
        QString Buttons; // choices: "first;second"; text prompts: the caption
        QVariant Answer; // what was answered
    };

    // Answers, in order: a bool for AskChoice (true = first button), a QString for AskText (a null
    // QVariant cancels the prompt).
    void Answer(const QVariant& answer) { m_answers.enqueue(answer); }
    // Answers a choice by the caption of the button to press ("&Yes").
    void Press(const QString& caption) { m_answers.enqueue(QVariant(caption)); }

    const QList<TRecord>& Records() const { return m_records; }
    QStringList Texts() const;
    void Clear() { m_records.clear(); }
    int PendingAnswers() const { return int(m_answers.size()); }

    // Every record is also passed here as it happens (the command line prints messages).
    void SetEcho(std::function<void(const TRecord&)> echo) { m_echo = std::move(echo); }

    void ShowMessageBox(const QString& text, TMessageKind kind, TAlignment alignment) override;
    bool AskChoice(const QString& text, TMessageKind kind, const QString& buttons,
                   TAlignment alignment) override;
    bool AskText(const QString& caption, const QString& prompt, QString& value) override;
    std::unique_ptr<TWaitWindow> OpenWaitWindow(const QString& text) override;

private:
    void Add(TRecord record);

    QQueue<QVariant> m_answers;
    QList<TRecord> m_records;
    std::function<void(const TRecord&)> m_echo;
};
