#pragma once

#include "core/db/TDecimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

class TConnection;

// One ITM record of a response: an accepted or a rejected item, with what the database knows of it.
struct TResponseItem
{
    QVariant ClaimPK; // null when no claim matches
    qint64 ClientPK = 0;
    QString ClientObjectId;
    QString ClientNumber;
    QString Name;
    QDate ServiceDate;
    QString Item;
    TDecimal Amount; // including tax; 0 for a rejected item
    TDecimal GST;
    QString Paid; // "T" accepted, "F" rejected
    QString Error;
    bool Missing = true;
    int Batch = 0;
    QDate PaymentDue;
    QString ErrorMessage;
};

// A response zip as loaded: the summary's values, the three texts, and the items ordered by name.
struct TResponse
{
    QString ZipPath;
    QDateTime ZipModified;
    int BatchNumber = 0;
    QString MinorCsid;
    QString Version;
    int Accepted = 0;
    int Rejected = 0;
    TDecimal AmountPaid;
    TDecimal TaxPaid;
    QDate PaymentDue;
    QDate Processed;
    QString SummaryText;
    QString AcceptText;
    QString RejectText;
    QString BatchRecord;
    QVector<TResponseItem> Items;
    // The load ran to its end; otherwise Problem says where it stopped (what came before stays).
    bool Complete = false;
    QString Problem;
};

// Reads a response zip straight from the archive (entries by bare name only; nothing is unpacked to
// disk), matches its clients and claims, and shows the version refusal. Never throws for a bad file.
TResponse LoadResponse(TConnection& db, const QString& zipPath);

// The pieces of the reader, for those who have the texts already.
namespace ResponseFormat {
// ddmmyyyy; an invalid date when the text is not one.
QDate DecodeDate(const QString& text);
// The text between two 1-based positions, both included, without leading and trailing blanks.
QString Field(const QString& line, int first, int last);
// Lines as a text file gives them: CR LF or LF, no empty line after a final line break.
QStringList Lines(const QString& text);
// The key a client number is looked up by: the text before the first "-", at most ten characters.
QString ClientKey(const QString& clientNumber);
} // namespace ResponseFormat
