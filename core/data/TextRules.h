#pragma once

#include <QString>

// Leading and trailing blanks go, inner runs of blanks become one (two are kept after a full stop).
// The data module says which columns are tidied this way (TDataSession::IsTrimmedColumn).
QString TrimColumnText(const QString& text);
