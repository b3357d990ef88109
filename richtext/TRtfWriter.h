#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QTextDocument;

// Writes a QTextDocument as RTF that WordPad, Word and our own reader open: 7-bit text, characters
// outside ASCII as \'xx (Windows-1252) or \uN, fonts, colours, lists, tables, PNG and JPEG pictures,
// fields, and the document's page size and margins.
class TRtfWriter
{
public:
    static QByteArray Write(const QTextDocument& document);

    // A note of plain text (a sentence the program writes, such as an analysis verdict) as RTF in one
    // font; line breaks become paragraphs.
    static QByteArray FromPlainText(QStringView text, const QString& fontFamily = QStringLiteral("Arial"),
                                    double pointSize = 10);

    // Text to be placed into RTF as it stands: backslashes and braces cannot open a group or a control
    // word, line breaks become \line, and characters outside ASCII are \uN whatever the RTF's code page.
    static QByteArray EscapeText(QStringView text);
    // Every occurrence of `placeholder` (exact case) in the RTF replaced by `value`, escaped.
    static QByteArray ReplacePlaceholder(QByteArrayView rtf, QByteArrayView placeholder, QStringView value);
};
