/*
 * Builds the signature text by walking the root frame in document order. Frame descends into
 * nested frames and hands tables to Table and paragraphs to Block. Table writes one line per table
 * and per cell before walking each cell, and Block writes its paragraph line and then one line per
 * run via Fragment. Each level of nesting adds two spaces of indent, so line order and indentation
 * mirror the structure. Lists are numbered by first appearance, so paragraphs of one list can be
 * matched without printing pointers.
 */
#pragma once

#include "richtext/TPageSetup.h"
#include "richtext/TRichTextFormat.h"

#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

// What a document says, one line per paragraph, run, table and cell: two documents with equal
// signatures look and print alike. Used to compare a document with itself after RTF and back, and
// to show the difference when they are not alike.
class TDocumentSignature
{
public:
    // The constructor is private, so each call builds a fresh instance whose m_lines and m_lists
    // fill during this single walk.
    static QString Of(const QTextDocument& document)
    {
        TDocumentSignature signature(document);
        const TPageSetup page = TPageSetup::Of(document);
        signature.m_lines << QStringLiteral("page %1x%2 margins %3 %4 %5 %6%7")
                                 .arg(page.PaperWidth)
                                 .arg(page.PaperHeight)
                                 .arg(page.MarginLeft)
                                 .arg(page.MarginRight)
                                 .arg(page.MarginTop)
                                 .arg(page.MarginBottom)
                                 .arg(page.Landscape ? QStringLiteral(" landscape") : QString());
        signature.Frame(document.rootFrame(), QString());
        return signature.m_lines.join(u'\n');
    }

private:
    // Resolves the default font once, so runs without a family or size of their own print the same
    // as runs that state it. A pixel size converts at 0.75 point per pixel (16 px gives 12 pt);
    // with neither size set, 12 is used.
    explicit TDocumentSignature(const QTextDocument& document) : m_document(document)
    {
        const QFont font = document.defaultFont();
        m_family = font.family().isEmpty() ? QStringLiteral("Arial") : font.family();
        m_size = font.pointSizeF() > 0  ? font.pointSizeF()
                 : font.pixelSize() > 0 ? font.pixelSize() * 0.75
                                        : 12;
    }

    // Rounds to one decimal so tiny floating-point differences after conversion do not split
    // signatures: 12.345 prints as 12.3, and 3.0 prints as 3.
    static QString Number(double value) { return QString::number(qRound(value * 10) / 10.0); }

