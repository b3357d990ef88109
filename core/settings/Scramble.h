#pragma once

#include <QString>

// The reversible scramble older installations stored passwords with. It hides nothing from anyone who
// has the program, so it is only read from old settings, never used to keep a new secret. The scrambled
// bytes are written as hexadecimal: raw they may be a line break or "=" and break the settings line.
QString ScrambleText(const QString& text, quint16 key);
// Takes the hexadecimal form, or the raw 8-bit form older installations wrote.
QString UnscrambleText(const QString& text, quint16 key);
