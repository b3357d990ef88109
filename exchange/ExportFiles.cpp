/*
 * Writes grid exports to files and answers the questions around them: each format's dialog filter
 * and extension, whether the user may export or print, and the folder exports go to. ExportQuery
 * runs a statement and streams its rows as CSV or a data packet. ExportSource renders a
 * TExportSource in any of the five formats. Both write through a QSaveFile or, for XLSX, a
 * temporary ".part" file, so an error a writer throws leaves the previous target untouched. Both
 * return the count of data rows, with group rows left out.
 */
#include "exchange/ExportFiles.h"

#include "core/db/TStatement.h"
#include "core/messages/TMessenger.h"
#include "core/routines/TDataPacketWriter.h"
#include "exchange/EExportError.h"
#include "exchange/TCsvWriter.h"
#include "exchange/TExportSource.h"
#include "exchange/THtmlTableWriter.h"
#include "exchange/TTextTableWriter.h"
#include "exchange/TXlsxTableWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Opens the target so that the old file stays until the new one is complete.
class TTargetFile
{
public:
    // QSaveFile opens a temporary file beside the target, not the target itself; a failure message
    // names the target and gives QSaveFile's own reason.
    explicit TTargetFile(const QString& fileName) : m_file(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw EExportError(QStringLiteral("Could not write %1: %2").arg(fileName, m_file.errorString()));
    }
    QIODevice& Device() { return m_file; }
    // Commit renames the finished temporary file over the target. If a writer throws before this,
    // the TTargetFile is destroyed uncommitted and QSaveFile discards the temporary file, so the
    // old target survives.
    void Commit()
    {
        if (!m_file.commit())
            throw EExportError(
                QStringLiteral("Could not write %1: %2").arg(m_file.fileName(), m_file.errorString()));
    }

private:
    QSaveFile m_file;
};

// Counts data rows for the writers that return no count: a source with 2 groups holding 10 rows in
// all has a RowCount of 12 and gives 10.
qint64 DataRows(const TExportSource& source)
{
    qint64 rows = 0;
    for (int r = 0; r < source.RowCount(); ++r)
        rows += source.Kind(r) == TExportSource::TRowKind::Data ? 1 : 0;
    return rows;
}

} // namespace

// Csv breaks out of the switch to share the final return, which also answers for any value outside
// the enum. FromQuery is true for exactly the two formats ExportQuery accepts.
TExportFormatInfo ExportFormatInfo(TExportFormat format)
{
    switch (format) {
    case TExportFormat::Html:
        return {QStringLiteral("HTML Document (*.html)"), QStringLiteral("html"), false};
    case TExportFormat::Text:
        return {QStringLiteral("Text Document (*.txt)"), QStringLiteral("txt"), false};
    case TExportFormat::Xlsx:
        return {QStringLiteral("Excel Spreadsheet (*.xlsx)"), QStringLiteral("xlsx"), false};
    case TExportFormat::XmlPacket:
        return {QStringLiteral("XML Document (*.xml)"), QStringLiteral("xml"), true};
    case TExportFormat::Csv:
        break;
    }
    return {QStringLiteral("Comma-separated Value File (*.csv)"), QStringLiteral("csv"), true};
}

void CheckExportAllowed(bool administrator)
{
    if (!administrator)
        StopWithError(QString::fromLatin1(ExportNotAllowedText));
}

void CheckPrintAllowed(bool administrator)
{
    if (!administrator)
        StopWithError(QString::fromLatin1(PrintNotAllowedText));
}

QString ExportFolder(const QString& settingsFolder)
{
    const QString folder = QDir(settingsFolder).filePath(QStringLiteral("Export"));
    // mkpath also succeeds when the folder already exists, so the writability check is what
    // catches an existing folder the user cannot write to.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
        StopWithError(QStringLiteral("Cannot write to ") + QDir::toNativeSeparators(folder));
    return folder;
}

qint64 ExportQuery(TExportFormat format, TTransaction& transaction, const QString& sql, const QVariantMap& params,
                   const QString& fileName, const QString& name)
{
    TStatement statement(transaction, sql);
    // Every parameter the SQL names is bound; a name missing from params gets QVariantMap's
    // default, an invalid QVariant.
    for (const QString& param : statement.ParamNames())
        statement.SetParam(param, params.value(param));
    TTargetFile file(fileName);
    qint64 rows = 0;
    if (format == TExportFormat::XmlPacket)
        rows = TDataPacketWriter::WriteResult(statement, file.Device(), name);
    else if (format == TExportFormat::Csv)
        rows = TCsvWriter::WriteResult(statement, file.Device());
    else
        throw std::invalid_argument("A query exports to CSV or a data packet only");
    file.Commit();
    return rows;
}

qint64 ExportSource(TExportFormat format, const TExportSource& source, const QString& fileName, const QString& title)
{
    if (format == TExportFormat::Xlsx) {
        // libxlsxwriter writes the file itself; a temporary name beside it keeps the old file until the end.
        const QString temporary = fileName + QStringLiteral(".part");
        TXlsxTableWriter::Write(source, temporary, title);
        // The old file is removed first because QFile::rename does not overwrite an existing file;
        // if the rename still fails, the part file is removed as well and the error is thrown.
        QFile::remove(fileName);
        if (!QFile::rename(temporary, fileName)) {
            QFile::remove(temporary);
            throw EExportError(QStringLiteral("Could not write %1").arg(fileName));
        }
        // The XLSX writer reports no count, so the data rows are counted from the source.
        return DataRows(source);
    }
    TTargetFile file(fileName);
    qint64 rows = 0;
    switch (format) {
    case TExportFormat::Csv:
        rows = TCsvWriter::WriteSource(source, file.Device());
        break;
    case TExportFormat::Html:
        THtmlTableWriter::Write(source, file.Device(), title);
        rows = DataRows(source);
        break;
    case TExportFormat::Text:
        TTextTableWriter::Write(source, file.Device());
        rows = DataRows(source);
        break;
    case TExportFormat::XmlPacket: {
        // A grid that is not a statement's result has no column types: its shown texts travel as text.
        QVector<TDataPacketField> fields;
        for (int c = 0; c < source.ColumnCount(); ++c) {
            QString name = source.Caption(c);
            // Spaces in captions become underscores in field names; a column with an empty caption
            // is named by its 1-based position, so the third column becomes COLUMN_3.
            name.replace(u' ', u'_');
            fields.append({name.isEmpty() ? QStringLiteral("COLUMN_%1").arg(c + 1) : name, TFieldType::VarChar,
                           32765, 0, false});
        }
        TDataPacketWriter writer(file.Device(), title);
        writer.Begin(fields);
        QVector<QVariant> values(fields.size());
        for (int r = 0; r < source.RowCount(); ++r) {
            if (source.Kind(r) != TExportSource::TRowKind::Data)
                continue;
            for (int c = 0; c < values.size(); ++c) {
                const QString text = source.Text(r, c);
                // An empty shown text is written as null, not as an empty string.
                values[c] = text.isEmpty() ? QVariant() : QVariant(text);
            }
            writer.AddRow(values);
        }
        writer.Finish();
        rows = writer.RowCount();
        break;
    }
    // Unreachable, since XLSX returned above; it is listed so that the switch covers every value.
    case TExportFormat::Xlsx:
        break;
    }
    file.Commit();
    return rows;
}
