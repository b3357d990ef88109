/*
 * Builds and runs grouping and row-selection queries over a dataset's effective statement, wrapped
 * as a derived table named Q. Column turns a field name into a quoted Q column reference, and
 * Inner gives the wrapped statement's text. Bind fills every parameter the new statement names,
 * taking this class's own key values first and the dataset's effective parameters otherwise.
 * Groups, and Totals through it, count and aggregate per combination of key values, while Rows
 * fetches whole rows for chosen key values. Each query runs in the session's unit of work when
 * there is one, and otherwise in its read transaction.
 */
#include "core/data/TDatasetGroups.h"

#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <stdexcept>

namespace {

// Our own parameters, apart from any the screen's statement uses.
QString KeyParam(int field, int value)
{
    // Field and value positions make each name unique per condition: the second value of the first
    // field is bound as QV_GROUP_0_1.
    return QStringLiteral("QV_GROUP_%1_%2").arg(field).arg(value);
}

} // namespace

TDatasetGroups::TDatasetGroups(TDataset& dataset) : m_dataset(dataset) {}

bool TDatasetGroups::Supports(const TDataset& dataset, const QStringList& fields)
{
    // A closed dataset, or a statement with a GROUP BY of its own, is refused.
    if (!dataset.IsOpen() || !dataset.Sql().GroupBy.trimmed().isEmpty())
        return false;
    for (const QString& name : fields) {
        const TField* field = dataset.FindField(name);
        // Calculated and lookup fields, and fields without a statement column name, have no column
        // in Q to group by.
        if (!field || field->Kind() != TField::TKind::Data || field->FieldName().isEmpty())
            return false;
    }
    return true;
}

QString TDatasetGroups::Inner(bool ordered) const
{
    TSelect select = m_dataset.EffectiveSelect();
    // Groups passes false because grouped results need no order; Rows passes true so its rows keep
    // the statement's order.
    if (!ordered)
        select.OrderBy.clear();
    return select.Text();
}

QString TDatasetGroups::Column(const QString& name) const
{
    const TField* field = m_dataset.FindField(name);
    // Applies the same kind check as Supports, so a caller that skipped Supports gets an exception
    // here instead.
    if (!field || field->Kind() != TField::TKind::Data)
        throw std::invalid_argument("The list cannot be grouped by " + name.toStdString() + ".");
    // The name is the statement's own, as the database described it; quoted all the same.
    QString quoted = field->FieldName();
    quoted.replace(u'"', QStringLiteral("\"\""));
    // The Q. prefix names the derived table that Groups and Rows build.
    return QStringLiteral("Q.\"") + quoted + u'"';
}

QString TDatasetGroups::Aggregate(const TAggregateColumn& column) const
{
    const QString ref = Column(column.Field);
    switch (column.Kind) {
    case TAggregate::Count:
        return QStringLiteral("COUNT(") + ref + u')';
    case TAggregate::Sum:
        return QStringLiteral("SUM(") + ref + u')';
    case TAggregate::Min:
        return QStringLiteral("MIN(") + ref + u')';
    case TAggregate::Max:
        return QStringLiteral("MAX(") + ref + u')';
    }
    // Reached only for a Kind outside the four cases; it yields an empty select item.
    return {};
}

void TDatasetGroups::Bind(TStatement& statement, const QVariantMap& own) const
{
    const QVariantMap params = m_dataset.EffectiveParams();
    // A value in own wins over the dataset's. A name found in neither gets the default-constructed
    // QVariant that QVariantMap::value returns.
    for (const QString& name : statement.ParamNames())
        statement.SetParam(name, own.contains(name) ? own.value(name) : params.value(name));
}

