/*
 * Turns a grid's per-column filter texts into terms of the dataset's SQL WHERE and reopens the
 * dataset with them. SetColumnFilter and ClearColumnFilters build the wanted map of column to text
 * and pass it to Apply only when it differs from m_texts. Apply parses each text, names the column
 * through ColumnExpression (the table alias from the FROM clause and the column name, both quoted)
 * and binds the value under a column-numbered GRID_FILTER_ parameter. m_baseWhere holds the WHERE
 * that was in force before any filter, so each Apply rebuilds from it rather than adding to its
 * own earlier terms.
 */
#include "core/data/TDatasetFilter.h"

#include "core/data/TDataset.h"
#include "core/messages/TMessenger.h"

#include <QRegularExpression>

namespace {

// Wraps the text in double quotes and doubles any quote inside it, so a"b becomes "a""b".
QString Quoted(const QString& identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The name a FROM clause gives a table: its alias when it has one. An unquoted alias is the upper-case name
// the engine knows it by.
QString AliasOf(const QString& from, const QString& relation)
{
    // Words that can follow a table name without being its alias; when the captured word is one of
    // them, the table has no alias.
    static const QStringList keywords = {QStringLiteral("JOIN"),  QStringLiteral("LEFT"),
                                         QStringLiteral("RIGHT"), QStringLiteral("INNER"),
                                         QStringLiteral("FULL"),  QStringLiteral("CROSS"),
                                         QStringLiteral("NATURAL"), QStringLiteral("ON"),
                                         QStringLiteral("WHERE"), QStringLiteral("USING")};
    // Finds the first place the relation's name appears (at the start, or after a space, comma or
    // parenthesis), quoted or not, and captures the word after it, with or without AS. With FROM
    // CLAIMS c JOIN ... and relation CLAIMS the capture is c, which is returned as C.
    const QRegularExpression pattern(
        QStringLiteral("(?:^|[\\s,(])\"?%1\"?(?:\\s+(?:AS\\s+)?(\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_$]*))?")
            .arg(QRegularExpression::escape(relation)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(from);
    if (!match.hasMatch())
        return relation;
    const QString alias = match.captured(1);
    // For FROM CLAIMS JOIN ... the capture is JOIN, a keyword, so the relation's own name is used.
    if (alias.isEmpty() || keywords.contains(alias.toUpper()))
        return relation;
    // A quoted alias keeps its case; its outer quotes are stripped and doubled inner quotes are
    // undone.
    if (alias.startsWith(u'"'))
        return alias.mid(1, alias.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return alias.toUpper();
}

} // namespace

TDatasetFilter::TDatasetFilter(TDataset& dataset) : m_dataset(&dataset)
{
}

QString TDatasetFilter::ParamName(int column)
{
    return QStringLiteral("GRID_FILTER_%1").arg(column);
}

QString TDatasetFilter::ColumnExpression(int column) const
{
    const TField& field = m_dataset->Field(column);
    const TColumn& c = field.Column();
    // A column computed by the statement has no table or name to point at, so a filter on it is
    // refused before anything is built.
    if (c.Relation.isEmpty() || c.Name.isEmpty())
        throw ERefusal(QStringLiteral("%1 cannot be filtered.").arg(field.DisplayLabel()));
    // For example, alias C and column NAME give "C"."NAME".
    return Quoted(AliasOf(m_dataset->Sql().From, c.Relation)) + u'.' + Quoted(c.Name);
}

void TDatasetFilter::SetColumnFilter(int column, const QString& text)
{
    // A closed dataset or an out-of-range column is ignored without any message.
    if (!m_dataset || !m_dataset->IsOpen() || column < 0 || column >= m_dataset->FieldCount())
        return;
    QMap<int, QString> texts = m_texts;
    if (text.trimmed().isEmpty())
        texts.remove(column);
    else
        texts.insert(column, text.trimmed());
    // Setting the same text again, or clearing a column that had no filter, reopens nothing.
    if (texts == m_texts)
        return;
    Apply(texts);
}

void TDatasetFilter::ClearColumnFilters()
{
    if (m_texts.isEmpty() || !m_dataset || !m_dataset->IsOpen())
        return;
    Apply({});
}

void TDatasetFilter::Apply(const QMap<int, QString>& texts)
{
    TDataset& dataset = *m_dataset;
    // While filters are active, the dataset's WHERE already holds their terms, so the base is read
    // only on the first call or when no filter is active.
    if (!m_baseKnown || m_texts.isEmpty()) {
        m_baseWhere = dataset.Sql().Where;
        m_baseKnown = true;
    }
    // Everything is checked before the dataset is touched: a refused text changes nothing.
    QStringList terms;
    QVariantMap values;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        const TField& field = dataset.Field(it.key());
        const TFilterCondition condition =
            ParseFilterText(it.value(), field.Type(), field.IsBoolean(), field.DisplayLabel());
        const QString expression = ColumnExpression(it.key());
        const QString param = u':' + ParamName(it.key());
        switch (condition.Match) {
        case TFilterCondition::TMatch::Contains:
            terms.append(expression + QStringLiteral(" CONTAINING ") + param);
            break;
        case TFilterCondition::TMatch::SameDay:
            terms.append(QStringLiteral("CAST(%1 AS DATE) = %2").arg(expression, param));
            break;
        case TFilterCondition::TMatch::Equals:
            terms.append(expression + QStringLiteral(" = ") + param);
            break;
        }
        // The value is bound under the same column-numbered name that the term uses.
        values.insert(ParamName(it.key()), condition.Value);
    }

    // Kept so they can be put back if reopening with the new WHERE fails.
    const QString previousWhere = dataset.Sql().Where;
    const QVariantMap previousParams = dataset.Params();
    auto reopen = [&](const QString& where, const QVariantMap& params) {
        dataset.CheckBrowseMode();
        dataset.Close();
        dataset.Sql().Where = where;
        dataset.Params() = params;
        dataset.Open();
    };
    QString where = m_baseWhere.trimmed();
    // For example, base STATUS = 1 and one Contains filter on column 2 give (STATUS = 1) AND
    // "C"."NAME" CONTAINING :GRID_FILTER_2. With no terms, the base WHERE stands alone.
    if (!terms.isEmpty())
        where = (where.isEmpty() ? QString() : u'(' + where + QStringLiteral(") AND ")) + terms.join(QStringLiteral(" AND "));
    QVariantMap params = previousParams;
    // Parameters of earlier filters are removed, including those of columns no longer filtered;
    // the statement's own parameters stay.
    for (auto it = params.begin(); it != params.end();) {
        if (it.key().startsWith(QStringLiteral("GRID_FILTER_")))
            it = params.erase(it);
        else
            ++it;
    }
    params.insert(values);
    try {
        reopen(where, params);
    } catch (...) {
        // The old WHERE and parameters are restored so the dataset shows what it showed before;
        // the first error is then rethrown.
        try {
            reopen(previousWhere, previousParams);
        } catch (...) {
            // The dataset stays closed; the first error is the one worth telling.
        }
        throw;
    }
    // Stored only after the reopen succeeds, so after a failure ColumnFilter still reports the old
    // texts.
    m_texts = texts;
    m_active = int(m_texts.size());
}
