#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVector>

class QIODevice;
class TExportSource;
class TStatement;

// Comma-separated values as spreadsheets read them: a header line of column names, then one line per row,
// lines ended by CR LF, UTF-8 with a byte-order mark so that names with accents survive a double-click into
// a spreadsheet. Text is always quoted (inner quotes doubled), so a value that looks like a number or holds
// a comma or a line break reads back as it was. Numbers and exact decimals are written bare with every
// digit, dates as yyyy-mm-dd, times as hh:mm:ss, booleans as T or F, NULL as nothing.
class TCsvWriter
{
public:
    explicit TCsvWriter(QIODevice& device);
    ~TCsvWriter();

    void WriteRow(const QVector<QVariant>& values);
    // Writes what is buffered; throws EExportError when the device refuses it.
    void Flush();

    // The whole result of a statement (parameters bound), streamed; returns the rows written.
    static qint64 WriteResult(TStatement& statement, QIODevice& device);
    // Every data row of a source with its stored values; group rows are left out.
    static qint64 WriteSource(const TExportSource& source, QIODevice& device);
    static QByteArray Field(const QVariant& value);

private:
    QIODevice& m_device;
    QByteArray m_buffer;
};
