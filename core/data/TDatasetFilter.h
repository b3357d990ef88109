#pragma once

#include "core/data/TColumnFilter.h"

#include <QMap>
#include <QPointer>
#include <QString>

class TDataset;

// Column filters done by the database: each condition becomes a term of the dataset's WHERE with its value
// bound, never pasted, on the column the field comes from (table alias and column name from the statement's
// own metadata, quoted). The dataset's own WHERE stays in force around them. Columns computed by the
// statement have no column to filter on and are refused. A grid makes one of these for a TDatasetModel.
class TDatasetFilter : public TColumnFilterTarget
{
public:
    explicit TDatasetFilter(TDataset& dataset);

    void SetColumnFilter(int column, const QString& text) override;
    QString ColumnFilter(int column) const override { return m_texts.value(column); }
    void ClearColumnFilters() override;

    // The name of the parameter a column's value is bound to.
    static QString ParamName(int column);

private:
    // Reopens the dataset with the conditions in `texts`; on failure the previous ones are put back.
    void Apply(const QMap<int, QString>& texts);
    QString ColumnExpression(int column) const;

    QPointer<TDataset> m_dataset;
    QString m_baseWhere;
    bool m_baseKnown = false;
    QMap<int, QString> m_texts;
};
