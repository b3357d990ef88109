/*
 * Turns a QTextDocument into RTF text. TEmitter walks the root frame once and writes paragraphs,
 * tables, pictures and fields into a body buffer. As it goes it collects the fonts, colours, lists
 * and run prefixes it meets. Only after that walk does Run write the header (font table, colour
 * table, list tables, page set-up) followed by the body, because the tables are complete only
 * then. Fonts and colours kept from an earlier read keep their numbers, and new ones are numbered
 * after them. The free functions build a one-font RTF from plain text, or escape a value into an
 * RTF template's placeholder without a document.
 */
#include "richtext/TRtfWriter.h"

#include "platform/CodePage1252.h"
#include "richtext/TPageSetup.h"
#include "richtext/TRichTextFormat.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QMap>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// Lower-case hex digits, shared by \'xx escapes, picture data and the length and position bytes of
// list level text.
const char HexDigits[] = "0123456789abcdef";

// Characters Windows-1252 holds above ASCII, with their byte.
const QHash<char16_t, uchar>& CodePageBytes()
{
    static const QHash<char16_t, uchar> bytes = [] {
        QHash<char16_t, uchar> map;
        for (int b = 0xA0; b < 0x100; ++b)
            map.insert(char16_t(b), uchar(b)); // Windows-1252 is Latin-1 from 0xA0 on
        for (int b = 0x80; b < 0xA0; ++b) {
            const char byte = char(b);
            const QString decoded = TCodePage1252::Decode(QByteArrayView(&byte, 1));
            if (decoded.size() == 1 && decoded[0].unicode() > 0xFF)
                map.insert(decoded[0].unicode(), uchar(b));
        }
        return map;
    }();
    return bytes;
}

// Writes the control word and its decimal parameter with no delimiter, e.g. ("\\fs", 24) gives
// "\fs24". Callers follow it with another control word, a space or a brace.
void AppendNumber(QByteArray& out, const char* word, qint64 value)
{
    out += word;
    out += QByteArray::number(value);
}

void AppendUnicode(QByteArray& out, char16_t c)
{
    // \uN takes a signed 16-bit number; the '?' is what a reader without Unicode shows.
    out += "\\u";
    out += QByteArray::number(c > 32767 ? int(c) - 65536 : int(c));
    out += '?';
}

// Text of the document into RTF. `codePage` writes what Windows-1252 holds as \'xx; without it every
// character outside ASCII is \uN.
void AppendEscaped(QByteArray& out, QStringView text, bool codePage)
{
    const auto& bytes = CodePageBytes();
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        // ASCII: backslash and braces are escaped, tab becomes \tab, and each \n or \r on its own
        // becomes \line. Other control characters and DEL are dropped.
        if (c < 0x80) {
            switch (c) {
            case u'\\':
                out += "\\\\";
                break;
            case u'{':
                out += "\\{";
                break;
            case u'}':
                out += "\\}";
                break;
            case u'\t':
                out += "\\tab ";
                break;
            case u'\n':
            case u'\r':
                out += "\\line ";
                break;
            default:
                if (c >= 0x20 && c != 0x7F)
                    out += char(c);
                break;
            }
            continue;
        }
        // Both the line separator and the paragraph separator become \line, so neither starts a
        // new RTF paragraph. The no-break space, soft hyphen and non-breaking hyphen have control
        // symbols of their own.
        switch (c) {
        case 0x2028:
            out += "\\line ";
            continue;
        case 0x2029:
            out += "\\line ";
            continue;
        case 0x00A0:
            out += "\\~";
            continue;
        case 0x00AD:
            out += "\\-";
            continue;
        case 0x2011:
            out += "\\_";
            continue;
        case 0xFFFC:
            continue; // a picture's place holder; the picture is written by its format
        default:
            break;
        }
        if (codePage) {
            if (const auto it = bytes.constFind(c); it != bytes.cend()) {
                out += "\\'";
                out += HexDigits[it.value() >> 4];
                out += HexDigits[it.value() & 15];
                continue;
            }
        }
        AppendUnicode(out, c);
    }
}

// Uses the first non-empty entry of the family list, else the single family property. When both
// are unset the result is empty, and callers fall back to the default family.
QString FamilyOf(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return format.stringProperty(QTextFormat::FontFamily);
}

