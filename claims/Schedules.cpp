/*
 * Helpers for the date-keyed schedule tables (items, fees, device categories) and for the single
 * SERVICE_PROVIDER row. The Open* functions close a dataset, set its SCHEDULE_DATE parameter and
 * reopen it. They fall back to the newest schedule when the requested date has no rows, and they
 * open the fees at the same requested date. ClientItemFee reads the current rows of the
 * already-open ActiveItems and ActiveFees, so a schedule must be opened first. LoadDefaultProvider
 * replaces SERVICE_PROVIDER with one row built from the provider query and the settings.
 */
#include "claims/Schedules.h"

#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/ScalarQuery.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "core/routines/ObjectId.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "platform/FormatPatterns.h"

QString ScheduleTableName(TScheduleTable table)
{
    switch (table) {
    case TScheduleTable::Items:
        return QStringLiteral("ITEMS");
    case TScheduleTable::OhsFees:
        return QStringLiteral("OHS_FEES");
    case TScheduleTable::Tiers:
        return QStringLiteral("TIERS");
    }
    // Reached only for a value outside the three enumerators.
    return QStringLiteral("ITEMS");
}

QString ShortDate(const QDate& date)
{
    // Uses the English short-date format whatever the user's locale.
    return FormatDateTime(TFormatSettings::English().ShortDateFormat, date);
}

QDate LatestScheduleDate(TConnection& db, TScheduleTable table)
{
    // An empty table gives MAX as NULL, so the result is an invalid date.
    return ScalarQuery(db, QStringLiteral("SELECT MAX(SCHEDULE_DATE) FROM ") + ScheduleTableName(table))
        .toDate();
}

void OpenScheduleAt(TDataset& dataset, const QDate& scheduleDate)
{
    // Closing first lets the new parameter take effect on reopen.
    dataset.Close();
    dataset.SetParam(QStringLiteral("SCHEDULE_DATE"), scheduleDate);
    dataset.Open();
}

void OpenScheduleOrLatest(TDataset& dataset, TScheduleTable table, const QString& caption)
{
    // Does nothing when the requested date already has rows; falls back only on an empty result.
    if (!dataset.IsEmpty())
        return;
    const QDate latest = LatestScheduleDate(dataset.Session().Connection(), table);
    if (!latest.isValid())
        StopWithError(caption +
                      QStringLiteral(" list is empty! The list must be updated before claims can be entered..."));
    OpenScheduleAt(dataset, latest);
}

void OpenFeeSchedule(TdmData& dm, const QDate& scheduleDate)
{
    // Fees have their own fallback, independent of the items or tiers opened before.
    OpenScheduleAt(dm.ActiveFees, scheduleDate);
    OpenScheduleOrLatest(dm.ActiveFees, TScheduleTable::OhsFees, QStringLiteral("OHS Fees"));
}

void OpenItemSchedule(TdmData& dm, const QDate& date)
{
    // Fees are opened at the requested schedule date, not at the latest date the items may have
    // fallen back to.
    const QDate schedule = ScheduleDateFor(date);
    OpenScheduleAt(dm.ActiveItems, schedule);
    OpenScheduleOrLatest(dm.ActiveItems, TScheduleTable::Items, QStringLiteral("Items"));
    OpenFeeSchedule(dm, schedule);
}

void OpenDeviceCategories(TdmData& dm, const QDate& date)
{
    const QDate schedule = ScheduleDateFor(date);
    OpenScheduleAt(dm.ActiveTiers, schedule);
    OpenScheduleOrLatest(dm.ActiveTiers, TScheduleTable::Tiers, QStringLiteral("Device Categories"));
    OpenFeeSchedule(dm, schedule);
}

