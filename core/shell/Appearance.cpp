/*
 * Turns the user's appearance choices into toolkit values without touching a widget. A skin name
 * becomes one window-wide style sheet, a toolbar kind becomes a button style, icon size and sheet,
 * a navigation view becomes tab rules, and a client view becomes a row style with its colour and
 * name. Skins form a fixed table whose captions double as names once reduced to ASCII letters and
 * digits, so a saved name still finds its skin despite case or spacing. Callers apply the returned
 * values themselves.
 */
#include "core/shell/Appearance.h"

namespace {

struct TSkin
{
    // Shown to the user; the skin's saved name is derived from it by LettersAndDigits.
    const char* Caption;
    // The skin's colours: window, panels (bars, strips), text, accent (selection, title strips), accent text,
    // fields (editors, lists), borders, text of what cannot be used now.
    const char* Window;
    const char* Panel;
    const char* Text;
    const char* Accent;
    const char* AccentText;
    const char* Field;
    const char* Border;
    const char* Disabled;
};

// Built on first call; this order is the order SkinCaptions offers, and the first matching entry
// wins a lookup.
const QList<TSkin>& Skins()
{
    static const QList<TSkin> skins{
        {"Office Blue", "#dfe9f5", "#c4d8f0", "#10243e", "#3d6fb5", "#ffffff", "#ffffff", "#8eaed8",
         "#8a96a8"},
        {"Silver", "#eceef1", "#d6dae0", "#202428", "#6c7a89", "#ffffff", "#ffffff", "#a7b0ba", "#9aa0a8"},
        {"Caramel", "#f4ead9", "#e7d2b0", "#3b2a14", "#a86b2d", "#ffffff", "#fffaf0", "#c9a77a", "#a8957c"},
        {"Dark", "#2b2d31", "#3a3d42", "#e6e6e6", "#4f7fc0", "#ffffff", "#1f2124", "#55595f", "#7a7d82"},
    };
    return skins;
}

// Keeps only ASCII letters and digits, so "Office Blue" gives "OfficeBlue"; spaces, punctuation
// and non-ASCII letters are all dropped.
QString LettersAndDigits(const QString& text)
{
    QString result;
    for (const QChar c : text)
        if (c.unicode() < 128 && c.isLetterOrNumber())
            result += c;
    return result;
}

// Placeholders %1 to %8 stand for Window, Panel, Text, Accent, AccentText, Field, Border and
// Disabled, in the order the arg call passes them.
QString SheetFor(const TSkin& skin)
{
    // One sheet for the whole window, so that every work area, dialog and bar takes the skin at once.
    QString sheet = QStringLiteral(
        "QMainWindow, QDialog { background: %1; color: %3; }\n"
        "QWidget { color: %3; }\n"
        "QMenuBar, QToolBar, QStatusBar { background: %2; border: none; }\n"
        "QMenuBar::item:selected, QMenu::item:selected { background: %4; color: %5; }\n"
        "QMenu { background: %6; border: 1px solid %7; }\n"
        "QToolBox::tab { background: %2; border: 1px solid %7; border-radius: 2px; font-weight: bold; }\n"
        "QToolBox::tab:selected { background: %4; color: %5; }\n"
        "QToolBox > QScrollArea > QWidget > QWidget, QToolBox > QWidget { background: %1; }\n"
        "*:disabled { color: %8; }\n"
        "QLineEdit, QListWidget, QTreeWidget, QPlainTextEdit, QTextEdit "
        "{ background: %6; border: 1px solid %7; selection-background-color: %4; selection-color: %5; }\n"
        // Boxes and buttons keep the platform's look, so their text stays dark as well.
        "QComboBox, QComboBox QAbstractItemView, QDateEdit, QPushButton { color: #101010; }\n"
        // Grids keep their rows' own colours (a client list shows its View's), so their text stays dark.
        "QTableView { color: #101010; border: 1px solid %7; selection-background-color: %4;"
        " selection-color: %5; }\n"
        "QHeaderView::section { background: %2; border: 1px solid %7; padding: 2px; }\n"
        "QSplitter::handle { background: %2; }\n"
        "#cxHeader, #lbFormsHeader { background: %4; }\n"
        "#lbClientsHeader { background: %2; }\n"
        "#cxHeader QLabel, #lbFormsHeader { color: %5; }\n");
    // The multi-argument arg replaces every placeholder in one pass, so a colour's text can never
    // be taken for a later placeholder.
    return sheet.arg(QLatin1String(skin.Window), QLatin1String(skin.Panel), QLatin1String(skin.Text),
                     QLatin1String(skin.Accent), QLatin1String(skin.AccentText), QLatin1String(skin.Field),
                     QLatin1String(skin.Border), QLatin1String(skin.Disabled));
}

} // namespace