// Holds everything for one write: it is made for a single document and Run is called once. Frame,
// Table, Block and Runs append to m_body and fill the font, colour, list and prefix tables that
// Run writes in front of the body.
class TEmitter
{
public:
    // Default size: the point size, else pixels × 0.75 (16 px gives 12 pt), else 12.
    explicit TEmitter(const QTextDocument& document) : m_document(document), m_page(TPageSetup::Of(document))
    {
        const QFont font = document.defaultFont();
        m_defaultFamily = font.family().isEmpty() ? QStringLiteral("Arial") : font.family();
        m_defaultSize = font.pointSizeF() > 0  ? font.pointSizeF()
                        : font.pixelSize() > 0 ? font.pixelSize() * 0.75
                                               : 12.0;
        // Groups kept from the RTF this text was read from name fonts and colours by their numbers there:
        // those keep their numbers, and the text's own fonts are numbered after them.
        m_keptFonts = TRichTextFormat::KeptFonts(document);
        // The first new font follows the highest kept number, clamped to 32000. For kept fonts 0,
        // 1 and 3, new fonts start at \f4.
        if (!m_keptFonts.isEmpty())
            m_fontBase = std::clamp(m_keptFonts.lastKey() + 1, 0, 32000);
        // Runs after m_fontBase is set, so a default family that matches a kept font's name reuses
        // that kept number.
        m_defaultFont = FontIndex(m_defaultFamily);
        // Kept colours keep their positions from 1 up to 4095. An invalid one still holds its slot
        // but is not indexed, so no new colour matches it. When kept colours share an RGB value,
        // the later index is the one reused.
        m_colours.append(QColor()); // entry 0: automatic
        const QList<QColor> kept = TRichTextFormat::KeptColours(document);
        for (int i = 1; i < kept.size() && i < 4096; ++i) {
            m_colours.append(kept[i]);
            if (kept[i].isValid())
                m_colourIndex.insert(kept[i].rgb() & 0xFFFFFF, i);
        }
        m_indentWidth = document.indentWidth();
    }

    // The body must be built first: Frame adds the fonts, colours and lists that the tables below
    // list. \deff uses the number the constructor gave the default family.
    QByteArray Run()
    {
        m_body.reserve(1 << 16);
        Frame(m_document.rootFrame());
        QByteArray out;
        out.reserve(m_body.size() + 4096);
        out += "{\\rtf1\\ansi\\ansicpg1252";
        AppendNumber(out, "\\deff", m_defaultFont);
        out += "\\deflang3081";
        out += "{\\fonttbl";
        // Kept fonts with a negative number or one at or above m_fontBase (possible only past the
        // 32000 clamp) are not written.
        for (auto it = m_keptFonts.cbegin(); it != m_keptFonts.cend(); ++it) {
            if (it.key() < 0 || it.key() >= m_fontBase)
                continue;
            AppendNumber(out, "{\\f", it.key());
            out += "\\fnil\\fcharset0 ";
            AppendEscaped(out, it.value(), true);
            out += ";}";
        }
        // New fonts are numbered from m_fontBase in the order they were first met.
        for (int i = 0; i < m_fonts.size(); ++i) {
            AppendNumber(out, "{\\f", m_fontBase + i);
            out += "\\fnil\\fcharset0 ";
            AppendEscaped(out, m_fonts[i], true);
            out += ";}";
        }
        // The lone semicolon is entry 0, the automatic colour, which \cf0 refers to.
        out += "}\r\n{\\colortbl ;";
        for (int i = 1; i < m_colours.size(); ++i) {
            AppendNumber(out, "\\red", m_colours[i].red());
            AppendNumber(out, "\\green", m_colours[i].green());
            AppendNumber(out, "\\blue", m_colours[i].blue());
            out += ';';
        }
        out += "}\r\n";
        if (!m_lists.isEmpty())
            ListTables(out);
        out += "{\\*\\generator Quenvar;}\\viewkind4\\uc1";
        const TPageSetup page = m_page.Bounded();
        AppendNumber(out, "\\paperw", page.PaperWidth);
        AppendNumber(out, "\\paperh", page.PaperHeight);
        AppendNumber(out, "\\margl", page.MarginLeft);
        AppendNumber(out, "\\margr", page.MarginRight);
        AppendNumber(out, "\\margt", page.MarginTop);
        AppendNumber(out, "\\margb", page.MarginBottom);
        if (page.Landscape)
            out += "\\landscape";
        const double tab = m_document.defaultTextOption().tabStopDistance();
        // tabStopDistance is in pixels. The result is clamped to 1–31680 twips (22 inches).
        AppendNumber(out, "\\deftab", std::clamp(TRichTextFormat::TwipsFromPixels(tab), 1, 31680));
        out += "\r\n";
        // Headers and footers as they came, before the text of the section they belong to.
        for (const QByteArray& group : TRichTextFormat::PageGroups(m_document)) {
            out += group;
            out += "\r\n";
        }
        out += m_body;
        out += "}\r\n";
        return out;
    }

private:
    // Lookup order: the cache, then the kept table by exact name (lowest matching number), then a
    // new entry. Example with base 4: "Calibri" gives 4, "Times" gives 5, and "Calibri" again
    // gives 4 from the cache.
    int FontIndex(const QString& family)
    {
        const auto it = m_fontIndex.constFind(family);
        if (it != m_fontIndex.cend())
            return it.value();
        // A font the kept groups' table has already keeps its number there, so that saving again gives
        // the same table.
        for (auto kept = m_keptFonts.cbegin(); kept != m_keptFonts.cend(); ++kept) {
            if (kept.value() == family && kept.key() >= 0 && kept.key() < m_fontBase) {
                m_fontIndex.insert(family, kept.key());
                return kept.key();
            }
        }
        m_fonts.append(family);
        m_fontIndex.insert(family, m_fontBase + int(m_fonts.size()) - 1);
        return m_fontBase + int(m_fonts.size()) - 1;
    }

