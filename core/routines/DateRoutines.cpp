/*
 * Maps a date to the 1 July starting its financial year.
 */
#include "core/routines/DateRoutines.h"

QDate ScheduleDateFor(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QDate(date.month() < 7 ? date.year() - 1 : date.year(), 7, 1);
}
