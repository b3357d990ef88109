#pragma once

#include <QString>
#include <QStringList>

// Lexical helpers over SQL text that know about '…' literals (with '' escapes), "…" identifiers,
// -- and /* */ comments.
namespace TSqlScanner {

struct TParsedParams
{
    QString Sql;       // the statement with every :NAME replaced by ?
    QStringList Names; // upper-case name of each ? in order; a repeated name appears at each place
};

// Finds named :PARAM parameters outside literals, identifiers and comments. Names are
// case-insensitive; "::" and a ':' not followed by a letter are left alone.
TParsedParams ParseParams(const QString& sql);

// Where a string literal or quoted identifier that starts at `start` ends (the index just past it), or
// -1 when none starts there. Knows '…' with '' escapes, "…" with "" escapes and q'{…}' literals.
int QuotedEnd(const QString& sql, int start);

// Replaces the text of PASSWORD '…' clauses with asterisks so that statements can be shown or logged.
QString MaskSecrets(const QString& sql);

// True for a plain identifier (letter, then letters, digits, '_' or '$'; at most 63 characters).
bool IsIdentifier(const QString& name);
// Double-quotes a name taken from the catalogue: "NAME" with inner quotes doubled.
QString QuoteIdentifier(const QString& name);

} // namespace TSqlScanner
