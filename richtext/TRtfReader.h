#pragma once

#include <QByteArrayView>

class QTextCursor;
class QTextDocument;

// Reads RTF as word processors write it (WordPad, Word and our own writer) into a QTextDocument:
// fonts, colours, character and paragraph formats, lists, tables, PNG and JPEG pictures, fields by
// their result, and the page size and margins (kept as the document's TPageSetup). What a letter or
// note does not use — headers and footers, footnotes, drawing objects, other picture kinds — is left out.
class TRtfReader
{
public:
    // Replaces the document's content. Text that is not RTF, or is cut short, throws ERtfError and
    // leaves the document as it was.
    static void Read(QByteArrayView rtf, QTextDocument& document);
    // Inserts the RTF's content at the cursor (a template into a note); the document's page set-up
    // stays as it is.
    static void Insert(QByteArrayView rtf, QTextCursor& cursor);
    // True when the text begins as RTF does; stored notes from before rich text are plain text.
    static bool LooksLikeRtf(QByteArrayView data);
};
