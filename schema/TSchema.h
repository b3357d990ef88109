#pragma once

#include <QString>

class TConnection;

// The database this version of the program works with: its DDL, its version and the reference rows
// a practice needs on day one.
namespace TSchema {

// The schema version a new database gets and the program expects.
QString CurrentVersion();

// Creates the database of db.Params() (which must not exist), builds the whole schema in it and
// writes the starter rows. Leaves the connection open. When any step fails the half-built database
// is dropped again and the error passes on.
void CreateDatabase(TConnection& db);

} // namespace TSchema
