/*
 * Reads RTF in two steps. TParser scans the bytes once into a TModel of paragraphs, tables,
 * character and list formats, images and page data. Only after the whole text has parsed does
 * TBuilder write that model into a QTextDocument, so a text that throws ERtfError leaves the
 * target untouched. The parser keeps one TState per open group, copied from the parent on '{' and
 * dropped on '}', and the state's destination decides where text and words go. Read replaces a
 * document's content and stores page set-up, page groups, lost content and kept tables on it.
 * Insert builds a separate document and inserts it at a cursor.
 */
#include "richtext/TRtfReader.h"

#include "platform/CodePage1252.h"
#include "richtext/ERtfError.h"
#include "richtext/TPageSetup.h"
#include "richtext/TRichTextFormat.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Real documents nest a few dozen groups; anything deeper is damage or an attack on the stack.
constexpr int MaxDepth = 500;
// Word allows 63 columns; a table that claims more is read one column per cell.
constexpr int MaxColumns = 63;

// Appended to error messages so that they name the byte offset where reading stopped.
QString At(qsizetype offset)
{
    return QStringLiteral(" (at byte %1)").arg(offset);
}

// ---------------------------------------------------------------------------------------------------
// Control words

enum class TKw {
    // Any control word missing from Keywords(). In the body it falls through BodyWord into
    // TableWord and has no effect; after \* it makes the group skipped.
    Unknown,
    // destinations
    FontTable,
    ColourTable,
    Pict,
    ShpPict,
    NonShpPict,
    Field,
    FldInst,
    FldRslt,
    ListTable,
    List,
    ListLevel,
    LevelText,
    LevelNumbers,
    ListName,
    ListOverrideTable,
    ListOverride,
    Pn,
    PnTxtA,
    PnTxtB,
    // SkipDest drops a group's content. KeepDest leaves the destination unchanged, so the group's
    // content is read like the text around it.
    SkipDest,
    KeepDest,
    // destinations the editor does not show but keeps, written back as they came
    KeepPage,   // headers and footers
    KeepInline, // footnotes, shapes (text boxes)
    LostDest,   // comments, drawing objects: not kept, and the user is told
    ObjectMark, // an embedded object: its picture shows, the object itself is not kept
    // \chftn in the body. It is remembered so that the footnote group after it is given back
    // together with its mark.
    FootnoteMark,
    // \titlepg and \facingp are put among the page groups so that the writer can restore which
    // header and footer apply.
    TitlePg,
    FacingP,
    // document
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    DefTab,
    PaperW,
    PaperH,
    MargL,
    MargR,
    MargT,
    MargB,
    PgWSxn,
    PgHSxn,
    MargLSxn,
    MargRSxn,
    MargTSxn,
    MargBSxn,
    Landscape,
    Uc,
    U,
    Bin,
    // \sbkcol maps here too, and \sbkeven and \sbkodd map to SbkPage, so only "breaks a page or
    // not" is kept.
    SbkNone,
    SbkPage,
    // font table
    FCharset,
    Cpg,
    // colour table
    Red,
    Green,
    Blue,
    // characters
    Plain,
    B,
    I,
    Ul,
    UlNone,
    UlDot,
    UlDash,
    UlDashDot,
    UlDashDotDot,
    UlWave,
    UlOther,
    Ulc,
    Strike,
    StrikeD,
    F,
    Fs,
    Cf,
    Cb,
    Highlight,
    ChCbPat,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Dn,
    Caps,
    SCaps,
    V,
    // paragraphs
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Sl,
    SlMult,
    Tx,
    Tqr,
    Tqc,
    Tqdec,
    InTbl,
    Itap,
    Ls,
    Ilvl,
    PageBb,
    CbPat,
    // special characters and breaks
    Par,
    Sect,
    Line,
    Tab,
    Page,
    Cell,
    Row,
    NestCell,
    NestRow,
    EmDash,
    EnDash,
    EmSpace,
    EnSpace,
    QmSpace,
    Bullet,
    LQuote,
    RQuote,
    LDblQuote,
    RDblQuote,
    Zwj,
    Zwnj,
    // tables
    Trowd,
    TrGaph,
    TrLeft,
    TrQc,
    TrQr,
    TrQl,
    TrHdr,
    TrPaddL,
    CellX,
    ClVmgf,
    ClVmrg,
    ClMgf,
    ClMrg,
    ClCbPat,
    ClBrdr,
    // All line kinds of a border side count the same; only whether the cell has a border survives.
    BrdrKind,
    BrdrNone,
    // lists
    ListId,
    LevelNfc,
    LevelStartAt,
    PnLvlBlt,
    PnLvlBody,
    PnLvlCont,
    PnLvl,
    PnDec,
    PnUcLtr,
    PnLcLtr,
    PnUcRm,
    PnLcRm,
    PnStart,
    // pictures
    PngBlip,
    JpegBlip,
    // Metafiles and old bitmap formats. Their data is not decoded; the whole \pict group is kept
    // as it came.
    OtherPict,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
};

// Built once, on the first call, as a function-local static whose initialisation C++ runs only
// once even across threads. The string_view keys point to string literals, which live for the
// whole program, so they never dangle.
const std::unordered_map<std::string_view, TKw>& Keywords()
{
    static const std::unordered_map<std::string_view, TKw> map = [] {
        // Maps a control word, without its backslash or parameter, to what the reader does with
        // it. Several words share one TKw where the editor makes no difference: all header and
        // footer variants become KeepPage, and many underline styles become one.
        std::unordered_map<std::string_view, TKw> m{
            {"fonttbl", TKw::FontTable},
            {"colortbl", TKw::ColourTable},
            {"pict", TKw::Pict},
            {"shppict", TKw::ShpPict},
            {"header", TKw::KeepPage},
            {"headerl", TKw::KeepPage},
            {"headerr", TKw::KeepPage},
            {"headerf", TKw::KeepPage},
            {"footer", TKw::KeepPage},
            {"footerl", TKw::KeepPage},
            {"footerr", TKw::KeepPage},
            {"footerf", TKw::KeepPage},
            {"footnote", TKw::KeepInline},
            {"shp", TKw::KeepInline},
            {"annotation", TKw::LostDest},
            {"do", TKw::LostDest},
            {"object", TKw::ObjectMark},
            {"chftn", TKw::FootnoteMark},
            {"titlepg", TKw::TitlePg},
            {"facingp", TKw::FacingP},
            {"nonshppict", TKw::NonShpPict},
            {"field", TKw::Field},
            {"fldinst", TKw::FldInst},
            {"fldrslt", TKw::FldRslt},
            {"listtable", TKw::ListTable},
            {"list", TKw::List},
            {"listlevel", TKw::ListLevel},
            {"leveltext", TKw::LevelText},
            {"levelnumbers", TKw::LevelNumbers},
            {"listname", TKw::ListName},
            {"listoverridetable", TKw::ListOverrideTable},
            {"listoverride", TKw::ListOverride},
            {"pn", TKw::Pn},
            {"pntxta", TKw::PnTxtA},
            {"pntxtb", TKw::PnTxtB},
            // An embedded object's fallback picture and the picture of a shape are ordinary content.
            {"object", TKw::KeepDest},
            {"result", TKw::KeepDest},

            {"rtf", TKw::Rtf},
            {"ansi", TKw::Ansi},
            {"mac", TKw::Mac},
            {"pc", TKw::Pc},
            {"pca", TKw::Pca},
            {"ansicpg", TKw::AnsiCpg},
            {"deff", TKw::Deff},
            {"deftab", TKw::DefTab},
            {"paperw", TKw::PaperW},
            {"paperh", TKw::PaperH},
            {"margl", TKw::MargL},
            {"margr", TKw::MargR},
            {"margt", TKw::MargT},
            {"margb", TKw::MargB},
            {"pgwsxn", TKw::PgWSxn},
            {"pghsxn", TKw::PgHSxn},
            {"marglsxn", TKw::MargLSxn},
            {"margrsxn", TKw::MargRSxn},
            {"margtsxn", TKw::MargTSxn},
            {"margbsxn", TKw::MargBSxn},
            {"landscape", TKw::Landscape},
            {"lndscpsxn", TKw::Landscape},
            {"uc", TKw::Uc},
            {"u", TKw::U},
            {"bin", TKw::Bin},
            {"sbknone", TKw::SbkNone},
            {"sbkpage", TKw::SbkPage},
            {"sbkcol", TKw::SbkNone},
            {"sbkeven", TKw::SbkPage},
            {"sbkodd", TKw::SbkPage},

            {"fcharset", TKw::FCharset},
            {"cpg", TKw::Cpg},
            {"red", TKw::Red},
            {"green", TKw::Green},
            {"blue", TKw::Blue},

            {"plain", TKw::Plain},
            {"b", TKw::B},
            {"i", TKw::I},
            {"ul", TKw::Ul},
            {"ulnone", TKw::UlNone},
            {"uld", TKw::UlDot},
            {"ulthd", TKw::UlDot},
            {"uldash", TKw::UlDash},
            {"ulldash", TKw::UlDash},
            {"ulthdash", TKw::UlDash},
            {"ulthldash", TKw::UlDash},
            {"uldashd", TKw::UlDashDot},
            {"ulthdashd", TKw::UlDashDot},
            {"uldashdd", TKw::UlDashDotDot},
            {"ulthdashdd", TKw::UlDashDotDot},
            {"ulwave", TKw::UlWave},
            {"ulhwave", TKw::UlWave},
            {"ululdbwave", TKw::UlWave},
            {"uldb", TKw::UlOther},
            {"ulth", TKw::UlOther},
            {"ulw", TKw::UlOther},
            {"ulc", TKw::Ulc},
            {"strike", TKw::Strike},
            {"striked", TKw::StrikeD},
            {"f", TKw::F},
            {"fs", TKw::Fs},
            {"cf", TKw::Cf},
            {"cb", TKw::Cb},
            {"highlight", TKw::Highlight},
            {"chcbpat", TKw::ChCbPat},
            {"super", TKw::Super},
            {"sub", TKw::Sub},
            {"nosupersub", TKw::NoSuperSub},
            {"up", TKw::Up},
            {"dn", TKw::Dn},
            {"caps", TKw::Caps},
            {"scaps", TKw::SCaps},
            {"v", TKw::V},

            {"pard", TKw::Pard},
            {"ql", TKw::Ql},
            {"qc", TKw::Qc},
            {"qr", TKw::Qr},
            {"qj", TKw::Qj},
            {"qd", TKw::Qj},
            {"li", TKw::Li},
            {"lin", TKw::Li},
            {"ri", TKw::Ri},
            {"rin", TKw::Ri},
            {"fi", TKw::Fi},
            {"sb", TKw::Sb},
            {"sa", TKw::Sa},
            {"sl", TKw::Sl},
            {"slmult", TKw::SlMult},
            {"tx", TKw::Tx},
            {"tqr", TKw::Tqr},
            {"tqc", TKw::Tqc},
            {"tqdec", TKw::Tqdec},
            {"intbl", TKw::InTbl},
            {"itap", TKw::Itap},
            {"ls", TKw::Ls},
            {"ilvl", TKw::Ilvl},
            {"pagebb", TKw::PageBb},
            {"cbpat", TKw::CbPat},

            {"par", TKw::Par},
            {"sect", TKw::Sect},
            {"line", TKw::Line},
            {"tab", TKw::Tab},
            {"page", TKw::Page},
            {"cell", TKw::Cell},
            {"row", TKw::Row},
            {"nestcell", TKw::NestCell},
            {"nestrow", TKw::NestRow},
            {"emdash", TKw::EmDash},
            {"endash", TKw::EnDash},
            {"emspace", TKw::EmSpace},
            {"enspace", TKw::EnSpace},
            {"qmspace", TKw::QmSpace},
            {"bullet", TKw::Bullet},
            {"lquote", TKw::LQuote},
            {"rquote", TKw::RQuote},
            {"ldblquote", TKw::LDblQuote},
            {"rdblquote", TKw::RDblQuote},
            {"zwj", TKw::Zwj},
            {"zwnj", TKw::Zwnj},

            {"trowd", TKw::Trowd},
            {"trgaph", TKw::TrGaph},
            {"trleft", TKw::TrLeft},
            {"trqc", TKw::TrQc},
            {"trqr", TKw::TrQr},
            {"trql", TKw::TrQl},
            {"trhdr", TKw::TrHdr},
            {"trpaddl", TKw::TrPaddL},
            {"cellx", TKw::CellX},
            {"clvmgf", TKw::ClVmgf},
            {"clvmrg", TKw::ClVmrg},
            {"clmgf", TKw::ClMgf},
            {"clmrg", TKw::ClMrg},
            {"clcbpat", TKw::ClCbPat},
            {"clbrdrt", TKw::ClBrdr},
            {"clbrdrl", TKw::ClBrdr},
            {"clbrdrb", TKw::ClBrdr},
            {"clbrdrr", TKw::ClBrdr},
            {"brdrs", TKw::BrdrKind},
            {"brdrth", TKw::BrdrKind},
            {"brdrdb", TKw::BrdrKind},
            {"brdrdot", TKw::BrdrKind},
            {"brdrdash", TKw::BrdrKind},
            {"brdrsh", TKw::BrdrKind},
            {"brdrhair", TKw::BrdrKind},
            {"brdrtriple", TKw::BrdrKind},
            {"brdrnone", TKw::BrdrNone},
            {"brdrnil", TKw::BrdrNone},
            {"brdrtbl", TKw::BrdrNone},

            {"listid", TKw::ListId},
            {"levelnfc", TKw::LevelNfc},
            {"levelstartat", TKw::LevelStartAt},
            {"pnlvlblt", TKw::PnLvlBlt},
            {"pnlvlbody", TKw::PnLvlBody},
            {"pnlvlcont", TKw::PnLvlCont},
            {"pnlvl", TKw::PnLvl},
            {"pndec", TKw::PnDec},
            {"pnucltr", TKw::PnUcLtr},
            {"pnlcltr", TKw::PnLcLtr},
            {"pnucrm", TKw::PnUcRm},
            {"pnlcrm", TKw::PnLcRm},
            {"pnstart", TKw::PnStart},

            {"pngblip", TKw::PngBlip},
            {"jpegblip", TKw::JpegBlip},
            {"emfblip", TKw::OtherPict},
            {"wmetafile", TKw::OtherPict},
            {"dibitmap", TKw::OtherPict},
            {"wbitmap", TKw::OtherPict},
            {"macpict", TKw::OtherPict},
            {"pmmetafile", TKw::OtherPict},
            {"picw", TKw::PicW},
            {"pich", TKw::PicH},
            {"picwgoal", TKw::PicWGoal},
            {"pichgoal", TKw::PicHGoal},
            {"picscalex", TKw::PicScaleX},
            {"picscaley", TKw::PicScaleY},
        };
        // Destinations whose content a letter or note does not show; not all writers mark them with \*.
        for (std::string_view skipped : {"stylesheet",
                                         "info",
                                         "filetbl",
                                         "revtbl",
                                         "pgdsctbl",
                                         "template",
                                         "docvar",
                                         "userprops",
                                         "private",
                                         "atnid",
                                         "atnauthor",
                                         "atndate",
                                         "atnref",
                                         "atnicn",
                                         "atntime",
                                         "atnparent",
                                         "atrfstart",
                                         "atrfend",
                                         "xe",
                                         "tc",
                                         "tcn",
                                         "txe",
                                         "rxe",
                                         "bkmkstart",
                                         "bkmkend",
                                         "ftnsep",
                                         "ftnsepc",
                                         "ftncn",
                                         "aftnsep",
                                         "aftnsepc",
                                         "aftncn",
                                         "pnseclvl",
                                         "listtext",
                                         "pntext",
                                         "nonesttables",
                                         "nesttableprops",
                                         "shpinst",
                                         "shprslt",
                                         "objdata",
                                         "objclass",
                                         "objname",
                                         "lfolevel",
                                         "fldtype",
                                         "datafield",
                                         "formfield",
                                         "themedata",
                                         "colorschememapping",
                                         "latentstyles",
                                         "datastore",
                                         "xmlnstbl",
                                         "mmathPr",
                                         "rsidtbl",
                                         "generator",
                                         "panose",
                                         "falt",
                                         "blipuid",
                                         "picprop",
                                         "wgrffmtfilter",
                                         "fchars",
                                         "lchars",
                                         "pgptbl",
                                         "protusertbl",
                                         "ud"})
            m.emplace(skipped, TKw::SkipDest);
        // emplace never replaces an existing entry, so a name already given a meaning above keeps
        // that meaning instead of becoming SkipDest.
        return m;
    }();
    return map;
}

