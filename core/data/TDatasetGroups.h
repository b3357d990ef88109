#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class TDataset;
class TStatement;

// A dataset's rows grouped and summed by the database, for a grid that groups rows it has not read. The
// statement as the dataset runs it (its WHERE, the grid's filter, its parameters) is the inner query; the
// grouped and summed columns are that query's own output columns (names from the statement's description,
// quoted) and every value is bound. Rows of a group come back in the dataset's order.
class TDatasetGroups
{
public:
    enum class TAggregate { Count, Sum, Min, Max };
    struct TAggregateColumn
    {
        QString Field;
        TAggregate Kind = TAggregate::Count;
    };
    struct TGroupRow
    {
        QVariantList Keys; // one value per grouped field (null for the rows without one)
        qint64 Rows = 0;
        QVariantList Aggregates; // in the order asked for
    };

    explicit TDatasetGroups(TDataset& dataset);

    // Whether the database can group by, and sum, these fields: an open dataset whose statement has no
    // GROUP BY of its own and fields that are columns of the statement (not calculated, not lookups).
    static bool Supports(const TDataset& dataset, const QStringList& fields);

    // One row per combination of the fields' values that occurs. Throws EDbError (a statement the database
    // cannot take as a derived table, for one) or std::invalid_argument for a field it does not support.
    std::vector<TGroupRow> Groups(const QStringList& fields, const QList<TAggregateColumn>& aggregates) const;
    // The aggregates over every row of the statement.
    TGroupRow Totals(const QList<TAggregateColumn>& aggregates) const;
    // The rows whose fields each hold one of the values given for that field (null matches the rows without
    // a value), in the dataset's order; each row has the dataset's statement columns in their order. Binary
    // blobs are not read: a row holds true for one that is there.
    std::vector<std::vector<QVariant>> Rows(const QStringList& fields, const QList<QVariantList>& values) const;

private:
    QString Inner(bool ordered) const;
    QString Column(const QString& field) const;
    QString Aggregate(const TAggregateColumn& column) const;
    void Bind(TStatement& statement, const QVariantMap& own) const;

    TDataset& m_dataset;
};
