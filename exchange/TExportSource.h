#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QAbstractItemModel;

// What an export writes when it renders a grid as the user sees it: the visible columns with their
// captions and alignment, the rows in their shown order (group rows with their caption and depth among
// them) and the footer's summaries. Writers read it by row number, so a file may be written in two passes.
class TExportSource
{
public:
    enum class TRowKind { Data, Group };

    virtual ~TExportSource() = default;
    virtual int ColumnCount() const = 0;
    virtual QString Caption(int column) const = 0;
    virtual Qt::Alignment Alignment(int column) const = 0;
    virtual int RowCount() const = 0;
    virtual TRowKind Kind(int row) const = 0;
    // Depth of a row below the groups above it: 0 for the outermost group and for rows of an ungrouped grid.
    virtual int Level(int row) const = 0;
    // A data row's cell as shown; a group row has its caption in column 0 only.
    virtual QString Text(int row, int column) const = 0;
    // A data row's cell as stored (numbers, exact decimals, dates), for formats that keep types.
    virtual QVariant Value(int row, int column) const = 0;
    // The footer summary under a column; empty when there is none.
    virtual QString Footer(int column) const { return {}; }
    bool HasFooter() const;
};

// A source over any item model, flat or a tree of groups. Every group is written expanded, whatever a view
// shows. Booleans shown as check boxes are written "T" or "F", as they are stored.
class TModelExportSource : public TExportSource
{
public:
    // `columns` are the model's columns to write, in order; empty writes all of them.
    TModelExportSource(const QAbstractItemModel& model, QList<int> columns = {}, QStringList footers = {});

    int ColumnCount() const override { return int(m_columns.size()); }
    QString Caption(int column) const override;
    Qt::Alignment Alignment(int column) const override;
    int RowCount() const override { return int(m_rows.size()); }
    TRowKind Kind(int row) const override { return m_rows.at(row).Group ? TRowKind::Group : TRowKind::Data; }
    int Level(int row) const override { return m_rows.at(row).Level; }
    QString Text(int row, int column) const override;
    QVariant Value(int row, int column) const override;
    QString Footer(int column) const override { return m_footers.value(column); }

private:
    struct TRow
    {
        QPersistentModelIndex Parent;
        int Row = 0;
        int Level = 0;
        bool Group = false;
    };
    void Walk(const QModelIndex& parent, int level);
    QModelIndex Index(int row, int column) const;

    const QAbstractItemModel& m_model;
    QList<int> m_columns;
    QStringList m_footers;
    std::vector<TRow> m_rows;
    bool m_grouped = false;
};
