#pragma once

#include <QString>
#include <memory>

class QTextDocument;
class TDataset;

// A client's notes.
class TNotes
{
public:
    // The notes printout is offered while the client has saved notes and none is being written: a note
    // being inserted is not one yet, and one being edited would print as it was before.
    static bool CanPrint(const TDataset& notes);

    // Every note of `notes` (the client's notes as `Client_Notes` reads them: with DESCRIPTION of the note
    // type and PRACTITIONER) in one document for printing, newest first, each under a line with its date,
    // type and author. Rich text keeps its formatting; notes from before rich text are plain paragraphs.
    static std::unique_ptr<QTextDocument> Printout(TDataset& notes, const QString& clientName);
};
