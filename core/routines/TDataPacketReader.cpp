/*
 * Parses a data packet from XML bytes into a TDataPacket and refuses anything that departs from
 * the expected layout. TParser walks a QXmlStreamReader in a fixed order: root element with its
 * version, then METADATA with one FIELD per column, then ROWDATA with one ROW each. Every token
 * passes through Advance, so its checks cover the whole document. Reading the fields builds a map
 * from row attribute names to field indexes, and each row is decoded through that map with
 * DataPacketFormat. ReadFile first refuses binary files, then puts the file name in front of any
 * parse error.
 */
#include "core/routines/TDataPacketReader.h"

#include "core/routines/DataPacketFormat.h"
#include "core/routines/EDataPacketError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <limits>

namespace Format = DataPacketFormat;

namespace {

// Built for one parse: Parse moves m_packet out at its end, so a second call would start from an
// emptied packet and a reader already at the end.
class TParser
{
public:
    explicit TParser(const QByteArray& xml) : m_xml(xml) {}

    TDataPacket Parse()
    {
        // Comments, processing instructions and whitespace before the root are skipped by
        // NextElementOrEnd, so the first start element must be the root.
        NextElement();
        if (m_xml.name() != QLatin1String(Format::RootElement))
            Fail(QStringLiteral("it is not a data packet (it begins with <%1>)").arg(m_xml.name()));
        const QString version = m_xml.attributes().value(QStringLiteral("Version")).toString();
        if (version != QLatin1String(Format::Version))
            Fail(QStringLiteral("its version \"%1\" is not one this program reads").arg(version));
        m_packet.Name = m_xml.attributes().value(QStringLiteral("Name")).toString();

        NextElement();
        if (m_xml.name() != QLatin1String(Format::MetadataElement))
            Fail(QStringLiteral("<%1> comes where <METADATA> belongs").arg(m_xml.name()));
        // Fields are read before rows because ReadRow finds each value's field through m_fieldOf,
        // which only ReadField fills; the loop stops at </METADATA>.
        while (NextElementOrEnd())
            ReadField();

        NextElement();
        if (m_xml.name() != QLatin1String(Format::RowDataElement))
            Fail(QStringLiteral("<%1> comes where <ROWDATA> belongs").arg(m_xml.name()));
        while (NextElementOrEnd())
            ReadRow();

        // After </ROWDATA> the next structural token should be </DATAPACKET>, for which
        // NextElementOrEnd returns false; any further start element inside the root is refused.
        if (NextElementOrEnd())
            Fail(QStringLiteral("<%1> follows <ROWDATA>").arg(m_xml.name()));
        // Whatever follows the root element must still be well formed.
        while (!m_xml.atEnd())
            Advance();
        return std::move(m_packet);
    }

private:
    [[noreturn]] void Fail(const QString& reason)
    {
        throw EDataPacketError(QStringLiteral("The data packet cannot be read: %1 (line %2, column %3).")
                                   .arg(reason)
                                   .arg(m_xml.lineNumber())
                                   .arg(m_xml.columnNumber()));
    }

    // The only place tokens are read. A DTD could declare entities, so refusing it and any entity
    // reference means every value is its literal attribute text.
    QXmlStreamReader::TokenType Advance()
    {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (m_xml.hasError()) {
            const QString reason = m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                                       ? QStringLiteral("it ends too soon")
                                       : m_xml.errorString();
            Fail(reason);
        }
        if (token == QXmlStreamReader::DTD)
            Fail(QStringLiteral("it declares a document type"));
        if (token == QXmlStreamReader::EntityReference)
            Fail(QStringLiteral("it refers to an unknown entity"));
        // Whitespace between elements is allowed because the writer indents its output; any other
        // text fails, since values live only in attributes.
        if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace())
            Fail(QStringLiteral("it holds text outside any value"));
        return token;
    }

    // The next start element of the current one, or false at its end.
    bool NextElementOrEnd()
    {
        // Comments, processing instructions, StartDocument and whitespace are skipped; both an
        // element's end and the document's end count as "no more children".
        for (;;) {
            switch (Advance()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
                return false;
            default:
                break;
            }
        }
    }

    void NextElement()
    {
        if (!NextElementOrEnd())
            Fail(QStringLiteral("a part is missing"));
    }

    // FIELD and ROW must be empty; this consumes their end element, so the caller's loop resumes
    // at the next sibling.
    void ExpectEmpty()
    {
        if (NextElementOrEnd())
            Fail(QStringLiteral("<%1> is not expected here").arg(m_xml.name()));
    }

    // A missing attribute yields an empty string, which toInt rejects, so Width and Scale are
    // required; accepted values run from 0 to maximum.
    int NumberAttribute(const QString& name, int maximum)
    {
        bool ok = false;
        const int number = m_xml.attributes().value(name).toInt(&ok);
        if (!ok || number < 0 || number > maximum)
            Fail(QStringLiteral("a field's %1 is not a valid number").arg(name));
        return number;
    }

