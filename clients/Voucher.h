#pragma once

#include <QDate>
#include <QRegularExpression>
#include <QString>

class TConnection;

// The OHS voucher number: ten letters or digits that identify the client to the OHS, optionally "-"
// and the voucher's issue date as DDMMYYYY. Entered in upper case.
namespace Voucher {

// The message of an impossible issue date, on entry and when a rule reads the date.
inline constexpr const char* InvalidIssueDateText = "Invalid Voucher Issue Date! Check the voucher number...";
// The message of a text the pattern does not take.
inline constexpr const char* InvalidPatternText =
    "Invalid OHS Voucher Number! Enter ten letters or digits, optionally followed by \"-\" and the "
    "issue date as DDMMYYYY...";
// The whole voucher, date part included.
inline constexpr int FullLength = 19;
// The part that identifies the client; two clients may not share it.
inline constexpr int ClientPartLength = 10;

// Matches the whole text only: a search for the pattern inside the text would take trailing junk.
const QRegularExpression& Pattern();
bool MatchesPattern(const QString& text);

// The first ten characters, which identify the client.
QString ClientPart(const QString& voucher);

} // namespace Voucher

// The issue date in the date part of a voucher, invalid (the "0" of the caller's checks) when there
// is none or it is no date. With showErrors, a date part that is not eight characters long is an error
// that stops (ESilentAbort after the message), and an impossible date is said but does not stop.
QDate VoucherIssueDate(const QString& voucher, bool showErrors);

// What the voucher editor says of a text as it is entered: empty when it may stay. A text that does
// not match the pattern is refused with the pattern's own wording; a date part that names no date with
// the issue-date message.
QString VoucherEntryError(const QString& voucher);

// The OHS_NUMBER of the client with that key; "" when the client has none or does not exist.
QString ClientOHSNumber(TConnection& db, qint64 clientPk);
