#pragma once

#include <QString>
#include <QVariantMap>

class TExportSource;
class TTransaction;

// The formats a grid exports to. The query formats write the rows of the grid's statement (its SQL,
// parameters and filter, every column); the view formats write what the grid shows.
enum class TExportFormat { Csv, Html, Text, Xlsx, XmlPacket };

struct TExportFormatInfo
{
    QString Filter;    // for the file dialog
    QString Extension; // without the dot
    bool FromQuery;    // the statement's rows rather than the grid's visible content
};
TExportFormatInfo ExportFormatInfo(TExportFormat format);

inline constexpr const char* ExportNotAllowedText = "Your database login does not allow you to export this table!";
inline constexpr const char* PrintNotAllowedText = "Your database login does not allow you to print this table!";
inline constexpr const char* ExecuteQueryFirstText = "Execute a query first!";

// Only administrators export and print grids; anyone else is told so and the operation stops (ESilentAbort).
void CheckExportAllowed(bool administrator);
void CheckPrintAllowed(bool administrator);

// The settings folder's "Export" folder, made when missing; "Cannot write to " + folder and a stop when it
// cannot be made.
QString ExportFolder(const QString& settingsFolder);

// Runs the statement with its parameters in the transaction and writes its rows as CSV or a data packet
// (named `name`). The file is replaced only when the whole export succeeded. Returns the rows written.
// Throws EExportError, EDbError or EDataPacketError.
qint64 ExportQuery(TExportFormat format, TTransaction& transaction, const QString& sql, const QVariantMap& params,
                   const QString& fileName, const QString& name = {});
// Writes a grid's content in any format (a data packet of its shown texts). The same all-or-nothing rule.
qint64 ExportSource(TExportFormat format, const TExportSource& source, const QString& fileName,
                    const QString& title = {});