    // Alpha is dropped, so colours that differ only in transparency share an entry. With two kept
    // colours, the first new colour becomes index 3.
    int ColourIndex(const QColor& colour)
    {
        const QRgb rgb = colour.rgb() & 0xFFFFFF;
        const auto it = m_colourIndex.constFind(rgb);
        if (it != m_colourIndex.cend())
            return it.value();
        m_colours.append(QColor(rgb));
        m_colourIndex.insert(rgb, int(m_colours.size()) - 1);
        return int(m_colours.size()) - 1;
    }

    static bool HasColour(const QBrush& brush)
    {
        return brush.style() != Qt::NoBrush && brush.color().isValid();
    }

    // Explicit point size wins, then pixel size × 0.75, then the document's default. A run with no
    // size of its own therefore gets the default's \fs.
    double SizeOf(const QTextCharFormat& format) const
    {
        if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
            return format.fontPointSize();
        if (format.hasProperty(QTextFormat::FontPixelSize) &&
            format.intProperty(QTextFormat::FontPixelSize) > 0)
            return format.intProperty(QTextFormat::FontPixelSize) * 0.75;
        return m_defaultSize;
    }

    // The font and size of a paragraph mark or a run.
    void FontAndSize(QByteArray& out, const QTextCharFormat& format)
    {
        const QString family = FamilyOf(format);
        AppendNumber(out, "\\f", FontIndex(family.isEmpty() ? m_defaultFamily : family));
        // \fs is in half-points, clamped to 2–3276. Example: 10.5 pt gives \fs21.
        AppendNumber(out, "\\fs", std::clamp(qRound(SizeOf(format) * 2), 2, 3276));
    }

    // The control words of a run's format, after the group's opening brace.
    const QByteArray& RunPrefix(int formatIndex, const QTextCharFormat& format)
    {
        // Cached per document format index, so fonts and colours are numbered only the first time
        // a format is met. The returned reference points into m_prefixes, and a later insert may
        // move it, so callers append it at once.
        auto it = m_prefixes.find(formatIndex);
        if (it != m_prefixes.end())
            return it.value();
        QByteArray prefix;
        FontAndSize(prefix, format);
        // Any weight from DemiBold up is written as plain \b.
        if (format.fontWeight() >= QFont::DemiBold)
            prefix += "\\b";
        if (format.fontItalic())
            prefix += "\\i";
        switch (format.underlineStyle()) {
        case QTextCharFormat::NoUnderline:
            break;
        case QTextCharFormat::DashUnderline:
            prefix += "\\uldash";
            break;
        case QTextCharFormat::DotLine:
            prefix += "\\uld";
            break;
        case QTextCharFormat::DashDotLine:
            prefix += "\\uldashd";
            break;
        case QTextCharFormat::DashDotDotLine:
            prefix += "\\uldashdd";
            break;
        case QTextCharFormat::WaveUnderline:
            prefix += "\\ulwave";
            break;
        default:
            prefix += "\\ul";
            break;
        }
        if (format.fontStrikeOut())
            prefix += "\\strike";
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            prefix += "\\super";
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            prefix += "\\sub";
        if (format.fontCapitalization() == QFont::AllUppercase)
            prefix += "\\caps";
        else if (format.fontCapitalization() == QFont::SmallCaps)
            prefix += "\\scaps";
        if (format.hasProperty(QTextFormat::ForegroundBrush) && HasColour(format.foreground()))
            AppendNumber(prefix, "\\cf", ColourIndex(format.foreground().color()));
        if (format.hasProperty(QTextFormat::BackgroundBrush) && HasColour(format.background()))
            AppendNumber(prefix, "\\highlight", ColourIndex(format.background().color()));
        if (format.hasProperty(QTextFormat::TextUnderlineColor) && format.underlineColor().isValid())
            AppendNumber(prefix, "\\ulc", ColourIndex(format.underlineColor()));
        // The space ends the last control word, so the run's text can follow directly.
        prefix += ' ';
        return m_prefixes.insert(formatIndex, prefix).value();
    }