// The lookup is case-sensitive, so a word spelled in another case than the table, such as "\B", is
// Unknown.
TKw Keyword(std::string_view word)
{
    const auto& map = Keywords();
    const auto it = map.find(word);
    return it == map.end() ? TKw::Unknown : it->second;
}

// The code page of a font's character set, for its \'xx characters.
int CodePageOfCharset(int charset, int documentCodePage)
{
    // Charsets 0, 1 and 2 and any unlisted number fall back to documentCodePage. The font table
    // passes 0 for it, so for those charsets the font keeps CodePage 0, and text in that font is
    // decoded with the document's code page.
    switch (charset) {
    case 0:
    case 1:
    case 2:
        return documentCodePage;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return documentCodePage;
    }
}

QByteArray CodecName(int codePage)
{
    // Codec names for QStringDecoder. Code pages 1250..1258 are built from their number, so 1250
    // gives "windows-1250". Any other unlisted code page gives an empty name, which makes
    // FlushBytes fall back to the built-in 1252 decoding.
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 10000:
        return "macintosh";
    default:
        if (codePage >= 1250 && codePage <= 1258)
            return "windows-" + QByteArray::number(codePage);
        return {};
    }
}

// ---------------------------------------------------------------------------------------------------
// Reader state

enum class TDest : quint8 {
    // Where the current group's text and words go; Skip drops both. DestinationWord sets a
    // destination through SetDest, which marks the group as its owner, so Pop knows that this
    // group's '}' completes it.
    Body,
    Skip,
    FontTable,
    ColourTable,
    FieldInstruction,
    Picture,
    ListTable,
    List,
    ListLevel,
    LevelText,
    ListOverrideTable,
    ListOverride,
    Numbering,
    NumberingBefore,
    NumberingAfter,
};

// Character formatting as plain ints, so it can be compared and hashed: equal states share one
// QTextCharFormat in the model. The colour fields are colour table indexes, resolved only when
// FormatIndex makes a format.
struct TCharState
{
    int Font = 0;
    // \fs counts half-points, so 24 is 12 pt.
    int HalfPoints = 24;
    int Bold = 0;
    int Italic = 0;
    int Strike = 0;
    int Hidden = 0;
    int Capitalisation = QFont::MixedCase;
    int Underline = QTextCharFormat::NoUnderline;
    int Vertical = QTextCharFormat::AlignNormal;
    int Colour = 0;
    int Background = 0;
    int UnderlineColour = 0;
    // Index in m_fields of the field whose result this text is, or -1 for none.
    int Field = -1;
    bool operator==(const TCharState&) const = default;
};

size_t qHash(const TCharState& s, size_t seed = 0)
{
    return qHashMulti(seed, s.Font, s.HalfPoints, s.Bold, s.Italic, s.Strike, s.Hidden, s.Capitalisation,
                      s.Underline, s.Vertical, s.Colour, s.Background, s.UnderlineColour, s.Field);
}

// Old-style paragraph numbering (\pn), as WordPad writes lists.
struct TNumbering
{
    bool On = false;
    int Style = QTextListFormat::ListDisc;
    int Level = 1;
    QString Before;
    QString After;
    bool operator==(const TNumbering&) const = default;
};

// Paragraph formatting in twips, as read. It becomes a QTextBlockFormat only in EndParagraph, so
// the state in force at \par decides the whole paragraph, even when it was set after the
// paragraph's text.
struct TParaState
{
    Qt::Alignment Align = Qt::AlignLeft;
    int Left = 0;
    int Right = 0;
    int First = 0;
    int Before = 0;
    int After = 0;
    // From \sl: positive means at least, negative means exactly, and 0 means automatic. With
    // LineMultiple the value is in 240ths of a line.
    int LineSpacing = 0;
    bool LineMultiple = false;
    QList<QTextOption::Tab> Tabs;
    // The type for the next \tx. \tqr, \tqc and \tqdec set it before the stop, and \tx resets it
    // to left.
    QTextOption::TabType PendingTab = QTextOption::LeftTab;
    bool InTable = false;
    // The \ls number, 0 when there is none. Together with ListLevel it picks a Word list in
    // ListIndex.
    int ListOverride = 0;
    int ListLevel = 0;
    TNumbering Numbering;
    bool PageBreakBefore = false;
    int Background = 0;
};

// A group kept as it came, for the writer to give back.
enum class TKeep : quint8 { None, Page, Inline };

// Copied from the parent on '{' by Push, so formatting set inside a group ends with the group.
struct TState
{
    TDest Dest = TDest::Body;
    TKeep Keep = TKeep::None;
    qsizetype GroupStart = 0; // offset of the group's opening brace
    bool OwnsDest = false; // this group opened its destination
    int Uc = 1;
    // The field opened by \field in this group. Its \fldinst and \fldrslt subgroups inherit it and
    // use it to find the field.
    int FieldIndex = -1;
    TCharState Chr;
    TParaState Para;
};

struct TFont
{
    QString Name;
    int CodePage = 0; // 0: the document's
};

struct TPicture
{
    enum TKind { None, Png, Jpeg, Other } Kind = None;
    QByteArray Data;
    // A hex digit waiting for its pair when a control word splits picture data, or -1 when there
    // is none.
    int HighNibble = -1;
    int Width = 0;
    int Height = 0;
    int GoalWidth = 0;
    int GoalHeight = 0;
    // Percent, as \picscalex gives it. 100 means unscaled.
    int ScaleX = 100;
    int ScaleY = 100;
};

struct TLevel
{
    // The \levelnfc style code. ApplyLevelText maps it to a list style.
    int Nfc = 0;
    int StartAt = 1;
    // Raw \leveltext: its first character is a length, and the level numbers appear as characters
    // 0..8.
    QString Text;
};

struct TListDef
{
    int Id = 0;
    std::vector<TLevel> Levels;
};

// ---------------------------------------------------------------------------------------------------
// What the reader builds: paragraphs and tables, turned into a QTextDocument once the whole text has
// been read, so that a damaged text changes nothing.

struct TRun
{
    // A stretch of text with one format index into TModel::Formats. An image run holds one object
    // replacement character, and its format is an image format.
    QString Text;
    int Format = 0;
    bool Image = false;
};

struct TParagraph
{
    QTextBlockFormat Block;
    // Format of the paragraph mark. AddParagraph applies it as the block's character format.
    int CharFormat = 0;
    QList<TRun> Runs;
    // Index in TModel::Lists, or -1 when the paragraph is not in a list.
    int List = -1;
};

struct TCellDef
{
    // The \cellx right edge, in twips, measured from the same origin as \trleft.
    int Right = 0;
    bool VerticalFirst = false;
    bool VerticalMerged = false;
    bool HorizontalFirst = false;
    bool HorizontalMerged = false;
    int Background = 0;
    bool Border = false;
};

struct TCell
{
    std::vector<TParagraph> Paragraphs;
    TCellDef Def;
    QColor Background;
};

// The row definition read from \trowd on; each \cellx closes Pending into Cells. EndRow does not
// reset it, so later rows that repeat no \trowd reuse it.
struct TRowDef
{
    std::vector<TCellDef> Cells;
    TCellDef Pending;
    // Set by a \clbrdr side word, so that a following line kind counts as a cell border rather
    // than a paragraph or row border.
    bool PendingBorderSide = false;
    int Left = 0;
    int Gap = 0;
    // -1 when no \trpaddl was given; EndRow then uses \trgaph instead.
    int Padding = -1;
    bool Header = false;
    Qt::Alignment Align = Qt::AlignLeft;
};

struct TRow
{
    std::vector<TCell> Cells;
    int Left = 0;
    int Padding = 0;
    bool Header = false;
    Qt::Alignment Align = Qt::AlignLeft;
};

struct TTable
{
    std::vector<TRow> Rows;
};

// A paragraph at body level or, when Table >= 0, a table in TModel::Tables; in that case Paragraph
// is unused.
struct TItem
{
    TParagraph Paragraph;
    int Table = -1;
};

struct TModel
{
    std::vector<TItem> Items;
    std::vector<TTable> Tables;
    // Character and image formats, indexed by TRun::Format and TParagraph::CharFormat.
    QList<QTextCharFormat> Formats;
    QList<QTextListFormat> Lists;
    // Resource name to bytes. Build adds them to the document before any text, so that image
    // formats find them.
    QHash<QString, QByteArray> Images;
    QByteArrayList PageGroups; // headers and footers, with the words that choose among them
    QStringList Lost;
    bool Kept = false; // a group kept as it came: its fonts and colours must keep their numbers
    QMap<int, QString> Fonts;
    QList<QColor> Colours;
    bool HasPage = false;
    TPageSetup Page;
    // \deftab in twips; 720 is half an inch.
    int DefaultTab = 720;
};

