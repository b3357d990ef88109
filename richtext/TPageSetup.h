#pragma once

#include <QMetaType>
#include <QPageLayout>

class QTextDocument;

// The page a letter is printed on, in twips as RTF keeps it. A document carries its page set-up as a
// property, so that a letter opened from RTF prints on the page it was written for.
struct TPageSetup
{
    // A4 portrait with margins of 2.54 cm: what a new letter gets.
    int PaperWidth = 11906;
    int PaperHeight = 16838;
    int MarginLeft = 1440;
    int MarginRight = 1440;
    int MarginTop = 1440;
    int MarginBottom = 1440;
    bool Landscape = false;

    bool operator==(const TPageSetup&) const = default;

    // The width between the side margins, never less than one inch so that a table always has room.
    int TextWidth() const;
    QPageLayout PageLayout() const;
    static TPageSetup FromPageLayout(const QPageLayout& layout);

    // The document's page set-up, or the defaults above when it carries none.
    static TPageSetup Of(const QTextDocument& document);
    static bool IsSet(const QTextDocument& document);
    void StoreIn(QTextDocument& document) const;
    static void Clear(QTextDocument& document);

    // Paper sizes and margins outside these bounds are damage, not a page: they are brought inside.
    TPageSetup Bounded() const;
};

Q_DECLARE_METATYPE(TPageSetup)
