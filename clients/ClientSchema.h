#pragma once

class TConnection;

// What the client record needs of a database made before its PDF passwords were sealed and its search
// was indexed: ADDRESS_BOOK.PDF_KEY wide enough for a sealed password, and the expression indexes the
// search walks for a family-name or postcode prefix. Each step looks before it changes anything, so
// running it again does nothing.
namespace ClientSchema {

// The width PDF_KEY must have.
inline constexpr int PdfKeyLength = 100;

// Whether the database lacks any of it.
bool NeedsUpdate(TConnection& db);
// Brings the database up to date; true when anything was changed. Needs a login that may alter the
// tables (the database owner); the engine's error passes on otherwise.
bool Update(TConnection& db);

} // namespace ClientSchema