    // A kept field instruction wins over a link. A link becomes HYPERLINK with its quotes as %22,
    // e.g. a"b becomes "a%22b". An empty result means the run is not in a field.
    static QString FieldOf(const QTextCharFormat& format)
    {
        const QString instruction = format.stringProperty(TRichTextFormat::FieldInstruction);
        if (!instruction.isEmpty())
            return instruction;
        if (format.isAnchor() && !format.anchorHref().isEmpty()) {
            QString href = format.anchorHref();
            href.replace(u'"', QLatin1String("%22"));
            return QStringLiteral("HYPERLINK \"%1\"").arg(href);
        }
        return {};
    }

    // Walks the frame's children in document order. Tables go to Table. Any other frame is
    // entered, and its blocks are written as ordinary paragraphs without the frame's own format.
    void Frame(const QTextFrame* frame)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (const QTextFrame* child = it.currentFrame()) {
                if (const auto* table = qobject_cast<const QTextTable*>(child))
                    Table(table);
                else
                    Frame(child);
            } else {
                Block(it.currentBlock(), false, false);
            }
        }
    }

    // Flattens a cell into its blocks in order, descending into any frame it holds.
    static void Collect(QTextFrame::iterator it, QList<QTextBlock>& blocks)
    {
        for (; !it.atEnd(); ++it) {
            if (const QTextFrame* child = it.currentFrame())
                Collect(child->begin(), blocks); // a table inside a cell is written as its paragraphs
            else
                blocks << it.currentBlock();
        }
    }

    // Writes RTF rows. Each row repeats the full row definition (\trowd … \cellx), then each
    // cell's paragraphs, then \row.
    void Table(const QTextTable* table)
    {
        const QTextTableFormat format = table->format();
        const int rows = table->rows();
        const int columns = table->columns();
        if (rows <= 0 || columns <= 0)
            return;

        // Column widths in twips: fixed ones as they are, percentages of the page's text width, the rest
        // share what is left.
        const int textWidth = m_page.Bounded().TextWidth();
        // Example: text width 9000 and table width 50% give 4500. Three columns, one of 20% (900)
        // and two unset, get (4500 − 900) / 2 = 1800 each. A share is never below 360.
        int available = textWidth;
        if (format.width().type() == QTextLength::FixedLength)
            available = TRichTextFormat::TwipsFromPixels(format.width().rawValue());
        else if (format.width().type() == QTextLength::PercentageLength)
            available = int(textWidth * format.width().rawValue() / 100.0);
        available = std::clamp(available, 360, 200000);
        const QList<QTextLength> constraints = format.columnWidthConstraints();
        std::vector<int> widths(size_t(columns), 0);
        int known = 0;
        int unknown = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
            if (length.type() == QTextLength::FixedLength)
                widths[size_t(c)] = TRichTextFormat::TwipsFromPixels(length.rawValue());
            else if (length.type() == QTextLength::PercentageLength)
                widths[size_t(c)] = int(available * length.rawValue() / 100.0);
            if (widths[size_t(c)] > 0)
                known += widths[size_t(c)];
            else
                ++unknown;
        }
        if (unknown > 0) {
            const int share = std::max(360, (available - known) / unknown);
            for (int& width : widths)
                if (width <= 0)
                    width = share;
        }
        const int left = std::clamp(TRichTextFormat::TwipsFromPixels(format.leftMargin()), 0, 31680);
        // Right edges accumulate from the table's left margin, and each column adds at least 100.
        // With left 0 and widths 900, 1800, 1800, the edges are 900, 2700 and 4500.
        std::vector<int> edges(size_t(columns) + 1, left);
        for (int c = 0; c < columns; ++c)
            edges[size_t(c) + 1] = edges[size_t(c)] + std::max(100, widths[size_t(c)]);

        const int gap = std::clamp(TRichTextFormat::TwipsFromPixels(format.cellPadding()), 0, 1440);
        const int borderWidth = std::clamp(TRichTextFormat::TwipsFromPixels(format.border()), 1, 150);
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        for (int r = 0; r < rows; ++r) {
            AppendNumber(m_body, "\\trowd\\trgaph", gap);
            AppendNumber(m_body, "\\trleft", left);
            if (align & Qt::AlignHCenter)
                m_body += "\\trqc";
            else if (align & (Qt::AlignRight | Qt::AlignTrailing))
                m_body += "\\trqr";
            if (r < format.headerRowCount())
                m_body += "\\trhdr";
            for (int c = 0; c < columns;) {
                const QTextTableCell cell = table->cellAt(r, c);
                // Columns from c to the cell's right end. A cell starting at column 1 with span 3
                // gives span 3, so its single \cellx is the edge after column 3 and the walk
                // resumes at column 4.
                const int span = std::max(1, cell.column() + cell.columnSpan() - c);
                // A cell starting in an earlier row is a continuation of a vertical merge. The
                // first row of a multi-row cell starts the merge.
                if (cell.row() < r)
                    m_body += "\\clvmrg";
                else if (cell.rowSpan() > 1)
                    m_body += "\\clvmgf";
                if (format.border() > 0) {
                    for (const char* side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"}) {
                        m_body += side;
                        AppendNumber(m_body, "\\brdrs\\brdrw", borderWidth);
                    }
                }
                const QTextCharFormat cellFormat = cell.format();
                if (cellFormat.hasProperty(QTextFormat::BackgroundBrush) &&
                    HasColour(cellFormat.background()))
                    AppendNumber(m_body, "\\clcbpat", ColourIndex(cellFormat.background().color()));
                AppendNumber(m_body, "\\cellx", edges[size_t(std::min(columns, c + span))]);
                c += span;
            }
            m_body += "\r\n";
            // Steps by the same spans as the definition loop, so the number of \cell marks equals
            // the number of \cellx. A covered cell gets an empty paragraph carrying only a font
            // and size.
            for (int c = 0; c < columns;) {
                const QTextTableCell cell = table->cellAt(r, c);
                const int span = std::max(1, cell.column() + cell.columnSpan() - c);
                if (cell.row() < r) {
                    m_body += "\\pard\\intbl\\plain";
                    FontAndSize(m_body, cell.format());
                    m_body += "\\cell\r\n";
                } else {
                    QList<QTextBlock> blocks;
                    Collect(cell.begin(), blocks);
                    for (int i = 0; i < blocks.size(); ++i)
                        Block(blocks[i], true, i == blocks.size() - 1);
                    if (blocks.isEmpty())
                        m_body += "\\pard\\intbl\\cell\r\n";
                }
                c += span;
            }
            m_body += "\\row\r\n";
        }
    }

    // Ids are 1-based in first-met order, and the same id serves as both \listid and \ls. The
    // list's format is copied when it is first met.
    int ListId(const QTextList* list)
    {
        const auto it = m_lists.constFind(list);
        if (it != m_lists.cend())
            return it.value();
        m_listOrder.append(list->format());
        m_lists.insert(list, int(m_listOrder.size()));
        return int(m_listOrder.size());
    }

    // A list with no defined style counts as bulleted.
    static bool IsBullet(QTextListFormat::Style style)
    {
        return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
               style == QTextListFormat::ListSquare || style == QTextListFormat::ListStyleUndefined;
    }

    // Circle gives "o", square gives U+25AA, and every other style gives U+2022.
    static QString BulletOf(QTextListFormat::Style style)
    {
        switch (style) {
        case QTextListFormat::ListCircle:
            return QStringLiteral("o");
        case QTextListFormat::ListSquare:
            return QString(QChar(0x25AA));
        default:
            return QString(QChar(0x2022));
        }
    }

    // Writes one paragraph. \pard resets the paragraph properties, \plain then resets the
    // character format to the paragraph mark's, and an optional \listtext and the runs follow. The
    // paragraph ends with \par, or with \cell when it is the last paragraph of a cell.
    void Block(const QTextBlock& block, bool inCell, bool lastInCell)
    {
        const QTextBlockFormat format = block.blockFormat();
        m_body += "\\pard";
        if (inCell)
            m_body += "\\intbl";
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        // Centre is tested before justify and right. Leading, trailing and right are taken as
        // given, whatever the text direction, and left writes nothing.
        if (align & Qt::AlignHCenter)
            m_body += "\\qc";
        else if (align & Qt::AlignJustify)
            m_body += "\\qj";
        else if (align & (Qt::AlignRight | Qt::AlignTrailing))
            m_body += "\\qr";

        // Indents are in pixels here: the margin plus indent levels × indentWidth. For a list with
        // indent 2 and width 40, the level is 1 and 80 px are added. The first-line indent becomes
        // a fixed −24 px hang.
        double left = format.leftMargin() + format.indent() * m_indentWidth;
        double first = format.textIndent();
        const QTextList* list = block.textList();
        if (list) {
            const int id = ListId(list);
            const int level = std::clamp(list->format().indent() - 1, 0, 8);
            AppendNumber(m_body, "\\ls", id);
            AppendNumber(m_body, "\\ilvl", level);
            left += list->format().indent() * m_indentWidth;
            first = -24; // the number hangs in front of the text
        }
        // Zero indents are left out. Negative \li, \fi and \ri are written, while \sb and \sa need
        // a positive value.
        if (const int li = TRichTextFormat::TwipsFromPixels(left))
            AppendNumber(m_body, "\\li", li);
        if (const int fi = TRichTextFormat::TwipsFromPixels(first))
            AppendNumber(m_body, "\\fi", fi);
        if (const int ri = TRichTextFormat::TwipsFromPixels(format.rightMargin()))
            AppendNumber(m_body, "\\ri", ri);
        if (const int sb = TRichTextFormat::TwipsFromPixels(format.topMargin()); sb > 0)
            AppendNumber(m_body, "\\sb", sb);
        if (const int sa = TRichTextFormat::TwipsFromPixels(format.bottomMargin()); sa > 0)
            AppendNumber(m_body, "\\sa", sa);
        // A proportional height is a percentage and \sl counts 240 per single line, so 150% gives
        // \sl360\slmult1 and 100% writes nothing. A negative \sl means exactly that height; a
        // positive \sl with \slmult0 means at least that height.
        switch (format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            if (format.lineHeight() > 0 && qRound(format.lineHeight()) != 100) {
                AppendNumber(m_body, "\\sl", std::clamp(qRound(format.lineHeight() * 2.4), 24, 2400));
                m_body += "\\slmult1";
            }
            break;
        case QTextBlockFormat::FixedHeight:
            AppendNumber(m_body, "\\sl", -std::max(1, TRichTextFormat::TwipsFromPixels(format.lineHeight())));
            m_body += "\\slmult0";
            break;
        case QTextBlockFormat::MinimumHeight:
            AppendNumber(m_body, "\\sl", std::max(1, TRichTextFormat::TwipsFromPixels(format.lineHeight())));
            m_body += "\\slmult0";
            break;
        default:
            break;
        }
        for (const QTextOption::Tab& tab : format.tabPositions()) {
            // Left tabs have no type word, only \tx.
            if (tab.type == QTextOption::RightTab)
                m_body += "\\tqr";
            else if (tab.type == QTextOption::CenterTab)
                m_body += "\\tqc";
            else if (tab.type == QTextOption::DelimiterTab)
                m_body += "\\tqdec";
            AppendNumber(m_body, "\\tx", std::max(0, TRichTextFormat::TwipsFromPixels(tab.position)));
        }
        // A break-after is carried in m_breakNext and written as \pagebb on the next paragraph
        // outside a cell. A paragraph inside a cell clears a pending break. A break-after on the
        // last paragraph is not written.
        if (!inCell && ((format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) || m_breakNext))
            m_body += "\\pagebb";
        m_breakNext = !inCell && (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter);
        if (format.hasProperty(QTextFormat::BackgroundBrush) && HasColour(format.background()))
            AppendNumber(m_body, "\\cbpat", ColourIndex(format.background().color()));

        m_body += "\\plain";
        FontAndSize(m_body, block.charFormat());
        // Bullets show their character; numbered items show Qt's item text, such as "3.".
        if (list) {
            // What a reader without lists shows in front of the item.
            m_body += "{\\listtext";
            FontAndSize(m_body, block.charFormat());
            m_body += ' ';
            const QTextListFormat::Style style = list->format().style();
            AppendEscaped(m_body, IsBullet(style) ? BulletOf(style) : list->itemText(block), true);
            m_body += "\\tab}";
        }
        Runs(block);
        m_body += lastInCell ? "\\cell\r\n" : "\\par\r\n";
    }

    void Runs(const QTextBlock& block)
    {
        // Consecutive fragments with the same instruction share one \field group. A change closes
        // the open field with "}}" (result, then field) before opening the next. A field still
        // open at the end of the block is closed there, so a field never crosses paragraphs.
        QString openField;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QString field = FieldOf(format);
            if (field != openField) {
                if (!openField.isEmpty())
                    m_body += "}}";
                if (!field.isEmpty()) {
                    m_body += "{\\field{\\*\\fldinst {";
                    AppendEscaped(m_body, field, true);
                    m_body += "}}{\\fldrslt ";
                }
                openField = field;
            }
            // A fragment can hold several pictures with one format: each U+FFFC in it writes one
            // picture, and any other character is skipped.
            if (format.isImageFormat()) {
                const QString text = fragment.text();
                const QByteArray kept = format.property(TRichTextFormat::KeptRtf).toByteArray();
                for (QChar c : text) {
                    if (c.unicode() != QChar::ObjectReplacementCharacter)
                        continue;
                    if (kept.isEmpty())
                        Image(format.toImageFormat());
                    else
                        m_body += kept; // a group the editor does not show, as it came
                }
                continue;
            }
            m_body += '{';
            m_body += RunPrefix(fragment.charFormatIndex(), format);
            AppendEscaped(m_body, fragment.text(), true);
            m_body += '}';
        }
        if (!openField.isEmpty())
            m_body += "}}";
    }

    void Image(const QTextImageFormat& format)
    {
        // PNG or JPEG bytes are written unchanged. Other bytes are decoded and re-encoded as PNG,
        // as are images and pixmaps. A resource that yields nothing ends the method.
        const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(format.name()));
        QByteArray bytes;
        QImage image;
        if (resource.typeId() == QMetaType::QByteArray) {
            bytes = resource.toByteArray();
            if (!TRichTextFormat::IsPng(bytes) && !TRichTextFormat::IsJpeg(bytes)) {
                image = QImage::fromData(bytes);
                bytes.clear();
            }
        } else if (resource.typeId() == QMetaType::QImage) {
            image = resource.value<QImage>();
        } else if (resource.typeId() == QMetaType::QPixmap) {
            image = resource.value<QPixmap>().toImage();
        }
        if (bytes.isEmpty() && !image.isNull()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        if (bytes.isEmpty())
            return; // a picture the document cannot show is not written either
        // Size from the decoded image, or, for bytes written unchanged, from the reader's header.
        QSize natural = image.size();
        if (natural.isEmpty()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            natural = QImageReader(&buffer).size();
        }
        double width = format.width();
        double height = format.height();
        // A missing side keeps the natural aspect. Example: natural 400×200 with width 100 and no
        // height gives a height of 50. With neither side set, the natural pixels are used.
        if (width <= 0 && height <= 0) {
            width = natural.width();
            height = natural.height();
        } else if (width <= 0) {
            width = natural.height() > 0 ? height * natural.width() / natural.height() : height;
        } else if (height <= 0) {
            height = natural.width() > 0 ? width * natural.height() / natural.width() : width;
        }
        m_body += TRichTextFormat::IsPng(bytes) ? "{\\pict\\pngblip" : "{\\pict\\jpegblip";
        AppendNumber(m_body, "\\picw", std::max(1, natural.width()));
        AppendNumber(m_body, "\\pich", std::max(1, natural.height()));
        AppendNumber(m_body, "\\picwgoal", std::max(1, TRichTextFormat::TwipsFromPixels(width)));
        AppendNumber(m_body, "\\pichgoal", std::max(1, TRichTextFormat::TwipsFromPixels(height)));
        m_body += "\r\n";
        // 64 bytes (128 hex characters) per line, each line ending CRLF, including a short last
        // one. The buffer is sized exactly: 130 bytes make 3 lines, so 260 + 6 characters.
        const qsizetype start = m_body.size();
        const qsizetype lines = (bytes.size() + 63) / 64;
        m_body.resize(start + bytes.size() * 2 + lines * 2);
        char* out = m_body.data() + start;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar b = uchar(bytes[i]);
            *out++ = HexDigits[b >> 4];
            *out++ = HexDigits[b & 15];
            if (i % 64 == 63 || i == bytes.size() - 1) {
                *out++ = '\r';
                *out++ = '\n';
            }
        }
        m_body += '}';
    }

    // Each list gets nine levels, all of its own style. \levelnfc is 0 for decimal, 1 and 2 for
    // upper and lower Roman, 3 and 4 for upper and lower letters, and 23 for bullets and any other
    // style.
    void ListTables(QByteArray& out)
    {
        out += "{\\*\\listtable";
        for (int id = 1; id <= m_listOrder.size(); ++id) {
            const QTextListFormat& format = m_listOrder[id - 1];
            const QTextListFormat::Style style = format.style();
            AppendNumber(out, "\r\n{\\list\\listtemplateid", id);
            for (int level = 0; level < 9; ++level) {
                int nfc = 0;
                switch (style) {
                case QTextListFormat::ListUpperRoman:
                    nfc = 1;
                    break;
                case QTextListFormat::ListLowerRoman:
                    nfc = 2;
                    break;
                case QTextListFormat::ListUpperAlpha:
                    nfc = 3;
                    break;
                case QTextListFormat::ListLowerAlpha:
                    nfc = 4;
                    break;
                case QTextListFormat::ListDecimal:
                    nfc = 0;
                    break;
                default:
                    nfc = 23;
                    break;
                }
                AppendNumber(out, "{\\listlevel\\levelnfc", nfc);
                AppendNumber(out, "\\levelnfcn", nfc);
                out += "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0{"
                       "\\leveltext";
                // Level text starts with its length in characters. A number's place is \'0
                // followed by the level. Example: no prefix, "." and level 0 give "\'02\'00." with
                // \levelnumbers "\'01", the 1-based position of the place. Capping prefix and
                // suffix at 20 keeps the length within two hex digits.
                QByteArray numbers;
                if (nfc == 23) {
                    out += "\\'01";
                    AppendEscaped(out, BulletOf(style), false);
                } else {
                    const QString before = format.numberPrefix().left(20);
                    // Without a suffix of its own a list shows "1.", as Qt numbers it.
                    const QString after =
                        (format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix()
                                                                           : QStringLiteral("."))
                            .left(20);
                    const int length = int(before.size() + 1 + after.size());
                    out += "\\'";
                    out += HexDigits[length >> 4];
                    out += HexDigits[length & 15];
                    AppendEscaped(out, before, false);
                    out += "\\'0";
                    out += char('0' + level);
                    AppendEscaped(out, after, false);
                    const int position = int(before.size() + 1);
                    numbers += "\\'";
                    numbers += HexDigits[position >> 4];
                    numbers += HexDigits[position & 15];
                }
                out += ";}{\\levelnumbers";
                out += numbers;
                // Each level hangs 360 twips at 720 × (level + 1): level 2 sits at 2160.
                AppendNumber(out, ";}\\fi-360\\li", 720 * (level + 1));
                AppendNumber(out, "\\lin", 720 * (level + 1));
                out += '}';
            }
            AppendNumber(out, "{\\listname ;}\\listid", id);
            out += '}';
        }
        // Override N points \lsN, the number Block writes, at list N with no changes.
        out += "}\r\n{\\*\\listoverridetable";
        for (int id = 1; id <= m_listOrder.size(); ++id) {
            AppendNumber(out, "{\\listoverride\\listid", id);
            AppendNumber(out, "\\listoverridecount0\\ls", id);
            out += '}';
        }
        out += "}\r\n";
    }

    const QTextDocument& m_document;
    TPageSetup m_page;
    QString m_defaultFamily;
    double m_defaultSize = 12;
    qreal m_indentWidth = 40;
    QByteArray m_body;
    // Index i here is written as font number m_fontBase + i.
    QStringList m_fonts;
    QMap<int, QString> m_keptFonts;
    int m_fontBase = 0;
    int m_defaultFont = 0;
    QHash<QString, int> m_fontIndex;
    QList<QColor> m_colours;
    QHash<QRgb, int> m_colourIndex;
    QHash<const QTextList*, int> m_lists;
    QList<QTextListFormat> m_listOrder;
    // Keyed by the document's character format index, so it is valid only for m_document.
    QHash<int, QByteArray> m_prefixes;
    bool m_breakNext = false;
};

} // namespace

