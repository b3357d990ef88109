/*
 * Turns rows into address labels and prints them on a sheet split into a grid of cells.
 * AddressLines and RecordAddress build one label's lines from a row, or from its supplier.
 * Sequence puts the skipped blank cells first and then the copies. Print lays that sequence out,
 * filling each sheet row by row and starting a new page when a sheet fills.
 * TLabelSettings::Normalise brings the settings into range before they are used.
 */
#include "forms/logic/LabelSheet.h"

#include "clients/AddressBlock.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>

void TLabelSettings::Normalise(bool mailing, bool sheetChanged)
{
    Across = qMax(1, Across);
    Down = qMax(1, Down);
    TopMargin = qMax(0, TopMargin);
    // The start cell is clamped into the grid, so Across 3 with StartColumn 5 starts at column 3.
    StartColumn = qBound(1, StartColumn, Across);
    StartRow = qBound(1, StartRow, Down);
    Copies = qMax(1, Copies);
    // Outside mailing, a changed sheet resets Copies to PerSheet.
    if (!mailing && sheetChanged)
        Copies = PerSheet();
}

QList<QStringList> LabelSheet::Sequence(const QList<QStringList>& labels, int skip, int copies)
{
    QList<QStringList> sequence;
    if (labels.isEmpty())
        return sequence;
    // The whole label list is repeated, not each label: labels A, B with skip 1 and copies 2 give
    // blank, A, B, A, B. An empty list gives nothing, whatever skip is.
    sequence.reserve(qMax(0, skip) + labels.size() * qMax(1, copies));
    for (int i = 0; i < skip; ++i)
        sequence << QStringList();
    for (int copy = 0; copy < qMax(1, copies); ++copy)
        sequence << labels;
    return sequence;
}

int LabelSheet::RowHeightMm(double pageHeightMm, int topMargin, int down)
{
    // The top margin is taken off at both the top and the bottom, and the result is floored: a
    // page of 297 mm, margin 10 and 7 rows gives floor(277 / 7) = 39 mm.
    return int(std::floor((pageHeightMm - 2.0 * topMargin) / qMax(1, down)));
}