std::vector<TDatasetGroups::TGroupRow> TDatasetGroups::Groups(const QStringList& fields,
                                                             const QList<TAggregateColumn>& aggregates) const
{
    QStringList keys;
    for (const QString& field : fields)
        keys << Column(field);
    // Result columns come in this order: keys, then COUNT(*), then the aggregates. With fields A
    // and B and one Sum, a row holds A, B, the count and the sum at positions 0 to 3.
    QStringList select = keys;
    select << QStringLiteral("COUNT(*)");
    for (const TAggregateColumn& column : aggregates)
        select << Aggregate(column);
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") +
                  Inner(false) + QStringLiteral(") Q");
    // With no fields there is no GROUP BY, so the whole statement forms one group; Totals relies
    // on this.
    if (!keys.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", "));
    TTransaction* unit = m_dataset.Session().UnitOfWork();
    TStatement statement(unit ? *unit : m_dataset.Session().ReadTransaction(), sql);
    // There are no own parameters here, so only the dataset's are bound.
    Bind(statement, {});
    statement.Execute();
    std::vector<TGroupRow> groups;
    const int keyCount = int(keys.size());
    while (statement.Next()) {
        TGroupRow row;
        for (int k = 0; k < keyCount; ++k)
            row.Keys << statement.Value(k);
        row.Rows = statement.Value(keyCount).toLongLong();
        for (int a = 0; a < aggregates.size(); ++a)
            row.Aggregates << statement.Value(keyCount + 1 + a);
        groups.push_back(std::move(row));
    }
    return groups;
}

TDatasetGroups::TGroupRow TDatasetGroups::Totals(const QList<TAggregateColumn>& aggregates) const
{
    std::vector<TGroupRow> rows = Groups({}, aggregates);
    // When no row comes back, the result is a default row with Rows 0 and no aggregates.
    return rows.empty() ? TGroupRow{} : rows.front();
}

std::vector<std::vector<QVariant>> TDatasetGroups::Rows(const QStringList& fields,
                                                        const QList<QVariantList>& values) const
{
    QStringList columns;
    // Only data fields are selected, in field order, so positions in each row match the dataset's
    // fields.
    for (int c = 0; c < m_dataset.DataFieldCount(); ++c) {
        const TField& field = m_dataset.Field(c);
        // A picture or a document is shown as a mark: whether there is one is all a list needs.
        columns << (field.Type() == TFieldType::BinaryBlob
                        ? QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE 1 END").arg(Column(field.FieldName()))
                        : Column(field.FieldName()));
    }
    QStringList conditions;
    QVariantMap own;
    for (int f = 0; f < fields.size(); ++f) {
        const QString ref = Column(fields.at(f));
        QStringList any;
        const QVariantList accepted = values.value(f);
        for (int v = 0; v < accepted.size(); ++v) {
            const QVariant& value = accepted.at(v);
            // A null or invalid value cannot be compared with =, so it becomes IS NULL instead of
            // a bound parameter.
            if (!value.isValid() || value.isNull()) {
                any << ref + QStringLiteral(" IS NULL");
            } else {
                any << ref + QStringLiteral(" = :") + KeyParam(f, v);
                own.insert(KeyParam(f, v), value);
            }
        }
        // A field given no values can match no row, so no query runs and the result is empty.
        if (any.isEmpty())
            return {};
        // For example, STATUS with values 1 and null gives (Q."STATUS" = :QV_GROUP_0_0 OR
        // Q."STATUS" IS NULL); conditions for different fields are joined with AND.
        conditions << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    // The derived table keeps the statement's ORDER BY: the rows come in the grid's sort.
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") +
                  Inner(true) + QStringLiteral(") Q");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    TTransaction* unit = m_dataset.Session().UnitOfWork();
    TStatement statement(unit ? *unit : m_dataset.Session().ReadTransaction(), sql);
    Bind(statement, own);
    statement.Execute();
    std::vector<std::vector<QVariant>> rows;
    // Each row is sized from the statement's column count, which is the number of columns built
    // above.
    const int count = statement.ColumnCount();
    while (statement.Next()) {
        std::vector<QVariant> row(static_cast<size_t>(count));
        for (int c = 0; c < count; ++c)
            row[size_t(c)] = statement.Value(c);
        rows.push_back(std::move(row));
    }
    return rows;
}
