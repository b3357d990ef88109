#pragma once

#include "core/db/TColumn.h"

#include <QString>

// One column of a data packet: what a reader needs to give every value back with its own type.
struct TDataPacketField
{
    QString Name;
    TFieldType Type = TFieldType::Unknown;
    int Width = 0; // characters for text, bytes otherwise, as the database reports them
    int Scale = 0; // digits after the point of a Numeric
    bool Required = false;

    // The field of a result column; the select list's name wins over the column's own.
    static TDataPacketField FromColumn(const TColumn& column)
    {
        return {column.Alias.isEmpty() ? column.Name : column.Alias, column.Type, column.Length, column.Scale,
                !column.Nullable};
    }
};
