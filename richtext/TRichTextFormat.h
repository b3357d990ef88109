#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QColor>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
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

    // What an RTF holds that the editor cannot show is kept rather than lost: a letter template opened and
    // saved keeps its letterhead. Footnotes, text boxes and metafile pictures stay in the text as a frame
    // (an image format) carrying their RTF group, which the writer gives back unchanged; headers and
    // footers are kept with the document.
    static constexpr int KeptRtf = QTextFormat::UserProperty + 0x5102;
    // A light frame of the given size that stands where kept content is (PNG).
    static QByteArray KeptPlaceholder(QSize size);
    static QByteArrayList PageGroups(const QTextDocument& document);
    static void SetPageGroups(QTextDocument& document, const QByteArrayList& groups);
    // What the reader met and could not keep ("comments or drawing objects", "embedded objects"). Saving
    // leaves them out; the user is told first (LossWarning).
    // The font and colour tables of the RTF that kept groups came from: the groups name fonts and colours
    // by number, so the writer gives those numbers the same fonts and colours again.
    static QMap<int, QString> KeptFonts(const QTextDocument& document);
    static QList<QColor> KeptColours(const QTextDocument& document);
    static void SetKeptTables(QTextDocument& document, const QMap<int, QString>& fonts,
                              const QList<QColor>& colours);
    static QStringList LostContent(const QTextDocument& document);
    static void SetLostContent(QTextDocument& document, const QStringList& lost);
    // The question put before a text that lost something is saved: true from AskChoice means save.
    static QString LossWarning(const QStringList& lost);
    static bool IsJpeg(const QByteArray& bytes);
};
