#pragma once

#include <QString>

// A select statement kept in its parts, so that a condition can be added or an ordering changed
// without parsing SQL.
struct TSelect
{
    QString Columns = QStringLiteral("*");
    QString From;
    QString Where;
    QString OrderBy;
    QString GroupBy;

    QString Text() const;
    // Parses a complete "SELECT ... FROM ... [WHERE ...] [GROUP BY ...] [ORDER BY ...]" at its top
    // level (strings, comments and brackets are skipped). Fails with std::invalid_argument.
    static TSelect Parse(const QString& sql);
    // The first table named in FROM and the alias it goes by there (the table's name when none).
    QString MainTable() const;
    QString MainAlias() const;
};
