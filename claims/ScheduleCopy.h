#pragma once

#include <QDate>

class TConnection;

// What copying a schedule forward did: the schedule each table was copied from (invalid when the
// table was left alone because the new year already had rows) and how many rows it gave.
struct TScheduleCopy
{
    QDate To;
    QDate ItemsFrom, FeesFrom, TiersFrom;
    int Items = 0;
    int Fees = 0;
    int Tiers = 0;
};

// Starts a new financial year's schedule as a copy of the last one: items (the copied amounts also
// become the new rows' previous-year values), client fees and device categories, each from the newest
// schedule before `to` (or from `from` when given), in one transaction. A table that already has rows
// for `to` is left as it is. Throws ERefusal when `to` is not a 1 July, when `from` is not before it,
// or when there is nothing to copy.
TScheduleCopy CopyScheduleForward(TConnection& db, const QDate& to, const QDate& from = {});
