/*
 * Starts a new schedule year by copying rows of the items, fees and tiers tables to a 1 July date,
 * all in one transaction. Copies lists, for each table, the columns written and the columns read,
 * in matching order. For each table, the loop skips it if the target date already has rows, picks
 * the source date, runs one INSERT ... SELECT and records the row count and source. Commit is
 * reached only when at least one table gained rows; otherwise ERefusal is thrown first.
 */
#include "claims/ScheduleCopy.h"

#include "claims/Schedules.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"

namespace {

// Columns and Selected pair by position and must have the same count. For items both have 20: the
// old amount, tax, total and rate are read twice, once into the new current columns and once into
// the OLD_ ones.
struct TTableCopy
{
    TScheduleTable Table;
    const char* Columns;    // written in the new rows
    const char* Selected;   // read from the old ones, in the same order
};

const TTableCopy Copies[] = {
    {TScheduleTable::Items,
     "ITEM, DESCRIPTION, ITEM_AMOUNT, ITEM_TAX, TAX_RATE, OLD_ITEM_AMOUNT, OLD_ITEM_TAX, OLD_ITEM_TOTAL, "
     "OLD_TAX_RATE, FITTING_ITEM, MAINTENANCE_ITEM, BINAURAL_ITEM, REHAB_ITEM, TEST_ITEM, REPLACEMENT_ITEM, "
     "REPROGRAM_ITEM, SPARE_ITEM, NEED_CURRENT_VOUCHER, IS_ACTIVE, TAG",
     "ITEM, DESCRIPTION, ITEM_AMOUNT, ITEM_TAX, TAX_RATE, ITEM_AMOUNT, ITEM_TAX, ITEM_TOTAL, TAX_RATE, "
     "FITTING_ITEM, MAINTENANCE_ITEM, BINAURAL_ITEM, REHAB_ITEM, TEST_ITEM, REPLACEMENT_ITEM, REPROGRAM_ITEM, "
     "SPARE_ITEM, NEED_CURRENT_VOUCHER, IS_ACTIVE, TAG"},
    {TScheduleTable::OhsFees, "FEE, FEE_TOPUP, FEE_DVA_TOPUP, DISPENSING_FEE, REPLACEMENT_FEE",
     "FEE, FEE_TOPUP, FEE_DVA_TOPUP, DISPENSING_FEE, REPLACEMENT_FEE"},
    {TScheduleTable::Tiers, "CODE, TIER, DESCRIPTION, TIER_AMOUNT, TIER_TAX, IS_ACTIVE, TAG",
     "CODE, TIER, DESCRIPTION, TIER_AMOUNT, TIER_TAX, IS_ACTIVE, TAG"},
};

// Binds the date to :D and returns the first column of the first row. The result is a null
// QVariant when no row comes back, and a SQL NULL such as MAX over no rows also becomes a null
// date.
QVariant Scalar(TTransaction& tr, const QString& sql, const QDate& date)
{
    TStatement st(tr, sql);
    st.Bind(QStringLiteral("D"), date);
    const QVariant value = st.ExecuteAndFetch() ? st.Value(0) : QVariant();
    st.CloseCursor();
    return value;
}

} // namespace

TScheduleCopy CopyScheduleForward(TConnection& db, const QDate& to, const QDate& from)
{
    // Any date other than 1 July is refused before the transaction opens.
    if (!to.isValid() || to.month() != 7 || to.day() != 1)
        throw ERefusal(QStringLiteral("A new schedule starts on 1 July!"));
    if (from.isValid() && from >= to)
        throw ERefusal(QStringLiteral("The schedule copied must be older than the new one!"));
    TScheduleCopy result;
    result.To = to;
    TTransaction tr(db);
    for (const TTableCopy& copy : Copies) {
        const QString table = ScheduleTableName(copy.Table);
        // A table that already has rows for the new date is skipped, so running the copy again
        // does not duplicate rows.
        if (Scalar(tr, QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE SCHEDULE_DATE = :D"),
                   to)
                .toLongLong() > 0)
            continue;
        // A given from date is used for every table. Otherwise each table takes its own newest
        // date before `to`, so the three sources can differ.
        const QDate source = from.isValid() ? from
                                            : Scalar(tr,
                                                     QStringLiteral("SELECT MAX(SCHEDULE_DATE) FROM ") + table +
                                                         QStringLiteral(" WHERE SCHEDULE_DATE < :D"),
                                                     to)
                                                  .toDate();
        // A table with no older schedule is skipped and its From date stays invalid.
        if (!source.isValid())
            continue;
        // CAST gives the bound parameter a date type where it stands in the select list.
        TStatement insert(tr, QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (SCHEDULE_DATE, ") +
                                  QString::fromLatin1(copy.Columns) +
                                  QStringLiteral(") SELECT CAST(:TO_DATE AS DATE), ") +
                                  QString::fromLatin1(copy.Selected) + QStringLiteral(" FROM ") + table +
                                  QStringLiteral(" WHERE SCHEDULE_DATE = :FROM_DATE"));
        insert.Bind(QStringLiteral("TO_DATE"), to).Bind(QStringLiteral("FROM_DATE"), source);
        insert.Execute();
        // Zero rows leaves the From date invalid, matching the header's rule that a valid From
        // means rows were copied.
        const int rows = int(insert.RowsAffected());
        switch (copy.Table) {
        case TScheduleTable::Items:
            result.ItemsFrom = rows ? source : QDate();
            result.Items = rows;
            break;
        case TScheduleTable::OhsFees:
            result.FeesFrom = rows ? source : QDate();
            result.Fees = rows;
            break;
        case TScheduleTable::Tiers:
            result.TiersFrom = rows ? source : QDate();
            result.Tiers = rows;
            break;
        }
    }
    // When every table was skipped or copied nothing, the refusal is thrown before Commit.
    if (result.Items + result.Fees + result.Tiers == 0)
        throw ERefusal(QStringLiteral("There is no schedule to copy to ") + ShortDate(to) +
                       QStringLiteral(": the new year has its rows already, or there is no older schedule."));
    tr.Commit();
    return result;
}
