#pragma once

#include <QString>
#include <QStringList>

class QFont;

// Message texts are written with "\r" for a line break (and "\r\r" for an empty line).
QString WithLineBreaks(const QString& text);

// What a message shows: its texts have always been written for labels that show accelerator characters
// ("Database && Analysis"), so "&&" is one "&". A message has no accelerator to mark, and a single "&"
// is kept: it is the data's own ("Smith & Jones").
QString WithoutAccelerators(const QString& text);

// The lines `text` occupies when wrapped within `width` pixels: at word boundaries where it can, inside
// a word (a long folder name) where it must, so that no line is wider than `width`.
QStringList WrapText(const QString& text, const QFont& font, int width);