struct TField
{
    QString Instruction;
};

// ---------------------------------------------------------------------------------------------------

class TParser
{
public:
    // Keeps the caller's pointer, not a copy of the bytes, so the viewed data must outlive Run.
    explicit TParser(QByteArrayView rtf) : m_data(rtf.data()), m_size(rtf.size()) {}

    TModel Run();

private:
    // The innermost group's state. It exists from the first '{' until the document's group closes,
    // which is when Run stops reading.
    TState& Top() { return m_stack.back(); }
    [[noreturn]] void Truncated() const;

    void Push();
    void Pop();
    void ParseControl();
    void ParseText();
    void Word(std::string_view name, bool hasParam, int param);
    void Symbol(char symbol);
    void Byte(uchar byte);
    void FlushBytes();

    void SetDest(TDest dest);
    bool DestinationWord(TKw kw);
    void BodyWord(TKw kw, bool hasParam, int param);
    void TableWord(TKw kw, bool hasParam, int param);

    void Deliver(QStringView text);
    // Pending \'xx bytes are decoded first, so the text keeps its order.
    void AppendText(QStringView text)
    {
        FlushBytes();
        Deliver(text);
    }
    void AppendChar(char16_t c) { AppendText(QStringView(&c, 1)); }
    void AppendBody(QStringView text);
    void Unicode(int value);

    int FormatIndex(const TCharState& chr);
    QTextBlockFormat BlockFormat(const TParaState& para, bool inList) const;
    int ListIndex(const TParaState& para);
    QColor Colour(int index) const;
    int CodePage() const;

    void EndParagraph(bool inCell);
    void EndCell();
    void EndRow();
    void CloseTable();
    void FinishPicture();
    void KeepInline(const QByteArray& rtf, const QString& kind, QSizeF size);
    void NoteLoss(const QString& what);
    void CommitFont();

    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    std::vector<TState> m_stack;
    TModel m_model;

    bool m_ignorable = false;
    int m_skip = 0; // fallback characters of a \u still to skip
    char16_t m_highSurrogate = 0;
    QByteArray m_bytes; // \'xx bytes not yet decoded
    // The code page m_bytes were read in. A byte in another code page makes Byte flush the
    // gathered ones first.
    int m_bytesCodePage = 0;
    // One stateless decoder per code page, made on first use and reused afterwards.
    std::map<int, QStringDecoder> m_decoders;

    int m_codePage = 1252;
    int m_defaultFont = 0;
    std::map<int, TFont> m_fonts;
    int m_fontNumber = 0;
    TFont m_fontDef;
    bool m_fontOpen = false;
    QList<QColor> m_colours;
    // Components of the colour table entry being read. They stay -1 until given, so an entry of
    // only ';' is the automatic colour.
    int m_red = -1, m_green = -1, m_blue = -1;

    QHash<TCharState, int> m_formatIndex;
    // The last FormatIndex lookup, which most runs hit without hashing.
    TCharState m_lastChr;
    int m_lastFormat = -1;

    std::vector<TField> m_fields;
    TPicture m_picture;
    bool m_footnoteMark = false; // the body's \chftn, written back with the footnote that follows it

    std::map<int, TListDef> m_listDefs; // by \listid
    TListDef m_listDef;
    TLevel m_level;
    std::map<int, int> m_overrides; // \ls -> \listid
    int m_overrideList = 0;
    int m_overrideNumber = 0;
    QHash<quint64, int> m_wordLists; // (\ls, \ilvl) -> list
    TNumbering m_numbering;          // the \pn being read
    // The previous \pn paragraph's numbering and its list, so that consecutive paragraphs with
    // equal numbering join one list.
    TNumbering m_lastNumbering;
    int m_lastNumberingList = -1;

    TParagraph m_paragraph;
    // Set by \page or by a \sect that breaks pages. The next body paragraph takes a page break
    // before it.
    bool m_pageBreakPending = false;
    // \sbknone and \sbkcol clear it, so a \sect then breaks no page.
    bool m_sectionBreaksPage = true;
    TRowDef m_rowDef;
    TCell m_cell;
    TRow m_row;
    TTable m_table;

    // Page values as read, where 0 for sizes and -1 for margins mean not given. m_page holds the
    // document words; m_sectionPage holds the first value of each section word.
    struct
    {
        int PaperW = 0, PaperH = 0, MargL = -1, MargR = -1, MargT = -1, MargB = -1;
        bool Landscape = false;
        bool Section = false;
    } m_page, m_sectionPage;
};

// Clamps to ±31680 twips, 22 inches, first. Since 15 twips are one pixel, 1440 gives 96 px, and
// any larger value than 31680 gives 2112 px.
double Px(int twips)
{
    return TRichTextFormat::PixelsFromTwips(std::clamp(twips, -31680, 31680));
}

void TParser::Truncated() const
{
    throw ERtfError(QStringLiteral("The RTF text is incomplete: it ends before all its groups are closed%1.")
                        .arg(At(m_pos)));
}

// Parses the whole input or throws. The model is returned only after the document's group has
// closed.
TModel TParser::Run()
{
    // A UTF-8 byte order mark and leading white space are allowed. The scan below then starts at
    // the first brace.
    if (!TRtfReader::LooksLikeRtf(QByteArrayView(m_data, m_size)))
        throw ERtfError(QStringLiteral("This is not RTF text: it does not begin with \"{\\rtf\"."));
    while (m_pos < m_size && m_data[m_pos] != '{')
        ++m_pos;
    m_stack.reserve(64);

    bool closed = false;
    while (m_pos < m_size) {
        const char c = m_data[m_pos];
        if (c == '{') {
            FlushBytes();
            ++m_pos;
            Push();
        } else if (c == '}') {
            FlushBytes();
            ++m_pos;
            // Closing the outermost group ends a paragraph that has text but no \par, so the last
            // line is not lost. An empty trailing paragraph is not added.
            if (m_stack.size() == 1 && !m_paragraph.Runs.isEmpty())
                EndParagraph(false); // the last paragraph of a text needs no \par of its own
            Pop();
            if (m_stack.empty()) {
                closed = true;
                break; // what follows the document's group is not part of it
            }
        } else if (c == '\\') {
            ParseControl();
        } else {
            ParseText();
        }
    }
    // Also reached when the input ends inside open groups.
    if (!closed)
        Truncated();

    // A table still open at the end is moved into the items, after every paragraph read before it.
    CloseTable();
    // The font and colour tables are kept only when kept groups or page groups need their numbers.
    if (m_model.Kept || !m_model.PageGroups.isEmpty()) {
        for (const auto& [number, font] : m_fonts)
            m_model.Fonts.insert(number, font.Name);
        m_model.Colours = m_colours;
    }

    // Section values are preferred once any section word was seen, and each field falls back on
    // its own through pick.
    const auto& section = m_sectionPage.Section ? m_sectionPage : m_page;
    // A page set-up is stored only when some size or left margin was given; otherwise Read clears
    // the document's page set-up.
    if (section.PaperW > 0 || section.PaperH > 0 || section.MargL >= 0 || m_page.PaperW > 0 ||
        m_page.MargL >= 0) {
        m_model.HasPage = true;
        TPageSetup page;
        // For paper sizes only a positive value counts; for margins zero counts too, since -1
        // marks a margin not given. Example: \margl0 in a section and \margl1800 in the document
        // give 0.
        const auto pick = [](int sectionValue, int documentValue, int fallback, bool positive) {
            if (positive ? sectionValue > 0 : sectionValue >= 0)
                return sectionValue;
            if (positive ? documentValue > 0 : documentValue >= 0)
                return documentValue;
            return fallback;
        };
        page.PaperWidth = pick(m_sectionPage.PaperW, m_page.PaperW, page.PaperWidth, true);
        page.PaperHeight = pick(m_sectionPage.PaperH, m_page.PaperH, page.PaperHeight, true);
        page.MarginLeft = pick(m_sectionPage.MargL, m_page.MargL, page.MarginLeft, false);
        page.MarginRight = pick(m_sectionPage.MargR, m_page.MargR, page.MarginRight, false);
        page.MarginTop = pick(m_sectionPage.MargT, m_page.MargT, page.MarginTop, false);
        page.MarginBottom = pick(m_sectionPage.MargB, m_page.MargB, page.MarginBottom, false);
        page.Landscape = m_page.Landscape || m_sectionPage.Landscape;
        // Bounded brings damaged values inside TPageSetup's limits before they are stored.
        m_model.Page = page.Bounded();
    }
    return std::move(m_model);
}

// A new group starts with its parent's state, but owns no destination and keeps nothing until a
// word in it says so. MaxDepth bounds the stack against deeply nested input.
void TParser::Push()
{
    if (int(m_stack.size()) >= MaxDepth)
        throw ERtfError(
            QStringLiteral("The RTF text nests its groups more than %1 deep and cannot be read%2.")
                .arg(MaxDepth)
                .arg(At(m_pos)));
    if (m_stack.empty()) {
        m_stack.emplace_back();
    } else {
        m_stack.push_back(m_stack.back());
        m_stack.back().OwnsDest = false;
        m_stack.back().Keep = TKeep::None;
    }
    // m_pos has already passed the brace, so -1 records the brace itself; Pop copies the raw group
    // from there.
    m_stack.back().GroupStart = m_pos - 1;
    m_ignorable = false;
    m_skip = 0;
}

// Drops the top state, which brings back the parent's formatting. If the closing group opened a
// destination, its work is completed here: kept groups are copied raw, pictures become images or
// frames, and list table pieces are stored.
void TParser::Pop()
{
    m_skip = 0;
    m_ignorable = false;
    TState closing = std::move(m_stack.back());
    m_stack.pop_back();
    if (closing.Dest == TDest::FontTable)
        CommitFont(); // an entry may end with its group instead of a semicolon
    if (!closing.OwnsDest)
        return;
    // The group's bytes from its '{' through its '}', since m_pos is just past the closing brace.
    const auto raw = [&] {
        return QByteArray(m_data + closing.GroupStart, m_pos - closing.GroupStart);
    };
    if (closing.Keep == TKeep::Page) {
        m_model.PageGroups.append(raw());
        return;
    }
    if (closing.Keep == TKeep::Inline) {
        const QByteArray group = raw();
        if (group.startsWith("{\\shp") || group.startsWith("{\\*\\shp")) {
            // A shape's place and size, in twips, are among its first words.
            const auto value = [&](const char* word) {
                // Takes the number after the first occurrence of the word, with an optional minus
                // sign; a missing word gives 0. Example: \shpleft100 and \shpright2980 give 2880
                // twips, which is 192 px wide.
                const qsizetype at = group.indexOf(word);
                if (at < 0)
                    return 0;
                qsizetype end = at + qsizetype(strlen(word));
                const qsizetype start = end;
                while (end < group.size() && (isdigit(uchar(group[end])) || (end == start && group[end] == '-')))
                    ++end;
                return group.mid(start, end - start).toInt();
            };
            const QSizeF size(Px(value("\\shpright") - value("\\shpleft")),
                              Px(value("\\shpbottom") - value("\\shptop")));
            KeepInline(group, QStringLiteral("text box"), size);
        } else {
            // The \chftn that came before was not put into the text, so a footnote that follows
            // one is given back with the mark in front of it.
            QByteArray note = group;
            if (m_footnoteMark)
                note.prepend("{\\super\\chftn}");
            m_footnoteMark = false;
            KeepInline(note, QStringLiteral("footnote"), QSizeF(6, 12));
        }
        return;
    }
    switch (closing.Dest) {
    case TDest::Picture:
        // Only a picture whose parent is the body becomes content. A picture inside any other
        // destination is dropped.
        if (!m_stack.empty() && m_stack.back().Dest == TDest::Body) {
            if (m_picture.Kind == TPicture::Other) {
                // Metafiles and bitmaps of older writers: the editor cannot show them, so they keep their
                // place as a frame of their size and go back into the text unchanged.
                const TPicture& p = m_picture;
                // Size from the goal size and the percent scale, or 96 px when there is no goal.
                // Example: \picwgoal2880 with \picscalex50 gives 192 * 50 / 100 = 96 px.
                QSizeF size(p.GoalWidth > 0 ? Px(p.GoalWidth) * p.ScaleX / 100.0 : 96,
                            p.GoalHeight > 0 ? Px(p.GoalHeight) * p.ScaleY / 100.0 : 96);
                // A hidden picture leaves no frame, but its data is still reset below.
                if (!Top().Chr.Hidden)
                    KeepInline(raw(), QStringLiteral("picture"), size);
                m_picture = TPicture();
            } else {
                FinishPicture();
            }
        }
        break;
    case TDest::ListLevel:
        // Levels are pushed in order, so a level's index is its position in the \list group.
        m_listDef.Levels.push_back(m_level);
        break;
    case TDest::List:
        // A later \list with the same \listid replaces the earlier one.
        m_listDefs[m_listDef.Id] = m_listDef;
        break;
    case TDest::ListOverride:
        // An override without a positive \ls number is dropped.
        if (m_overrideNumber > 0)
            m_overrides[m_overrideNumber] = m_overrideList;
        break;
    case TDest::LevelText:
        // A \leveltext group closes with ';', which is not part of the text. Dropping it leaves
        // the length character and the text that ApplyLevelText expects.
        m_level.Text.chop(m_level.Text.endsWith(u';') ? 1 : 0);
        break;
    case TDest::Numbering:
        if (!m_stack.empty())
            m_stack.back().Para.Numbering = m_numbering;
        break;
    default:
        break;
    }
}

