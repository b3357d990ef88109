/*
 * Date entry that also takes typed words. TDateEdit is a plain line edit whose text is read back
 * through ParseDateText. TDateBox keeps QDateEdit's section editing and calendar, but lets a
 * letter replace the whole date with a word. Its keyPressEvent, validate and dateTimeFromText all
 * use IsWord to tell whether the text is currently a word rather than a date.
 */
#include "widgets/TDateEdit.h"

#include "core/data/TColumnFilter.h"

#include <QKeyEvent>
#include <algorithm>
#include <QLineEdit>

namespace {

// The words validate accepts; input is lowered before it is matched against them.
const QStringList DateWords = {QStringLiteral("now"), QStringLiteral("today")};

// Text of letters only: a word typed in place of the date.
bool IsWord(const QString& text)
{
    const QString t = text.trimmed();
    // Trimmed and letters only: " now " and "Today" count, "n0w" and empty text do not.
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    setToolTip(QStringLiteral("A date as dd/mm/yyyy, or \"now\" for today"));
}

void TDateEdit::SetDate(const QDate& date)
{
    setText(Text(date));
}

bool TDateEdit::ReadDate(QDate& date) const
{
    const QString t = text().trimmed();
    // Empty text is a valid "no date", so clearing the box is not refused.
    if (t.isEmpty()) {
        date = QDate();
        return true;
    }
    date = ParseDateText(t);
    return date.isValid();
}

TDateBox::TDateBox(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    setToolTip(QStringLiteral("A date, or \"now\" for today"));
}

void TDateBox::keyPressEvent(QKeyEvent* event)
{
    const bool letter = !event->text().isEmpty() && event->text().at(0).isLetter();
    // Keys that are not letters, and any key while the text is already a word, go straight to the
    // base.
    if (!letter || IsWord(lineEdit()->text()))
        return QDateEdit::keyPressEvent(event);
    // A part of the date that is a name (a month's) takes its letters; a letter no part takes begins a word
    // in place of the whole date.
    const QString before = lineEdit()->text();
    QDateEdit::keyPressEvent(event);
    if (lineEdit()->text() != before)
        return;
    // No section took the letter (a numeric day section, say), so everything is selected and the
    // key sent again: the letter replaces the whole date and begins a word.
    lineEdit()->selectAll();
    QDateEdit::keyPressEvent(event);
}

QValidator::State TDateBox::validate(QString& input, int& pos) const
{
    if (!IsWord(input))
        return QDateEdit::validate(input, pos);
    const QString word = input.trimmed().toLower();
    if (DateWords.contains(word))
        return QValidator::Acceptable;
    // A beginning of a word, such as "to", stays Intermediate so typing can go on; "tox" is
    // Invalid.
    for (const QString& known : DateWords)
        if (known.startsWith(word))
            return QValidator::Intermediate;
    return QValidator::Invalid;
}

QDateTime TDateBox::dateTimeFromText(const QString& text) const
{
    if (IsWord(text)) {
        const QDate date = ParseDateText(text);
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    return QDateEdit::dateTimeFromText(text);
}
