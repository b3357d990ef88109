#pragma once

#include <QSyntaxHighlighter>

class TSpellChecker;

// Live spelling: misspelt words get the wavy red underline while the text is being edited. The marks
// belong to the layout, not to the text, so they are never saved.
class TSpellingHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    TSpellingHighlighter(QTextDocument* document, TSpellChecker* checker);

    void SetChecker(TSpellChecker* checker);
    TSpellChecker* Checker() const { return m_checker; }

protected:
    void highlightBlock(const QString& text) override;

private:
    TSpellChecker* m_checker;
    QTextCharFormat m_misspelt;
};
