#pragma once

#include <QString>
#include <QStringList>

class QFont;

// Message texts are written with "\r" for a line break (and "\r\r" for an empty line).
QString WithLineBreaks(const QString& text);

// What a label that shows accelerator characters displays: "&&" is one "&", a single "&" marks the next
// character and is not shown. Messages have always been written for such labels ("Database && Analysis").
QString WithoutAccelerators(const QString& text);

// The lines `text` occupies when wrapped within `width` pixels: at word boundaries where it can, inside
// a word (a long folder name) where it must, so that no line is wider than `width`.
QStringList WrapText(const QString& text, const QFont& font, int width);
