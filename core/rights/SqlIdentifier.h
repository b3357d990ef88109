#pragma once

#include <QString>

// A login named in a GRANT or REVOKE statement cannot be bound as a value; it goes into the text as an
// identifier, so only a plain SQL identifier is accepted: a letter, then letters, digits, "_" or "$",
// at most 63 characters.
namespace SqlIdentifier {

bool IsValid(const QString& name);
// The name upper-cased and double-quoted, as the engine stores a plain identifier. Throws
// std::invalid_argument for a name that IsValid refuses.
QString Quoted(const QString& name);

} // namespace SqlIdentifier
