#pragma once

#include "core/data/TDataSession.h"

// The data module's declarations of how this database's tables and domains behave wherever a dataset
// edits them: one table each, read by the session.

// Display formats by domain, and the domains that hold "T"/"F" flags.
TDataConventions DataConventions();

// Defaults that hold only through one shared dataset, ahead of the general list: dataset, column,
// expression.
struct TDatasetDefault
{
    const char* Dataset;
    const char* Column;
    const char* Expression;
};
const QList<TDatasetDefault>& DatasetDefaults();

// Columns where empty text is stored as null, beside the datasets that are blank-is-null throughout
// (Clients, PMI): table, columns.
struct TBlankIsNullColumns
{
    const char* Table;
    QList<const char*> Columns;
};
const QList<TBlankIsNullColumns>& BlankIsNullColumns();

// The default values every installation starts with, by column name, domain or pattern ("F" for every
// BOOLEANN column, today for SERVICE_DATE, ...), until "Defaults.txt" replaces them.
TDefaultValues StandardDefaultValues();

// Columns whose text is tidied before it is stored, wherever they occur (upper case).
const QSet<QString>& TrimmedColumns();

// Gives the session every declaration above.
void DeclareTableRules(TDataSession& session);