void CheckItemOnSchedule(TdmData& dm, const QString& item, const QDate& serviceDate)
{
    // Unlike the Open* functions, this has no fallback: the item and its fees must both exist at
    // exactly this schedule date. ActiveFees is left open at that date.
    const QDate schedule = ScheduleDateFor(serviceDate);
    dm.ActiveItem.Close();
    dm.ActiveItem.SetParam(QStringLiteral("SCHEDULE_DATE"), schedule);
    dm.ActiveItem.SetParam(QStringLiteral("ITEM"), item);
    dm.ActiveItem.Open();
    if (dm.ActiveItem.IsEmpty())
        StopWithError(QStringLiteral("Item ") + item + QStringLiteral(" not listed with a Schedule Date of ") +
                      ShortDate(schedule) +
                      QStringLiteral("!\r\rThe item list must be updated before this claim can be entered..."));
    OpenScheduleAt(dm.ActiveFees, schedule);
    if (dm.ActiveFees.IsEmpty())
        StopWithError(
            QStringLiteral("OHS Fees for item ") + item + QStringLiteral(" not listed with a Schedule Date of ") +
            ShortDate(schedule) +
            QStringLiteral("!\r\rThe OHS Fees list must be updated before this claim can be entered..."));
}

TDecimal ClientItemFee(TdmData& dm, const QString& item, bool topUp, bool dvaExempt)
{
    // False when Clients is closed or has no current row. The client's DVA eligibility is what
    // waives the replacement fee.
    const bool clientExempt = dm.Clients.IsOpen() && dm.Clients.CurrentRow() >= 0 &&
                              dm.Clients.FieldByName(QStringLiteral("DVA_ELIGIBLE")).AsBoolean();
    return ClientItemFee(dm, item, topUp, dvaExempt, clientExempt);
}

TDecimal ClientItemFee(TdmData& dm, const QString& item, bool topUp, bool dvaExempt, bool replacementFree)
{
    // Zero for an empty item, a closed item list or an item not in the list. The fees come from
    // whatever row ActiveFees is on, and a closed or empty fee set gives zero.
    if (item.isEmpty() || !dm.ActiveItems.IsOpen() || !dm.ActiveItems.Locate(QStringLiteral("ITEM"), item))
        return TDecimal();
    auto fee = [&dm](const char* name) {
        if (!dm.ActiveFees.IsOpen() || dm.ActiveFees.CurrentRow() < 0)
            return TDecimal();
        return dm.ActiveFees.FieldByName(QString::fromLatin1(name)).AsDecimal();
    };
    // A maintenance item's fee is decided here even if the item is also marked for replacement.
    // With top-up, DVA exemption selects the DVA top-up column. Without top-up, an exempt client
    // pays nothing.
    if (dm.ActiveItems.FieldByName(QStringLiteral("MAINTENANCE_ITEM")).AsBoolean()) {
        if (topUp)
            return dvaExempt ? fee("FEE_DVA_TOPUP") : fee("FEE_TOPUP");
        return dvaExempt ? TDecimal() : fee("FEE");
    }
    if (dm.ActiveItems.FieldByName(QStringLiteral("REPLACEMENT_ITEM")).AsBoolean() && !replacementFree)
        return fee("REPLACEMENT_FEE");
    return TDecimal();
}

