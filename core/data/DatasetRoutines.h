#pragma once

#include <QString>
#include <QVariant>

class TDataset;
class TField;

// The dataset's key columns, without any "TABLE." prefix, joined with ";".
QString KeyFieldList(const TDataset& dataset);
// The field's value; for a null: empty text, 0 for numbers, dates and times, false for booleans.
QVariant FieldValueOrEmpty(const TField& field);
// Inserts a row into `target` and copies every field of the source but its first (the key) into the
// target's field of the same name; with `newIdentity` the target's OBJECT_ID is a new one. Fields the
// target lacks or cannot write are skipped; OBJECT_ID is never copied.
void CopyRecordAsNew(TDataset& source, TDataset& target, bool post, bool newIdentity = true);
// Puts the target's row into edit (unless it is already) and copies every field of the source into
// it, then gives the target a new OBJECT_ID. Keys and fields the target lacks are skipped.
void CopyRecordInto(TDataset& source, TDataset& target, bool post);
// Opens a dataset as every shared dataset opens: refreshed when open; else its master opened first,
// its statement from "<name>.sql" and captions from "<name>.FieldDisplayLabel.txt" in the table SQL
// folder when they are there, rows read in pages.
void RefreshDataset(TDataset& dataset, const QString& tableSqlFolder, bool prepare = true);
