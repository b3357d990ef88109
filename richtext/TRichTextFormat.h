#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>

class QTextDocument;

// What the RTF reader, the RTF writer and the editor agree on beyond Qt's own formats.
class TRichTextFormat
{
public:
    // A document's layout unit is the pixel at 96 dpi; RTF measures in twips, 1/1440 of an inch.
    static constexpr double TwipsPerPixel = 15.0;
    static double PixelsFromTwips(int twips) { return twips / TwipsPerPixel; }
    static int TwipsFromPixels(double pixels);

    // The instruction of a field ("MERGEFIELD TITLE_NAME", "HYPERLINK \"…\"") kept on the text that shows
    // its result, so that saving writes the field back and not only the result it last had.
    static constexpr int FieldInstruction = QTextFormat::UserProperty + 0x5101;

    // Pictures are kept as the bytes they came in (PNG or JPEG), so that saving does not re-encode a
    // photograph. Adds them to the document and returns the name for a QTextImageFormat; equal pictures
    // share one name.
    static QString AddImage(QTextDocument& document, const QByteArray& bytes);
    static QString ImageName(const QByteArray& bytes);
    static bool IsPng(const QByteArray& bytes);
    static bool IsJpeg(const QByteArray& bytes);
};
