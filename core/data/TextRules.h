#pragma once

#include <QString>

// Columns whose text is tidied before it is stored, wherever they occur.
bool IsTrimmedColumn(const QString& column);
// Leading and trailing blanks go, inner runs of blanks become one (two are kept after a full stop).
QString TrimColumnText(const QString& text);
