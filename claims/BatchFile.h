#pragma once

#include "core/db/TDecimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <stdexcept>

// The provider facts the header and every claim line carry.
struct TBatchProvider
{
    QString MinorCsid;
    QString ProviderNumber; // written in upper case
    QString Contractor;     // written in upper case
    QString Abn;            // written without blanks
    QString AbnExtension;
    bool GstRegistered = false;
    bool GstExempt = false;
};

// One row of the installation's batch selection: one claim, or one paired item of a claim.
struct TBatchRow
{
    qint64 ClientPk = 0;
    QDate ServiceDate;
    QString ClaimId;
    QString Item;
    QString OhsNumber;
    QString LTier;
    QString RTier;
    QVariant L3fahl; // null when not measured
    QVariant R3fahl;
    TDecimal TotalClientPays;
    QString AuthorisedPerson;
    QDate AuthorisedPersonSigned;
    bool WillPayFee = false;
    TDecimal MaintenanceAmount;
    bool StillEligible = false;
    QString ClientName;
    QDate ClientSigned;
    QDate RehabDate;
    QString SiteNumber;
    QString PractitionerNumber;
    QString LDeviceCode;
    QDate LFittingDate;
    TDecimal LClientPays, LAmount, LTax, LTotal;
    QString RDeviceCode;
    QDate RFittingDate;
    TDecimal RClientPays, RAmount, RTax, RTotal;
    TDecimal ItemAmount, ItemTax, ItemTotal;
    TDecimal FittingAmount, FittingTax, FittingTotal;
    // How many paired claims ("777", "888") the client has on the service date.
    int PairedItems = 0;
};

// A value that would break the file's structure: a "|" or a line break inside a field.
class EBatchField : public std::runtime_error
{
public:
    explicit EBatchField(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString Text() const { return m_text; }

private:
    QString m_text;
};

// Builds the lines of an e-claim file: MSH, Z12, a Z13 per claim and a Z14 per item, then Z15.
class TBatchWriter
{
public:
    // Refuses (EBatchField) provider values that the file cannot carry.
    TBatchWriter(int batchNumber, const TBatchProvider& provider, const QDate& today);

    // Refuses (EBatchField, naming the claim and the field) a row the file cannot carry; nothing of the
    // row is added then.
    void Add(const TBatchRow& row);
    // The trailer with the preparation time, and every line of the file.
    QStringList Finish(const QDateTime& preparedAt);

    int Claims() const { return m_claims; }
    int Items() const { return m_items; }

    // The file's bytes: each line ended by CR LF, the last one too.
    static QByteArray FileBytes(const QStringList& lines);
    static QString FileText(const QStringList& lines);

    static QString Money(const TDecimal& value); // "###0.00"
    static QString Date(const QDate& date);      // "ddmmyyyy", empty for no date

private:
    QStringList m_lines;
    int m_claims = 0;
    int m_items = 0;
    bool m_first = true;
    QString m_previousOhsNumber;
    QDate m_previousServiceDate;
    bool m_previousWasReplacement = false;
    TBatchProvider m_provider;
};

// The batch number of an e-claim file from its first line: from character 26 up to the first "|P",
// without trailing blanks.
QString BatchNumberOfLine(const QString& firstLine);
// The same for a file; empty when it cannot be read.
QString BatchNumberOfFile(const QString& fileName);

// Where the previous e-claim file is kept: base + "." + number, or base + "." + number + "[n]" with the
// smallest n from 1 that is free.
QString PreviousCopyName(const QString& base, int number, const std::function<bool(const QString&)>& exists);

// One line of a batch file broken into its fields for display: each field up to a "|" with the label of
// its place (labels run out: no label), "NULL" for an empty field; characters after the last "|" are not
// shown. `labels` are those of the line's segment, in field order.
struct TBatchField
{
    QString Segment;
    QString Value;
};
QVector<TBatchField> BreakBatchLine(const QString& line, const QStringList& labels);

// The order of the batch view's file list, newest first: files whose extensions, reduced to letters and
// digits, both read as non-zero whole numbers by those numbers ("ECLAIMS.18" before "ECLAIMS.17", a copy
// "ECLAIMS.17[1]" reads as 171), other files by name without regard to case.
bool BatchFileListBefore(const QString& a, const QString& b);

// The next batch number of a Minor CSID from the number of its current file (none when there is no
// file) and its batch log.
struct TBatchNumbering
{
    int Number = 1;
    bool OutOfSequence = false; // the log's highest number + 1 was taken instead
    bool AlreadyLogged = false; // the file's next number is in the log: nothing may be prepared
};
TBatchNumbering NextBatchNumber(std::optional<int> fileNumber, int lastLogged,
                                const std::function<bool(int)>& logged);
