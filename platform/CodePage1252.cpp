#include "platform/CodePage1252.h"

#include <array>

namespace {

// 0x80..0x9F. The five bytes Windows leaves undefined (81, 8D, 8F, 90, 9D) map to the control characters
// of the same number, as Windows itself does, so that every byte survives a round trip.
constexpr std::array<char16_t, 32> HighControlBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int ByteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < int(HighControlBlock.size()); ++i) {
        if (HighControlBlock[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QString TCodePage1252::Decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(HighControlBlock[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray TCodePage1252::Encode(QStringView text, bool* lossless)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool exact = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int b = ByteFor(c);
        if (b < 0) {
            exact = false;
            // A surrogate pair is one character: one replacement, not two.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            bytes.append('?');
        } else {
            bytes.append(char(b));
        }
    }
    if (lossless)
        *lossless = exact;
    return bytes;
}

bool TCodePage1252::CanEncode(QStringView text)
{
    for (QChar c : text) {
        if (ByteFor(c.unicode()) < 0)
            return false;
    }
    return true;
}
