// Any bytes at all: the reader reads them or refuses them with ERtfError, never crashes, hangs or
// leaks; what it read writes as 7-bit RTF that it reads again.
#include "richtext/ERtfError.h"
#include "richtext/TRtfReader.h"
#include "richtext/TRtfWriter.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument document;
    try {
        TRtfReader::Read(input, document);
    } catch (const ERtfError&) {
        return 0;
    }
    const QByteArray rtf = TRtfWriter::Write(document);
    for (char c : rtf) {
        if (uchar(c) >= 0x80) {
            std::fprintf(stderr, "the writer wrote a byte outside ASCII\n");
            std::abort();
        }
    }
    QTextDocument again;
    try {
        TRtfReader::Read(rtf, again);
        // The same text inserted into another document, as a template goes into a note.
        QTextCursor cursor(&again);
        cursor.movePosition(QTextCursor::End);
        TRtfReader::Insert(rtf, cursor);
    } catch (const ERtfError& error) {
        std::fprintf(stderr, "the reader refused what the writer wrote: %s\n", error.what());
        std::abort();
    }
    return 0;
}
