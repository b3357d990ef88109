/*
 * Reads item classifications from the ITEMS schedule table and parses voucher issue dates.
 * ItemInList matches whole bar-separated entries. TItemLists::Read rebuilds four flag lists from
 * every schedule. TItemKinds::Read fetches one item's flags from the schedule that ScheduleDateFor
 * picks for the service date. Each read opens and commits its own read-committed transaction.
 */
#include "claims/ClaimItems.h"

#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"
#include "core/routines/DateRoutines.h"

#include <QStringList>

bool ItemInList(const QString& list, const QString& item)
{
    // Both sides are trimmed, so " 600 " matches "|600|"; a blank item matches nothing rather than
    // an empty entry.
    const QString wanted = item.trimmed();
    if (wanted.isEmpty())
        return false;
    // SkipEmptyParts drops the empty pieces that the leading and trailing bars produce, so
    // "|600|800|" gives just 600 and 800.
    const QStringList items = list.split(u'|', Qt::SkipEmptyParts);
    for (const QString& entry : items)
        if (entry.trimmed() == wanted)
            return true;
    return false;
}

TItemLists TItemLists::Read(TConnection& db)
{
    TItemLists lists;
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    // The flagged items are joined as "600|800|" and then prefixed with a bar to give "|600|800|".
    // The flag name is pasted into the SQL, so only the fixed column names below are passed.
    auto read = [&tr](const char* flag, QString& list) {
        TStatement st(tr, QStringLiteral("SELECT DISTINCT ITEM FROM ITEMS WHERE ") + QString::fromLatin1(flag) +
                              QStringLiteral(" = 'T' ORDER BY ITEM"));
        st.Execute();
        QString found;
        while (st.Next())
            found += st.Value(0).toString().trimmed() + u'|';
        st.CloseCursor();
        if (!found.isEmpty())
            list = u'|' + found;
    };
    read("TEST_ITEM", lists.Test);
    read("REPLACEMENT_ITEM", lists.Replacement);
    read("REPROGRAM_ITEM", lists.Reprogram);
    read("SPARE_ITEM", lists.Spare);
    tr.Commit();
    return lists;
}

TItemKinds TItemKinds::Read(TConnection& db, const QString& item, const QDate& serviceDate)
{
    TItemKinds kinds;
    // A blank item or an invalid date returns Found false without touching the database.
    if (item.trimmed().isEmpty() || !serviceDate.isValid())
        return kinds;
    TTransaction tr(db, {TTransaction::TIsolation::ReadCommitted, true});
    TStatement st(tr, QStringLiteral("SELECT FITTING_ITEM, MAINTENANCE_ITEM, BINAURAL_ITEM, REHAB_ITEM, "
                                     "TEST_ITEM, REPLACEMENT_ITEM, REPROGRAM_ITEM, SPARE_ITEM, "
                                     "NEED_CURRENT_VOUCHER FROM ITEMS WHERE SCHEDULE_DATE = :SCHEDULE_DATE "
                                     "AND ITEM = :ITEM"));
    st.Bind(QStringLiteral("SCHEDULE_DATE"), ScheduleDateFor(serviceDate)).Bind(QStringLiteral("ITEM"), item);
    // When no row matches, every flag stays false and Found stays false.
    if (st.ExecuteAndFetch()) {
        auto flag = [&st](int i) { return st.Value(i).toString() == u"T"; };
        kinds.Found = true;
        kinds.Fitting = flag(0);
        kinds.Maintenance = flag(1);
        kinds.Binaural = flag(2);
        kinds.Rehab = flag(3);
        kinds.Test = flag(4);
        kinds.Replacement = flag(5);
        kinds.Reprogram = flag(6);
        kinds.Spare = flag(7);
        kinds.NeedCurrentVoucher = flag(8);
    }
    st.CloseCursor();
    tr.Commit();
    return kinds;
}

QDate VoucherIssueDateOf(const QString& voucher, bool showErrors)
{
    const QString message = QStringLiteral("Invalid Voucher Issue Date! Check the voucher number...");
    const int dash = voucher.indexOf(u'-');
    if (dash < 0)
        return {};
    // Takes up to 8 characters after the first dash: "ABC-15032021" gives day 15, month 3 and year
    // 2021. A shorter part stops only when showErrors is set; otherwise it is parsed and normally
    // fails the check below.
    const QString part = voucher.mid(dash + 1, 8);
    if (part.isEmpty())
        return {};
    if (part.size() != 8 && showErrors)
        StopWithError(message);
    bool okDay = false, okMonth = false, okYear = false;
    const int day = part.left(2).toInt(&okDay);
    const int month = part.mid(2, 2).toInt(&okMonth);
    const int year = part.mid(4, 4).toInt(&okYear);
    const QDate date(year, month, day);
    // Non-numeric parts or impossible dates such as day 31 of month 2 give an invalid date; here
    // the message is only shown, not thrown.
    if (!okDay || !okMonth || !okYear || !date.isValid()) {
        if (showErrors)
            ShowMessageBox(message, TMessageKind::Error);
        return {};
    }
    return date;
}
