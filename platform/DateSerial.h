#pragma once

#include <QDate>
#include <QDateTime>

// The Windows build's date-time number: days since 30 December 1899, with the time of day as the fraction.
// Before that day the whole part counts back while the fraction still counts forward (-1.25 is
// 29/12/1899 06:00). Files and databases of that build store dates this way.
double DateTimeToSerial(const QDateTime& value);
double DateToSerial(QDate value);
// Rounded to the millisecond; an invalid QDateTime for values outside the years 100 to 9999 or not finite.
// The result is in local time, except for a reading in the hour skipped when daylight saving starts: that
// one comes back in UTC, so that date() and time() still give the stored wall clock.
QDateTime SerialToDateTime(double serial);
