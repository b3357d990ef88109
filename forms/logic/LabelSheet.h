#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QPagedPaintDevice;
class TConnection;

// One printing run of labels on a label sheet: the sheet (labels across and down, the top margin in
// millimetres) and, for this run only, where on the sheet to start and how often to print each label.
struct TLabelSettings
{
    int Across = 3;
    int Down = 8;
    int TopMargin = 5;
    int StartColumn = 1;
    int StartRow = 1;
    int Copies = 1;

    int PerSheet() const { return Across * Down; }
    // The rules the label settings hold after every change. A new sheet size proposes a full sheet of the
    // same label, except for mailing labels, where each row of the list is one label.
    void Normalise(bool mailing, bool sheetChanged);
    // The labels left empty at the top of the first sheet.
    int Skip() const { return Across * (StartRow - 1) + StartColumn - 1; }
    // The copies of each label, no more than the labels left on the sheet.
    int SheetCopies() const { return qMax(1, qMin(Copies, PerSheet() - Skip())); }
};

namespace LabelSheet {

inline constexpr const char* NoRecordsText = "There are no records to process!";

// The labels in the order they are printed: `skip` empty ones, then the whole list `copies` times.
QList<QStringList> Sequence(const QList<QStringList>& labels, int skip, int copies);
// The height of one row of labels: the whole part of the page height less the top margin above and
// below, shared by the rows.
int RowHeightMm(double pageHeightMm, int topMargin, int down);
// The address of a client, an address-book entry, a company, an insurer or a supplier as a label shows
// it: the name, each address line that is there, then city and postcode.
QStringList AddressLines(const QVariantMap& row);
// The address label of a list's current row ("Address Label"): the row itself for the address book,
// companies, insurers and suppliers; the row's supplier for devices and order forms. Empty when there is no
// address to print.
QStringList RecordAddress(TConnection& db, const QString& table, const QVariantMap& row);
// The first column a mail merge needs that the statement's columns lack (empty when none does):
// CLIENT_PK, ADDRESS_NAME, TITLE_NAME (letters only), ADDRESS_LINE_1, ADDRESS_LINE_2, CITY, POSTCODE,
// EMAIL_ADDRESS (when mailing by e-mail only).
QString MissingMergeColumn(const QStringList& columns, bool letters, bool emailOnly);
// "Field "<column>" is missing from the query!"
QString MissingColumnText(const QString& column);
// Draws the labels on sheets of the device's paper, a page per sheet; the number of pages.
int Print(QPagedPaintDevice& device, const QList<QStringList>& sequence, const TLabelSettings& settings);

} // namespace LabelSheet
