#pragma once

#include <QDate>

// The 1 July that starts the financial year holding `date`: item, fee and device schedules are dated
// by it. January to June belong to the year that began the July before. Invalid in, invalid out.
QDate ScheduleDateFor(const QDate& date);