// A new emitter per call, so no numbering carries over between documents.
QByteArray TRtfWriter::Write(const QTextDocument& document)
{
    return TEmitter(document).Run();
}

// One font, \f0. Each \n, \r or \r\n pair ends a paragraph, and the text after the last break gets
// a \par of its own. So "a\n" gives "a" and an empty paragraph, and empty text gives one empty
// paragraph.
QByteArray TRtfWriter::FromPlainText(QStringView text, const QString& fontFamily, double pointSize)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang3081{\\fonttbl{\\f0\\fnil\\fcharset0 ";
    AppendEscaped(out, fontFamily, true);
    out += ";}}\r\n\\viewkind4\\uc1\\pard\\plain\\f0";
    AppendNumber(out, "\\fs", std::clamp(qRound(pointSize * 2), 2, 3276));
    out += ' ';
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != u'\r')
            continue;
        AppendEscaped(out, text.sliced(start, i - start), true);
        out += "\\par\r\n";
        if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    out += "}\r\n";
    return out;
}

QByteArray TRtfWriter::EscapeText(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        while (end < text.size() && text[end].unicode() < 0x80)
            ++end;
        AppendEscaped(out, text.sliced(i, end - i), false);
        if (end == text.size())
            break;
        // A group of its own, with one fallback character per \u: the placeholder's surroundings
        // may have set another \uc.
        qsizetype stop = end;
        while (stop < text.size() && text[stop].unicode() >= 0x80)
            ++stop;
        out += "{\\uc1 ";
        AppendEscaped(out, text.sliced(end, stop - end), false);
        out += '}';
        i = stop;
    }
    return out;
}

QByteArray TRtfWriter::ReplacePlaceholder(QByteArrayView rtf, QByteArrayView placeholder, QStringView value)
{
    QByteArray out = rtf.toByteArray();
    // Every occurrence of the placeholder's bytes is replaced by the same escaped value, so the
    // placeholder must appear unsplit in the RTF. With an empty placeholder the RTF comes back
    // unchanged.
    if (!placeholder.isEmpty())
        out.replace(placeholder, EscapeText(value));
    return out;
}
