#pragma once

// Internal to the data packet writer and reader: the names and value forms of the layout.
//
//   <DATAPACKET Version="1" Name="Claims">
//     <METADATA>
//       <FIELD Name="CLAIM_PK" Attribute="CLAIM_PK" Type="Integer" Width="4" Scale="0" Required="true"/>
//       ...
//     </METADATA>
//     <ROWDATA>
//       <ROW CLAIM_PK="17" NOTE="first line&#10;second line"/>
//     </ROWDATA>
//   </DATAPACKET>
//
// A row holds one attribute per non-NULL value; a NULL is an absent attribute. Text that holds a
// character XML 1.0 cannot carry even as a reference goes as "<attribute>.Base64" (its UTF-8 bytes).

#include "core/db/TColumn.h"
#include "core/routines/TDataPacketField.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace DataPacketFormat {

inline constexpr const char* RootElement = "DATAPACKET";
inline constexpr const char* MetadataElement = "METADATA";
inline constexpr const char* FieldElement = "FIELD";
inline constexpr const char* RowDataElement = "ROWDATA";
inline constexpr const char* RowElement = "ROW";
inline constexpr const char* Version = "1";
inline constexpr const char* Base64Suffix = ".Base64";

QString TypeName(TFieldType type); // empty for Unknown
std::optional<TFieldType> TypeFromName(const QString& name);

// The row attribute of each field: its own name where that is a plain XML name, else "F" and its
// position; always unique.
QStringList AttributeNames(const QVector<TDataPacketField>& fields);
bool IsPlainAttributeName(const QString& name);

// Whether every character may stand in an XML 1.0 document (tab, line feed and carriage return go as
// character references).
bool IsXmlText(const QString& text);

// The text form of a value for its field; throws EDataPacketError naming the field when the value
// does not fit the type.
QString Encode(const TDataPacketField& field, const QVariant& value);
// The value of a text form; false when it is not a value of the field's type.
bool Decode(const TDataPacketField& field, const QString& text, QVariant& value);

} // namespace DataPacketFormat
