#pragma once

#include "core/data/TColumnFilter.h"

#include <QMap>
#include <QSortFilterProxyModel>

// Column filters for a model that holds its rows itself: a row stays when every filtered column's shown
// text contains the filter text (without regard to case). A column shown as check boxes takes "TRUE" and
// "FALSE" ("T", "F") and matches the box. Sorting by a column header sorts by the stored value.
class TMemoryFilterProxy : public QSortFilterProxyModel, public TColumnFilterTarget
{
    Q_OBJECT
public:
    explicit TMemoryFilterProxy(QObject* parent = nullptr);

    void SetColumnFilter(int column, const QString& text) override;
    QString ColumnFilter(int column) const override { return m_texts.value(column); }
    void ClearColumnFilters() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QMap<int, QString> m_texts;
};
