#pragma once

#include <QString>

class TConnection;
class TDataset;

// The rules the list and record-card screens apply to whatever dataset they show.

// Narrows the tag list to what a record may take: while a record is edited, the general tags (no table)
// and those of its own table (any case); a new record only the active ones among them. Not editing, or
// no table given, every tag is offered. Nothing happens for a database whose TAGS has no TABLE_NAME, nor
// while a tag itself is being edited.
void FilterTags(TDataset& tags, const QString& tableName, bool editing, bool inserting);

// Copies the current row into a new row, left in insert for the user to finish: every field but an integer
// first field (the key, which the generator gives on post) and OBJECT_ID, which gets a new one. A row
// being edited is posted first (a refusal stops). Values a field refuses are listed, one per line, in one
// error box; the others stay copied.
void DuplicateRecord(TDataset& dataset);

// Leading and trailing blanks of every text field of the row go before it is stored.
void TrimTextFields(TDataset& dataset);

// The postcode a chosen city proposes: when CITY changed to a known locality, POSTCODE is set to its first
// postcode. A city the postcode list does not know leaves POSTCODE as it is.
void ProposePostcode(TDataset& dataset, TConnection& db);
