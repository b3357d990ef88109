/*
 * Shared helpers for the RTF reader, the RTF writer and the editor: conversion between pixels and
 * twips, image resources named by their content, checks of picture bytes, a placeholder frame for
 * kept RTF, and dynamic properties on the QTextDocument that carry page groups, lost content and
 * kept font and colour tables. Each setter removes its property when given an empty list, so the
 * matching getter then returns an empty list.
 */
#include "richtext/TRichTextFormat.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>

int TRichTextFormat::TwipsFromPixels(double pixels)
{
    // The value is rounded before it is clamped. Example: 1.5 px is 22.5 twips, and std::round
    // rounds halves away from zero, so it is stored as 23.
    const double twips = std::round(pixels * TwipsPerPixel);
    // Layout values come from documents of any origin; keep them where a twip count can hold them.
    return int(std::clamp(twips, -1.0e9, 1.0e9));
}

QString TRichTextFormat::ImageName(const QByteArray& bytes)
{
    // Named by the SHA-1 of the bytes, so equal bytes always give equal names. AddImage therefore
    // stores a repeated picture under one resource key.
    return QStringLiteral("rtfimage:") +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString TRichTextFormat::AddImage(QTextDocument& document, const QByteArray& bytes)
{
    const QString name = ImageName(bytes);
    document.addResource(QTextDocument::ImageResource, QUrl(name), bytes);
    return name;
}

bool TRichTextFormat::IsPng(const QByteArray& bytes)
{
    // The eight-byte signature that every PNG file begins with.
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

bool TRichTextFormat::IsJpeg(const QByteArray& bytes)
{
    // Only the JPEG start-of-image marker and the first byte of the marker after it are checked.
    // The size test keeps the indexing inside the array and asks for at least four bytes.
    return bytes.size() > 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

namespace {
// Names of the dynamic properties on the QTextDocument. The writer and the editor reach them only
// through the getters and setters below.
const char* const PageGroupsProperty = "quenvarRtfPageGroups";
const char* const LostContentProperty = "quenvarRtfLostContent";
const char* const KeptFontsProperty = "quenvarRtfKeptFonts";
const char* const KeptColoursProperty = "quenvarRtfKeptColours";
} // namespace

QByteArray TRichTextFormat::KeptPlaceholder(QSize size)
{
    // Drawn pixel by pixel: the reader also runs where there is no GUI (the command line), and QPainter
    // on fonts needs one.
    const QSize bounded = size.expandedTo(QSize(4, 4)).boundedTo(QSize(2000, 2000));
    QImage image(bounded, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    const QRgb edge = qRgb(0x90, 0x90, 0x90);
    for (int x = 0; x < image.width(); ++x) {
        image.setPixel(x, 0, edge);
        image.setPixel(x, image.height() - 1, edge);
    }
    for (int y = 0; y < image.height(); ++y) {
        image.setPixel(0, y, edge);
        image.setPixel(image.width() - 1, y, edge);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Returned as PNG bytes. Callers name them with ImageName, so frames of equal size share one
    // resource.
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArrayList TRichTextFormat::PageGroups(const QTextDocument& document)
{
    return document.property(PageGroupsProperty).value<QByteArrayList>();
}

void TRichTextFormat::SetPageGroups(QTextDocument& document, const QByteArrayList& groups)
{
    // An empty list removes the property rather than storing an empty one, so the property exists
    // only when there is something to give back.
    document.setProperty(PageGroupsProperty, groups.isEmpty() ? QVariant() : QVariant::fromValue(groups));
}

QStringList TRichTextFormat::LostContent(const QTextDocument& document)
{
    return document.property(LostContentProperty).toStringList();
}

void TRichTextFormat::SetLostContent(QTextDocument& document, const QStringList& lost)
{
    document.setProperty(LostContentProperty, lost.isEmpty() ? QVariant() : QVariant(lost));
}

QString TRichTextFormat::LossWarning(const QStringList& lost)
{
    // Example: with lost = {"comments or drawing objects", "embedded objects"} the question begins
    // "This text holds comments or drawing objects and embedded objects that cannot be kept."
    return QStringLiteral("This text holds %1 that cannot be kept.\r\rSave it without them?")
        .arg(lost.join(QStringLiteral(" and ")));
}

QMap<int, QString> TRichTextFormat::KeptFonts(const QTextDocument& document)
{
    return document.property(KeptFontsProperty).value<QMap<int, QString>>();
}

QList<QColor> TRichTextFormat::KeptColours(const QTextDocument& document)
{
    return document.property(KeptColoursProperty).value<QList<QColor>>();
}

void TRichTextFormat::SetKeptTables(QTextDocument& document, const QMap<int, QString>& fonts,
                                    const QList<QColor>& colours)
{
    document.setProperty(KeptFontsProperty, fonts.isEmpty() ? QVariant() : QVariant::fromValue(fonts));
    document.setProperty(KeptColoursProperty, colours.isEmpty() ? QVariant() : QVariant::fromValue(colours));
}
