#pragma once

#include "core/db/TDecimal.h"
// ScheduleDateFor lives with the data module's routines, which seed the first fee row with it; the
// schedule routines below and their callers share that one implementation.
#include "core/routines/DateRoutines.h"

#include <QDate>
#include <QString>

class TConnection;
class TDataset;
class TdmData;
class TSettings;

// The three dated schedules. Only these tables have a SCHEDULE_DATE, and only these names ever reach
// the statement that finds the newest one.
enum class TScheduleTable { Items, OhsFees, Tiers };

QString ScheduleTableName(TScheduleTable table);
// A date as the workstation writes it in messages ("01/07/2016").
QString ShortDate(const QDate& date);

// The newest SCHEDULE_DATE of the table; invalid when the table has no rows.
QDate LatestScheduleDate(TConnection& db, TScheduleTable table);
// Reopens a dataset of one schedule date at another.
void OpenScheduleAt(TDataset& dataset, const QDate& scheduleDate);
// Leaves a schedule dataset that has rows alone; reopens an empty one at the newest schedule on file;
// stops with "<caption> list is empty!..." when the table has none.
void OpenScheduleOrLatest(TDataset& dataset, TScheduleTable table, const QString& caption);
// `ActiveFees` at the schedule date (else the newest).
void OpenFeeSchedule(TdmData& dm, const QDate& scheduleDate);
// `ActiveItems` of the financial year of `date` (else the newest), then its fees.
void OpenItemSchedule(TdmData& dm, const QDate& date);
// `ActiveTiers` of the financial year of `date` (else the newest), then its fees.
void OpenDeviceCategories(TdmData& dm, const QDate& date);
// Stops unless the item and the fee row are on the schedule of the service date's own year; leaves
// `ActiveItem` on the item's row and `ActiveFees` on that year's fees.
void CheckItemOnSchedule(TdmData& dm, const QString& item, const QDate& serviceDate);
// What the client contributes for the item, from the current rows of `ActiveItems` and `ActiveFees`;
// `replacementFree` tells whether the current client pays no replacement fee (DVA maintenance exempt).
TDecimal ClientItemFee(TdmData& dm, const QString& item, bool topUp, bool dvaExempt);
TDecimal ClientItemFee(TdmData& dm, const QString& item, bool topUp, bool dvaExempt, bool replacementFree);
// Rebuilds the one SERVICE_PROVIDER row from the provider, its default Minor CSID and the settings.
void LoadDefaultProvider(TdmData& dm, const TSettings& settings, const QString& providerNumber);

// The schedule on file that prices something done on `date`: its own financial year's, else the newest
// before it, else (a date older than every schedule) the oldest. Invalid when the table is empty.
QDate ScheduleOnFileFor(TConnection& db, TScheduleTable table, const QDate& date);
