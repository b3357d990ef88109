#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Settings files, the settings image and the files other programs exchange with us are 8-bit text in
// Windows-1252. It differs from Latin-1 in 0x80..0x9F, which is where the euro sign, the typographic
// quotes and dashes live, so Latin-1 would silently corrupt them.
class TCodePage1252
{
public:
    static QString Decode(QByteArrayView bytes);
    // Characters the code page cannot hold become '?'; lossless (when given) tells whether that happened.
    static QByteArray Encode(QStringView text, bool* lossless = nullptr);
    static bool CanEncode(QStringView text);
};
