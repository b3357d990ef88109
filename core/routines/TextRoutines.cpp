/*
 * Text helpers that work character by character on QString. NameCase lowercases the text, then
 * raises the first letter of each word and the letter after "Mc"; TidyListName builds on it to
 * tidy "family, given" names. The filters keep only ASCII letters or digits, and the splitters cut
 * text at a delimiter or at fixed positions into a caller's list.
 */
#include "core/routines/TextRoutines.h"

#include <algorithm>

namespace {

// The characters after which NameCase starts a new word.
bool StartsWord(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'"':
    case u'\'':
    case u'(':
    case u'-':
    case u'.':
    case u'/':
        return true;
    default:
        return false;
    }
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsAsciiLetterOrDigit(QChar c)
{
    return IsAsciiDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

QString TrimmedLeft(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

} // namespace

QString NameCase(const QString& text)
{
    QString result = text.toLower();
    const qsizetype length = result.size();
    if (length == 0)
        return result;
    // The first character is raised whatever the text's length.
    result[0] = result.at(0).toUpper();
    // Left to right and in place: a capital set at i + 1 is what makes the "Mc" test at i + 1 see
    // "Mc" in "JOHN MCDONALD".
    for (qsizetype i = 0; i + 1 < length; ++i) {
        // A word needs three characters after its separator, so "A BO" and a trailing "'S" stay small.
        if (StartsWord(result.at(i)) && length - 1 - i >= 3) {
            // Traced on "THE BOY'S HAT": at the apostrophe the next two characters are "s" and a
            // space, so "s" stays small. In "O'NEILL" the apostrophe is followed by "ne", so "N"
            // is raised.
            const bool possessive =
                result.at(i) == u'\'' && result.at(i + 1) == u's' && result.at(i + 2) == u' ';
            if (!possessive)
                result[i + 1] = result.at(i + 1).toUpper();
        }
        // "MCDONALD" becomes "Mcdonald" after the first capital; at i = 0, "M" and "c" raise index
        // 2, giving "McDonald". The i + 2 check keeps a text ending in "Mc" in range.
        if (result.at(i) == u'M' && result.at(i + 1) == u'c' && i + 2 < length)
            result[i + 2] = result.at(i + 2).toUpper();
    }
    return result;
}

QString TidyListName(const QString& text)
{
    // Only the first comma splits, and later commas stay in the given name. Leading blanks are
    // removed and trailing ones kept, so "SMITH , JOHN" becomes "Smith , John".
    const qsizetype comma = text.indexOf(u',');
    const QString family = comma < 0 ? QString() : text.left(comma);
    const QString given = comma < 0 ? text : text.mid(comma + 1);
    return NameCase(TrimmedLeft(family) + QStringLiteral(", ") + TrimmedLeft(given));
}

QString AlphanumericOnly(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // Accented and other non-ASCII letters are dropped.
    for (QChar c : text) {
        if (IsAsciiLetterOrDigit(c))
            result.append(c);
    }
    return result;
}

QString DigitsOnly(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (IsAsciiDigit(c))
            result.append(c);
    }
    return result;
}

QString PadRight(const QString& text, int length, QChar fill)
{
    // A length at or below the text's size, including a negative one, returns the text unchanged.
    if (text.size() >= length)
        return text;
    return text + QString(length - text.size(), fill);
}

QString RemoveCharacter(const QString& text, QChar character)
{
    QString result = text;
    result.remove(character);
    return result;
}

int SplitText(const QString& text, QStringList& list, QChar delimiter)
{
    list.clear();
    // The comparison is case-folded, so a delimiter of 'x' also splits at 'X'.
    const QChar folded = delimiter.toCaseFolded();
    QString part;
    for (QChar c : text) {
        if (c.toCaseFolded() == folded) {
            list.append(part.trimmed());
            part.clear();
        } else {
            part.append(c);
        }
    }
    // "a,b," gives 2 parts, ",," gives two empty parts, and an empty text gives 0.
    const QString rest = part.trimmed();
    if (!rest.isEmpty())
        list.append(rest);
    return int(list.size());
}

void SplitAtPositions(const QString& text, QStringList& list, const QVector<int>& positions, int count)
{
    list.clear();
    // With fewer than two positions there are no parts; with none, the bound is -1 and the loop
    // never runs.
    const int parts = std::min<int>(count, int(positions.size()) - 1);
    for (int i = 0; i < parts; ++i) {
        const qsizetype start = std::clamp<qsizetype>(positions.at(i), 0, text.size());
        // The end is clamped to at least the start, so positions given in reverse give an empty
        // part rather than a negative length.
        const qsizetype end = std::clamp<qsizetype>(positions.at(i + 1), start, text.size());
        list.append(text.mid(start, end - start).trimmed());
    }
}
