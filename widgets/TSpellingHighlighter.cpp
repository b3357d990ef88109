/*
 * Marks misspelt words as Qt highlights each block: Words splits the block's text, and each span
 * the checker rejects gets the red wavy underline. SetChecker swaps the checker and rehighlights
 * the whole document, so the old marks are redone.
 */
#include "widgets/TSpellingHighlighter.h"

#include "widgets/TSpellChecker.h"

TSpellingHighlighter::TSpellingHighlighter(QTextDocument* document, TSpellChecker* checker)
    : QSyntaxHighlighter(document), m_checker(checker)
{
    m_misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_misspelt.setUnderlineColor(Qt::red);
}

void TSpellingHighlighter::SetChecker(TSpellChecker* checker)
{
    m_checker = checker;
    rehighlight();
}

void TSpellingHighlighter::highlightBlock(const QString& text)
{
    // With no usable checker the block is left unformatted, so no marks are shown.
    if (!m_checker || !m_checker->IsValid())
        return;
    for (const TSpellChecker::TWord& word : TSpellChecker::Words(text)) {
        if (!m_checker->IsCorrect(text.mid(word.Start, word.Length)))
            setFormat(int(word.Start), int(word.Length), m_misspelt);
    }
}
