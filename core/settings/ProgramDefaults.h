#pragma once

#include <QString>

class TConnection;
class TSettings;
class TTransaction;

// The one row of PROGRAM_DEFAULTS, which database code and reports read: a copy of a few practice
// settings. LAST_BACKUP belongs to the backup, not to the settings, and survives every rewrite.
struct TProgramDefaults
{
    QString MinorCsid;
    bool UseLetterhead = false;
    int LetterheadHeight = 25;
    int LabelsAcross = 3;
    int LabelsDown = 8;
    int LabelsTopMargin = 5;

    static TProgramDefaults FromSettings(const TSettings& settings);
};

// Replaces the row (delete and insert, bound values) keeping LAST_BACKUP, inside the caller's transaction.
void RewriteProgramDefaults(TTransaction& tr, const TProgramDefaults& defaults);
// The same in a transaction of its own, committed.
void RewriteProgramDefaults(TConnection& db, const TProgramDefaults& defaults);
