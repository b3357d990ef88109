#pragma once

#include <QString>
#include <exception>

class TConnection;

// The handler of every error that no operation handled (install it with
// SetApplicationExceptionHandler). Lock conflicts, missing privileges, exceptions raised by triggers
// and refusals are the user's business: a warning, never logged. The program's own internal faults
// (std::out_of_range, the standard bad-access errors) are not shown, but written to ERROR_LOG and the
// program's log so that they can be found. Anything else is shown as an error and written to ERROR_LOG
// on `db` (when it is open) in a transaction of its own.
// Never throws.
void ApplicationException(std::exception_ptr error, TConnection* db);
// Writes the text to ERROR_LOG in a transaction of its own; a log that cannot be written is let be.
void WriteErrorLog(TConnection& db, const QString& text) noexcept;
