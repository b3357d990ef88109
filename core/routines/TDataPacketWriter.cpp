/*
 * Streams a data packet as XML onto a caller's device through a QXmlStreamWriter. A stage moves
 * from Created to Rows to Finished, and each public method checks it. Begin validates names and
 * types, writes the header and METADATA, and opens ROWDATA. AddRow writes one empty ROW element
 * per call, and Finish closes the open elements. CheckDevice after each step turns a failed device
 * write into EDataPacketError. WriteResult and ToBytes run that whole sequence for a statement or
 * for rows in memory.
 */
#include "core/routines/TDataPacketWriter.h"

#include "core/db/TStatement.h"
#include "core/routines/DataPacketFormat.h"
#include "core/routines/EDataPacketError.h"

#include <QBuffer>

namespace Format = DataPacketFormat;

// The device is held by reference and must stay usable for as long as the writer writes to it.
TDataPacketWriter::TDataPacketWriter(QIODevice& device, const QString& name) : m_xml(&device), m_name(name)
{
    // One-space indenting; the reader accepts whitespace between elements.
    m_xml.setAutoFormatting(true);
    m_xml.setAutoFormattingIndent(1);
}

void TDataPacketWriter::CheckDevice()
{
    // The writer's error flag is checked once per step rather than after each write.
    if (m_xml.hasError())
        throw EDataPacketError(QStringLiteral("The data packet %1 cannot be written: %2")
                                   .arg(m_name, m_xml.device() ? m_xml.device()->errorString() : QString()));
}

void TDataPacketWriter::Begin(const QVector<TDataPacketField>& fields)
{
    // Begin runs once per writer; a second call is refused.
    if (m_stage != TStage::Created)
        throw EDataPacketError(QStringLiteral("The data packet %1 has already begun.").arg(m_name));
    if (!Format::IsXmlText(m_name))
        throw EDataPacketError(QStringLiteral("\"%1\" cannot name a data packet.").arg(m_name));
    for (const TDataPacketField& field : fields) {
        if (Format::TypeName(field.Type).isEmpty())
            throw EDataPacketError(
                QStringLiteral("Field %1 has a type a data packet cannot hold.").arg(field.Name));
        if (!Format::IsXmlText(field.Name))
            throw EDataPacketError(QStringLiteral("\"%1\" cannot name a data packet field.").arg(field.Name));
    }
    m_fields = fields;
    // Each field gets a separate attribute name for use in rows, because a field name need only be
    // XML text and may not be a valid attribute name.
    m_attributes = Format::AttributeNames(fields);

    m_xml.writeStartDocument();
    m_xml.writeStartElement(QLatin1String(Format::RootElement));
    m_xml.writeAttribute(QStringLiteral("Version"), QLatin1String(Format::Version));
    // Without a name no Name attribute is written, and the reader then gives an empty Name.
    if (!m_name.isEmpty())
        m_xml.writeAttribute(QStringLiteral("Name"), m_name);
    m_xml.writeStartElement(QLatin1String(Format::MetadataElement));
    for (int i = 0; i < m_fields.size(); ++i) {
        const TDataPacketField& field = m_fields.at(i);
        m_xml.writeEmptyElement(QLatin1String(Format::FieldElement));
        m_xml.writeAttribute(QStringLiteral("Name"), field.Name);
        m_xml.writeAttribute(QStringLiteral("Attribute"), m_attributes.at(i));
        m_xml.writeAttribute(QStringLiteral("Type"), Format::TypeName(field.Type));
        m_xml.writeAttribute(QStringLiteral("Width"), QString::number(field.Width));
        m_xml.writeAttribute(QStringLiteral("Scale"), QString::number(field.Scale));
        m_xml.writeAttribute(QStringLiteral("Required"),
                             field.Required ? QStringLiteral("true") : QStringLiteral("false"));
    }
    m_xml.writeEndElement();
    m_xml.writeStartElement(QLatin1String(Format::RowDataElement));
    m_stage = TStage::Rows;
    CheckDevice();
}

void TDataPacketWriter::AddRow(const QVector<QVariant>& values)
{
    if (m_stage != TStage::Rows)
        throw EDataPacketError(QStringLiteral("Rows of the data packet %1 come after its fields and before "
                                              "its end.")
                                   .arg(m_name));
    // Rows must have exactly one value per field.
    if (values.size() != m_fields.size())
        throw EDataPacketError(QStringLiteral("A row of the data packet %1 has %2 values for %3 fields.")
                                   .arg(m_name)
                                   .arg(values.size())
                                   .arg(m_fields.size()));
    // Every value is encoded before anything is written, so a refused row leaves no half element.
    QStringList texts;
    texts.reserve(values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        // A NULL is written as no attribute at all, which the reader leaves as an invalid
        // QVariant. Its slot in texts is only a placeholder that keeps indexes aligned.
        texts.append(!value.isValid() ? QString() : Format::Encode(m_fields.at(i), value));
    }
    m_xml.writeEmptyElement(QLatin1String(Format::RowElement));
    for (int i = 0; i < values.size(); ++i) {
        if (!values.at(i).isValid())
            continue;
        const QString& text = texts.at(i);
        // Text XML cannot carry goes out as Base64 of its UTF-8 under the suffixed attribute; the
        // reader accepts that form only for text types.
        if (Format::IsXmlText(text))
            m_xml.writeAttribute(m_attributes.at(i), text);
        else
            m_xml.writeAttribute(m_attributes.at(i) + QLatin1String(Format::Base64Suffix),
                                 QString::fromLatin1(text.toUtf8().toBase64()));
    }
    ++m_rows;
    CheckDevice();
}

void TDataPacketWriter::Finish()
{
    // Finish without Begin writes a packet with no fields and no rows.
    if (m_stage == TStage::Created)
        Begin({});
    // A second Finish does nothing.
    if (m_stage == TStage::Finished)
        return;
    m_xml.writeEndElement(); // ROWDATA
    m_xml.writeEndElement(); // DATAPACKET
    m_xml.writeEndDocument();
    m_stage = TStage::Finished;
    CheckDevice();
}

// The values vector is reused for every row, so the loop allocates nothing per row.
qint64 TDataPacketWriter::WriteResult(TStatement& statement, QIODevice& device, const QString& name)
{
    statement.Execute();
    QVector<TDataPacketField> fields;
    fields.reserve(statement.ColumnCount());
    for (const TColumn& column : statement.Columns())
        fields.append(TDataPacketField::FromColumn(column));
    TDataPacketWriter writer(device, name);
    writer.Begin(fields);
    QVector<QVariant> values(fields.size());
    while (statement.Next()) {
        for (int i = 0; i < values.size(); ++i)
            values[i] = statement.Value(i);
        writer.AddRow(values);
    }
    writer.Finish();
    return writer.RowCount();
}

// The QBuffer writes straight into bytes, which hold the complete packet once Finish has returned.
QByteArray TDataPacketWriter::ToBytes(const QVector<TDataPacketField>& fields,
                                      const QVector<QVector<QVariant>>& rows, const QString& name)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TDataPacketWriter writer(buffer, name);
    writer.Begin(fields);
    for (const QVector<QVariant>& row : rows)
        writer.AddRow(row);
    writer.Finish();
    return bytes;
}
