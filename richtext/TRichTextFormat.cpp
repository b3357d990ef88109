#include "richtext/TRichTextFormat.h"

#include <QCryptographicHash>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>

int TRichTextFormat::TwipsFromPixels(double pixels)
{
    const double twips = std::round(pixels * TwipsPerPixel);
    // Layout values come from documents of any origin; keep them where a twip count can hold them.
    return int(std::clamp(twips, -1.0e9, 1.0e9));
}

QString TRichTextFormat::ImageName(const QByteArray& bytes)
{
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
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

bool TRichTextFormat::IsJpeg(const QByteArray& bytes)
{
    return bytes.size() > 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}
