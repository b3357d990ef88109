#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TDataSession;
class TRights;

// The "Default Values" list: one row per column or domain default, as the file "Defaults.txt" in the
// table SQL folder keeps them ("NAME=VALUE" lines). The file replaces the standard list for every new row
// of every workstation, so only administrators change it.
namespace DefaultValuesFile {

using TRows = QList<QPair<QString, QString>>;

inline constexpr const char* FileName = "Defaults.txt";

// The rows of the file in the folder (found without regard to case), else the session's current list.
TRows Load(const QString& tableSqlFolder, TDataSession& session);
// Parses "NAME=VALUE" lines; comments (";", "#") and blank lines are skipped. Throws std::runtime_error
// naming the line that has no name.
TRows Parse(const QString& text);
QString Format(const TRows& rows);

// Writes the rows to the file and makes them the session's list at once. A login that is not an
// administrator is refused with a message and nothing is written; false then, or when the rows are
// not valid or the file cannot be written (each with its message).
bool Save(const QString& tableSqlFolder, const TRows& rows, const TRights& rights, TDataSession& session);

} // namespace DefaultValuesFile
