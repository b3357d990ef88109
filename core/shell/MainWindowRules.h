#pragma once

#include "core/db/TDecimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

// Rules of the main window that need no window.

// The reporting period's end after the start changed: an end before the start becomes the start, or,
// when the start is the first of its month, the last day of today's month.
QDate CorrectedPeriodEnd(QDate start, QDate end, QDate today);
// The values a period query takes by name: BEGINNING, ENDING (dates), BEGINMONTH, ENDMONTH (1-12),
// BEGINDAY, ENDDAY ("mm-dd").
QVariantMap PeriodParameters(QDate start, QDate end);
// Query parameters the program fills itself and never asks for.
QStringList AutomaticParameterNames();

// The day proposed for resetting appointment statuses: today + the reminder days, a weekend moved on
// to the Monday after.
QDate ProposedResetDate(QDate today, int reminderDays);
// Choice 1 resets status 10, choice 2 status 9, anything else both.
QString ResetStatusSql(int choice);
QString ResetStatusListWhere();

// A backup at exit only when the practice wants it and nobody else is working in the database.
bool BackupOnExitWanted(bool backupOnExit, int attachedUsers);

QString PendingClaimsSql();
QString PendingReminderText(const TDecimal& amount);

// The quick report's title: key ReportTitle of section [Report] (ChartTitle of [Chart]) of the query
// file, else the given default.
QString QuickReportTitle(const QString& queryFile, const QString& defaultTitle, bool chart);
// "frm" + the title's letters and digits: each title its own work area.
QString QuickReportInstanceName(const QString& title);
// A file's caption in a folder-driven menu: its name up to the first ".".
QString FileCaption(const QString& fileName);

// The help address: the index, or the index + "?" + the work area's keyword + ".htm".
QString HelpAddress(const QString& helpIndex, const QString& keyword, bool connected);

// A monitored statement as it may be kept: password literals are masked, whatever statement carries them.
QString MaskPasswords(const QString& statement);
// The monitor's lines are saved at exit as "<date-time number>.mon".
QString MonitorFileName(const QDateTime& when);

// The database engine's version, as the engine reports it.
QString EngineVersionSql();
