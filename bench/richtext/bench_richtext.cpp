// A letter of about 1 MB of RTF — formatted paragraphs, tables and photographs — generated here, read
// into a document and written back. The target is under 100 ms each way.
#include "richtext/TRichTextFormat.h"
#include "richtext/TRtfReader.h"
#include "richtext/TRtfWriter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

// Builds a width by height picture of seeded noise and returns it encoded as JPEG at quality 85,
// so the same seed always gives the same bytes.
QByteArray Photograph(int width, int height, quint32 seed)
{
    // Noise, so that the JPEG keeps its size as a real photograph would.
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    // Red mixes the column with up to 59 of noise, green follows the row and blue is wholly
    // random; at x = 100 red is (300 + noise) % 256.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, qRgb((x * 3 + int(random.bounded(60))) % 256, (y * 2) % 256, int(random.bounded(256))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Writes 80 sections, each a bold heading with six plain sentences and italic coloured notes, a
// four-item list, an 8 by 5 table and, in sections 0, 6 and so on up to 78, one of 14 photographs.
void Letter(QTextDocument& document)
{
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(10);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat coloured = plain;
    coloured.setForeground(QColor(0x1F, 0x4E, 0x79));
    coloured.setFontItalic(true);
    const QString sentence = QStringLiteral("The client reports difficulty hearing in background noise and "
                                            "at family gatherings; caf\u00e9 visits are "
                                            "the hardest \u2014 \u201cI nod and smile\u201d. ");
    QTextBlockFormat body;
    body.setBottomMargin(8);
    body.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    for (int section = 0; section < 80; ++section) {
        cursor.insertBlock(body);
        cursor.insertText(QStringLiteral("Section %1. ").arg(section + 1), bold);
        for (int i = 0; i < 6; ++i) {
            cursor.insertText(sentence, plain);
            cursor.insertText(QStringLiteral("Noted on visit %1.").arg(i), coloured);
            cursor.insertText(QStringLiteral(" "), plain);
        }
        QTextListFormat list;
        // Odd sections get bullets and even sections numbers, so the writer meets both list kinds.
        list.setStyle(section % 2 ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
        cursor.insertBlock(body);
        QTextList* items = cursor.createList(list);
        for (int i = 0; i < 4; ++i) {
            // The first item is the block createList made into the list; each later block joins it
            // through add.
            if (i > 0) {
                cursor.insertBlock(body);
                items->add(cursor.block());
            }
            cursor.insertText(
                QStringLiteral("Recommendation %1: wear the aids daily and review in six weeks.").arg(i + 1),
                plain);
        }
        // A block with a plain format ends the list before the table begins.
        cursor.insertBlock(QTextBlockFormat());
        QTextTableFormat tableFormat;
        tableFormat.setBorder(1);
        tableFormat.setCellPadding(4);
        tableFormat.setHeaderRowCount(1);
        QTextTable* table = cursor.insertTable(8, 5, tableFormat);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c) {
                QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
                // The header row gives 250 << c, from 250 Hz to 4000 Hz; other cells give 5 * ((r
                // * 7 + c * 3) % 20), so r = 1, c = 2 gives 65 dB.
                cell.insertText(r == 0 ? QStringLiteral("%1 Hz").arg(250 << c)
                                       : QStringLiteral("%1 dB").arg(5 * ((r * 7 + c * 3) % 20)),
                                r == 0 ? bold : plain);
            }
        // insertTable leaves the cursor in the first cell, so it is moved past the table before
        // the next section.
        cursor.movePosition(QTextCursor::End);
        if (section % 6 == 0) {
            QTextImageFormat picture;
            // The picture is shown at 320 by 240, twice its 160 by 120 pixels.
            picture.setName(TRichTextFormat::AddImage(document, Photograph(160, 120, quint32(section))));
            picture.setWidth(320);
            picture.setHeight(240);
            cursor.insertImage(picture);
        }
    }
}

// The letter is generated and written once, on first use, and both benchmarks share it, so none of
// that work falls inside their timed loops.
const QByteArray& LetterRtf()
{
    static const QByteArray rtf = [] {
        QTextDocument document;
        Letter(document);
        return TRtfWriter::Write(document);
    }();
    return rtf;
}

void ReadLetter(benchmark::State& state)
{
    const QByteArray& rtf = LetterRtf();
    for (auto _ : state) {
        QTextDocument document;
        TRtfReader::Read(rtf, document);
        // Using the block count keeps the read from being optimised away.
        benchmark::DoNotOptimize(document.blockCount());
    }
    // Bytes processed over the run gives the reported throughput in bytes per second.
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.counters["rtf_bytes"] = double(rtf.size());
}

void WriteLetter(benchmark::State& state)
{
    QTextDocument document;
    // The document written is the one the reader made, so writing is timed on what reading
    // produces.
    TRtfReader::Read(LetterRtf(), document);
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray rtf = TRtfWriter::Write(document);
        size = rtf.size();
        benchmark::DoNotOptimize(rtf.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["rtf_bytes"] = double(size);
}

} // namespace

BENCHMARK(ReadLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteLetter)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Without a display the offscreen platform is used, unless the caller chose one;
    // QGuiApplication must exist before images and fonts are used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
