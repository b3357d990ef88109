/*
 * Tests the RTF writer by writing documents, reading the output back with the RTF reader and
 * checking what survives. The round trip compares document signatures, then requires that a second
 * write of the copy gives identical bytes. Other tests check escapes for non-ASCII characters,
 * picture export, the default page setup, safe substitution of template placeholders, and the
 * exact bytes of a plain-text note. Fixtures come either from RTF or HTML files under the test
 * data directory or from documents built in code.
 */
#include "TDocumentSignature.h"
#include "richtext/TPageSetup.h"
#include "richtext/TRichTextFormat.h"
#include "richtext/TRtfReader.h"
#include "richtext/TRtfWriter.h"
#include "tests/support/TestData.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

// Reads a fixture from the "rtf/" subfolder of the test data directory.
QByteArray Golden(const QString& name)
{
    return TestDataFile(QStringLiteral("rtf/") + name);
}

// Encodes a solid-colour image as PNG bytes, so picture tests can hand real image data to
// TRichTextFormat::AddImage.
QByteArray Png(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TstRtfWriter : public QObject
{
    Q_OBJECT

private slots:
    // The values "html" and "built" are not file names; roundTrip branches on them to load
    // letter.html or build a document in code. Every other value is an RTF fixture for TRtfReader.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("WordPad") << QStringLiteral("wordpad.rtf");
        QTest::newRow("Word") << QStringLiteral("word.rtf");
        QTest::newRow("features") << QStringLiteral("features.rtf");
        QTest::newRow("letter from the editor") << QStringLiteral("html");
        QTest::newRow("pictures, tabs and page") << QStringLiteral("built");
    }

    // Written and read again, a document says the same; written again, the RTF is the same.
    void roundTrip()
    {
        QFETCH(QString, source);
        QTextDocument original;
        if (source == QLatin1String("html")) {
            // A letter as the editor makes it: every kind of format the writer has to carry.
            original.setHtml(QString::fromUtf8(Golden(QStringLiteral("letter.html"))));
        } else if (source == QLatin1String("built")) {
            QTextCursor cursor(&original);
            QTextBlockFormat block;
            // Centre and right tabs plus a fixed line height give the writer block properties that
            // the RTF fixtures may not exercise.
            block.setTabPositions({QTextOption::Tab(300, QTextOption::CenterTab),
                                   QTextOption::Tab(600, QTextOption::RightTab)});
            block.setLineHeight(20, QTextBlockFormat::FixedHeight);
            cursor.setBlockFormat(block);
            QTextCharFormat text;
            text.setFontFamilies({QStringLiteral("Arial")});
            text.setFontPointSize(10);
            cursor.insertText(QStringLiteral("Left\tCentre\tRight "), text);
            QTextImageFormat picture;
            picture.setName(TRichTextFormat::AddImage(original, Png(40, 20, Qt::blue)));
            // With no width or height set, the picture is inserted at its own size.
            cursor.insertImage(picture); // at its own size
            picture.setName(TRichTextFormat::AddImage(original, Png(30, 30, Qt::red)));
            picture.setWidth(60);
            picture.setHeight(45);
            cursor.insertImage(picture);
            // Inserting the same named resource twice checks that a repeated picture still
            // round-trips and that the rewrite stays byte-identical.
            cursor.insertImage(picture); // the same picture twice
            QTextBlockFormat indented;
            indented.setIndent(2);
            indented.setLineHeight(18, QTextBlockFormat::MinimumHeight);
            indented.setBackground(QColor(0xEE, 0xEE, 0xEE));
            cursor.insertBlock(indented);
            cursor.insertText(QStringLiteral("indented two steps"), text);
            TPageSetup page;
            page.PaperWidth = 15840;
            page.PaperHeight = 12240;
            page.Landscape = true;
            page.MarginLeft = 500;
            // A landscape page with non-default paper and a left margin makes the writer emit page
            // setup other than the defaults.
            page.StoreIn(original);
        } else {
            TRtfReader::Read(Golden(source), original);
        }

        // The byte check below requires the writer to escape every character outside 7-bit ASCII.
        const QByteArray rtf = TRtfWriter::Write(original);
        for (char c : rtf)
            QVERIFY2(uchar(c) < 0x80, "the writer writes 7-bit RTF");
        QTextDocument copy;
        TRtfReader::Read(rtf, copy);
        // A matching signature shows the reader recovered the written formats. The second write
        // proves the output is stable, so writing is a fixed point after one round trip.
        QCOMPARE(TDocumentSignature::Of(copy), TDocumentSignature::Of(original));
        QCOMPARE(TRtfWriter::Write(copy), rtf);
    }

    void charactersOutsideAscii()
    {
        // Mixes characters that Windows-1252 can hold with ones it cannot, including one outside
        // the Basic Multilingual Plane.
        const QString text = QStringLiteral(
            "Ren\u00e9e \u00a3120 \u2014 \u201cquoted\u201d \u2019 \u20ac \u0416 \u6c34 \U0001F60A");
        QTextDocument document;
        document.setPlainText(text);
        const QByteArray rtf = TRtfWriter::Write(document);
        // What Windows-1252 holds is written as its byte, the rest as Unicode.
        for (const char* expected : {"Ren\\'e9e", "\\'a3120", "\\'97", "\\'93quoted\\'94", "\\'92", "\\'80",
                                     "\\u1046?", "\\u27700?", "\\u-10179?\\u-8694?"})
            QVERIFY2(rtf.contains(expected), expected);
        QTextDocument copy;
        TRtfReader::Read(rtf, copy);
        QCOMPARE(copy.toPlainText(), text);
    }

    void picturesOfEveryKind()
    {
        // Pictures the editor or HTML brought in as images, not as bytes, are written as PNG.
        QTextDocument document;
        QImage image(12, 6, QImage::Format_RGB32);
        image.fill(Qt::green);
        document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted")), image);
        QTextCursor cursor(&document);
        QTextImageFormat format;
        format.setName(QStringLiteral("pasted"));
        cursor.insertImage(format);
        // "missing" has no image resource, so it cannot be written. The plain-text check below
        // expects only one object character, meaning that picture is dropped.
        format.setName(QStringLiteral("missing"));
        cursor.insertImage(format);
        QTextDocument copy;
        TRtfReader::Read(TRtfWriter::Write(document), copy);
        QCOMPARE(copy.toPlainText(), QString(QChar(QChar::ObjectReplacementCharacter)));
        const QTextImageFormat read = copy.begin().begin().fragment().charFormat().toImageFormat();
        // No width or height was set on the format, so the size read back must come from the image
        // itself: 12 by 6.
        QCOMPARE(QSizeF(read.width(), read.height()), QSizeF(12, 6));
        const QByteArray bytes = copy.resource(QTextDocument::ImageResource, QUrl(read.name())).toByteArray();
        QCOMPARE(QImage::fromData(bytes).pixelColor(0, 0), QColor(Qt::green));
    }

    void pageSetupOfAPlainDocument()
    {
        QTextDocument document;
        document.setPlainText(QStringLiteral("x"));
        const QByteArray rtf = TRtfWriter::Write(document);
        // With no page setup stored, the writer falls back to A4 portrait with one-inch margins.
        // At 1440 twips per inch, 210 mm is about 11906 twips.
        QVERIFY(rtf.contains("\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440"));
        QVERIFY(!rtf.contains("\\landscape"));
    }

    void placeholderValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("Mrs J Smith");
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien");
        QTest::newRow("backslash") << QStringLiteral("C:\\Temp\\x");
        QTest::newRow("braces") << QStringLiteral("a {b} c");
        // Values here try to close the template's groups, start new control words, or rely on the
        // template's code page.
        QTest::newRow("a group that would close the letter") << QStringLiteral("}}}{\\rtf1 evil");
        QTest::newRow("control words") << QStringLiteral("\\b bold\\par \\'41\\u66?");
        QTest::newRow("outside ASCII") << QStringLiteral("Ren\u00e9e \u2014 \u201cx\u201d \u0416\u6c34");
        QTest::newRow("line break") << QStringLiteral("12 High St\rPerth");
        QTest::newRow("tab") << QStringLiteral("a\tb");
        QTest::newRow("empty") << QString();
    }

    // A value put into a template is text: it cannot end the template's groups, start control words
    // or lose its characters, whatever the template's code page and fallback count.
    void placeholderValues()
    {
        QFETCH(QString, value);
        // The template declares code page 1251 and a fallback count of 2, so the value's escapes
        // must still decode correctly under these settings. The lowercase [given_name] must stay
        // unreplaced, which shows the match is case-sensitive.
        const QByteArray letter = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\uc2 Dear [GIVEN_NAME] "
                                  "[GIVEN_NAME], {\\b end}\\par [given_name]}";
        const QByteArray filled = TRtfWriter::ReplacePlaceholder(letter, "[GIVEN_NAME]", value);
        QTextDocument document;
        TRtfReader::Read(filled, document);
        QString shown = value;
        // A carriage return in the value must come back as a line separator inside the paragraph,
        // not as a new paragraph.
        shown.replace(u'\r', QChar(QChar::LineSeparator));
        QCOMPARE(document.toRawText(), QStringLiteral("Dear %1 %1, end\u2029[given_name]").arg(shown));
        QTextCursor cursor(&document);
        // Position 6 falls inside the first substituted value (after "Dear " and one character).
        // The weight check catches a value that switched bold on.
        cursor.setPosition(6);
        QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Normal));
    }

    void plainTextNote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sentence") << QStringLiteral("Wave V latencies are within normal limits bilaterally.")
                                  << QStringLiteral("Wave V latencies are within normal limits bilaterally.");
        QTest::newRow("special characters") << QStringLiteral("SP/AP \u2264 0.35 {right} \\ left")
                                            << QStringLiteral("SP/AP \u2264 0.35 {right} \\ left");
        QTest::newRow("lines") << QStringLiteral("one\r\ntwo\nthree")
                               << QStringLiteral("one\u2029two\u2029three");
        QTest::newRow("empty") << QString() << QString();
    }

    void plainTextNote()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QByteArray rtf = TRtfWriter::FromPlainText(text, QStringLiteral("Arial"), 10);
        QTextDocument document;
        TRtfReader::Read(rtf, document);
        QCOMPARE(document.toRawText(), expected);
        QTextCursor cursor(&document);
        // The format at position 0 is that of the block start, so the cursor moves past the first
        // character to read that character's own font.
        cursor.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(cursor.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
        QCOMPARE(cursor.charFormat().fontPointSize(), 10.0);
    }

    void plainTextNoteAsWritten()
    {
        QCOMPARE(
            TRtfWriter::FromPlainText(QStringLiteral("Normal ECoG \u2014 both ears."),
                                      QStringLiteral("Arial"), 10),
            QByteArray(
                "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang3081{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
                "\\viewkind4\\uc1\\pard\\plain\\f0\\fs20 Normal ECoG \\'97 both ears.\\par\r\n}\r\n"));
    }
};

// Generates main to run every private slot. The moc include that follows is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstRtfWriter)
#include "tst_RtfWriter.moc"
