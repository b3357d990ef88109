#pragma once

#include "core/db/TColumn.h"
#include "core/db/TDecimal.h"
#include "platform/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class TDataset;

// One column of a dataset, read and written through the dataset's current row.
//
// Input is typed: SetValue and SetAsString convert what they are given to the column's type (dates in
// the practice's short date format or "now"/"today", whole numbers, exact decimals at the column's
// scale, "T"/"F", text no longer than the column) and refuse what does not fit with an ERefusal that
// names the display label. A screen adds its own checks with SetValidateHook (throw ERefusal to
// refuse) and reacts to a value taken with SetChangeHook. Both hooks and the display settings stay
// with the dataset's field of the same name when it is opened again.
class TField
{
public:
    // Data fields are columns of the statement; calculated and lookup fields are the dataset's own.
    enum class TKind { Data, Calculated, Lookup };
    using TValidateHook = std::function<void(TField& field, const QVariant& value)>;
    using TChangeHook = std::function<void(TField& field)>;

    TField(TDataset& dataset, int index, const TColumn& column, TKind kind = TKind::Data);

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
    TKind Kind() const { return m_kind; }
    bool IsBlob() const { return Type() == TFieldType::TextBlob || Type() == TFieldType::BinaryBlob; }

    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void SetDisplayLabel(const QString& label) { m_label = label; }
    QString DisplayFormat() const { return m_format; }
    void SetDisplayFormat(const QString& format) { m_format = format; }
    // How an editor shows the value for typing ("dd/mm/yyyy", "0.00"); the display format when empty.
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString& format) { m_editFormat = format; }
    // Whether grids and cards show the field at all.
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    void SetValidateHook(TValidateHook hook) { m_validate = std::move(hook); }
    void SetChangeHook(TChangeHook hook) { m_change = std::move(hook); }
    // A default of this dataset's own, applied to new rows after the list of the session.
    QString DefaultExpression() const { return m_defaultExpression; }
    void SetDefaultExpression(const QString& expression) { m_defaultExpression = expression; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void SetRequired(bool required) { m_required = required; }

    QVariant Value() const;
    // Typed input (see above). An empty text is null for every type but text.
    void SetValue(const QVariant& value);
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }
    // The value as it was when the row was last read from the database.
    QVariant OldValue() const;

    QString AsString() const;
    void SetAsString(const QString& text) { SetValue(text); }
    // The value an editor shows for typing: dates in the short date format, decimals at their scale.
    QString EditText() const;
    // What SetValue would store for the value, without storing it; throws ERefusal as SetValue does.
    QVariant Converted(const QVariant& value) const;
    // A date typed with day, month and year in the order of the short date format; "/", "-", "." or
    // blanks between them; the year may be left out or given with two digits.
    static bool ParseDate(const QString& text, QDate& date,
                          const QString& shortDateFormat = TFormatSettings::English().ShortDateFormat);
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
    [[noreturn]] void Refuse(const QString& text) const;
    TDataset& m_dataset;
    int m_index;
    TKind m_kind;
    TColumn m_column;
    QString m_editFormat;
    bool m_visible = true;
    TValidateHook m_validate;
    TChangeHook m_change;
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
