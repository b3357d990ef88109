#pragma once

#include <QString>

enum class TFieldType {
    Unknown,
    SmallInt,
    Integer,
    BigInt,
    Float,   // FLOAT and DOUBLE PRECISION
    Numeric, // NUMERIC/DECIMAL with a scale: read as TDecimal
    Char,
    VarChar,
    Date,
    Time,
    Timestamp,
    TextBlob,
    BinaryBlob,
    Boolean
};

// Metadata of one result column or parameter.
struct TColumn
{
    QString Name;     // the column's own name (empty for expressions)
    QString Alias;    // the name the select list gives it
    QString Relation; // the table or view it comes from
    TFieldType Type = TFieldType::Unknown;
    int SqlType = 0; // Firebird SQL_* code without the null bit
    int SubType = 0;
    int Length = 0; // characters for CHAR/VARCHAR, bytes otherwise
    int Scale = 0;  // digits after the point (positive), for Numeric
    int CharsetId = 0;
    bool Nullable = true;

    bool IsText() const { return Type == TFieldType::Char || Type == TFieldType::VarChar; }
};