void TParser::ParseControl()
{
    ++m_pos; // the backslash
    if (m_pos >= m_size)
        Truncated();
    const char c = m_data[m_pos];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        const qsizetype start = m_pos;
        while (m_pos < m_size && ((m_data[m_pos] >= 'a' && m_data[m_pos] <= 'z') ||
                                  (m_data[m_pos] >= 'A' && m_data[m_pos] <= 'Z')))
            ++m_pos;
        const std::string_view name(m_data + start, size_t(m_pos - start));
        bool negative = false;
        bool hasParam = false;
        qint64 value = 0;
        // A minus sign counts only when a digit follows it.
        if (m_pos < m_size && m_data[m_pos] == '-' && m_pos + 1 < m_size && m_data[m_pos + 1] >= '0' &&
            m_data[m_pos + 1] <= '9') {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_size && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
            hasParam = true;
            // Accumulation stops once the value reaches 10^11, so the qint64 cannot overflow. The
            // clamp below then limits the value to the int range.
            if (value < 100000000000LL)
                value = value * 10 + (m_data[m_pos] - '0');
            ++m_pos;
        }
        // One space after a word is its delimiter, not text.
        if (m_pos < m_size && m_data[m_pos] == ' ')
            ++m_pos;
        value = std::clamp<qint64>(negative ? -value : value, -2147483647LL, 2147483647LL);
        if (name == "bin" && hasParam) {
            FlushBytes();
            // Raw bytes follow; they are picture data or skipped, and count as one character.
            if (value > m_size - m_pos)
                throw ERtfError(QStringLiteral("The RTF text is incomplete: binary data runs past its end%1.")
                                    .arg(At(m_pos)));
            if (value > 0 && Top().Dest == TDest::Picture && m_skip == 0)
                m_picture.Data.append(m_data + m_pos, qsizetype(value));
            m_pos += std::max<qint64>(0, value);
            if (m_skip > 0)
                --m_skip;
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (name != "u")
            FlushBytes();
        Word(name, hasParam, int(value));
        return;
    }
    if (c == '\'') {
        // Two more bytes are needed for the hex pair.
        if (m_pos + 2 >= m_size)
            Truncated();
        const auto hex = [](char h) -> int {
            if (h >= '0' && h <= '9')
                return h - '0';
            if (h >= 'a' && h <= 'f')
                return h - 'a' + 10;
            if (h >= 'A' && h <= 'F')
                return h - 'A' + 10;
            return -1;
        };
        const int h1 = hex(m_data[m_pos + 1]);
        const int h2 = hex(m_data[m_pos + 2]);
        if (h1 < 0 || h2 < 0) {
            // Not a hexadecimal pair: taken as text, as readers do.
            ++m_pos;
            return;
        }
        m_pos += 3;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        Byte(uchar(h1 * 16 + h2));
        return;
    }
    // A control symbol: the backslash and one character.
    ++m_pos;
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    FlushBytes();
    Symbol(c);
}

// Consumes plain text up to the next backslash or brace; what happens to it depends on the current
// destination.
void TParser::ParseText()
{
    const TDest dest = Top().Dest;
    if (dest == TDest::Skip) {
        while (m_pos < m_size && m_data[m_pos] != '\\' && m_data[m_pos] != '{' && m_data[m_pos] != '}')
            ++m_pos;
        m_skip = 0;
        return;
    }
    if (dest == TDest::Picture) {
        static const auto hexValues = [] {
            std::array<signed char, 256> values;
            values.fill(-1);
            for (int i = 0; i < 10; ++i)
                values['0' + i] = char(i);
            for (int i = 0; i < 6; ++i) {
                values['a' + i] = char(10 + i);
                values['A' + i] = char(10 + i);
            }
            return values;
        }();
        // Only PNG and JPEG data is gathered. Other pictures are kept as their raw group when the
        // group closes.
        const bool keep = m_picture.Kind == TPicture::Png || m_picture.Kind == TPicture::Jpeg;
        const qsizetype start = m_pos;
        while (m_pos < m_size && m_data[m_pos] != '\\' && m_data[m_pos] != '{' && m_data[m_pos] != '}')
            ++m_pos;
        if (!keep)
            return;
        m_picture.Data.reserve(m_picture.Data.size() + (m_pos - start) / 2);
        // Bytes that are not hex digits, such as line ends, are passed over. An odd digit carries
        // to the next call through HighNibble.
        int high = m_picture.HighNibble;
        for (qsizetype i = start; i < m_pos; ++i) {
            const int value = hexValues[uchar(m_data[i])];
            if (value < 0)
                continue;
            if (high < 0) {
                high = value;
            } else {
                m_picture.Data.append(char(high * 16 + value));
                high = -1;
            }
        }
        m_picture.HighNibble = high;
        return;
    }

    qsizetype start = m_pos;
    const auto flush = [&] {
        if (m_pos > start) {
            FlushBytes();
            Deliver(QString::fromLatin1(m_data + start, m_pos - start));
        }
    };
    while (m_pos < m_size) {
        const uchar c = uchar(m_data[m_pos]);
        if (c == '\\' || c == '{' || c == '}')
            break;
        if (m_skip > 0) {
            // The fallback of a \u for readers without Unicode; line ends are not characters.
            if (c != '\r' && c != '\n')
                --m_skip;
            ++m_pos;
            start = m_pos;
            continue;
        }
        // Printable ASCII is gathered and delivered as one Latin-1 run.
        if (c >= 0x20 && c < 0x80) {
            ++m_pos;
            continue;
        }
        // Control characters other than tab, line ends among them, are dropped: line breaks in the
        // RTF source are not text.
        flush();
        if (c >= 0x80)
            Byte(c); // eight-bit text written without \'xx
        else if (c == '\t')
            AppendChar(u'\t');
        ++m_pos;
        start = m_pos;
    }
    flush();
}

// Gathers eight-bit bytes so that they are decoded together, which lets a multi-byte code page
// such as Shift_JIS see both bytes of a character in one decode. Bytes in a skipped or picture
// destination are dropped.
void TParser::Byte(uchar byte)
{
    const TDest dest = Top().Dest;
    if (dest == TDest::Skip || dest == TDest::Picture)
        return;
    const int codePage = CodePage();
    if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
        FlushBytes();
    m_bytesCodePage = codePage;
    m_bytes.append(char(byte));
}

// Decodes the gathered bytes in the code page they were read in. 1252, a code page without a codec
// name, and a codec that QStringDecoder cannot make all use TCodePage1252. The decoders are
// stateless, so each flush stands alone.
void TParser::FlushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString text;
    const QByteArray codec = m_bytesCodePage == 1252 ? QByteArray() : CodecName(m_bytesCodePage);
    if (!codec.isEmpty()) {
        auto it = m_decoders.find(m_bytesCodePage);
        if (it == m_decoders.end())
            it = m_decoders
                     .emplace(m_bytesCodePage,
                              QStringDecoder(codec.constData(), QStringConverter::Flag::Stateless))
                     .first;
        if (it->second.isValid())
            text = it->second.decode(m_bytes);
    }
    if (text.isNull())
        text = TCodePage1252::Decode(m_bytes);
    m_bytes.clear();
    Deliver(text);
}

// In the font table the code page of the entry being defined decides. Elsewhere the current font's
// code page decides if it has one, and otherwise the document's.
int TParser::CodePage() const
{
    const TState& s = m_stack.back();
    if (s.Dest == TDest::FontTable)
        return m_fontDef.CodePage ? m_fontDef.CodePage : m_codePage;
    const auto font = m_fonts.find(s.Chr.Font);
    if (font != m_fonts.end() && font->second.CodePage)
        return font->second.CodePage;
    return m_codePage;
}

void TParser::Deliver(QStringView text)
{
    if (text.isEmpty())
        return;
    if (m_highSurrogate) {
        // The first half of a pair that never got its second.
        m_highSurrogate = 0;
        const char16_t replacement = 0xFFFD;
        Deliver(QStringView(&replacement, 1));
    }
    TState& s = Top();
    switch (s.Dest) {
    case TDest::Body:
        AppendBody(text);
        break;
    case TDest::FontTable:
        // Text up to ';' is the font's name. CommitFont stores it under the number set by \f.
        for (QChar c : text) {
            if (c == u';') {
                CommitFont();
            } else {
                m_fontDef.Name += c;
                m_fontOpen = true;
            }
        }
        break;
    case TDest::ColourTable:
        for (QChar c : text) {
            if (c != u';')
                continue;
            // Each ';' closes a colour entry. An entry with no component words is the invalid
            // QColor meaning automatic; otherwise a missing component is -1 and clamps to 0.
            // Example: "\red255;" gives (255, 0, 0).
            m_colours.append(m_red < 0 && m_green < 0 && m_blue < 0
                                 ? QColor()
                                 : QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255),
                                          std::clamp(m_blue, 0, 255)));
            m_red = m_green = m_blue = -1;
        }
        break;
    case TDest::FieldInstruction:
        // Instructions are capped at 4096 characters, level text at 256 and numbering text at 64,
        // so a damaged group cannot grow them without bound.
        if (s.FieldIndex >= 0 && m_fields[size_t(s.FieldIndex)].Instruction.size() < 4096)
            m_fields[size_t(s.FieldIndex)].Instruction += text;
        break;
    case TDest::LevelText:
        if (m_level.Text.size() < 256)
            m_level.Text += text;
        break;
    case TDest::NumberingBefore:
        if (m_numbering.Before.size() < 64)
            m_numbering.Before += text;
        break;
    case TDest::NumberingAfter:
        if (m_numbering.After.size() < 64)
            m_numbering.After += text;
        break;
    default:
        break;
    }
}

// Text hidden with \v is dropped.
void TParser::AppendBody(QStringView text)
{
    const TState& s = Top();
    if (s.Chr.Hidden)
        return;
    // Characters that would split the paragraph or pose as a picture in the document.
    QString clean;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // clean stays null until the first character to drop, so ordinary text is used without a
        // copy. CR, LF and U+2029 become a line separator; other control characters except tab,
        // U+FFFC and U+FEFF are removed. Example: "a\rb" becomes "a", U+2028, "b".
        if ((c < 0x20 && c != u'\t') || c == 0x2029 || c == 0xFFFC || c == 0xFEFF) {
            if (clean.isNull())
                clean = text.left(i).toString();
            if (c == u'\n' || c == u'\r' || c == 0x2029)
                clean += QChar(QChar::LineSeparator);
            continue;
        }
        if (!clean.isNull())
            clean += QChar(c);
    }
    const QStringView body = clean.isNull() ? text : QStringView(clean);
    if (body.isEmpty())
        return;
    const int format = FormatIndex(s.Chr);
    // Consecutive text in one format joins a single run; an image run never takes text.
    if (!m_paragraph.Runs.isEmpty() && !m_paragraph.Runs.last().Image &&
        m_paragraph.Runs.last().Format == format)
        m_paragraph.Runs.last().Text.append(body);
    else
        m_paragraph.Runs.append(TRun{body.toString(), format, false});
}