QStringList SkinCaptions()
{
    QStringList captions;
    for (const TSkin& skin : Skins())
        captions << QLatin1String(skin.Caption);
    return captions;
}

QString SkinName(const QString& caption)
{
    return LettersAndDigits(caption);
}

QString SkinStyleSheet(const QString& name)
{
    // The wanted name and each caption are reduced the same way and compared without case, so
    // "office blue", "Office-Blue" and "OFFICEBLUE" all find the first skin.
    const QString wanted = LettersAndDigits(name);
    // A name with no ASCII letters or digits means no skin, and the toolkit's own look is kept.
    if (wanted.isEmpty())
        return {};
    for (const TSkin& skin : Skins())
        if (SkinName(QLatin1String(skin.Caption)).compare(wanted, Qt::CaseInsensitive) == 0)
            return SheetFor(skin);
    return {};
}

TToolbarLook ToolbarLook(int kind, bool nativeStyle)
{
    TToolbarLook look;
    // The native style leaves IconSize invalid and StyleSheet empty, so the platform keeps its own
    // size and look; only the text placement is set.
    if (nativeStyle) {
        look.ButtonStyle = Qt::ToolButtonTextBesideIcon;
        return look;
    }
    // The int is cast straight to the enum, so any value outside 0 to 3, negative ones included,
    // reaches the default branch.
    switch (TToolbarKind(kind)) {
    case TToolbarKind::Flat:
        look.ButtonStyle = Qt::ToolButtonTextOnly;
        look.IconSize = QSize(16, 16);
        look.StyleSheet = QStringLiteral("QToolBar { border: none; spacing: 1px; }\n"
                                         "QToolBar QToolButton { border: none; padding: 2px 4px; }\n"
                                         "QToolBar QToolButton:hover { background: palette(midlight); }\n");
        break;
    case TToolbarKind::Standard:
        look.ButtonStyle = Qt::ToolButtonTextBesideIcon;
        look.IconSize = QSize(16, 16);
        look.StyleSheet =
            QStringLiteral("QToolBar { border: 1px solid palette(mid); spacing: 2px; }\n"
                           "QToolBar QToolButton { border: 1px solid palette(mid); border-radius: 2px;"
                           " background: palette(button); padding: 2px 5px; }\n"
                           "QToolBar QToolButton:pressed, QToolBar QToolButton:checked"
                           " { background: palette(dark); }\n");
        break;
    case TToolbarKind::UltraFlat:
        look.ButtonStyle = Qt::ToolButtonTextBesideIcon;
        look.IconSize = QSize(16, 16);
        look.StyleSheet =
            QStringLiteral("QToolBar { border: none; spacing: 1px; }\n"
                           "QToolBar QToolButton { border: 1px solid transparent; padding: 2px 4px; }\n"
                           "QToolBar QToolButton:hover { border: 1px solid palette(highlight);"
                           " background: palette(alternate-base); }\n");
        break;
    case TToolbarKind::Office2003:
    // Unknown kinds share the Office 2003 look, the only one with 20-pixel icons and fixed colours
    // instead of palette roles.
    default:
        look.ButtonStyle = Qt::ToolButtonTextBesideIcon;
        look.IconSize = QSize(20, 20);
        look.StyleSheet = QStringLiteral(
            "QToolBar { border: none; border-radius: 3px; spacing: 2px; background: qlineargradient("
            "x1:0, y1:0, x2:0, y2:1, stop:0 #f5f9ff, stop:1 #c4d8f0); }\n"
            "QToolBar QToolButton { border: 1px solid transparent; border-radius: 2px;"
            " padding: 2px 5px; }\n"
            "QToolBar QToolButton:hover { border: 1px solid #e3a33c; background: #ffe7a2; }\n"
            "QToolBar QToolButton:pressed, QToolBar QToolButton:checked"
            " { border: 1px solid #c07a1a; background: #fbc25f; }\n");
        break;
    }
    return look;
}

QStringList NavigationViewCaptions()
{
    return {QStringLiteral("Office"),   QStringLiteral("XP"),   QStringLiteral("Vista"),
            QStringLiteral("Explorer"), QStringLiteral("Flat"), QStringLiteral("Tree")};
}

