#pragma once

#include <QString>

class TSettings;

// The practice-wide options every part of the program reads, taken from the practice's settings at
// start (after the settings image has come from the database). One typed value each, so that no screen
// reads these keys by name.
struct TPracticeOptions
{
    bool UsePMI = false;    // the external client index is kept (opens PMI)
    bool UseCVP = false;    // protected functions ask for the supervisor password
    bool PlainText = false; // letters as plain text
    QString DefaultQuickForm;
    QString DefaultQuickReport;
    QString QBXMLVersion; // the accounting kit's version
    QString QBConnectionString;
    QString WordLists; // default word lists of new speech records
    QString SpeechDB;  // default dB units of new speech records

    // Reads every option. Versions of the accounting kit it no longer speaks are first rewritten in
    // the settings as the one it does.
    static TPracticeOptions Read(TSettings& settings);
};
