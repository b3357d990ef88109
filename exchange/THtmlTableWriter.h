#pragma once

#include <QString>

class QIODevice;
class TExportSource;

// The grid as an HTML page: one table with the column captions as its head, group rows spanning the
// table (indented by depth), the data rows with their shown text and alignment, and the footer summaries
// as the table's foot. Every text is escaped. UTF-8.
class THtmlTableWriter
{
public:
    static void Write(const TExportSource& source, QIODevice& device, const QString& title = {});
    static QString ToHtml(const TExportSource& source, const QString& title = {});
};
