#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

// Small text helpers that screens, imports and claim files share.

// Names typed in capitals or in lower case made presentable: "JOHN O'NEILL-SMITH" becomes
// "John O'Neill-Smith", "MCDONALD" becomes "McDonald", and "THE BOY'S HAT" keeps its "s" small.
QString NameCase(const QString& text);
// "family, given" as the client list shows it: both parts stripped of leading blanks, joined by ", "
// and name-cased. A text without a comma is all given name: ", " followed by it.
QString TidyListName(const QString& text);

// Only the characters 0-9, A-Z and a-z, in order (safe in a file name on any system).
QString AlphanumericOnly(const QString& text);
// Only the digits 0-9, in order.
QString DigitsOnly(const QString& text);
// The text followed by as many `fill` as needed to reach `length`; unchanged when already that long.
QString PadRight(const QString& text, int length, QChar fill = u' ');
QString RemoveCharacter(const QString& text, QChar character);

// Splits at every `delimiter` (without regard to case). Each part is trimmed; parts between two
// delimiters are kept even when empty, a blank rest after the last delimiter is not. Returns the count.
int SplitText(const QString& text, QStringList& list, QChar delimiter);
// Cuts fixed-width fields: part i runs from positions[i] up to, not including, positions[i + 1]
// (0-based), trimmed; `count` parts need count + 1 positions. Parts whose end position is missing are
// left out, and positions past the end of the text give empty parts.
void SplitAtPositions(const QString& text, QStringList& list, const QVector<int>& positions, int count);
