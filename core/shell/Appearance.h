#pragma once

#include "core/shell/ClientStrip.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

// The look of the main window, decided without a window: the skins (style sheets of our own in place of a
// skin pack), the toolbar looks, the navigation views, the work areas' title strips and the row style each
// client view gives the client grids.

// The skins a user may choose, by caption; a skin's name is its caption's letters and digits.
QStringList SkinCaptions();
QString SkinName(const QString& caption);
// The whole window's style sheet for a skin, found by name without regard to case; empty for no skin or a
// name that is not one (the toolkit's own look then).
QString SkinStyleSheet(const QString& name);

// Toolbar looks, as the profile's LookAndFeel Kind numbers them.
enum class TToolbarKind { Flat = 0, Standard = 1, UltraFlat = 2, Office2003 = 3 };

struct TToolbarLook
{
    Qt::ToolButtonStyle ButtonStyle = Qt::ToolButtonTextBesideIcon;
    QSize IconSize;
    QString StyleSheet; // for the toolbars alone; empty: the platform's own look
};

// What a Kind (0 flat … 3 Office 2003; anything else counts as 3) and the native style give the toolbars.
// The native style keeps the platform's look and size and only chooses the text.
TToolbarLook ToolbarLook(int kind, bool nativeStyle);

// The navigation bar's views; the tree has tag 0, as the view menu numbers them.
enum class TNavigationView { Tree = 0, Office, XP, Vista, Explorer, Flat };
QStringList NavigationViewCaptions(); // in the order of TNavigationView after Tree, then "Tree"
QString NavigationViewStyleSheet(TNavigationView view);

// A work area's title strip is as high as the main font's size + 9 pixels, and never lower than the text
// it shows.
int TitleStripHeight(int pointSize, int lineHeight);

// The row styles of the client grids, one per client view.
enum class TClientRowStyle { Edit, EvenRow, Complex, OddRow, Company, Insured };
TClientRowStyle ClientRowStyleFor(TClientView view);
QColor ClientRowColour(TClientRowStyle style);
QString ClientRowStyleName(TClientRowStyle style);
