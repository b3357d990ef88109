/*
 * Tests TRtfReader against short RTF snippets and golden files by inspecting the QTextDocument it
 * builds. The checks cover text, character and paragraph formats, lists, tables, pictures, page
 * setup and errors. The data-driven slots pair a body, wrapped by Wrap in a fixed font and colour
 * table, with a property name. FormatOf and BlockOf locate text in the result, and CharProperty
 * and BlockProperty turn a format into a comparable QVariant, so one QCOMPARE covers each row.
 * Read fills a document and Insert adds at a cursor. Damaged input raises ERtfError and leaves the
 * target document as it was.
 */
#include "richtext/ERtfError.h"
#include "richtext/TPageSetup.h"
#include "richtext/TRichTextFormat.h"
#include "richtext/TRtfReader.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

QByteArray Golden(const QString& name)
{
    return TestDataFile(QStringLiteral("rtf/") + name);
}

// A small document around a body: two fonts, red and blue.
QByteArray Wrap(const QByteArray& body)
{
    // Colour entry 0 is empty, the automatic colour, so \cf1 is red and \cf2 is blue. \deff0 makes
    // Arial the font for text that names no font or an unknown one. The body must close every
    // group it opens, because only the outer brace is added.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n" +
           body + "}";
}

// QTextCursor::charFormat gives the format of the character before the cursor. Placing the cursor
// one past the start of the match therefore reads the match's first character. Text that is not
// found gives a default format instead of failing. The const_cast is needed only because
// QTextCursor takes a non-const document; nothing is changed.
QTextCharFormat FormatOf(const QTextDocument& document, const QString& text)
{
    const QTextCursor found = document.find(text);
    if (found.isNull())
        return {};
    QTextCursor at(const_cast<QTextDocument*>(&document));
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

QTextBlock BlockOf(const QTextDocument& document, const QString& text)
{
    const QTextCursor found = document.find(text);
    // The block comes from the cursor position at the end of the match, so searched texts must lie
    // within one block.
    return found.isNull() ? QTextBlock() : found.block();
}

QString ColourName(const QBrush& brush)
{
    // A missing brush maps to an empty string, the value rows use for "no colour".
    return brush.style() == Qt::NoBrush ? QString() : brush.color().name();
}

// Enums come back as ints so they compare with the int values built in the data rows. Bold counts
// any weight of QFont::Bold or heavier. A misspelt property name stops the run through qFatal
// instead of comparing an empty value.
QVariant CharProperty(const QTextCharFormat& format, const QString& what)
{
    if (what == QLatin1String("bold"))
        return format.fontWeight() >= QFont::Bold;
    if (what == QLatin1String("italic"))
        return format.fontItalic();
    if (what == QLatin1String("underline"))
        return int(format.underlineStyle());
    if (what == QLatin1String("strike"))
        return format.fontStrikeOut();
    if (what == QLatin1String("valign"))
        return int(format.verticalAlignment());
    if (what == QLatin1String("family"))
        return format.fontFamilies().toStringList().value(0);
    if (what == QLatin1String("size"))
        return format.fontPointSize();
    // fg and bg give an empty string both when the property is unset and when its brush is empty.
    // Automatic colours and colours past the table therefore compare equal to QString().
    if (what == QLatin1String("fg"))
        return format.hasProperty(QTextFormat::ForegroundBrush) ? ColourName(format.foreground()) : QString();
    if (what == QLatin1String("bg"))
        return format.hasProperty(QTextFormat::BackgroundBrush) ? ColourName(format.background()) : QString();
    if (what == QLatin1String("ulcolour"))
        return format.underlineColor().name();
    if (what == QLatin1String("caps"))
        return int(format.fontCapitalization());
    // FieldInstruction holds a field's instruction text; the rows expect it to be empty outside a
    // field.
    if (what == QLatin1String("field"))
        return format.stringProperty(TRichTextFormat::FieldInstruction);
    if (what == QLatin1String("href"))
        return format.anchorHref();
    qFatal("unknown property %s", qPrintable(what));
}

QVariant BlockProperty(const QTextBlock& block, const QString& what)
{
    const QTextBlockFormat format = block.blockFormat();
    if (what == QLatin1String("align")) {
        // Only the horizontal bits count. Centre is tested first, then justify and right, and
        // anything else, including no alignment at all, reads as "l".
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        return QString((align & Qt::AlignHCenter)   ? u'c'
                       : (align & Qt::AlignJustify) ? u'j'
                       : (align & Qt::AlignRight)   ? u'r'
                                                    : u'l');
    }
    // The order is left margin, first-line indent, right margin, space before and space after, in
    // pixels. For example, \li1440\fi-720\ri360\sb120\sa240 at 15 twips per pixel gives "96 -48 24
    // 8 16".
    if (what == QLatin1String("margins"))
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(format.leftMargin())
            .arg(format.textIndent())
            .arg(format.rightMargin())
            .arg(format.topMargin())
            .arg(format.bottomMargin());
    // The value is the line-height type, a colon, then the height value.
    if (what == QLatin1String("line"))
        return QStringLiteral("%1:%2").arg(format.lineHeightType()).arg(format.lineHeight());
    // Each tab is written as type@position in pixels, in the order the format holds them.
    if (what == QLatin1String("tabs")) {
        QStringList tabs;
        for (const QTextOption::Tab& tab : format.tabPositions())
            tabs << QStringLiteral("%1@%2").arg(tab.type).arg(tab.position);
        return tabs.join(u',');
    }
    // True only when a page break is forced before this block.
    if (what == QLatin1String("break"))
        return bool(format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    // The value is style/indent followed by the prefix, "#" for the number, and the suffix. It is
    // empty when the block is in no list.
    if (what == QLatin1String("list")) {
        const QTextList* list = block.textList();
        return list ? QStringLiteral("%1/%2 '%3#%4'")
                          .arg(list->format().style())
                          .arg(list->format().indent())
                          .arg(list->format().numberPrefix(), list->format().numberSuffix())
                    : QString();
    }
    qFatal("unknown property %s", qPrintable(what));
}

} // namespace

class TstRtfReader : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a body for Wrap, a text to find, the property to read from that text's first
    // character, and the expected value.
    void characterFormats_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char* name, const QByteArray& body, const QString& text, const char* what,
                            const QVariant& expected) {
            QTest::newRow(name) << body << text << QString::fromLatin1(what) << expected;
        };
        row("bold", "plain \\b bold\\b0  plain", "bold", "bold", true);
        // Two spaces follow \b0. The first ends the control word and is consumed, the second is
        // text, so the found "plain" lies outside the bold run.
        row("bold off", "\\b x\\b0  plain", "plain", "bold", false);
        // Formatting set inside a group ends at the group's closing brace.
        row("bold in group ends with it", "{\\b x} plain", "plain", "bold", false);
        row("italic", "\\i slanted\\i0", "slanted", "italic", true);
        row("underline", "\\ul under\\ulnone", "under", "underline", int(QTextCharFormat::SingleUnderline));
        row("underline off by ul0", "\\ul a\\ul0  b", "b", "underline", int(QTextCharFormat::NoUnderline));
        row("double underline shown single", "\\uldb dbl", "dbl", "underline",
            int(QTextCharFormat::SingleUnderline));
        row("wave underline", "\\ulwave w", "w", "underline", int(QTextCharFormat::WaveUnderline));
        row("dotted underline", "\\uld d", "d", "underline", int(QTextCharFormat::DotLine));
        row("underline colour", "{\\ul\\ulc2 blue line}", "blue", "ulcolour", QStringLiteral("#0000ff"));
        row("strike", "\\strike gone", "gone", "strike", true);
        row("double strike", "\\striked1 gone", "gone", "strike", true);
        row("superscript", "x\\super 2", "2", "valign", int(QTextCharFormat::AlignSuperScript));
        row("subscript", "H\\sub 2\\nosupersub O", "2", "valign", int(QTextCharFormat::AlignSubScript));
        row("nosupersub ends it", "H\\sub 2\\nosupersub O", "O", "valign", int(QTextCharFormat::AlignNormal));
        row("raised by up", "x{\\up6 2}", "2", "valign", int(QTextCharFormat::AlignSuperScript));
        row("font", "{\\f1 mono}", "mono", "family", QStringLiteral("Courier New"));
        row("default font", "plain", "plain", "family", QStringLiteral("Arial"));
        // \f9 is not in the font table, so the \deff0 font applies.
        row("unknown font number falls back", "{\\f9 odd}", "odd", "family", QStringLiteral("Arial"));
        // \fs counts half points: 20 gives 10 pt and 21 gives 10.5 pt. Text with no \fs is 12 pt.
        row("size in half points", "\\fs20 ten", "ten", "size", 10.0);
        row("default size twelve", "plain", "plain", "size", 12.0);
        row("odd half point", "\\fs21 x", "x", "size", 10.5);
        row("colour", "\\cf1 red\\cf0", "red", "fg", QStringLiteral("#ff0000"));
        // Colour 0 is the empty first entry. It, like a number past the table's end, leaves the
        // foreground unset.
        row("colour 0 is automatic", "\\cf0 auto", "auto", "fg", QString());
        row("colour past the table", "\\cf7 none", "none", "fg", QString());
        // \highlight, \cb and \chcbpat all set the character background from the colour table.
        row("highlight", "\\highlight2 marked", "marked", "bg", QStringLiteral("#0000ff"));
        row("WordPad background", "\\cb1 marked", "marked", "bg", QStringLiteral("#ff0000"));
        row("Word shading", "\\chcbpat1 marked", "marked", "bg", QStringLiteral("#ff0000"));
        row("capitals", "\\caps loud", "loud", "caps", int(QFont::AllUppercase));
        row("small capitals", "\\scaps small", "small", "caps", int(QFont::SmallCaps));
        // \plain returns to 12 pt and the default font even after size and font changes.
        row("plain resets", "\\b\\i\\fs40\\f1 x\\plain  y", "y", "size", 12.0);
        row("plain resets the font", "\\f1 x\\plain  y", "y", "family", QStringLiteral("Arial"));
        // The URL comes from the quoted argument with its inner space intact.
        row("hyperlink", "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a b\"}{\\fldrslt link}}",
            "link", "href", QStringLiteral("https://example.org/a b"));
        // The escaped backslash yields \l in the instruction. That switch makes the target a
        // bookmark, given as "#" followed by its name.
        row("hyperlink to a bookmark", "{\\field{\\*\\fldinst HYPERLINK \\\\l \"Results\"}{\\fldrslt here}}",
            "here", "href", QStringLiteral("#Results"));
        // The double space and the nested group in the instruction are collapsed to "MERGEFIELD
        // CITY". The instruction is attached to the field's result text.
        row("merge field kept", "{\\field{\\*\\fldinst { MERGEFIELD  CITY }}{\\fldrslt \\'abCITY\\'bb}}",
            "CITY", "field", QStringLiteral("MERGEFIELD CITY"));
        // The instruction does not carry past the field's group into the text that follows.
        row("text after a field", "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} after", "after", "field",
            QString());
    }

    void characterFormats()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(QVariant, expected);
        QTextDocument document;
        TRtfReader::Read(Wrap(body), document);
        QVERIFY2(!document.find(text).isNull(), qPrintable(document.toPlainText()));
        QCOMPARE(CharProperty(FormatOf(document, text), what), expected);
    }

    // Each row gives a body whose paragraph of interest holds the text X, the property to read
    // from that block, and the expected value.
    void paragraphFormats_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char* name, const QByteArray& body, const char* what,
                            const QVariant& expected) {
            QTest::newRow(name) << body << QString::fromLatin1(what) << expected;
        };
        row("left by default", "\\pard X\\par", "align", QStringLiteral("l"));
        row("centred", "\\pard\\qc X\\par", "align", QStringLiteral("c"));
        row("right", "\\pard\\qr X\\par", "align", QStringLiteral("r"));
        row("justified", "\\pard\\qj X\\par", "align", QStringLiteral("j"));
        // \pard restores paragraph defaults. Without it, as the next row shows, right alignment
        // carries on past \par.
        row("pard resets", "\\pard\\qc a\\par\\pard X\\par", "align", QStringLiteral("l"));
        row("format carries on without pard", "\\pard\\qr a\\par X\\par", "align", QStringLiteral("r"));
        // 15 twips to the pixel: 1440 twips are 96 pixels.
        row("indents and spacing", "\\pard\\li1440\\fi-720\\ri360\\sb120\\sa240 X\\par", "margins",
            QStringLiteral("96 -48 24 8 16"));
        // \lin and \rin are read like \li and \ri: 720 twips becomes 48 pixels on each side.
        row("Word's lin and rin", "\\pard\\lin720\\rin720 X\\par", "margins", QStringLiteral("48 0 48 0 0"));
        // \sl is in twips, with 240 per single line, so with \slmult1 a value of 360 means 150 %
        // proportional height. With \slmult0 the sign decides: -300 means exactly 20 pixels and
        // 300 means at least 20.
        row("multiple line spacing", "\\pard\\sl360\\slmult1 X\\par", "line",
            QStringLiteral("%1:150").arg(QTextBlockFormat::ProportionalHeight));
        row("exact line spacing", "\\pard\\sl-300\\slmult0 X\\par", "line",
            QStringLiteral("%1:20").arg(QTextBlockFormat::FixedHeight));
        row("at least line spacing", "\\pard\\sl300\\slmult0 X\\par", "line",
            QStringLiteral("%1:20").arg(QTextBlockFormat::MinimumHeight));
        // A tab type word comes before the \tx it qualifies. 720, 4500, 9000 and 7200 twips become
        // 48, 300, 600 and 480 pixels as left, centre, right and decimal tabs. Decimal maps to
        // DelimiterTab, and the stops stay in input order rather than being sorted.
        row("tab stops", "\\pard\\tx720\\tqc\\tx4500\\tqr\\tx9000\\tqdec\\tx7200 X\\par", "tabs",
            QStringLiteral("%1@48,%2@300,%3@600,%4@480")
                .arg(QTextOption::LeftTab)
                .arg(QTextOption::CenterTab)
                .arg(QTextOption::RightTab)
                .arg(QTextOption::DelimiterTab));
        row("page break", "\\pard a\\par\\page X\\par", "break", true);
        // A \page inside a paragraph ends that paragraph, and the text after it starts a block
        // with a forced break.
        row("page break inside a paragraph", "\\pard a\\page X\\par", "break", true);
        row("page break before", "\\pard\\pagebb X\\par", "break", true);
        row("no page break", "\\pard a\\par X\\par", "break", false);
        // \pntext is marker text and is ignored. \pnlvlblt gives a disc bullet, and \pnucltr with
        // \pntxta ")" gives capital letters followed by ")", both at indent 1.
        row("WordPad bullets",
            "\\pard{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf0{\\pntxtb\\'B7}}\\fi-360\\li720 X\\par",
            "list", QStringLiteral("%1/1 '#'").arg(QTextListFormat::ListDisc));
        row("WordPad numbers",
            "\\pard{\\pntext 1)\\tab}{\\*\\pn\\pnlvlbody\\pnucltr{\\pntxta )}}\\fi-360\\li720 X\\par", "list",
            QStringLiteral("%1/1 '#)'").arg(QTextListFormat::ListUpperAlpha));
        // With no list table, \ls falls back to a disc bullet. The zero-based \ilvl1 becomes
        // indent 2.
        row("Word list without a table", "\\pard\\ls3\\ilvl1 X\\par", "list",
            QStringLiteral("%1/2 '#'").arg(QTextListFormat::ListDisc));
        // \ls1 reaches \listid7 through the override table. \levelnfc255 means no number, so no
        // list is made.
        row("Word list level none",
            "{\\*\\listtable{\\list{\\listlevel\\levelnfc255{\\leveltext\\'00;}}\\listid7}}"
            "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}\\pard\\ls1 X\\par",
            "list", QString());
        // \levelnfc2 gives lower roman. The level text around the number supplies the "(" prefix
        // and the ")" suffix.
        row("Word roman list",
            "{\\*\\listtable{\\list{\\listlevel\\levelnfc2{\\leveltext\\'03(\\'00);}}\\listid7}}"
            "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}\\pard\\ls1 X\\par",
            "list", QStringLiteral("%1/1 '(#)'").arg(QTextListFormat::ListLowerRoman));
    }

    void paragraphFormats()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, what);
        QFETCH(QVariant, expected);
        QTextDocument document;
        TRtfReader::Read(Wrap(body), document);
        const QTextBlock block = BlockOf(document, QStringLiteral("X"));
        QVERIFY(block.isValid());
        QCOMPARE(BlockProperty(block, what), expected);
    }

    // Each row gives a whole RTF text and the raw text expected, with paragraph breaks shown as
    // \n.
    void text_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const QByteArray& rtf, const QString& expected) {
            QTest::newRow(name) << rtf << expected;
        };
        row("escaped characters", "{\\rtf1 a\\\\b\\{c\\}}", QStringLiteral("a\\b{c}"));
        // Bare CR and LF in RTF are not text. \par and a backslash before a line end both break
        // the paragraph.
        row("line ends are not text", "{\\rtf1 one\r\ntwo\\par three}", QStringLiteral("onetwo\nthree"));
        row("backslash line end is a paragraph", "{\\rtf1 one\\\r\ntwo}", QStringLiteral("one\ntwo"));
        row("last paragraph needs no par", "{\\rtf1 a\\par b}", QStringLiteral("a\nb"));
        // A trailing \par\par leaves an empty last paragraph, hence the final \n.
        row("empty last paragraph", "{\\rtf1 a\\par\\par}", QStringLiteral("a\n"));
        row("code page 1252", "{\\rtf1\\ansi caf\\'e9 \\'80 \\'93q\\'94 \\'96}",
            QStringLiteral("café € “q” –"));
        // Bytes above 127 outside \' escapes are decoded with the same code page as the escapes.
        row("eight-bit text without escapes", "{\\rtf1\\ansi caf\xe9}", QStringLiteral("café"));
        // \fcharset on a font switches the code page used for its \' bytes. Going back to \f0
        // restores the document's code page, so the same byte gives a different letter.
        row("font with its own code page",
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f1 \\'c0\\'c1\\f0  \\'c0}",
            QStringLiteral("АБ À"));
        row("document code page", "{\\rtf1\\ansi\\ansicpg1251 \\'c0}", QStringLiteral("А"));
        // With a double-byte character set, two \' escapes form one character.
        row("double-byte code page", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'93\\'fa}",
            QStringLiteral("日"));
        row("unicode with fallback", "{\\rtf1\\uc1 \\u8212\\'97 \\u8364?}", QStringLiteral("— €"));
        // A negative value is read as 65536 plus the value: -3913 gives 61623, which is U+F0B7.
        row("unicode negative", "{\\rtf1 \\u-3913?}", QString(QChar(0xF0B7)));
        row("two fallback characters", "{\\rtf1\\uc2 \\u27700\\'cd\\'ac!}", QStringLiteral("水!"));
        row("no fallback", "{\\rtf1\\uc0 \\u233 x}", QStringLiteral("éx"));
        row("fallback count ends with the group", "{\\rtf1 {\\uc3 \\u233 ab}cd}", QStringLiteral("écd"));
        // A high surrogate followed by a low one combine: -10179 and -8694 are 0xD83D and 0xDE0A,
        // which give U+1F60A. A high surrogate alone becomes U+FFFD.
        row("surrogate pair", "{\\rtf1 \\u-10179?\\u-8694?}", QStringLiteral("\U0001F60A"));
        row("lone surrogate", "{\\rtf1 \\u-10179? x}", QStringLiteral("\uFFFD x"));
        // \~ becomes a no-break space, \- a soft hyphen and \_ a non-breaking hyphen. The named
        // punctuation words map to their Unicode characters.
        row("symbols", "{\\rtf1 a\\~b\\-c\\_d\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
            QStringLiteral("a\u00A0b\u00ADc\u2011d—–•‘’“”"));
        // \line becomes U+2028, a break inside the paragraph, not a new paragraph.
        row("line and tab", "{\\rtf1 a\\line b\\tab c}", QStringLiteral("a\u2028b\tc"));
        // An unknown \* group is skipped with all its nested content, nested \* groups included.
        row("ignorable destination", "{\\rtf1 a{\\*\\shhh hidden}b}", QStringLiteral("ab"));
        row("ignorable inside ignorable", "{\\rtf1 a{\\*\\x {\\y z} {\\*\\w q}}b}", QStringLiteral("ab"));
        row("header and footer", "{\\rtf1 {\\header head\\par}{\\footer foot\\par}body}",
            QStringLiteral("body"));
        row("font table, styles and info",
            "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s1 Heading;}}{\\info{\\title T}}body}",
            QStringLiteral("body"));
        // \v text is hidden and left out. Of a field, only its \fldrslt reaches the text.
        row("hidden text", "{\\rtf1 a{\\v hidden}b}", QStringLiteral("ab"));
        row("field result only", "{\\rtf1 {\\field{\\*\\fldinst {DATE}}{\\fldrslt 3/3/2024}}}",
            QStringLiteral("3/3/2024"));
        // \listtext and \pntext hold list markers, not paragraph text.
        row("list marker text is not content",
            "{\\rtf1 {\\listtext 1.\\tab}\\ls1 a\\par{\\pntext \\'b7\\tab}b}", QStringLiteral("a\nb"));
        row("unknown control words ignored", "{\\rtf1 \\foo\\bar12 a\\baz-3 b}", QStringLiteral("ab"));
        // \bin3 takes the three bytes after its delimiting space, "{", "}" and the backslash, as
        // data, so they open no group. The following "}" then closes the \* group.
        row("binary data skipped", "{\\rtf1 a{\\*\\blob\\bin3 {}\\}b}", QStringLiteral("ab"));
        // Anything after the outer group's closing brace is ignored. A UTF-8 BOM and blanks before
        // the opening brace are skipped.
        row("text after the document", "{\\rtf1 a}trailing", QStringLiteral("a"));
        row("leading blank and BOM", "\xEF\xBB\xBF \r\n{\\rtf1 a}", QStringLiteral("a"));
        // A \' that is not followed by two hex digits is dropped, and the letters after it stay as
        // text.
        row("not a hex pair", "{\\rtf1 a\\'zz}", QStringLiteral("azz"));
        // Font entries separated only by ";", without groups of their own, still parse.
        row("old font table without groups",
            "{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Times;}\\f1 x}", QStringLiteral("x"));
    }

    void text()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        QTextDocument document;
        TRtfReader::Read(rtf, document);
        // The raw text: line separators and no-break spaces as they are.
        QCOMPARE(document.toRawText().replace(QChar::ParagraphSeparator, u'\n'), expected);
    }

    // Empty, plain and HTML input are refused as not RTF. Cut-off text, a \bin length past the end
    // and 100000 nested groups each get their own message.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("not RTF");
        QTest::newRow("plain text") << QByteArray("Dear Mrs Smith") << QStringLiteral("not RTF");
        QTest::newRow("HTML") << QByteArray("<html><b>x</b></html>") << QStringLiteral("not RTF");
        QTest::newRow("cut in a group") << QByteArray("{\\rtf1 {\\b bold") << QStringLiteral("incomplete");
        QTest::newRow("cut after a backslash") << QByteArray("{\\rtf1 a\\") << QStringLiteral("incomplete");
        QTest::newRow("cut in a hex pair") << QByteArray("{\\rtf1 a\\'e") << QStringLiteral("incomplete");
        QTest::newRow("binary past the end")
            << QByteArray("{\\rtf1 {\\pict\\pngblip\\bin9999 abc}}") << QStringLiteral("binary data");
        QTest::newRow("nested too deep")
            << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + QByteArray(100000, '}') + "}"
            << QStringLiteral("deep");
    }

    void damaged()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, message);
        QTextDocument document;
        // The document starts with text and a stored page setup, so the test can show that a
        // failed read changes neither.
        document.setPlainText(QStringLiteral("kept"));
        TPageSetup page;
        page.MarginLeft = 100;
        page.StoreIn(document);
        try {
            TRtfReader::Read(rtf, document);
            // Read must throw. Reaching QFAIL means the input was accepted.
            QFAIL("read without a complaint");
        } catch (const ERtfError& error) {
            QVERIFY2(error.Text().contains(message), qPrintable(error.Text()));
        }
        QCOMPARE(document.toPlainText(), QStringLiteral("kept"));
        QCOMPARE(TPageSetup::Of(document).MarginLeft, 100);
    }

    // However a text is cut short, the reader either reads it or says it is incomplete.
    void everyCutIsReadOrRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("WordPad") << QStringLiteral("wordpad.rtf");
        QTest::newRow("Word") << QStringLiteral("word.rtf");
        QTest::newRow("features") << QStringLiteral("features.rtf");
    }

    // Reads prefixes of each golden file at a stride that gives about 400 cuts. A 10000-byte file
    // gives a step of 25, and a file under 800 bytes is cut at every byte. Only ERtfError is
    // caught, so any other exception, crash or hang fails the test. Nothing is asserted about what
    // is read.
    void everyCutIsReadOrRefused()
    {
        QFETCH(QString, file);
        const QByteArray rtf = Golden(file);
        const int step = std::max<int>(1, int(rtf.size() / 400));
        for (int length = 0; length < rtf.size(); length += step) {
            QTextDocument document;
            try {
                TRtfReader::Read(rtf.left(length), document);
            } catch (const ERtfError&) {
            }
        }
    }

    void wordPad()
    {
        QTextDocument document;
        TRtfReader::Read(Golden(QStringLiteral("wordpad.rtf")), document);
        QCOMPARE(document.blockCount(), 9);
        QCOMPARE(document.begin().text(), QStringLiteral("Dear Mrs Smith,"));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Dear")), QStringLiteral("family")),
                 QVariant(QStringLiteral("Calibri")));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Dear")), QStringLiteral("size")),
                 QVariant(11.0));
        // The line height of 115 is a percentage. The bottom margin of 200/15 is 200 twips
        // expressed in pixels.
        QCOMPARE(document.begin().blockFormat().lineHeight(), 115.0);
        QCOMPARE(document.begin().blockFormat().bottomMargin(), 200 / 15.0);
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("mild")), QStringLiteral("bold")),
                 QVariant(true));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral(" loss")), QStringLiteral("bold")),
                 QVariant(false));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("left")), QStringLiteral("italic")),
                 QVariant(true));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("normal")), QStringLiteral("underline")),
                 QVariant(int(QTextCharFormat::SingleUnderline)));

        const QTextBlock wear = BlockOf(document, QStringLiteral("Wear the aids"));
        const QTextBlock clean = BlockOf(document, QStringLiteral("Clean the domes"));
        QCOMPARE(wear.text(), QStringLiteral("Wear the aids every day"));
        // Items of one list share a QTextList. Bullets and numbers get separate lists, and
        // itemText numbers the second decimal item "2.".
        QVERIFY(wear.textList());
        QCOMPARE(wear.textList(), clean.textList());
        QCOMPARE(wear.textList()->format().style(), QTextListFormat::ListDisc);
        const QTextBlock book = BlockOf(document, QStringLiteral("Book a review"));
        const QTextBlock bring = BlockOf(document, QStringLiteral("Bring the aids"));
        QVERIFY(book.textList() && book.textList() != wear.textList());
        QCOMPARE(book.textList(), bring.textList());
        QCOMPARE(book.textList()->format().style(), QTextListFormat::ListDecimal);
        QCOMPARE(book.textList()->itemText(bring), QStringLiteral("2."));

        const QTextBlock centred = BlockOf(document, QStringLiteral("Centred"));
        QCOMPARE(BlockProperty(centred, QStringLiteral("align")), QVariant(QStringLiteral("c")));
        QVERIFY(!centred.textList());
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Centred")), QStringLiteral("fg")),
                 QVariant(QStringLiteral("#ff0000")));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Centred")), QStringLiteral("family")),
                 QVariant(QStringLiteral("Arial")));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Centred")), QStringLiteral("size")),
                 QVariant(14.0));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Highlighted")), QStringLiteral("bg")),
                 QVariant(QStringLiteral("#ffff00")));
        QCOMPARE(BlockOf(document, QStringLiteral("Highlighted")).text(),
                 QStringLiteral("Highlighted caf\u00e9 \u2013 \u201cquoted\u201d \u00a3120"));
        QCOMPARE(BlockProperty(BlockOf(document, QStringLiteral("Struck")), QStringLiteral("align")),
                 QVariant(QStringLiteral("r")));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Struck")), QStringLiteral("strike")),
                 QVariant(true));
        // For this file the reader stores no page setup in the document.
        QCOMPARE(TPageSetup::IsSet(document), false);
    }

    void word()
    {
        QTextDocument document;
        TRtfReader::Read(Golden(QStringLiteral("word.rtf")), document);
        const QString text = document.toPlainText();
        // These strings appear only in groups the body does not show, so none of them may reach
        // the plain text.
        for (const char* absent :
             {"letterhead", "Page 1", "Footnote", "Hearing report", "Normal", "Results;"})
            QVERIFY2(!text.contains(QLatin1String(absent)), absent);

        // Paper size and margins stay in twips, as read.
        const TPageSetup page = TPageSetup::Of(document);
        QCOMPARE(page.PaperWidth, 11906);
        QCOMPARE(page.PaperHeight, 16838);
        QCOMPARE(page.MarginLeft, 1134);
        QCOMPARE(page.MarginRight, 1134);
        QCOMPARE(page.MarginTop, 1440);
        QCOMPARE(page.MarginBottom, 1134);
        QCOMPARE(page.Landscape, false);

        QCOMPARE(document.begin().text(), QStringLiteral("Audiology Report"));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Audiology")), QStringLiteral("bold")),
                 QVariant(true));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Audiology")), QStringLiteral("size")),
                 QVariant(14.0));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Audiology")), QStringLiteral("family")),
                 QVariant(QStringLiteral("Calibri")));
        // The footnote keeps its place as a frame that carries it, for the writer to give back.
        QCOMPARE(document.begin().next().text(),
                 QStringLiteral("Client: Ren\u00e9e O\u2019Brien \u2013 see our guide.\uFFFC"));
        // The cursor moves to the end of the match so that charFormat reads the object character
        // itself. Its KeptRtf property holds the footnote's RTF.
        QTextCursor footnote = document.find(QStringLiteral("guide.\uFFFC"));
        footnote.setPosition(footnote.selectionEnd());
        QVERIFY(footnote.charFormat().property(TRichTextFormat::KeptRtf).toByteArray().contains(
            "Footnote text that a letter does not show."));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("our guide")), QStringLiteral("href")),
                 QVariant(QStringLiteral("https://example.org/hearing")));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("our guide")), QStringLiteral("fg")),
                 QVariant(QStringLiteral("#0000ff")));
        // The link covers only its field result, so "see" before it has no anchor.
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("see")), QStringLiteral("href")),
                 QVariant(QString()));
        QCOMPARE(
            BlockOf(document, QStringLiteral("Quoted")).text(),
            QStringLiteral("\u201cQuoted\u201d \u2014 \u20ac 50 \u00a3 \u0416\u0436 \u6c34 \u0410\u0411"));

        const QTextBlock left = BlockOf(document, QStringLiteral("Left ear"));
        const QTextBlock right = BlockOf(document, QStringLiteral("Right ear"));
        const QTextBlock nested = BlockOf(document, QStringLiteral("Nested point"));
        QVERIFY(left.textList());
        QCOMPARE(left.textList(), right.textList());
        QCOMPARE(left.textList()->format().style(), QTextListFormat::ListDisc);
        QCOMPARE(nested.textList()->format().style(), QTextListFormat::ListCircle);
        QCOMPARE(nested.textList()->format().indent(), 2);
        QCOMPARE(BlockProperty(BlockOf(document, QStringLiteral("Bring the aids")), QStringLiteral("list")),
                 QVariant(QStringLiteral("%1/1 '#)'").arg(QTextListFormat::ListDecimal)));
        QCOMPARE(BlockOf(document, QStringLiteral("Bring the aids"))
                     .textList()
                     ->itemText(BlockOf(document, QStringLiteral("Bring the aids"))),
                 QStringLiteral("2)"));

        // currentTable finds the table from a cursor placed on a cell's text.
        QTextTable* table = document.find(QStringLiteral("Threshold")).currentTable();
        QVERIFY(table);
        QCOMPARE(table->rows(), 4);
        QCOMPARE(table->columns(), 3);
        QCOMPARE(table->format().headerRowCount(), 1);
        QCOMPARE(table->format().border(), 1.0);
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        QCOMPARE(widths.size(), 3);
        // Column widths are twips turned into pixels, 3005 and 3006 twips divided by 15.
        QCOMPARE(widths[0].rawValue(), 3005 / 15.0);
        QCOMPARE(widths[2].rawValue(), 3006 / 15.0);
        QCOMPARE(table->cellAt(0, 2).firstCursorPosition().block().text(), QStringLiteral("Threshold"));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Threshold")), QStringLiteral("bold")),
                 QVariant(true));
        QCOMPARE(table->cellAt(0, 0).format().background().color().name(), QStringLiteral("#d9e2f3"));
        QCOMPARE(table->cellAt(1, 0).rowSpan(), 2); // "Left" is merged down over the next row
        // A covered cell reports the row of the cell that covers it.
        QCOMPARE(table->cellAt(2, 0).row(), 1);
        QCOMPARE(table->cellAt(2, 1).firstCursorPosition().block().text(), QStringLiteral("4 kHz"));
        const QTextTableCell twoParagraphs = table->cellAt(2, 2);
        QCOMPARE(twoParagraphs.firstCursorPosition().block().text(), QStringLiteral("45 dB"));
        QCOMPARE(twoParagraphs.lastCursorPosition().block().text(), QStringLiteral("second line"));
        QCOMPARE(table->cellAt(3, 0).columnSpan(), 2); // the wide cell covers two columns
        QCOMPARE(table->cellAt(3, 0).firstCursorPosition().block().text(), QStringLiteral("Comment across"));
        QCOMPARE(table->cellAt(3, 2).firstCursorPosition().block().text(), QStringLiteral("Done"));

        const QTextBlock second = BlockOf(document, QStringLiteral("Second page"));
        QCOMPARE(second.text(), QStringLiteral("Second page text with tabs:\tA\tB"));
        QCOMPARE(BlockProperty(second, QStringLiteral("break")), QVariant(true));
        QCOMPARE(
            BlockProperty(BlockOf(document, QStringLiteral("Centre")), QStringLiteral("tabs")),
            QVariant(QStringLiteral("%1@300,%2@600").arg(QTextOption::CenterTab).arg(QTextOption::RightTab)));

        // The PNG of the picture is kept; its metafile stand-in is not.
        const QTextBlock picture = BlockOf(document, QStringLiteral("Centre")).next();
        QCOMPARE(picture.text(), QString(QChar(QChar::ObjectReplacementCharacter)));
        const QTextImageFormat image = picture.begin().fragment().charFormat().toImageFormat();
        QVERIFY(image.isValid());
        // The display width and height equal the PNG's 4 by 3 pixels.
        QCOMPARE(image.width(), 4.0);
        QCOMPARE(image.height(), 3.0);
        const QByteArray bytes =
            document.resource(QTextDocument::ImageResource, QUrl(image.name())).toByteArray();
        QVERIFY(TRichTextFormat::IsPng(bytes));
        QCOMPARE(QImage::fromData(bytes).size(), QSize(4, 3));
    }

    void features()
    {
        QTextDocument document;
        TRtfReader::Read(Golden(QStringLiteral("features.rtf")), document);
        const TPageSetup page = TPageSetup::Of(document);
        // Width greater than height, together with Landscape, gives a landscape page layout. The
        // default tab distance is read in twips and shown as 567/15 pixels.
        QCOMPARE(page.PaperWidth, 16838);
        QCOMPARE(page.PaperHeight, 11906);
        QCOMPARE(page.MarginLeft, 720);
        QCOMPARE(page.MarginTop, 567);
        QVERIFY(page.Landscape);
        QCOMPARE(page.PageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(document.defaultTextOption().tabStopDistance(), 567 / 15.0);
        QVERIFY(!document.toPlainText().contains(QLatin1String("never shown")));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("Indented")), QStringLiteral("family")),
                 QVariant(QStringLiteral("Times New Roman")));
        QCOMPARE(
            BlockOf(document, QStringLiteral("Line one")).text(),
            QStringLiteral("Line one\u2028line two\ttabbed\u00a0nbsp soft\u00adhyphen non\u2011breaking"));
        QCOMPARE(BlockOf(document, QStringLiteral("Hidden")).text(),
                 QStringLiteral("Hidden gone; double wave dotted red line  caps x green"));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("red line")), QStringLiteral("ulcolour")),
                 QVariant(QStringLiteral("#c80000")));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("green")), QStringLiteral("fg")),
                 QVariant(QStringLiteral("#008000")));
        QCOMPARE(BlockOf(document, QStringLiteral("small")).text(),
                 QStringLiteral("small large Arial \u0160\u010d \u20ac"));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("small")), QStringLiteral("size")),
                 QVariant(8.0));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("large")), QStringLiteral("size")),
                 QVariant(24.0));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("\u0160")), QStringLiteral("family")),
                 QVariant(QStringLiteral("Arial CE")));
        QCOMPARE(BlockOf(document, QStringLiteral("smile")).text(),
                 QStringLiteral("\u00e9none\u20ac after\U0001F60A smile"));
        QCOMPARE(BlockProperty(BlockOf(document, QStringLiteral("New page")), QStringLiteral("break")),
                 QVariant(true));
        // Both field results stay as text, and each carries its own instruction. The MERGEFIELD
        // instruction keeps its \* MERGEFORMAT switch.
        QCOMPARE(BlockOf(document, QStringLiteral("Merge:")).text(),
                 QStringLiteral("Merge: \u00abTITLE_NAME\u00bb and 3 end"));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("TITLE_NAME")), QStringLiteral("field")),
                 QVariant(QStringLiteral("MERGEFIELD TITLE_NAME \\* MERGEFORMAT")));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("TITLE_NAME")), QStringLiteral("bold")),
                 QVariant(true));
        QCOMPARE(CharProperty(FormatOf(document, QStringLiteral("3 end")), QStringLiteral("field")),
                 QVariant(QStringLiteral("PAGE")));

        const QTextBlock picture = BlockOf(document, QStringLiteral("Picture"));
        QCOMPARE(BlockProperty(picture, QStringLiteral("align")), QVariant(QStringLiteral("j")));
        QTextCursor at(picture);
        at.setPosition(picture.position() + 9); // after "Picture " and the picture
        const QTextImageFormat image = at.charFormat().toImageFormat();
        QVERIFY(image.isValid());
        // A display width of 16 against the JPEG's 8 by 8 pixels shows that the format holds the
        // size asked for, not the image's own size.
        QCOMPARE(image.width(), 16.0);
        const QByteArray bytes =
            document.resource(QTextDocument::ImageResource, QUrl(image.name())).toByteArray();
        QVERIFY(TRichTextFormat::IsJpeg(bytes));
        QCOMPARE(QImage::fromData(bytes).size(), QSize(8, 8));
        QCOMPARE(BlockProperty(BlockOf(document, QStringLiteral("After section")), QStringLiteral("break")),
                 QVariant(true));
    }

    // Insert places the golden letter at the cursor. Its first paragraph joins "Existing note. "
    // in the same block, and the rest, table included, follows.
    void insertAtCursor()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("Existing note. "));
        TRtfReader::Insert(Golden(QStringLiteral("word.rtf")), cursor);
        QVERIFY(document.toPlainText().startsWith(QLatin1String("Existing note. Audiology Report\n")));
        QVERIFY(document.find(QStringLiteral("Threshold")).currentTable());
        // The picture came along with the text.
        bool pictureShown = false;
        // Pictures are found by scanning every fragment of every block and looking up each image
        // name among the document's resources.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    pictureShown = !document
                                        .resource(QTextDocument::ImageResource,
                                                  QUrl(it.fragment().charFormat().toImageFormat().name()))
                                        .toByteArray()
                                        .isEmpty();
        QVERIFY(pictureShown);
        // Cut-off text given to Insert throws ERtfError just as Read does.
        QVERIFY_THROWS_EXCEPTION(ERtfError, TRtfReader::Insert("{\\rtf1 cut", cursor));
    }
};

QTEST_MAIN(TstRtfReader)
#include "tst_RtfReader.moc"
