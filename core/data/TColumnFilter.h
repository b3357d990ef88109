#pragma once

#include "core/db/TColumn.h"

#include <QDate>
#include <QString>
#include <QVariant>

// What a grid's filter row asks of the model under it. A model that can filter where its rows come from
// (a dataset: in the database, with bound values) does it itself; any other model is filtered in memory by
// TMemoryFilterProxy. The grid finds the target with dynamic_cast, or is handed one.
class TColumnFilterTarget
{
public:
    virtual ~TColumnFilterTarget() = default;
    // Shows only the rows whose column matches `text`; empty text drops the column's condition. Text that
    // does not fit the column is refused with ERefusal and every condition stays as it was.
    virtual void SetColumnFilter(int column, const QString& text) = 0;
    virtual QString ColumnFilter(int column) const = 0;
    virtual void ClearColumnFilters() = 0;
    bool HasColumnFilters() const { return m_active > 0; }

protected:
    int m_active = 0; // columns with a condition, kept by implementations
};

// One column's condition as the database and memory filters apply it. Text columns match a part of the
// value without regard to case; the others match the value exactly. In a boolean column "TRUE" and
// "FALSE" (any case, as well as "T" and "F") stand for the stored letters 'T' and 'F'.
struct TFilterCondition
{
    enum class TMatch { Contains, Equals, SameDay };
    TMatch Match = TMatch::Contains;
    QVariant Value;
};

// Throws ERefusal naming `caption` when the text is no value of the type.
TFilterCondition ParseFilterText(const QString& text, TFieldType type, bool storedBoolean, const QString& caption);

// A date as people type it: "now" or "today", d/m/yyyy, d/m/yy (a year before 1950 is taken as 20yy),
// yyyy-mm-dd, d.m.yyyy or d-m-yyyy. An invalid date for anything else.
QDate ParseDateText(const QString& text);