QString NavigationViewStyleSheet(TNavigationView view)
{
    switch (view) {
    case TNavigationView::Tree:
        // The tree gets no tab rules of its own, so the tabs take whatever the skin's QToolBox
        // rules give them.
        return {};
    case TNavigationView::Office:
        return QStringLiteral(
            "QToolBox::tab { border: 1px solid #8eaed8; border-radius: 2px; font-weight: bold;"
            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #afd2ff); }\n"
            "QToolBox::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
            " stop:0 #ffd98f, stop:1 #ffb53f); }\n");
    case TNavigationView::XP:
        return QStringLiteral(
            "QToolBox::tab { border: none; border-top-left-radius: 6px; border-top-right-radius: 6px;"
            " color: #215dc6; font-weight: bold; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
            " stop:0 #ffffff, stop:1 #c6d3f7); }\n"
            "QToolBox::tab:selected { color: #ffffff; background: qlineargradient(x1:0, y1:0,"
            " x2:1, y2:0, stop:0 #0a246a, stop:1 #4a7ddb); }\n");
    case TNavigationView::Vista:
        return QStringLiteral(
            "QToolBox::tab { border: 1px solid #b9c9da; border-radius: 3px; background:"
            " qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfeff, stop:1 #dce8f5); }\n"
            "QToolBox::tab:selected { border: 1px solid #3c7fb1; background: qlineargradient("
            "x1:0, y1:0, x2:0, y2:1, stop:0 #eaf6fd, stop:1 #a7d9f5); }\n");
    case TNavigationView::Explorer:
        return QStringLiteral(
            "QToolBox::tab { border: none; border-bottom: 1px solid #7f9db9; color: #1e3287;"
            " background: #eef3fa; }\n"
            "QToolBox::tab:selected { font-weight: bold; background: #d6e3f6; }\n");
    // Flat uses palette roles only, so it follows the skin or platform palette rather than fixed
    // colours.
    case TNavigationView::Flat:
        return QStringLiteral(
            "QToolBox::tab { border: none; border-bottom: 1px solid palette(mid);"
            " background: palette(window); }\n"
            "QToolBox::tab:selected { font-weight: bold; background: palette(midlight); }\n");
    }
    // Reached only for a value outside the enum, which then gets no tab rules.
    return {};
}

int TitleStripHeight(int pointSize, int lineHeight)
{
    // A zero or negative point size counts as 8; for example, 10 pt with a 16-pixel line gives
    // max(19, 18) = 19, while 8 pt with a 20-pixel line gives 22.
    const int size = pointSize > 0 ? pointSize : 8;
    return qMax(size + 9, lineHeight + 2);
}

TClientRowStyle ClientRowStyleFor(TClientView view)
{
    // All clients and private-with-OHS views share the edit style, so two views map to one colour.
    switch (view) {
    case TClientView::AllClients:
    case TClientView::PrivateAndOHS:
        return TClientRowStyle::Edit;
    case TClientView::OHS:
        return TClientRowStyle::EvenRow;
    case TClientView::OHSComplex:
        return TClientRowStyle::Complex;
    case TClientView::Private:
        return TClientRowStyle::OddRow;
    case TClientView::Company:
        return TClientRowStyle::Company;
    case TClientView::Insurance:
        return TClientRowStyle::Insured;
    }
    // Only an out-of-range view value falls through to the edit style.
    return TClientRowStyle::Edit;
}

QColor ClientRowColour(TClientRowStyle style)
{
    // The edit style is the pale yellow of editing everywhere; OHS clients' light blue is the client table's
    // OHS colour, so a view and the table agree.
    switch (style) {
    case TClientRowStyle::Edit:
        return QColor(0xFF, 0xFF, 0xE1);
    case TClientRowStyle::EvenRow:
        return QColor(0xD9, 0xEA, 0xF7);
    case TClientRowStyle::Complex:
        return QColor(0xE8, 0xDD, 0xF7);
    case TClientRowStyle::OddRow:
        return QColor(0xF4, 0xF4, 0xF4);
    case TClientRowStyle::Company:
        return QColor(0xDD, 0xF2, 0xDD);
    case TClientRowStyle::Insured:
        return QColor(0xF9, 0xE4, 0xD2);
    }
    // An out-of-range style gives an invalid QColor.
    return {};
}

// One lower-case, hyphenated name per style, distinct for each of the six.
QString ClientRowStyleName(TClientRowStyle style)
{
    switch (style) {
    case TClientRowStyle::Edit:
        return QStringLiteral("edit");
    case TClientRowStyle::EvenRow:
        return QStringLiteral("even-row");
    case TClientRowStyle::Complex:
        return QStringLiteral("complex");
    case TClientRowStyle::OddRow:
        return QStringLiteral("odd-row");
    case TClientRowStyle::Company:
        return QStringLiteral("company");
    case TClientRowStyle::Insured:
        return QStringLiteral("insured");
    }
    // An out-of-range style gives an empty name.
    return {};
}