    // A plain frame gets no line of its own and no extra indent; only its contents appear.
    void Frame(const QTextFrame* frame, const QString& indent)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (const QTextFrame* child = it.currentFrame()) {
                if (const auto* table = qobject_cast<const QTextTable*>(child))
                    Table(table, indent);
                else
                    Frame(child, indent);
            } else {
                Block(it.currentBlock(), indent);
            }
        }
    }

    // Only fixed column widths print as numbers, and others show as '?'. The border prints as 1 or
    // 0, so its thickness does not count.
    void Table(const QTextTable* table, const QString& indent)
    {
        const QTextTableFormat format = table->format();
        QStringList widths;
        for (const QTextLength& length : format.columnWidthConstraints())
            widths << (length.type() == QTextLength::FixedLength ? Number(length.rawValue())
                                                                 : QStringLiteral("?"));
        m_lines << indent + QStringLiteral("table %1x%2 border %3 padding %4 header %5 widths %6")
                                .arg(table->rows())
                                .arg(table->columns())
                                .arg(format.border() > 0 ? 1 : 0)
                                .arg(Number(format.cellPadding()))
                                .arg(format.headerRowCount())
                                .arg(widths.join(u','));
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // cellAt returns the covering cell for positions inside a span, so skipping those
                // prints each merged cell once, at its top-left corner. For a 2x2 span at 0,0,
                // positions 0,1, 1,0 and 1,1 are skipped.
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QBrush background = cell.format().background();
                m_lines << indent + QStringLiteral(" cell %1,%2 span %3x%4 bg %5")
                                        .arg(r)
                                        .arg(c)
                                        .arg(cell.rowSpan())
                                        .arg(cell.columnSpan())
                                        .arg(background.style() == Qt::NoBrush ? QStringLiteral("-")
                                                                               : background.color().name());
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (it.currentFrame())
                        Frame(it.currentFrame(), indent + QStringLiteral("  "));
                    else
                        Block(it.currentBlock(), indent + QStringLiteral("  "));
                }
            }
        }
    }

    void Block(const QTextBlock& block, const QString& indent)
    {
        const QTextBlockFormat format = block.blockFormat();
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        // Centre, justify and right are separate bits tested in that order; anything with none of
        // them, such as plain left or no alignment, prints as 'l'.
        const QChar alignment = (align & Qt::AlignHCenter)   ? u'c'
                                : (align & Qt::AlignJustify) ? u'j'
                                : (align & Qt::AlignRight)   ? u'r'
                                                             : u'l';
        QString line = indent + QStringLiteral("para %1").arg(alignment);
        const QTextList* list = block.textList();
        if (list) {
            // A list gets its number the first time one of its paragraphs is seen, so two
            // paragraphs share a number exactly when they belong to the same QTextList.
            if (!m_lists.contains(list))
                m_lists.insert(list, int(m_lists.size()) + 1);
            const QTextListFormat listFormat = list->format();
            line += QStringLiteral(" list#%1 style %2 indent %3")
                        .arg(m_lists.value(list))
                        .arg(listFormat.style())
                        .arg(listFormat.indent());
            // An unset suffix prints as '.', so a list that never set one and one that set '.'
            // explicitly compare equal.
            if (listFormat.style() <= QTextListFormat::ListDecimal) // numbered: its text around the number
                line +=
                    QStringLiteral(" '%1#%2'")
                        .arg(listFormat.numberPrefix(), listFormat.hasProperty(QTextFormat::ListNumberSuffix)
                                                            ? listFormat.numberSuffix()
                                                            : QStringLiteral("."));
        } else {
            // Prints the total left offset, so a margin of 40 with no indent and indent 1 with an
            // indentWidth of 40 both give 'left 40'.
            line += QStringLiteral(" left %1 first %2")
                        .arg(Number(format.leftMargin() + format.indent() * m_document.indentWidth()))
                        .arg(Number(format.textIndent()));
        }
        line += QStringLiteral(" right %1 before %2 after %3")
                    .arg(Number(format.rightMargin()))
                    .arg(Number(format.topMargin()))
                    .arg(Number(format.bottomMargin()));
        // Single spacing and proportional 100 look the same on paper, so neither prints; any other
        // line height prints its type and value.
        if (format.lineHeightType() != QTextBlockFormat::SingleHeight &&
            !(format.lineHeightType() == QTextBlockFormat::ProportionalHeight &&
              qRound(format.lineHeight()) == 100))
            line +=
                QStringLiteral(" line %1:%2").arg(format.lineHeightType()).arg(Number(format.lineHeight()));
        for (const QTextOption::Tab& tab : format.tabPositions())
            line += QStringLiteral(" tab %1@%2").arg(tab.type).arg(Number(tab.position));
        // Only a forced break before the paragraph is recorded.
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            line += QStringLiteral(" page-break");
        if (format.background().style() != Qt::NoBrush)
            line += QStringLiteral(" bg ") + format.background().color().name();
        m_lines << line;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            Fragment(it.fragment(), indent + QStringLiteral("  "));
    }

    void Fragment(const QTextFragment& fragment, const QString& indent)
    {
        const QTextCharFormat format = fragment.charFormat();
        // An image prints its size and the first 12 hex digits of the SHA-1 of its resource bytes,
        // so the same picture at the same size matches whatever name it was stored under.
        if (format.isImageFormat()) {
            const QTextImageFormat image = format.toImageFormat();
            const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(image.name()));
            // A picture without a size of its own shows at its natural size.
            const QSize natural = QImage::fromData(resource.toByteArray()).size();
            m_lines << indent +
                           QStringLiteral("image %1x%2 %3")
                               .arg(Number(image.width() > 0 ? image.width() : natural.width()))
                               .arg(Number(image.height() > 0 ? image.height() : natural.height()))
                               .arg(QString::fromLatin1(
                                   QCryptographicHash::hash(resource.toByteArray(), QCryptographicHash::Sha1)
                                       .toHex()
                                       .left(12)));
            return;
        }
        // A run with no family or point size of its own falls back to the document defaults
        // resolved in the constructor.
        QStringList families = format.fontFamilies().toStringList();
        const QString family = families.value(0).isEmpty() ? m_family : families.value(0);
        const double size = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : m_size;
        QString line = indent + QStringLiteral("\"%1\" %2 %3").arg(fragment.text(), family, Number(size));
        // Any weight from DemiBold up counts as bold, so DemiBold and Bold print alike.
        if (format.fontWeight() >= QFont::DemiBold)
            line += QStringLiteral(" bold");
        if (format.fontItalic())
            line += QStringLiteral(" italic");
        if (format.underlineStyle() != QTextCharFormat::NoUnderline)
            line += QStringLiteral(" underline%1").arg(format.underlineStyle());
        if (format.fontStrikeOut())
            line += QStringLiteral(" strike");
        if (format.verticalAlignment() != QTextCharFormat::AlignNormal)
            line += QStringLiteral(" valign%1").arg(format.verticalAlignment());
        if (format.fontCapitalization() != QFont::MixedCase)
            line += QStringLiteral(" caps%1").arg(format.fontCapitalization());
        // A colour counts only when set on the run itself with a real brush, so an inherited
        // default does not appear.
        if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
            line += QStringLiteral(" fg ") + format.foreground().color().name();
        if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
            line += QStringLiteral(" bg ") + format.background().color().name();
        // A stored field instruction wins; otherwise an anchor is written as the matching
        // HYPERLINK field, so a link kept either way prints alike.
        QString field = format.stringProperty(TRichTextFormat::FieldInstruction);
        if (field.isEmpty() && format.isAnchor())
            field = QStringLiteral("HYPERLINK \"%1\"").arg(format.anchorHref());
        if (!field.isEmpty())
            line += QStringLiteral(" field{%1}").arg(field);
        m_lines << line;
    }

    // Held by reference for image lookups and indentWidth, so the instance must not outlive the
    // document.
    const QTextDocument& m_document;
    QString m_family;
    double m_size;
    QStringList m_lines;
    // Keyed by list address; the numbers hold only within one walk of an unchanged document.
    QHash<const QTextList*, int> m_lists;
};
