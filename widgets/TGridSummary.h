#pragma once

#include <QString>
#include <QVariant>

// A summary a grid shows under a column (footer) or in every group row: sum, count, smallest, largest or
// average of the column's stored values. Money is summed exactly. The display format is a number pattern
// ("#,##0.00", "$#,##0.00", quoted literals allowed: "'Total: '#,##0.00"); dates use a date pattern.
enum class TSummaryKind { Sum, Count, Min, Max, Average };

struct TSummaryItem
{
    int Column = 0;
    TSummaryKind Kind = TSummaryKind::Sum;
    QString Format;
};

// Gathers the values of one summary; nulls are skipped (and not counted).
class TSummaryAccumulator
{
public:
    void Add(const QVariant& value);
    // What the database summed up for a set of rows: the count of values, their sum (null when the column is
    // not a number), smallest and largest; the result is as if each value had been added.
    void AddAggregate(qint64 count, const QVariant& sum, const QVariant& min, const QVariant& max);
    QVariant Result(TSummaryKind kind) const;
    QString Text(const TSummaryItem& item) const;
    qint64 Count() const { return m_count; }

private:
    qint64 m_count = 0;
    bool m_exact = true; // every value so far an integer or exact decimal
    bool m_numeric = true;
    QVariant m_sum;      // TDecimal while exact, double otherwise
    QVariant m_min;
    QVariant m_max;
};

// Orders two stored values as a grid does: numbers by value, dates by date, text without regard to case;
// nulls first.
int CompareValues(const QVariant& a, const QVariant& b);
QString FormatSummaryValue(const QVariant& value, const QString& format);