void LoadDefaultProvider(TdmData& dm, const TSettings& settings, const QString& providerNumber)
{
    // An empty provider number leaves SERVICE_PROVIDER untouched.
    if (providerNumber.isEmpty())
        return;
    TConnection& db = dm.Session().Connection();
    if (ScalarQuery(db, QStringLiteral("SELECT COUNT(*) FROM PROVIDER_NUMBERS")).toLongLong() == 0)
        StopWithError(QStringLiteral(
            "Default Provider details could not be found!\r\rPlease check:\r- There is at least one "
            "completed active record in Lists|Practice & Providers\r- There is at least one completed "
            "active record in Lists|Minor CSIDs for each Provider\r- A valid Default Minor CSID has been "
            "set for each Provider in Lists|Practice & Providers\r- The Default Minor CSID has been set in "
            "Tools|Options|Office of Hearing Services"));

    TDataset& provider = dm.Default_Provider;
    provider.Close();
    provider.SetParam(QStringLiteral("PROVIDER_NUMBER"), providerNumber);
    provider.Open();

    // Every column the provider query and the table share, named as the catalogue names them.
    const TTableInfo& table = dm.Session().Table(QStringLiteral("SERVICE_PROVIDER"));
    QStringList columns;
    QVariantMap values;
    for (int i = 0; i < provider.FieldCount(); ++i) {
        // Only fields that SERVICE_PROVIDER has are copied. When the provider query returns no
        // row, each copied field is written as NULL.
        const QString name = provider.Field(i).FieldName().toUpper();
        if (!table.Column(name) || name == u"PRIMARY_KEY" || name == u"OBJECT_ID")
            continue;
        columns << name;
        values.insert(name, provider.CurrentRow() >= 0 ? provider.Field(i).Value() : QVariant());
    }
    // The fixed values overwrite any same-named values taken from the provider row. They are
    // appended to the column list only when not already there, so each column appears once in the
    // insert.
    values.insert(QStringLiteral("PRIMARY_KEY"), 1);
    values.insert(QStringLiteral("OBJECT_ID"), NewObjectId());
    values.insert(QStringLiteral("USE_LETTERHEAD"),
                  settings.ReadBool(Setting::UseLetterhead) ? QStringLiteral("T") : QStringLiteral("F"));
    values.insert(QStringLiteral("LETTERHEAD_HEIGHT"), settings.ReadInteger(Setting::LetterheadHeight));
    values.insert(QStringLiteral("LABELS_ACROSS"), settings.ReadInteger(Setting::LabelsAcross));
    values.insert(QStringLiteral("LABELS_DOWN"), settings.ReadInteger(Setting::LabelsDown));
    values.insert(QStringLiteral("LABELS_TOP_MARGIN"), settings.ReadInteger(Setting::LabelsTopMargin));
    for (const char* fixed :
         {"PRIMARY_KEY", "OBJECT_ID", "USE_LETTERHEAD", "LETTERHEAD_HEIGHT", "LABELS_ACROSS", "LABELS_DOWN",
          "LABELS_TOP_MARGIN"})
        if (!columns.contains(QLatin1String(fixed)))
            columns << QString::fromLatin1(fixed);

    QStringList quoted;
    QStringList params;
    for (const QString& column : columns) {
        // Each column is quoted and bound by its own name, so the insert's parameter names match
        // the column list exactly.
        quoted << u'"' + column + u'"';
        params << u':' + column;
    }
    // The old row goes only together with the new one arriving.
    {
        TTransaction tr(db);
        // Delete and insert share one transaction, so the table is never left empty by a failed
        // insert.
        TStatement(tr, QStringLiteral("DELETE FROM SERVICE_PROVIDER")).Execute();
        TStatement insert(tr, QStringLiteral("INSERT INTO SERVICE_PROVIDER (") + quoted.join(u',') +
                                  QStringLiteral(") VALUES (") + params.join(u',') + u')');
        for (const QString& column : columns)
            insert.SetParam(column, values.value(column));
        insert.Execute();
        tr.Commit();
    }
    // An open Service_Provider dataset is refreshed so it shows the new row.
    if (dm.Service_Provider.IsOpen())
        dm.Service_Provider.Refresh();
}

QDate ScheduleOnFileFor(TConnection& db, TScheduleTable table, const QDate& date)
{
    const QString name = ScheduleTableName(table);
    // Takes the newest schedule on or before the schedule date for `date`. If there is none, it
    // takes the oldest schedule on file. The result is an invalid date only when the table is
    // empty.
    const QDate before =
        ScalarQuery(db, QStringLiteral("SELECT MAX(SCHEDULE_DATE) FROM ") + name +
                            QStringLiteral(" WHERE SCHEDULE_DATE <= :SCHEDULE_DATE"),
                    {{QStringLiteral("SCHEDULE_DATE"), ScheduleDateFor(date)}})
            .toDate();
    if (before.isValid())
        return before;
    return ScalarQuery(db, QStringLiteral("SELECT MIN(SCHEDULE_DATE) FROM ") + name).toDate();
}
