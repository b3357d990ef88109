/*
 * Reversibly scrambles text as Windows-1252 bytes and writes the result as uppercase hexadecimal.
 * Each byte is XORed with the high byte of a 16-bit running value, which starts at the key and
 * grows by each scrambled byte. Unscrambling adds the same stored bytes, so both sides keep the
 * same running value.
 */
#include "core/settings/Scramble.h"

#include "platform/CodePage1252.h"

#include <QByteArray>

namespace {

bool IsHex(const QString& text)
{
    if (text.size() % 2 != 0)
        return false;
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

QString ScrambleText(const QString& text, quint16 key)
{
    const QByteArray plain = TCodePage1252::Encode(text);
    QByteArray scrambled(plain.size(), Qt::Uninitialized);
    quint16 running = key;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // With key 0x1234 the first byte is XORed with 0x12, and the output byte is then added to
        // running, wrapping at 65536.
        const auto out = quint8(quint8(plain[i]) ^ quint8(running >> 8));
        scrambled[i] = char(out);
        running = quint16(running + out);
    }
    return QString::fromLatin1(scrambled.toHex().toUpper());
}

QString UnscrambleText(const QString& text, quint16 key)
{
    // An even-length hexadecimal string is read as hex; anything else is taken as the raw 8-bit
    // form. An empty text is treated as hex and gives an empty result.
    const QByteArray scrambled =
        IsHex(text) ? QByteArray::fromHex(text.toLatin1()) : TCodePage1252::Encode(text);
    QByteArray plain(scrambled.size(), Qt::Uninitialized);
    quint16 running = key;
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const auto stored = quint8(scrambled[i]);
        plain[i] = char(stored ^ quint8(running >> 8));
        // The stored (scrambled) byte is added, matching what ScrambleText added.
        running = quint16(running + stored);
    }
    return TCodePage1252::Decode(plain);
}
