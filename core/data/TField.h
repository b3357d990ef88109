#pragma once

#include "core/db/TColumn.h"
#include "core/db/TDecimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class TDataset;

// One column of a dataset, read and written through the dataset's current row.
class TField
{
public:
    TField(TDataset& dataset, int index, const TColumn& column);

    TDataset& Dataset() const { return m_dataset; }
    int Index() const { return m_index; }
    QString FieldName() const { return m_name; }
    const TColumn& Column() const { return m_column; }
    TFieldType Type() const { return m_column.Type; }
    int Size() const { return m_column.Length; }
    int Scale() const { return m_column.Scale; }
    QString Origin() const; // TABLE.COLUMN when the column comes straight from a table
    QString Domain() const { return m_domain; }
    bool Required() const { return m_required; }
    bool ReadOnly() const { return m_readOnly; }
    // A column of the table the dataset writes (not computed, not from a joined table).
    bool Updatable() const { return m_updatable; }
    bool IsBoolean() const { return m_boolean; }

    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void SetDisplayLabel(const QString& label) { m_label = label; }
    QString DisplayFormat() const { return m_format; }
    void SetDisplayFormat(const QString& format) { m_format = format; }
    // A default of this dataset's own, applied to new rows after the list of the session.
    QString DefaultExpression() const { return m_defaultExpression; }
    void SetDefaultExpression(const QString& expression) { m_defaultExpression = expression; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void SetRequired(bool required) { m_required = required; }

    QVariant Value() const;
    void SetValue(const QVariant& value);
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }
    // The value as it was when the row was last read from the database.
    QVariant OldValue() const;

    QString AsString() const;
    void SetAsString(const QString& text) { SetValue(text); }
    qint64 AsInteger() const;
    // "T"/"F" columns read as booleans; null is false.
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    TDecimal AsDecimal() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    double AsFloat() const;
    // The value as the screens show it: booleans as "T"/"F", money with its display format.
    QString DisplayText() const { return DisplayTextOf(Value()); }
    // Any value of this field (of another row, say) as the screens show it.
    QString DisplayTextOf(const QVariant& value) const;

private:
    friend class TDataset;
    TDataset& m_dataset;
    int m_index;
    TColumn m_column;
    QString m_name;
    QString m_label;
    QString m_format;
    QString m_domain;
    QString m_defaultExpression;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_updatable = false;
    bool m_boolean = false;
};
