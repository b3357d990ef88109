#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;

// One misspelt word of a full spelling check: change it, ignore it, add it, or stop the check.
class TSpellCheckDialog : public QDialog
{
    Q_OBJECT
public:
    struct TAnswer
    {
        enum TKind { Change, ChangeAll, Ignore, IgnoreAll, Add, Cancel };
        TKind Kind = Cancel;
        QString Replacement;
    };

    TSpellCheckDialog(const QString& word, const QStringList& suggestions, QWidget* parent = nullptr);
    TAnswer Answer() const { return m_answer; }

    static TAnswer Ask(QWidget* parent, const QString& word, const QStringList& suggestions);

private:
    void Finish(TAnswer::TKind kind);

    QLineEdit* m_replacement;
    QListWidget* m_suggestions;
    TAnswer m_answer;
};
