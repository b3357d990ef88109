/*
 * Prints plain text in a fixed-width font on A4 pages. Each page has the title in a bold strip at
 * the top, "Page n of m" at the bottom right, and as many lines as fit between the two.
 * PreviewPlainText runs the same routine in a maximized print preview.
 */
#include "claims/ui/TextPrint.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStringList>

namespace {

// The page margin on all four sides, and the height of the title and page-number strips.
constexpr double MarginMm = 12.7;
constexpr double BandMm = 6.35;

} // namespace

void PrintPlainText(QPrinter& printer, const QString& title, const QString& text)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    // The painter's origin is the top-left of the printable area, so the drawing rectangle starts
    // at 0,0 with that area's size.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    // Millimetres become device pixels: at 600 dpi a 6.35 mm strip is 150 pixels.
    const int band = int(BandMm / 25.4 * printer.resolution());
    QFont body(QStringLiteral("Courier New"), 9);
    body.setStyleHint(QFont::TypeWriter);
    QFont heading = body;
    heading.setBold(true);
    painter.setFont(body);
    // The line height is measured against the printer so it matches the printer's resolution.
    const int lineHeight = QFontMetrics(body, &printer).lineSpacing();
    const QRect textArea = area.adjusted(0, band, 0, -band);
    // At least one line per page is kept, so a tiny page never divides by zero.
    const int linesPerPage = qMax(1, textArea.height() / lineHeight);
    // CRLF is turned into LF before splitting, and empty lines are kept as blank printed lines.
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    // This is ceiling division with at least one page: 130 lines at 60 per page gives 3 pages, and
    // empty text still prints one page with its title.
    const int pages = qMax(1, int((lines.size() + linesPerPage - 1) / linesPerPage));
    for (int pageNumber = 0; pageNumber < pages; ++pageNumber) {
        if (pageNumber > 0)
            printer.newPage();
        painter.setFont(heading);
        painter.drawText(QRect(area.left(), area.top(), area.width(), band), Qt::AlignLeft | Qt::AlignVCenter,
                         title);
        painter.setFont(body);
        painter.drawText(QRect(area.left(), area.bottom() - band, area.width(), band),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Page %1 of %2").arg(pageNumber + 1).arg(pages));
        int y = textArea.top();
        for (int i = pageNumber * linesPerPage; i < qMin(int(lines.size()), (pageNumber + 1) * linesPerPage);
             ++i) {
            painter.drawText(QRect(textArea.left(), y, textArea.width(), lineHeight),
                             Qt::AlignLeft | Qt::TextSingleLine, lines.at(i));
            y += lineHeight;
        }
    }
}

void PreviewPlainText(const QString& title, const QString& text, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("dlgPrintPreview"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&title, &text](QPrinter* target) { PrintPlainText(*target, title, text); });
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}
