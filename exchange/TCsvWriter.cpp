/*
 * Writes CSV by building lines in a memory buffer and passing them to the device in large blocks.
 * The constructor puts the byte-order mark first. WriteRow turns each value into a field with
 * Field and appends the line, and Flush hands the buffer to the device. The destructor flushes
 * whatever remains. WriteResult and WriteSource each drive one writer through a header line and
 * the data lines, and they flush explicitly so that a write error surfaces as an exception instead
 * of being swallowed.
 */
#include "exchange/TCsvWriter.h"

#include "core/db/TDecimal.h"
#include "core/db/TStatement.h"
#include "exchange/EExportError.h"
#include "exchange/TExportSource.h"

#include <QDate>
#include <QDateTime>
#include <QFileDevice>
#include <QIODevice>

namespace {

// Once the buffer reaches 256 KiB, WriteRow writes it out, so memory stays bounded whatever the
// result size.
constexpr qsizetype FlushSize = 256 * 1024;

QByteArray Quoted(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    // A value a"b is written as "a""b".
    utf8.replace('"', "\"\"");
    return '"' + utf8 + '"';
}

QString DeviceName(const QIODevice& device)
{
    if (const auto* file = qobject_cast<const QFileDevice*>(&device))
        return file->fileName();
    return QStringLiteral("the export file");
}

} // namespace

TCsvWriter::TCsvWriter(QIODevice& device) : m_device(device)
{
    m_buffer.append("\xEF\xBB\xBF");
}

TCsvWriter::~TCsvWriter()
{
    try {
        Flush();
    } catch (...) {
        // A writer going away during unwinding must not throw again; the first error was reported.
    }
}

QByteArray TCsvWriter::Field(const QVariant& value)
{
    // Both an invalid variant and a typed null, such as a NULL column, give an empty field, so two
    // commas sit side by side.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == qMetaTypeId<TDecimal>())
        return value.value<TDecimal>().ToString().toLatin1();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QByteArray::number(value.toLongLong());
    case QMetaType::Double:
        // Fifteen significant digits in shortest form: 0.1 is written as 0.1, without the binary
        // tail a seventeen-digit form would show.
        return QByteArray::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? "\"T\"" : "\"F\"";
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        // Milliseconds are written only when nonzero: 09:30:00.250 stays as it is, while
        // 09:30:00.000 becomes 09:30:00.
        return value.toTime().toString(value.toTime().msec() ? u"hh:mm:ss.zzz" : u"hh:mm:ss").toLatin1();
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        return t.toString(t.time().msec() ? u"yyyy-MM-dd hh:mm:ss.zzz" : u"yyyy-MM-dd hh:mm:ss").toLatin1();
    }
    case QMetaType::QByteArray:
        return Quoted(QString::fromLatin1(value.toByteArray().toBase64()));
    default:
        return Quoted(value.toString());
    }
}

void TCsvWriter::WriteRow(const QVector<QVariant>& values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_buffer.append(',');
        m_buffer.append(Field(values.at(i)));
    }
    m_buffer.append("\r\n");
    if (m_buffer.size() >= FlushSize)
        Flush();
}

void TCsvWriter::Flush()
{
    if (m_buffer.isEmpty())
        return;
    if (m_device.write(m_buffer) != m_buffer.size()) {
        // The buffer is dropped before throwing, so the destructor's Flush during unwinding has
        // nothing to write again.
        m_buffer.clear();
        throw EExportError(QStringLiteral("Could not write %1: %2").arg(DeviceName(m_device), m_device.errorString()));
    }
    m_buffer.clear();
}

qint64 TCsvWriter::WriteResult(TStatement& statement, QIODevice& device)
{
    TCsvWriter writer(device);
    statement.Execute();
    QVector<QVariant> row(statement.ColumnCount());
    for (int c = 0; c < statement.ColumnCount(); ++c) {
        const TColumn& column = statement.Column(c);
        // The header line uses a column's alias when it has one, and its name otherwise.
        row[c] = column.Alias.isEmpty() ? column.Name : column.Alias;
    }
    writer.WriteRow(row);
    qint64 rows = 0;
    while (statement.Next()) {
        for (int c = 0; c < row.size(); ++c)
            row[c] = statement.Value(c);
        writer.WriteRow(row);
        ++rows;
    }
    // This explicit Flush lets a failed final write throw here; the destructor would swallow it.
    writer.Flush();
    return rows;
}

qint64 TCsvWriter::WriteSource(const TExportSource& source, QIODevice& device)
{
    TCsvWriter writer(device);
    QVector<QVariant> row(source.ColumnCount());
    for (int c = 0; c < row.size(); ++c)
        row[c] = source.Caption(c);
    writer.WriteRow(row);
    qint64 rows = 0;
    for (int r = 0; r < source.RowCount(); ++r) {
        if (source.Kind(r) != TExportSource::TRowKind::Data)
            continue;
        for (int c = 0; c < row.size(); ++c)
            row[c] = source.Value(r, c);
        writer.WriteRow(row);
        ++rows;
    }
    writer.Flush();
    return rows;
}
