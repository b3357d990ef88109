#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The values of one row of a test or client table by column name, as the data module holds the current
// record of a dataset. Readers follow the reading rule of the computations: a null number reads as 0, a
// null text as the empty string and a null flag as false. A default-constructed value stands for a
// dataset without a current record, which several computations answer differently from a row of nulls.
class TRecordValues
{
public:
    TRecordValues() = default;
    explicit TRecordValues(const QVariantMap& values);

    bool HasRecord() const { return m_hasRecord; }

    // Column names are matched upper case, as the database names them.
    void SetValue(const QString& column, const QVariant& value);
    QVariant Value(const QString& column) const;
    bool IsNull(const QString& column) const;

    int Integer(const QString& column) const;
    // Also for NUMERIC columns, which the database layer delivers as exact decimals.
    double Number(const QString& column) const;
    QString Text(const QString& column) const;
    // "T" (or a true boolean) is true.
    bool Flag(const QString& column) const;
    QDate Date(const QString& column) const;

    const QVariantMap& Values() const { return m_values; }

    static bool IsNullValue(const QVariant& value);
    static double ToNumber(const QVariant& value);

private:
    QVariantMap m_values;
    bool m_hasRecord = false;
};
