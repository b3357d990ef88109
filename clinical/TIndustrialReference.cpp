/*
 * Finds the earlier test an occupational audiogram is compared with. It runs two queries that
 * share one column list. The first looks for the client's latest baseline test and the second for
 * the client's earliest test. Whichever returns a row first is read into a TIndustrialReference.
 */
#include "clinical/TIndustrialReference.h"

#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

namespace {

QString ColumnList()
{
    QStringList columns;
    // Gives twelve air-threshold columns, left ear then right, at 500, 1000, 1500, 2000, 3000 and
    // 4000 Hz.
    for (const char* ear : {"L", "R"})
        for (int frequency : {500, 1000, 1500, 2000, 3000, 4000})
            columns << QStringLiteral("REPORTS_PTA.%1_AIR_%2").arg(QLatin1String(ear)).arg(frequency);
    // The report key lets the caller tell when the reference is the test being saved.
    columns << QStringLiteral("REPORTS.TEST_DATE") << QStringLiteral("REPORTS_PTA.REPORT_PK");
    // FIRST 1 keeps a single row. Find appends the WHERE and ORDER BY clauses, so the sort order
    // there decides which row that is.
    return QStringLiteral("SELECT FIRST 1 ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM REPORTS_PTA JOIN REPORTS ON REPORTS.REPORT_PK = REPORTS_PTA.REPORT_PK");
}

std::optional<TIndustrialReference> First(TTransaction& tr, const QString& sql, int clientPk)
{
    TStatement statement(tr, sql);
    // Both queries of Find name their parameter :CLIENT_PK.
    statement.Bind(QStringLiteral("CLIENT_PK"), clientPk);
    // No row means no test of this kind, and Find moves on to the next query.
    if (!statement.ExecuteAndFetch())
        return std::nullopt;
    TIndustrialReference reference;
    // Starts from an empty map, so HasRecord is true even when every threshold turns out null.
    reference.Thresholds = TRecordValues(QVariantMap());
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        const QString name = statement.Column(i).Name;
        // The date and the report key go to their own fields. Every other column, which is a
        // threshold, goes into the map under the name the statement reports.
        if (name == QLatin1String("TEST_DATE"))
            reference.TestDate = statement.Value(i).toDate();
        else if (name == QLatin1String("REPORT_PK"))
            reference.ReportPk = statement.Value(i).toInt();
        else
            reference.Thresholds.SetValue(name, statement.Value(i));
    }
    return reference;
}

} // namespace

std::optional<TIndustrialReference> TIndustrialReference::Find(TTransaction& tr, int clientPk)
{
    const QString select = ColumnList();
    if (auto baseline = First(
            tr,
            select + QStringLiteral(" WHERE (REPORTS_PTA.BASELINE = 'T') AND "
                                    "(REPORTS_PTA.CLIENT_PK = :CLIENT_PK) ORDER BY REPORTS.TEST_DATE DESC"),
            clientPk))
        return baseline;
    // Ascending date gives the earliest test of any kind. IsRecordBeingSaved stays false for the
    // caller to set.
    return First(
        tr, select + QStringLiteral(" WHERE REPORTS_PTA.CLIENT_PK = :CLIENT_PK ORDER BY REPORTS.TEST_DATE"),
        clientPk);
}
