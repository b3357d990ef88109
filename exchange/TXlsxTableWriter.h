#pragma once

#include <QString>

class TExportSource;

// The grid as an XLSX workbook of one sheet: captions in bold on a frozen first row, numbers and exact
// decimals as numbers (money with two decimals), dates and times as spreadsheet dates, every other cell as
// the text shown; group rows in bold with the rows under them outlined at their depth, so the spreadsheet
// can fold them; the footer summaries in bold below. Rows stream to disk, so the size of the grid does not
// matter. Throws EExportError naming the file when it cannot be written.
class TXlsxTableWriter
{
public:
    static void Write(const TExportSource& source, const QString& fileName, const QString& sheetName = {});
};