void TParser::Unicode(int value)
{
    char16_t c = char16_t(value < 0 ? value + 65536 : value);
    if (value < -32768 || value > 65535)
        c = 0xFFFD;
    // The next Uc characters are the fallback for readers without Unicode; ParseControl and
    // ParseText skip them.
    m_skip = Top().Uc;
    // A high surrogate waits for its low half. A second high surrogate in a row replaces the first
    // with U+FFFD.
    if (QChar::isHighSurrogate(c)) {
        if (m_highSurrogate)
            AppendChar(0xFFFD);
        m_highSurrogate = c;
        return;
    }
    if (QChar::isLowSurrogate(c)) {
        if (m_highSurrogate) {
            const char16_t pair[2] = {m_highSurrogate, c};
            m_highSurrogate = 0;
            AppendText(QStringView(pair, 2));
        } else {
            AppendChar(0xFFFD);
        }
        return;
    }
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        AppendChar(0xFFFD);
    }
    AppendChar(c);
}

// Marks the group as the owner of the destination, so Pop completes it when this group closes.
void TParser::SetDest(TDest dest)
{
    Top().Dest = dest;
    Top().OwnsDest = true;
}

void TParser::Symbol(char symbol)
{
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        AppendChar(char16_t(symbol));
        break;
    case '~':
        AppendChar(0x00A0);
        break;
    case '-':
        AppendChar(0x00AD);
        break;
    case '_':
        AppendChar(0x2011);
        break;
    case '*':
        // Makes Word skip the next word's group unless it is one of the destinations Word knows.
        m_ignorable = true;
        break;
    case '\r':
    case '\n':
        // A backslash before a line end is a paragraph end.
        if (Top().Dest == TDest::Body)
            EndParagraph(false);
        break;
    case '\t':
        AppendChar(u'\t');
        break;
    default:
        break;
    }
}

void TParser::Word(std::string_view name, bool hasParam, int param)
{
    const TKw kw = Keyword(name);
    TState& s = Top();
    if (m_ignorable) {
        m_ignorable = false;
        // Under \*, only these destination words are read. Any other word, even one BodyWord would
        // obey, makes the whole group skipped, whereas an unknown word without \* is only ignored.
        const bool known = kw == TKw::FldInst || kw == TKw::ShpPict || kw == TKw::Pn ||
                           kw == TKw::ListTable || kw == TKw::ListOverrideTable || kw == TKw::KeepPage ||
                           kw == TKw::KeepInline || kw == TKw::LostDest;
        if (!known && s.Dest != TDest::Skip) {
            SetDest(TDest::Skip);
            return;
        }
    }
    if (s.Dest == TDest::Skip)
        return;
    if (kw == TKw::U) {
        Unicode(param);
        return;
    }
    // A control word between the two halves of a surrogate pair breaks the pair.
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        AppendChar(0xFFFD);
    }
    if (kw == TKw::Uc) {
        s.Uc = std::clamp(param, 0, 16);
        return;
    }
    // Destination words come first, whatever the destination; other words are then handled by
    // destination.
    if (DestinationWord(kw))
        return;

    switch (s.Dest) {
    case TDest::FontTable:
        if (kw == TKw::F) {
            // \f starts a new font entry, so the entry before it is committed first.
            CommitFont();
            m_fontNumber = param;
        } else if (kw == TKw::FCharset) {
            // The charset and \cpg both set the entry's code page; whichever comes later wins.
            m_fontDef.CodePage = CodePageOfCharset(param, 0);
        } else if (kw == TKw::Cpg) {
            m_fontDef.CodePage = param;
        }
        return;
    case TDest::ColourTable:
        if (kw == TKw::Red)
            m_red = param;
        else if (kw == TKw::Green)
            m_green = param;
        else if (kw == TKw::Blue)
            m_blue = param;
        return;
    case TDest::Picture:
        switch (kw) {
        case TKw::PngBlip:
            m_picture.Kind = TPicture::Png;
            break;
        case TKw::JpegBlip:
            m_picture.Kind = TPicture::Jpeg;
            break;
        case TKw::OtherPict:
            m_picture.Kind = TPicture::Other;
            break;
        case TKw::PicW:
            // Picture sizes and scales are clamped, so damaged values cannot give absurd image
            // sizes.
            m_picture.Width = std::clamp(param, 0, 100000);
            break;
        case TKw::PicH:
            m_picture.Height = std::clamp(param, 0, 100000);
            break;
        case TKw::PicWGoal:
            m_picture.GoalWidth = std::clamp(param, 0, 1000000);
            break;
        case TKw::PicHGoal:
            m_picture.GoalHeight = std::clamp(param, 0, 1000000);
            break;
        case TKw::PicScaleX:
            m_picture.ScaleX = std::clamp(param, 1, 10000);
            break;
        case TKw::PicScaleY:
            m_picture.ScaleY = std::clamp(param, 1, 10000);
            break;
        default:
            break;
        }
        return;
    case TDest::List:
        if (kw == TKw::ListId)
            m_listDef.Id = param;
        return;
    case TDest::ListLevel:
        if (kw == TKw::LevelNfc)
            m_level.Nfc = param;
        else if (kw == TKw::LevelStartAt)
            m_level.StartAt = param;
        return;
    case TDest::ListOverride:
        if (kw == TKw::ListId)
            m_overrideList = param;
        else if (kw == TKw::Ls)
            m_overrideNumber = param;
        return;
    case TDest::Numbering:
        switch (kw) {
        case TKw::PnLvlBlt:
            m_numbering.Style = QTextListFormat::ListDisc;
            break;
        case TKw::PnLvlBody:
            // Turns the default disc into decimal; a style word read later still overrides it.
            if (m_numbering.Style == QTextListFormat::ListDisc)
                m_numbering.Style = QTextListFormat::ListDecimal;
            break;
        case TKw::PnLvlCont:
            m_numbering.On = false; // a paragraph that continues a numbered one, without a number
            break;
        case TKw::PnLvl:
            m_numbering.Level = std::clamp(param, 1, 9);
            if (m_numbering.Style == QTextListFormat::ListDisc)
                m_numbering.Style = QTextListFormat::ListDecimal;
            break;
        case TKw::PnDec:
            m_numbering.Style = QTextListFormat::ListDecimal;
            break;
        case TKw::PnUcLtr:
            m_numbering.Style = QTextListFormat::ListUpperAlpha;
            break;
        case TKw::PnLcLtr:
            m_numbering.Style = QTextListFormat::ListLowerAlpha;
            break;
        case TKw::PnUcRm:
            m_numbering.Style = QTextListFormat::ListUpperRoman;
            break;
        case TKw::PnLcRm:
            m_numbering.Style = QTextListFormat::ListLowerRoman;
            break;
        default:
            break;
        }
        return;
    case TDest::Body:
        BodyWord(kw, hasParam, param);
        return;
    default:
        return;
    }
}

// Handles words that open or mark a destination and returns true when the word is used up.
// inside() enters a child destination only when the group's inherited destination is the expected
// parent, and otherwise skips the group, so list and numbering words out of place are not obeyed.
bool TParser::DestinationWord(TKw kw)
{
    TState& s = Top();
    const auto inside = [&](TDest parent, TDest dest) { SetDest(s.Dest == parent ? dest : TDest::Skip); };
    switch (kw) {
    case TKw::FontTable:
        SetDest(TDest::FontTable);
        return true;
    case TKw::ColourTable:
        SetDest(TDest::ColourTable);
        return true;
    case TKw::SkipDest:
    case TKw::NonShpPict:
    case TKw::LevelNumbers:
    case TKw::ListName:
        SetDest(TDest::Skip);
        return true;
    // \shppict and KeepDest words leave the destination as it is, so their content is read like
    // the group around them.
    case TKw::KeepDest:
    case TKw::ShpPict:
        return true;
    case TKw::KeepPage:
    case TKw::KeepInline: {
        // Kept whole from the body only; inside anything else they go with what holds them.
        const bool body = s.Dest == TDest::Body;
        // The group's content is skipped while reading; Pop copies its bytes whole, since SetDest
        // made this group the owner.
        SetDest(TDest::Skip);
        if (body)
            Top().Keep = kw == TKw::KeepPage ? TKeep::Page : TKeep::Inline;
        return true;
    }
    case TKw::LostDest:
        if (s.Dest == TDest::Body)
            NoteLoss(QStringLiteral("comments or drawing objects"));
        SetDest(TDest::Skip);
        return true;
    case TKw::ObjectMark:
        if (s.Dest == TDest::Body)
            NoteLoss(QStringLiteral("embedded objects"));
        return true;
    case TKw::FootnoteMark:
        if (s.Dest == TDest::Body)
            m_footnoteMark = true;
        return true;
    case TKw::TitlePg:
    case TKw::FacingP:
        // Put at the front of the page groups, once each.
        if (s.Dest == TDest::Body && !m_model.PageGroups.contains(kw == TKw::TitlePg ? "\\titlepg" : "\\facingp"))
            m_model.PageGroups.prepend(kw == TKw::TitlePg ? "\\titlepg" : "\\facingp");
        return true;
    case TKw::Pict:
        // A picture in the body starts from empty data and sizes.
        if (s.Dest == TDest::Body)
            m_picture = TPicture();
        inside(TDest::Body, TDest::Picture);
        return true;
    case TKw::Field:
        // At most 100000 fields are recorded; beyond that a field's result is plain text.
        if (s.Dest == TDest::Body && m_fields.size() < 100000) {
            m_fields.emplace_back();
            s.FieldIndex = int(m_fields.size()) - 1;
        }
        return true;
    case TKw::FldInst:
        SetDest(s.Dest == TDest::Body && s.FieldIndex >= 0 ? TDest::FieldInstruction : TDest::Skip);
        return true;
    case TKw::FldRslt:
        // The result's text carries the field index, so FormatIndex attaches the instruction and a
        // hyperlink target to it.
        if (s.Dest == TDest::Body && s.FieldIndex >= 0)
            s.Chr.Field = s.FieldIndex;
        return true;
    case TKw::ListTable:
        SetDest(TDest::ListTable);
        return true;
    case TKw::List:
        if (s.Dest == TDest::ListTable)
            m_listDef = TListDef();
        inside(TDest::ListTable, TDest::List);
        return true;
    case TKw::ListLevel:
        if (s.Dest == TDest::List)
            m_level = TLevel();
        inside(TDest::List, TDest::ListLevel);
        return true;
    case TKw::LevelText:
        if (s.Dest == TDest::ListLevel)
            m_level.Text.clear();
        inside(TDest::ListLevel, TDest::LevelText);
        return true;
    case TKw::ListOverrideTable:
        SetDest(TDest::ListOverrideTable);
        return true;
    case TKw::ListOverride:
        if (s.Dest == TDest::ListOverrideTable)
            m_overrideList = m_overrideNumber = 0;
        inside(TDest::ListOverrideTable, TDest::ListOverride);
        return true;
    case TKw::Pn:
        if (s.Dest == TDest::Body) {
            m_numbering = TNumbering();
            m_numbering.On = true;
        }
        inside(TDest::Body, TDest::Numbering);
        return true;
    case TKw::PnTxtA:
        inside(TDest::Numbering, TDest::NumberingAfter);
        return true;
    case TKw::PnTxtB:
        inside(TDest::Numbering, TDest::NumberingBefore);
        return true;
    default:
        return false;
    }
}

