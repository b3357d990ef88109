#pragma once

#include <QString>
#include <QStringList>

class TConnection;
struct TDataPacket;

// What the generic table browser does with the database, without a screen. Table and column names come
// only from the database's own catalogue: a name is checked against it before it is used, and pasted
// double-quoted; every value is bound.
namespace TableBrowser {

inline constexpr const char* MismatchText =
    "Import table does not match the selected database table!\r\rData import failed...";
inline constexpr const char* ImportFailedText = "\rData import failed!";
inline constexpr const char* ImportedText = "Data imported successfully!";
inline constexpr const char* ImportQuestionText =
    "New Data will be added and any existing Data may be overwritten!\r\rAre you SURE you want to import Data "
    "into this table?";

// The user tables the browser offers (system tables, views and USER_ACCESS left out), by name.
QStringList Tables(TConnection& db);
// Whether `table` is one of those; the name is compared exactly, as the catalogue keeps it.
bool IsOfferedTable(TConnection& db, const QString& table);
// The table's primary key columns in key order, by the constraint's type: a key the engine named itself
// (INTEG_nn) is found as well as "PK_" + table. Empty for a table without one.
QStringList PrimaryKey(TConnection& db, const QString& table);
// The table's columns in their order, as "SELECT FIRST 1 * FROM" the table gives them.
QStringList Columns(TConnection& db, const QString& table);
// "SELECT * FROM <table> ORDER BY <first column>", both quoted.
QString BrowseStatement(const QString& table, const QString& firstColumn);

struct TImportResult
{
    int Inserted = 0;
    int Updated = 0;
};

// Writes the packet's rows into the table in one transaction: a row whose key is on file is updated, any
// other inserted. The key is the table's primary key, or its first column when it has none. The packet's
// columns must be the table's (any order, any case), else ERefusal with MismatchText and nothing written.
// A row the database refuses rolls the whole import back: ERefusal with its message + ImportFailedText.
TImportResult ImportPacket(TConnection& db, const QString& table, const TDataPacket& packet);

} // namespace TableBrowser