    void ReadField()
    {
        if (m_xml.name() != QLatin1String(Format::FieldElement))
            Fail(QStringLiteral("<%1> is not expected among the fields").arg(m_xml.name()));
        const QXmlStreamAttributes attributes = m_xml.attributes();
        TDataPacketField field;
        field.Name = attributes.value(QStringLiteral("Name")).toString();
        const QString attribute = attributes.value(QStringLiteral("Attribute")).toString();
        // The attribute name is what rows use as their XML attribute, so it must be plain and
        // unique. That keeps each row attribute pointing at exactly one field.
        if (!Format::IsPlainAttributeName(attribute))
            Fail(QStringLiteral("field \"%1\" has no valid attribute name").arg(field.Name));
        if (m_fieldOf.contains(attribute))
            Fail(QStringLiteral("two fields share the attribute %1").arg(attribute));
        const QString typeName = attributes.value(QStringLiteral("Type")).toString();
        const std::optional<TFieldType> type = Format::TypeFromName(typeName);
        if (!type)
            Fail(QStringLiteral("field \"%1\" has the unknown type \"%2\"").arg(field.Name, typeName));
        field.Type = *type;
        field.Width = NumberAttribute(QStringLiteral("Width"), std::numeric_limits<int>::max());
        field.Scale = NumberAttribute(QStringLiteral("Scale"), 18);
        // Only the exact lowercase words are accepted; "True" or a missing attribute fails.
        const QString required = attributes.value(QStringLiteral("Required")).toString();
        if (required != u"true" && required != u"false")
            Fail(QStringLiteral("field \"%1\" says neither true nor false for Required").arg(field.Name));
        field.Required = required == u"true";
        // The index is recorded before the append, so it equals the field's position in Fields.
        m_fieldOf.insert(attribute, int(m_packet.Fields.size()));
        m_packet.Fields.append(field);
        ExpectEmpty();
    }

    void ReadRow()
    {
        if (m_xml.name() != QLatin1String(Format::RowElement))
            Fail(QStringLiteral("<%1> is not expected among the rows").arg(m_xml.name()));
        // One-based, for messages only.
        const qsizetype rowNumber = m_packet.Rows.size() + 1;
        // Every value starts as an invalid QVariant, so a field whose attribute is absent stays
        // NULL. The seen flags catch a field given both plainly and with the Base64 suffix, which
        // XML itself would allow as two distinct attribute names.
        QVector<QVariant> values(m_packet.Fields.size());
        QVector<bool> seen(m_packet.Fields.size(), false);
        for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
            QString name = attribute.name().toString();
            QString text = attribute.value().toString();
            const QLatin1String suffix(Format::Base64Suffix);
            // The suffix marks a value stored as Base64. It is stripped to find the field, and the
            // decoded text then goes through the same Decode as a plain value.
            const bool base64 = name.endsWith(suffix);
            if (base64)
                name.chop(suffix.size());
            const auto found = m_fieldOf.constFind(name);
            if (found == m_fieldOf.constEnd())
                Fail(QStringLiteral("row %1 has a value for the unknown field %2").arg(rowNumber).arg(name));
            const int index = found.value();
            const TDataPacketField& field = m_packet.Fields.at(index);
            if (seen.at(index))
                Fail(QStringLiteral("row %1 has two values for field %2").arg(rowNumber).arg(field.Name));
            seen[index] = true;
            if (base64) {
                // Only text types may arrive as Base64. Decoding aborts on any invalid character,
                // giving an empty optional, and the bytes are read as UTF-8.
                const bool isText = field.Type == TFieldType::Char || field.Type == TFieldType::VarChar ||
                                    field.Type == TFieldType::TextBlob;
                auto bytes =
                    QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!isText || !bytes)
                    Fail(QStringLiteral("row %1 has an invalid value for field %2")
                             .arg(rowNumber)
                             .arg(field.Name));
                text = QString::fromUtf8(*bytes);
            }
            // Decode turns the text into the field's type inside values[index]. The message quotes
            // at most 60 characters of the offending text.
            if (!Format::Decode(field, text, values[index]))
                Fail(QStringLiteral("row %1 has the value \"%2\", which is not a valid %3, for field %4")
                         .arg(rowNumber)
                         .arg(text.left(60), Format::TypeName(field.Type), field.Name));
        }
        m_packet.Rows.append(std::move(values));
        ExpectEmpty();
    }

    QXmlStreamReader m_xml;
    TDataPacket m_packet;
    QHash<QString, int> m_fieldOf; // row attribute -> field index
};

} // namespace

// Each call gets its own parser, so calls share no state.
TDataPacket TDataPacketReader::Read(const QByteArray& xml)
{
    return TParser(xml).Parse();
}

namespace {

// XML is text: a NUL byte near the start, or a first character that cannot begin an XML document, means a
// binary file.
bool LooksBinary(const QByteArray& bytes)
{
    // Only the first 4096 bytes are inspected.
    const QByteArray head = bytes.left(4096);
    if (head.contains('\0'))
        return true;
    QByteArray text = head;
    // A UTF-8 byte order mark is skipped so that a marked XML file still begins with '<'.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.mid(3);
    text = text.trimmed();
    // An empty or all-blank head is not called binary; the parser then refuses it.
    return !text.isEmpty() && !text.startsWith('<');
}

} // namespace

TDataPacket TDataPacketReader::ReadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDataPacketError(QStringLiteral("%1 cannot be read: %2").arg(fileName, file.errorString()));
    // The whole file is held in memory before parsing.
    const QByteArray bytes = file.readAll();
    // The old program's binary packets (".bin") have a layout of their own that nothing documents; one is
    // refused by what it is rather than by where the XML parser first stumbles over it.
    if (LooksBinary(bytes))
        throw EDataPacketError(
            QFileInfo(fileName).fileName() +
            QStringLiteral(" is a binary data packet, which cannot be read. Export the data "
                           "as an XML data packet (.xml) and import that file."));
    // The reader's own message gains the full file name in front, e.g. "C:/x.xml: The data packet
    // cannot be read: …".
    try {
        return Read(bytes);
    } catch (const EDataPacketError& error) {
        throw EDataPacketError(fileName + QStringLiteral(": ") + error.Text());
    }
}