QStringList LabelSheet::AddressLines(const QVariantMap& row)
{
    const auto text = [&row](const char* column) {
        return row.value(QString::fromLatin1(column)).toString();
    };
    TAddressBlock block;
    // The name line is the first non-blank of ADDRESS_NAME, COMPANY_NAME and SUPPLIER.
    for (const char* name : {"ADDRESS_NAME", "COMPANY_NAME", "SUPPLIER"}) {
        block.NameLine = text(name).trimmed();
        if (!block.NameLine.isEmpty())
            break;
    }
    block.Line1 = text("ADDRESS_LINE_1");
    block.Line2 = text("ADDRESS_LINE_2");
    block.City = text("CITY");
    block.Postcode = text("POSTCODE");
    QStringList lines = block.Text(false).split(u'\n');
    // A row without a city or postcode leaves no line of two blanks on the label.
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList LabelSheet::RecordAddress(TConnection& db, const QString& table, const QVariantMap& row)
{
    // For DEVICES and ORDERS_FORMS the label carries the supplier's address, read from SUPPLIERS.
    // A null supplier key, or no matching supplier row, gives an empty label.
    if (table == QLatin1String("DEVICES") || table == QLatin1String("ORDERS_FORMS")) {
        const QVariant supplier = row.value(QStringLiteral("SUPPLIER_PK"));
        if (supplier.isNull() || !supplier.isValid())
            return {};
        TTransaction tr(db);
        TStatement st(tr,
                      QStringLiteral("SELECT SUPPLIER, ADDRESS_LINE_1, ADDRESS_LINE_2, CITY, POSTCODE FROM "
                                     "SUPPLIERS WHERE SUPPLIER_PK = :SUPPLIER_PK"));
        st.SetParam(QStringLiteral("SUPPLIER_PK"), supplier);
        st.Execute();
        if (!st.Next())
            return {};
        QVariantMap address;
        for (const char* column : {"SUPPLIER", "ADDRESS_LINE_1", "ADDRESS_LINE_2", "CITY", "POSTCODE"})
            address.insert(QString::fromLatin1(column), st.Value(QString::fromLatin1(column)));
        return AddressLines(address);
    }
    return AddressLines(row);
}

QString LabelSheet::MissingMergeColumn(const QStringList& columns, bool letters, bool emailOnly)
{
    // The first required column that is absent, compared without case, is returned, in this fixed
    // order: with letters set, a query lacking TITLE_NAME and CITY reports TITLE_NAME. An empty
    // string means every column is there.
    QStringList needed{QStringLiteral("CLIENT_PK"), QStringLiteral("ADDRESS_NAME")};
    if (letters)
        needed << QStringLiteral("TITLE_NAME");
    needed << QStringLiteral("ADDRESS_LINE_1") << QStringLiteral("ADDRESS_LINE_2") << QStringLiteral("CITY")
           << QStringLiteral("POSTCODE");
    if (emailOnly)
        needed << QStringLiteral("EMAIL_ADDRESS");
    for (const QString& column : needed)
        if (!columns.contains(column, Qt::CaseInsensitive))
            return column;
    return {};
}

QString LabelSheet::MissingColumnText(const QString& column)
{
    return QStringLiteral("Field \"") + column + QStringLiteral("\" is missing from the query!");
}

int LabelSheet::Print(QPagedPaintDevice& device, const QList<QStringList>& sequence,
                      const TLabelSettings& settings)
{
    // Returns the number of pages printed: 0 for an empty sequence, or when the painter can't
    // start.
    if (sequence.isEmpty())
        return 0;
    // The sheet is measured from the paper's edge, whatever margins the device had.
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const QPageLayout layout = device.pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    const int across = qMax(1, settings.Across);
    const int down = qMax(1, settings.Down);
    // The cells split the whole paper width evenly; only the height loses the top margin.
    const double columnWidth = paper.width() / across;
    const double rowHeight = RowHeightMm(paper.height(), settings.TopMargin, down);
    const int perSheet = across * down;

    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    // Positions are worked out in millimetres from the paper's corner and drawn in device pixels, so that
    // the font keeps its size in points on any device.
    const double unit = device.width() / paint.width();
    const auto toDevice = [&](const QRectF& mm) {
        return QRectF((mm.left() - paint.left()) * unit, (mm.top() - paint.top()) * unit, mm.width() * unit,
                      mm.height() * unit);
    };
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), &device);
    const double lineHeight = metrics.lineSpacing();
    const double inset = 3.0;

    int pages = 0;
    for (int index = 0; index < sequence.size(); ++index) {
        // Cells fill row by row: with 3 across, position 4 on the sheet is the second cell of the
        // second row.
        const int onSheet = index % perSheet;
        if (onSheet == 0) {
            if (pages > 0)
                device.newPage();
            ++pages;
        }
        const QStringList& lines = sequence.at(index);
        // A blank label still uses up its cell, which is how skipped cells and the start position
        // take effect.
        if (lines.isEmpty())
            continue;
        const QRectF cell(columnWidth * (onSheet % across),
                          settings.TopMargin + rowHeight * (onSheet / across), columnWidth, rowHeight);
        const QRectF text = toDevice(cell.adjusted(inset, inset, -inset, -inset));
        painter.save();
        painter.setClipRect(text);
        double y = text.top();
        for (const QString& line : lines) {
            // Lines that don't fully fit in the cell are dropped, with half a device unit of
            // tolerance; a line too wide for the cell is cut short with an ellipsis.
            if (y + lineHeight > text.bottom() + 0.5)
                break;
            painter.drawText(QRectF(text.left(), y, text.width(), lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(line, Qt::ElideRight, text.width()));
            y += lineHeight;
        }
        painter.restore();
    }
    painter.end();
    return pages;
}