void TParser::BodyWord(TKw kw, bool hasParam, int param)
{
    TState& s = Top();
    // A toggle without a parameter turns on, and a zero parameter turns off: \b is bold, \b0 is
    // not.
    const bool on = !hasParam || param != 0;
    switch (kw) {
    case TKw::Ansi:
        m_codePage = 1252;
        break;
    case TKw::Mac:
        m_codePage = 10000;
        break;
    case TKw::Pc:
        m_codePage = 437;
        break;
    case TKw::Pca:
        m_codePage = 850;
        break;
    case TKw::AnsiCpg:
        // \ansicpg0 and negative values leave the code page as it was.
        if (param > 0)
            m_codePage = param;
        break;
    case TKw::Deff:
        m_defaultFont = param;
        // \deff also sets the current font, so text before any \f uses the default font.
        s.Chr.Font = param;
        break;
    case TKw::DefTab:
        if (param > 0)
            m_model.DefaultTab = std::min(param, 31680);
        break;
    case TKw::PaperW:
        m_page.PaperW = param;
        break;
    case TKw::PaperH:
        m_page.PaperH = param;
        break;
    case TKw::MargL:
        m_page.MargL = param;
        break;
    case TKw::MargR:
        m_page.MargR = param;
        break;
    case TKw::MargT:
        m_page.MargT = param;
        break;
    case TKw::MargB:
        m_page.MargB = param;
        break;
    // A letter has one page set-up: its first section's.
    case TKw::PgWSxn:
        // A section word keeps its first value, so later sections do not change the page.
        if (!m_sectionPage.PaperW)
            m_sectionPage.PaperW = param;
        m_sectionPage.Section = true;
        break;
    case TKw::PgHSxn:
        if (!m_sectionPage.PaperH)
            m_sectionPage.PaperH = param;
        m_sectionPage.Section = true;
        break;
    case TKw::MargLSxn:
        if (m_sectionPage.MargL < 0)
            m_sectionPage.MargL = param;
        m_sectionPage.Section = true;
        break;
    case TKw::MargRSxn:
        if (m_sectionPage.MargR < 0)
            m_sectionPage.MargR = param;
        m_sectionPage.Section = true;
        break;
    case TKw::MargTSxn:
        if (m_sectionPage.MargT < 0)
            m_sectionPage.MargT = param;
        m_sectionPage.Section = true;
        break;
    case TKw::MargBSxn:
        if (m_sectionPage.MargB < 0)
            m_sectionPage.MargB = param;
        m_sectionPage.Section = true;
        break;
    case TKw::Landscape:
        m_page.Landscape = true;
        break;
    case TKw::SbkNone:
        m_sectionBreaksPage = false;
        break;
    case TKw::SbkPage:
        m_sectionBreaksPage = true;
        break;

    // \plain keeps the field the text belongs to; only the formatting is reset.
    case TKw::Plain: {
        const int field = s.Chr.Field;
        s.Chr = TCharState();
        s.Chr.Font = m_defaultFont;
        s.Chr.Field = field;
        break;
    }
    case TKw::B:
        s.Chr.Bold = on;
        break;
    case TKw::I:
        s.Chr.Italic = on;
        break;
    case TKw::Strike:
    case TKw::StrikeD:
        s.Chr.Strike = on;
        break;
    case TKw::V:
        s.Chr.Hidden = on;
        break;
    case TKw::Caps:
        s.Chr.Capitalisation = on ? QFont::AllUppercase : QFont::MixedCase;
        break;
    case TKw::SCaps:
        s.Chr.Capitalisation = on ? QFont::SmallCaps : QFont::MixedCase;
        break;
    case TKw::Ul:
    case TKw::UlOther:
        s.Chr.Underline = on ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline;
        break;
    case TKw::UlNone:
        s.Chr.Underline = QTextCharFormat::NoUnderline;
        break;
    case TKw::UlDot:
        s.Chr.Underline = on ? QTextCharFormat::DotLine : QTextCharFormat::NoUnderline;
        break;
    case TKw::UlDash:
        s.Chr.Underline = on ? QTextCharFormat::DashUnderline : QTextCharFormat::NoUnderline;
        break;
    case TKw::UlDashDot:
        s.Chr.Underline = on ? QTextCharFormat::DashDotLine : QTextCharFormat::NoUnderline;
        break;
    case TKw::UlDashDotDot:
        s.Chr.Underline = on ? QTextCharFormat::DashDotDotLine : QTextCharFormat::NoUnderline;
        break;
    case TKw::UlWave:
        s.Chr.Underline = on ? QTextCharFormat::WaveUnderline : QTextCharFormat::NoUnderline;
        break;
    case TKw::Ulc:
        s.Chr.UnderlineColour = param;
        break;
    case TKw::F:
        s.Chr.Font = param;
        break;
    case TKw::Fs:
        // \fs0 is ignored, and other sizes are clamped to 1..1638 pt (2..3276 half-points).
        if (param > 0)
            s.Chr.HalfPoints = std::clamp(param, 2, 3276);
        break;
    case TKw::Cf:
        s.Chr.Colour = param;
        break;
    case TKw::Cb:
    case TKw::Highlight:
    case TKw::ChCbPat:
        s.Chr.Background = param;
        break;
    case TKw::Super:
        s.Chr.Vertical = QTextCharFormat::AlignSuperScript;
        break;
    case TKw::Sub:
        s.Chr.Vertical = QTextCharFormat::AlignSubScript;
        break;
    case TKw::NoSuperSub:
        s.Chr.Vertical = QTextCharFormat::AlignNormal;
        break;
    case TKw::Up:
        s.Chr.Vertical = param > 0 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal;
        break;
    case TKw::Dn:
        s.Chr.Vertical = param > 0 ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal;
        break;

    case TKw::Pard:
        // \pard resets all paragraph formatting, table membership and list membership included.
        s.Para = TParaState();
        break;
    case TKw::Ql:
        s.Para.Align = Qt::AlignLeft;
        break;
    case TKw::Qc:
        s.Para.Align = Qt::AlignHCenter;
        break;
    case TKw::Qr:
        s.Para.Align = Qt::AlignRight;
        break;
    case TKw::Qj:
        s.Para.Align = Qt::AlignJustify;
        break;
    case TKw::Li:
        s.Para.Left = param;
        break;
    case TKw::Ri:
        s.Para.Right = param;
        break;
    case TKw::Fi:
        s.Para.First = param;
        break;
    case TKw::Sb:
        s.Para.Before = param;
        break;
    case TKw::Sa:
        s.Para.After = param;
        break;
    case TKw::Sl:
        s.Para.LineSpacing = param;
        break;
    case TKw::SlMult:
        s.Para.LineMultiple = on;
        break;
    case TKw::Tqr:
        s.Para.PendingTab = QTextOption::RightTab;
        break;
    case TKw::Tqc:
        s.Para.PendingTab = QTextOption::CenterTab;
        break;
    case TKw::Tqdec:
        s.Para.PendingTab = QTextOption::DelimiterTab;
        break;
    case TKw::Tx:
        // At most 64 stops are kept. A negative position is dropped but still resets the pending
        // type. Example: \tqr\tx5760 is a right tab at 384 px.
        if (s.Para.Tabs.size() < 64 && param >= 0)
            s.Para.Tabs.append(
                QTextOption::Tab(Px(param), s.Para.PendingTab,
                                 s.Para.PendingTab == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
        s.Para.PendingTab = QTextOption::LeftTab;
        break;
    case TKw::InTbl:
        s.Para.InTable = on;
        break;
    case TKw::Itap:
        s.Para.InTable = param > 0;
        break;
    case TKw::Ls:
        s.Para.ListOverride = param;
        break;
    case TKw::Ilvl:
        // Nine levels, 0..8, as ListIndex expects.
        s.Para.ListLevel = std::clamp(param, 0, 8);
        break;
    case TKw::PageBb:
        s.Para.PageBreakBefore = on;
        break;
    case TKw::CbPat:
        s.Para.Background = param;
        break;

    case TKw::Par:
        EndParagraph(false);
        break;
    case TKw::Sect:
        // A \sect ends a paragraph only when it has text, so an empty section end adds no empty
        // paragraph.
        if (!m_paragraph.Runs.isEmpty())
            EndParagraph(false);
        if (m_sectionBreaksPage)
            m_pageBreakPending = true;
        break;
    case TKw::Page:
        // A page break inside a table is ignored.
        if (!s.Para.InTable) {
            if (!m_paragraph.Runs.isEmpty())
                EndParagraph(false);
            m_pageBreakPending = true;
        }
        break;
    case TKw::Line:
        AppendChar(QChar::LineSeparator);
        break;
    case TKw::Tab:
        AppendChar(u'\t');
        break;
    case TKw::Cell:
        EndCell();
        break;
    case TKw::Row:
        EndRow();
        break;
    case TKw::NestCell:
        // A table inside a cell is read as paragraphs of the outer cell.
        EndParagraph(true);
        break;
    case TKw::NestRow:
        // A nested row adds nothing, because its cells' paragraphs have already gone into the
        // outer cell.
        break;
    case TKw::EmDash:
        AppendChar(0x2014);
        break;
    case TKw::EnDash:
        AppendChar(0x2013);
        break;
    case TKw::EmSpace:
        AppendChar(0x2003);
        break;
    case TKw::EnSpace:
        AppendChar(0x2002);
        break;
    case TKw::QmSpace:
        AppendChar(0x2005);
        break;
    case TKw::Bullet:
        AppendChar(0x2022);
        break;
    case TKw::LQuote:
        AppendChar(0x2018);
        break;
    case TKw::RQuote:
        AppendChar(0x2019);
        break;
    case TKw::LDblQuote:
        AppendChar(0x201C);
        break;
    case TKw::RDblQuote:
        AppendChar(0x201D);
        break;
    case TKw::Zwj:
        AppendChar(0x200D);
        break;
    case TKw::Zwnj:
        AppendChar(0x200C);
        break;
    default:
        // Words that are not character, paragraph or special-character words may define a table
        // row.
        TableWord(kw, hasParam, param);
        break;
    }
}

void TParser::TableWord(TKw kw, bool hasParam, int param)
{
    TCellDef& pending = m_rowDef.Pending;
    switch (kw) {
    case TKw::Trowd:
        // \trowd starts a new row definition; its cells come after it.
        m_rowDef = TRowDef();
        break;
    case TKw::TrGaph:
        m_rowDef.Gap = std::clamp(param, 0, 1440);
        break;
    case TKw::TrPaddL:
        m_rowDef.Padding = std::clamp(param, 0, 1440);
        break;
    case TKw::TrLeft:
        m_rowDef.Left = std::clamp(param, -31680, 31680);
        break;
    case TKw::TrQc:
        m_rowDef.Align = Qt::AlignHCenter;
        break;
    case TKw::TrQr:
        m_rowDef.Align = Qt::AlignRight;
        break;
    case TKw::TrQl:
        m_rowDef.Align = Qt::AlignLeft;
        break;
    case TKw::TrHdr:
        m_rowDef.Header = !hasParam || param != 0;
        break;
    case TKw::CellX:
        // Cell words before \cellx belong to that cell, and \cellx closes it with its right edge.
        // Definitions past 1000 are dropped.
        pending.Right = std::clamp(param, -31680, 200000);
        if (m_rowDef.Cells.size() < 1000)
            m_rowDef.Cells.push_back(pending);
        pending = TCellDef();
        // A border side ends with its cell.
        m_rowDef.PendingBorderSide = false;
        break;
    case TKw::ClVmgf:
        pending.VerticalFirst = true;
        break;
    case TKw::ClVmrg:
        pending.VerticalMerged = true;
        break;
    case TKw::ClMgf:
        pending.HorizontalFirst = true;
        break;
    case TKw::ClMrg:
        pending.HorizontalMerged = true;
        break;
    case TKw::ClCbPat:
        pending.Background = param;
        break;
    case TKw::ClBrdr:
        m_rowDef.PendingBorderSide = true;
        break;
    case TKw::BrdrKind:
        // Any side with a line kind gives the cell a border. \brdrnone leaves the flag as it is.
        if (m_rowDef.PendingBorderSide)
            pending.Border = true;
        break;
    case TKw::BrdrNone:
        break;
    default:
        break;
    }
}

// Stores the entry under its \f number once it has a name or name text has begun, then resets for
// the next entry. A later entry with the same number replaces the earlier one, and at most 4096
// fonts are kept.
void TParser::CommitFont()
{
    if (m_fontOpen || !m_fontDef.Name.isEmpty()) {
        m_fontDef.Name = m_fontDef.Name.trimmed();
        if (m_fonts.size() < 4096)
            m_fonts[m_fontNumber] = m_fontDef;
    }
    m_fontDef = TFont();
    m_fontOpen = false;
}

QColor TParser::Colour(int index) const
{
    // Entry 0 is "automatic" in every writer's table: the text's own colour, no highlight.
    return index > 0 && index < m_colours.size() ? m_colours[index] : QColor();
}

// Splits a field instruction into words; quotes group spaces into one word and are dropped. For
// HYPERLINK it returns the first plain argument, with a \l anchor appended after '#'; any other
// switch skips its argument. Example: HYPERLINK "page.htm" \l "top" gives page.htm#top.
QString HyperlinkTarget(const QString& instruction)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool any = false;
    for (QChar c : instruction) {
        if (c == u'"') {
            quoted = !quoted;
            // any records that a word has begun, so a pair of empty quotes still gives an empty
            // word.
            any = true;
            continue;
        }
        if (c.isSpace() && !quoted) {
            if (any)
                words << word;
            word.clear();
            any = false;
            continue;
        }
        word += c;
        any = true;
    }
    if (any)
        words << word;
    if (words.isEmpty() || words[0].compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return {};
    QString target;
    QString anchor;
    for (int i = 1; i < words.size(); ++i) {
        if (words[i] == QLatin1String("\\l") && i + 1 < words.size())
            anchor = words[++i];
        else if (words[i].startsWith(u'\\'))
            ++i; // a switch with its argument
        else if (target.isEmpty())
            target = words[i];
    }
    return anchor.isEmpty() ? target : target + u'#' + anchor;
}

// Returns the model's index for a character state, making a QTextCharFormat the first time the
// state is seen; equal states share one index.
int TParser::FormatIndex(const TCharState& chr)
{
    if (m_lastFormat >= 0 && chr == m_lastChr)
        return m_lastFormat;
    auto it = m_formatIndex.constFind(chr);
    if (it == m_formatIndex.cend()) {
        QTextCharFormat format;
        auto font = m_fonts.find(chr.Font);
        // An unknown font number falls back to the default font; with neither, the format names no
        // family.
        if (font == m_fonts.end())
            font = m_fonts.find(m_defaultFont);
        if (font != m_fonts.end() && !font->second.Name.isEmpty())
            format.setFontFamilies(QStringList{font->second.Name});
        format.setFontPointSize(chr.HalfPoints / 2.0);
        if (chr.Bold)
            format.setFontWeight(QFont::Bold);
        if (chr.Italic)
            format.setFontItalic(true);
        if (chr.Underline != QTextCharFormat::NoUnderline)
            format.setUnderlineStyle(QTextCharFormat::UnderlineStyle(chr.Underline));
        if (chr.Strike)
            format.setFontStrikeOut(true);
        if (chr.Vertical != QTextCharFormat::AlignNormal)
            format.setVerticalAlignment(QTextCharFormat::VerticalAlignment(chr.Vertical));
        if (chr.Capitalisation != QFont::MixedCase)
            format.setFontCapitalization(QFont::Capitalization(chr.Capitalisation));
        if (const QColor colour = Colour(chr.Colour); colour.isValid())
            format.setForeground(colour);
        if (const QColor colour = Colour(chr.Background); colour.isValid())
            format.setBackground(colour);
        if (const QColor colour = Colour(chr.UnderlineColour); colour.isValid())
            format.setUnderlineColor(colour);
        // A field's instruction is stored with runs of white space simplified. A HYPERLINK
        // instruction also makes the text an anchor to its target.
        if (chr.Field >= 0) {
            const QString instruction = m_fields[size_t(chr.Field)].Instruction.simplified();
            if (!instruction.isEmpty()) {
                format.setProperty(TRichTextFormat::FieldInstruction, instruction);
                const QString target = HyperlinkTarget(instruction);
                if (!target.isEmpty()) {
                    format.setAnchor(true);
                    format.setAnchorHref(target);
                }
            }
        }
        it = m_formatIndex.insert(chr, int(m_model.Formats.size()));
        m_model.Formats.append(format);
    }
    m_lastChr = chr;
    m_lastFormat = it.value();
    return m_lastFormat;
}

QTextBlockFormat TParser::BlockFormat(const TParaState& para, bool inList) const
{
    QTextBlockFormat format;
    if (para.Align != Qt::AlignLeft)
        format.setAlignment(para.Align);
    // A list item's place comes from its list level, as Qt lays lists out.
    if (!inList && para.Left)
        format.setLeftMargin(Px(para.Left));
    if (!inList && para.First)
        format.setTextIndent(Px(para.First));
    if (para.Right)
        format.setRightMargin(Px(para.Right));
    if (para.Before > 0)
        format.setTopMargin(Px(para.Before));
    if (para.After > 0)
        format.setBottomMargin(Px(para.After));
    // Example: \sl360\slmult1 gives 150% proportional spacing, \sl360 gives at least 24 px, and
    // \sl-360 gives exactly 24 px.
    if (para.LineSpacing > 0 && para.LineMultiple)
        format.setLineHeight(std::clamp(para.LineSpacing * 100.0 / 240.0, 10.0, 1000.0),
                             QTextBlockFormat::ProportionalHeight);
    else if (para.LineSpacing > 0)
        format.setLineHeight(std::max(1.0, Px(para.LineSpacing)), QTextBlockFormat::MinimumHeight);
    else if (para.LineSpacing < 0)
        format.setLineHeight(std::max(1.0, Px(-para.LineSpacing)), QTextBlockFormat::FixedHeight);
    if (!para.Tabs.isEmpty())
        format.setTabPositions(para.Tabs);
    if (const QColor colour = Colour(para.Background); colour.isValid())
        format.setBackground(colour);
    if (para.PageBreakBefore)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return format;
}

// Word's level text: its length, then the text with the level numbers as characters 0 to 8.
void ApplyLevelText(const TLevel& level, QTextListFormat& format)
{
    // The first character counts the characters that follow, and mid takes that many. Example: a
    // length character of 2, then level number 0, then '.' gives the level-0 number followed by
    // '.'.
    const QString text = level.Text.mid(1, level.Text.isEmpty() ? 0 : level.Text[0].unicode());
    // Nfc 23 is handled as a bullet level: its first text character picks circle, square or disc,
    // and it gets no prefix or suffix.
    if (level.Nfc == 23) {
        const QChar bullet = text.isEmpty() ? QChar(0x2022) : text[0];
        if (bullet == u'o')
            format.setStyle(QTextListFormat::ListCircle);
        else if (bullet.unicode() == 0xF0A7 || bullet.unicode() == 0x25AA || bullet.unicode() == 0x25A0 ||
                 bullet.unicode() == 0xF06E)
            format.setStyle(QTextListFormat::ListSquare);
        else
            format.setStyle(QTextListFormat::ListDisc);
        return;
    }
    switch (level.Nfc) {
    case 1:
        format.setStyle(QTextListFormat::ListUpperRoman);
        break;
    case 2:
        format.setStyle(QTextListFormat::ListLowerRoman);
        break;
    case 3:
        format.setStyle(QTextListFormat::ListUpperAlpha);
        break;
    case 4:
        format.setStyle(QTextListFormat::ListLowerAlpha);
        break;
    default:
        format.setStyle(QTextListFormat::ListDecimal);
        break;
    }
    // Text before the first level number becomes the prefix and text after the last becomes the
    // suffix, with tabs removed. The characters between the first and the last level number are
    // left out.
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 9) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return;
    QString before = text.left(first);
    QString after = text.mid(last + 1);
    before.remove(u'\t');
    after.remove(u'\t');
    format.setNumberPrefix(before);
    format.setNumberSuffix(after);
}

// A Word list (\ls) gets one QTextListFormat per \ls and \ilvl pair, so the paragraphs of one list
// and level join one QTextList across the whole text. \pn numbering makes a new list unless the
// paragraph before had equal numbering.
int TParser::ListIndex(const TParaState& para)
{
    if (para.ListOverride > 0) {
        m_lastNumberingList = -1;
        // The \ls number goes in the high bits and \ilvl, 0..8, in the low eight.
        const quint64 key = (quint64(uint(para.ListOverride)) << 8) | uint(para.ListLevel);
        if (const auto it = m_wordLists.constFind(key); it != m_wordLists.cend())
            return it.value();
        QTextListFormat format;
        format.setStyle(QTextListFormat::ListDisc);
        // Qt indents each list level by its indent; level 0 is indent 1.
        format.setIndent(para.ListLevel + 1);
        if (const auto override = m_overrides.find(para.ListOverride); override != m_overrides.end()) {
            const auto def = m_listDefs.find(override->second);
            if (def != m_listDefs.end() && size_t(para.ListLevel) < def->second.Levels.size()) {
                const TLevel& level = def->second.Levels[size_t(para.ListLevel)];
                if (level.Nfc == 255)
                    return -1; // a level without a number or a bullet
                ApplyLevelText(level, format);
            }
        }
        const int index = int(m_model.Lists.size());
        m_model.Lists.append(format);
        m_wordLists.insert(key, index);
        return index;
    }
    if (para.Numbering.On) {
        if (m_lastNumberingList >= 0 && para.Numbering == m_lastNumbering)
            return m_lastNumberingList;
        QTextListFormat format;
        format.setStyle(QTextListFormat::Style(para.Numbering.Style));
        format.setIndent(para.Numbering.Level);
        // A disc bullet takes no prefix or suffix.
        if (para.Numbering.Style != QTextListFormat::ListDisc) {
            format.setNumberPrefix(para.Numbering.Before);
            format.setNumberSuffix(para.Numbering.After);
        }
        m_lastNumbering = para.Numbering;
        m_lastNumberingList = int(m_model.Lists.size());
        m_model.Lists.append(format);
        return m_lastNumberingList;
    }
    // A paragraph without a list ends a run of \pn numbering, so the next \pn paragraph starts a
    // new list.
    m_lastNumberingList = -1;
    return -1;
}

// Moves the gathered paragraph into the current cell or into the body items. Its list, block and
// mark formats come from the state at this point.
void TParser::EndParagraph(bool inCell)
{
    const TState& s = Top();
    TParagraph paragraph = std::move(m_paragraph);
    m_paragraph = TParagraph();
    paragraph.List = ListIndex(s.Para);
    paragraph.Block = BlockFormat(s.Para, paragraph.List >= 0);
    TCharState mark = s.Chr;
    // Field and Hidden are cleared, so the mark carries no field instruction and hidden text makes
    // no separate format for it.
    mark.Field = -1;
    mark.Hidden = 0;
    paragraph.CharFormat = FormatIndex(mark);
    if (inCell || s.Para.InTable) {
        m_cell.Paragraphs.push_back(std::move(paragraph));
        return;
    }
    // A pending page break goes to the first body paragraph after it; cell paragraphs leave it
    // pending.
    if (m_pageBreakPending) {
        paragraph.Block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_pageBreakPending = false;
    }
    // A body paragraph closes any open table, so the table is placed before it.
    CloseTable();
    m_model.Items.push_back(TItem{std::move(paragraph), -1});
}

void TParser::EndCell()
{
    EndParagraph(true);
    if (m_row.Cells.size() >= size_t(MaxColumns)) {
        // Past what any word processor makes: the rest of the row goes into its last cell.
        auto& last = m_row.Cells.back().Paragraphs;
        for (TParagraph& paragraph : m_cell.Paragraphs)
            last.push_back(std::move(paragraph));
    } else {
        // The cell is moved, then replaced below by an empty one for the next \cell.
        m_row.Cells.push_back(std::move(m_cell));
    }
    m_cell = TCell();
}

void TParser::EndRow()
{
    // A cell with text but no \cell is closed first.
    if (!m_paragraph.Runs.isEmpty() || !m_cell.Paragraphs.empty())
        EndCell();
    if (m_row.Cells.empty())
        return;
    // Cells beyond the definition each get one inch after the edge before them. Example: a row
    // defined only by \cellx2000 but holding three cells gives edges 2000, 3440 and 4880.
    int right = m_rowDef.Left;
    for (size_t i = 0; i < m_row.Cells.size(); ++i) {
        TCellDef def = i < m_rowDef.Cells.size() ? m_rowDef.Cells[i] : TCellDef();
        if (i >= m_rowDef.Cells.size())
            def.Right = right + 1440; // a cell the row did not define gets an inch
        right = def.Right;
        m_row.Cells[i].Def = def;
        m_row.Cells[i].Background = Colour(def.Background);
    }
    m_row.Left = m_rowDef.Left;
    // \trpaddl is preferred; without it \trgaph serves as the padding.
    m_row.Padding = m_rowDef.Padding >= 0 ? m_rowDef.Padding : m_rowDef.Gap;
    m_row.Header = m_rowDef.Header;
    m_row.Align = m_rowDef.Align;
    m_table.Rows.push_back(std::move(m_row));
    m_row = TRow();
}

// Flushes a cell and a row left open, then moves the table into the model as an item. Nothing is
// added when no row was made.
void TParser::CloseTable()
{
    if (!m_cell.Paragraphs.empty()) {
        m_row.Cells.push_back(std::move(m_cell));
        m_cell = TCell();
    }
    if (!m_row.Cells.empty())
        EndRow();
    if (m_table.Rows.empty())
        return;
    m_model.Tables.push_back(std::move(m_table));
    m_table = TTable();
    m_model.Items.push_back(TItem{TParagraph(), int(m_model.Tables.size()) - 1});
}

// Each kind of loss is listed once, in the order it was first met.
void TParser::NoteLoss(const QString& what)
{
    if (!m_model.Lost.contains(what))
        m_model.Lost.append(what);
}

// Stands a placeholder image in the text for a group the editor cannot show; the group's RTF rides
// on the image format under KeptRtf for the writer. Invalid or empty sizes become 96 x 48, and
// others are bounded to 2000 px each way. Frames of equal size share one resource, since ImageName
// hashes the PNG bytes.
void TParser::KeepInline(const QByteArray& rtf, const QString& kind, QSizeF size)
{
    size = size.isValid() && !size.isEmpty() ? size.boundedTo(QSizeF(2000, 2000)) : QSizeF(96, 48);
    const QByteArray frame = TRichTextFormat::KeptPlaceholder(size.toSize());
    const QString name = TRichTextFormat::ImageName(frame);
    m_model.Images.insert(name, frame);
    // Tells Run to keep the font and colour tables, which the kept RTF refers to by number.
    m_model.Kept = true;
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    format.setProperty(TRichTextFormat::KeptRtf, rtf);
    format.setToolTip(QStringLiteral("A %1 this editor does not show; it is kept as it is.").arg(kind));
    m_model.Formats.append(format);
    m_paragraph.Runs.append(
        TRun{QString(QChar(QChar::ObjectReplacementCharacter)), int(m_model.Formats.size()) - 1, true});
}

void TParser::FinishPicture()
{
    TPicture picture = std::move(m_picture);
    m_picture = TPicture();
    // The kind word must agree with the signature of the data; anything else is dropped.
    const bool valid = (picture.Kind == TPicture::Png && TRichTextFormat::IsPng(picture.Data)) ||
                       (picture.Kind == TPicture::Jpeg && TRichTextFormat::IsJpeg(picture.Data));
    if (!valid || Top().Chr.Hidden)
        return; // metafiles and bitmaps of old writers, or damaged data: left out
    const QString name = TRichTextFormat::ImageName(picture.Data);
    m_model.Images.insert(name, picture.Data);
    QTextImageFormat format;
    format.setName(name);
    // The goal size in twips scaled by the percent, or else \picw and \pich as they stand.
    // Example: \picwgoal1440 with \picscalex200 gives 192 px.
    const double width = picture.GoalWidth > 0 ? Px(picture.GoalWidth) * picture.ScaleX / 100.0
                                               : picture.Width * picture.ScaleX / 100.0;
    const double height = picture.GoalHeight > 0 ? Px(picture.GoalHeight) * picture.ScaleY / 100.0
                                                 : picture.Height * picture.ScaleY / 100.0;
    // A size of zero leaves the image its natural size; larger sizes are capped at 20000 px.
    if (width > 0)
        format.setWidth(std::min(width, 20000.0));
    if (height > 0)
        format.setHeight(std::min(height, 20000.0));
    m_model.Formats.append(format);
    m_paragraph.Runs.append(
        TRun{QString(QChar(QChar::ObjectReplacementCharacter)), int(m_model.Formats.size()) - 1, true});
}

// ---------------------------------------------------------------------------------------------------

class TBuilder
{
public:
    // Writes a finished model into a document through one cursor. It holds references, so the
    // model and the document must outlive Build.
    TBuilder(const TModel& model, QTextDocument& document) : m_model(model), m_document(document) {}

    void Build()
    {
        // Images are added before any text, so image formats resolve when they are inserted.
        for (auto it = m_model.Images.cbegin(); it != m_model.Images.cend(); ++it)
            m_document.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
        QTextCursor cursor(&m_document);
        // fresh means the cursor's block is still empty, so the next paragraph takes it over
        // instead of inserting a block. A new document starts with one such block, and after a
        // table the cursor moves to the end.
        bool fresh = true;
        for (const TItem& item : m_model.Items) {
            if (item.Table >= 0) {
                AddTable(m_model.Tables[size_t(item.Table)], cursor);
                cursor.movePosition(QTextCursor::End);
                fresh = true;
            } else {
                AddParagraph(item.Paragraph, cursor, fresh);
            }
        }
        QTextOption option = m_document.defaultTextOption();
        // Default tab stops follow \deftab, converted to pixels.
        option.setTabStopDistance(Px(m_model.DefaultTab));
        m_document.setDefaultTextOption(option);
    }

private:
    void AddParagraph(const TParagraph& paragraph, QTextCursor& cursor, bool& fresh)
    {
        const QTextCharFormat& mark = m_model.Formats[paragraph.CharFormat];
        if (fresh) {
            cursor.setBlockFormat(paragraph.Block);
            // Merged, not set: in a table cell this is the cell's own format, spans and all.
            cursor.mergeBlockCharFormat(mark);
            fresh = false;
        } else {
            cursor.insertBlock(paragraph.Block, mark);
        }
        // The first paragraph of a list creates its QTextList, and later ones join it by index,
        // even across other paragraphs.
        if (paragraph.List >= 0) {
            const auto it = m_lists.constFind(paragraph.List);
            if (it == m_lists.cend())
                m_lists.insert(paragraph.List, cursor.createList(m_model.Lists[paragraph.List]));
            else
                it.value()->add(cursor.block());
        }
        for (const TRun& run : paragraph.Runs) {
            if (run.Image)
                cursor.insertImage(m_model.Formats[run.Format].toImageFormat());
            else
                cursor.insertText(run.Text, m_model.Formats[run.Format]);
        }
    }

    // A cell placed on the grid: its first row and column, how many columns and rows it spans, and
    // its content.
    struct TPlace
    {
        int Row;
        int Column;
        int Span;
        int RowSpan;
        const TCell* Cell;
    };

    void AddTable(const TTable& table, QTextCursor& cursor)
    {
        // Columns are the distinct cell edges of all rows; a cell spans the columns between its edges.
        int origin = table.Rows.front().Left;
        size_t mostCells = 0;
        for (const TRow& row : table.Rows) {
            origin = std::min(origin, row.Left);
            mostCells = std::max(mostCells, row.Cells.size());
        }
        std::vector<int> edges;
        for (const TRow& row : table.Rows) {
            int left = row.Left;
            // A row indented more than the leftmost row adds its left edge, so that its first cell
            // starts at a column boundary.
            if (left > origin)
                edges.push_back(left);
            for (const TCell& cell : row.Cells) {
                // An edge not right of the one before is moved one twip right, so each cell spans
                // at least one column.
                const int right = std::max(cell.Def.Right, left + 1);
                edges.push_back(right);
                left = right;
            }
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        // Past 63 distinct edges the grid comes from cell counts instead, with one column per
        // cell.
        const bool byCells = edges.size() > size_t(MaxColumns);
        const int columns = int(byCells ? mostCells : edges.size());

        std::vector<TPlace> places;
        std::vector<std::pair<int, int>> verticalRest; // (row, column) of cells merged into the one above
        for (int r = 0; r < int(table.Rows.size()); ++r) {
            const TRow& row = table.Rows[size_t(r)];
            int left = row.Left;
            int firstOfRow = int(places.size());
            for (int c = 0; c < int(row.Cells.size()); ++c) {
                const TCell& cell = row.Cells[size_t(c)];
                const int right = std::max(cell.Def.Right, left + 1);
                int start = c;
                int end = c;
                if (!byCells) {
                    // start is the first edge right of the cell's left side, and end is the first
                    // edge at or right of its right side. Example: with edges 2000, 4000 and 6000,
                    // a cell from 0 to 4000 gets start 0 and end 1, a span of 2.
                    start = int(std::upper_bound(edges.begin(), edges.end(), left) - edges.begin());
                    end = int(std::lower_bound(edges.begin(), edges.end(), right) - edges.begin());
                }
                left = right;
                // A horizontally merged cell widens the cell placed before it in the same row up
                // to its own end column.
                if (cell.Def.HorizontalMerged && int(places.size()) > firstOfRow) {
                    places.back().Span = end - places.back().Column + 1;
                    continue;
                }
                // A vertically merged cell is only recorded; the first cell above it spans down
                // over it.
                if (cell.Def.VerticalMerged) {
                    verticalRest.emplace_back(r, start);
                    continue;
                }
                places.push_back(TPlace{r, start, end - start + 1, 1, &cell});
            }
        }
        // RowSpan grows while the row below has a merged cell starting in the same column.
        for (TPlace& place : places) {
            if (!place.Cell->Def.VerticalFirst)
                continue;
            while (std::find(verticalRest.begin(), verticalRest.end(),
                             std::make_pair(place.Row + place.RowSpan, place.Column)) != verticalRest.end())
                ++place.RowSpan;
        }

        QTextTableFormat format;
        const TRow& first = table.Rows.front();
        bool border = false;
        // Header rows are the leading rows marked \trhdr; counting stops at the first row without
        // the mark.
        int headers = 0;
        bool counting = true;
        for (const TRow& row : table.Rows) {
            for (const TCell& cell : row.Cells)
                border = border || cell.Def.Border;
            counting = counting && row.Header;
            headers += counting ? 1 : 0;
        }
        format.setBorder(border ? 1 : 0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        // Padding, alignment and indent come from the first row only.
        format.setCellPadding(Px(first.Padding));
        format.setHeaderRowCount(headers);
        if (first.Align != Qt::AlignLeft)
            format.setAlignment(first.Align);
        if (origin > 0)
            format.setLeftMargin(Px(origin));
        // Column widths are the gaps between successive edges, measured from the leftmost row's
        // left side.
        if (!byCells) {
            QList<QTextLength> widths;
            int left = origin;
            for (int edge : edges) {
                widths << QTextLength(QTextLength::FixedLength, Px(edge - left));
                left = edge;
            }
            format.setColumnWidthConstraints(widths);
        }
        QTextTable* qtable = cursor.insertTable(int(table.Rows.size()), std::max(columns, 1), format);
        for (const TPlace& place : places) {
            // A span is cut off at the last column. Merges are made before any text is added, so
            // each cell's first cursor position lies in its merged cell.
            const int span = std::min(place.Span, columns - place.Column);
            if ((place.RowSpan > 1 || span > 1) && span > 0)
                qtable->mergeCells(place.Row, place.Column, place.RowSpan, span);
        }
        for (const TPlace& place : places) {
            if (place.Column >= columns)
                continue;
            QTextTableCell cell = qtable->cellAt(place.Row, place.Column);
            if (!cell.isValid() || cell.row() != place.Row || cell.column() != place.Column)
                continue; // covered by a merge that did not fit
            QTextCursor inside = cell.firstCursorPosition();
            bool fresh = true;
            for (const TParagraph& paragraph : place.Cell->Paragraphs)
                AddParagraph(paragraph, inside, fresh);
            // After the text: the cell's format is its first paragraph mark's, which the text sets.
            if (place.Cell->Background.isValid()) {
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                cellFormat.setBackground(place.Cell->Background);
                cell.setFormat(cellFormat);
            }
        }
    }

    const TModel& m_model;
    QTextDocument& m_document;
    QHash<int, QTextList*> m_lists;
};

} // namespace

// Accepts a UTF-8 byte order mark and leading white space before "{\rtf"; nothing after that is
// checked.
bool TRtfReader::LooksLikeRtf(QByteArrayView data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.sliced(i).startsWith("{\\rtf");
}

void TRtfReader::Read(QByteArrayView rtf, QTextDocument& document)
{
    // The parse runs before the document is touched, so an error leaves the document as it was.
    const TModel model = TParser(rtf).Run();
    const bool undo = document.isUndoRedoEnabled();
    // Undo is turned off while the document is cleared and rebuilt, and set back as it was
    // afterwards.
    document.setUndoRedoEnabled(false);
    document.clear();
    TBuilder(model, document).Build();
    // A text without page words clears any page set-up left from the document's previous content.
    if (model.HasPage)
        model.Page.StoreIn(document);
    else
        TPageSetup::Clear(document);
    TRichTextFormat::SetPageGroups(document, model.PageGroups);
    TRichTextFormat::SetLostContent(document, model.Lost);
    TRichTextFormat::SetKeptTables(document, model.Fonts, model.Colours);
    document.setUndoRedoEnabled(undo);
    document.setModified(false);
}

// Builds into a separate document and inserts that as a fragment, so list, table and block formats
// come along. Images are added to the target under the same names, and the inserted text's losses
// join the target's list. Page set-up, page groups and kept tables of the inserted text are not
// carried over.
void TRtfReader::Insert(QByteArrayView rtf, QTextCursor& cursor)
{
    const TModel model = TParser(rtf).Run();
    QTextDocument content;
    TBuilder(model, content).Build();
    if (QTextDocument* target = cursor.document()) {
        for (auto it = model.Images.cbegin(); it != model.Images.cend(); ++it)
            target->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
        QStringList lost = TRichTextFormat::LostContent(*target);
        for (const QString& what : model.Lost)
            if (!lost.contains(what))
                lost.append(what);
        TRichTextFormat::SetLostContent(*target, lost);
    }
    cursor.insertFragment(QTextDocumentFragment(&content));
}
