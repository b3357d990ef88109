/*
 * Holds main-window rules as plain functions that need no window or database connection. They
 * cover period dates and query parameters, the appointment-status reset day and SQL, the
 * backup-at-exit test, the pending-claims reminder, and quick-report titles and work-area names.
 * They also build menu captions, help addresses, password masking for monitored statements and the
 * monitor file name. Each function works only from its arguments, except QuickReportTitle, which
 * reads an INI file.
 */
#include "core/shell/MainWindowRules.h"

#include "platform/FormatPatterns.h"
#include "platform/IniFile.h"

#include <QRegularExpression>

QDate CorrectedPeriodEnd(QDate start, QDate end, QDate today)
{
    // Invalid dates and an end that is not before the start come back unchanged. For example,
    // start 15 March and end 10 March gives 15 March, while start 1 March gives the last day of
    // today's month.
    if (!start.isValid() || !end.isValid() || end >= start)
        return end;
    if (start.day() != 1)
        return start;
    return QDate(today.year(), today.month(), today.daysInMonth());
}

QVariantMap PeriodParameters(QDate start, QDate end)
{
    // Day values are month first, so 5 March gives "03-05" and BEGINMONTH 3.
    return {{QStringLiteral("BEGINNING"), start},
            {QStringLiteral("ENDING"), end},
            {QStringLiteral("BEGINMONTH"), start.month()},
            {QStringLiteral("ENDMONTH"), end.month()},
            {QStringLiteral("BEGINDAY"), start.toString(QStringLiteral("MM-dd"))},
            {QStringLiteral("ENDDAY"), end.toString(QStringLiteral("MM-dd"))}};
}

QStringList AutomaticParameterNames()
{
    // The names are listed in lower case.
    return {QStringLiteral("beginning"), QStringLiteral("ending"),       QStringLiteral("beginmonth"),
            QStringLiteral("endmonth"),  QStringLiteral("beginday"),     QStringLiteral("endday"),
            QStringLiteral("batch_number"), QStringLiteral("elog_pk"),   QStringLiteral("minor_csid"),
            QStringLiteral("company_pk")};
}

QDate ProposedResetDate(QDate today, int reminderDays)
{
    // For example, if today + 3 days is a Saturday, 2 more days are added and a Sunday gets 1, so
    // both land on the Monday.
    QDate day = today.addDays(reminderDays);
    if (day.dayOfWeek() == Qt::Saturday)
        day = day.addDays(2);
    else if (day.dayOfWeek() == Qt::Sunday)
        day = day.addDays(1);
    return day;
}

QString ResetStatusSql(int choice)
{
    const QString condition = choice == 1   ? QStringLiteral("= 10")
                              : choice == 2 ? QStringLiteral("= 9")
                                            : QStringLiteral(">= 9");
    // The day is bound through :EVENT_START, and the CAST drops the time, so an event at any hour
    // of that day matches. Matching rows go back to status 0.
    return QStringLiteral("UPDATE CALENDAR SET CALENDAR.EVENT_STATUS = 0 WHERE (CALENDAR.EVENT_STATUS %1) AND "
                          "(CAST(CALENDAR.EVENT_START AS DATE) = :EVENT_START)")
        .arg(condition);
}

QString ResetStatusListWhere()
{
    // This uses the same condition as the "both statuses" reset, so the listed rows are the ones a
    // full reset would touch.
    return QStringLiteral(
        "WHERE (CALENDAR.EVENT_STATUS >= 9) AND (CAST(CALENDAR.EVENT_START AS DATE) = :EVENT_START)");
}

bool BackupOnExitWanted(bool backupOnExit, int attachedUsers)
{
    // An attached-user count of 0 also gives no backup; only exactly one user qualifies.
    return backupOnExit && attachedUsers == 1;
}

QString PendingClaimsSql()
{
    // Only pending claims whose service date is today or earlier are added up, as item plus
    // fitting totals.
    return QStringLiteral("SELECT SUM(CLAIMS.ITEM_TOTAL + CLAIMS.FITTING_TOTAL) FROM CLAIMS WHERE (CLAIMS.PENDING "
                          "= 'T') AND (CLAIMS.SERVICE_DATE <= CURRENT_DATE)");
}

QString PendingReminderText(const TDecimal& amount)
{
    // The format has a positive and a negative section, separated by ";".
    return QStringLiteral("There are Pending items worth %1 which could be lodged today...\r\rPrepare e-Claim "
                          "batch now?")
        .arg(FormatFloat(QStringLiteral("$,0.00;-$,0.00"), amount));
}

QString QuickReportTitle(const QString& queryFile, const QString& defaultTitle, bool chart)
{
    const TIniFile file(queryFile);
    const QString title = chart ? file.ReadString(QStringLiteral("Chart"), QStringLiteral("ChartTitle"))
                                : file.ReadString(QStringLiteral("Report"), QStringLiteral("ReportTitle"));
    // A title that is only spaces counts as missing, so the default is used.
    return title.trimmed().isEmpty() ? defaultTitle : title.trimmed();
}

QString QuickReportInstanceName(const QString& title)
{
    // For example, "Top 10 Items" gives "frmTop10Items". Only ASCII letters and digits survive, as
    // in TNavigation::FormNameFor.
    QString name = QStringLiteral("frm");
    for (QChar c : title)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            name += c;
    return name;
}

QString FileCaption(const QString& fileName)
{
    // The cut is at the first dot, so "Report.Final.RTM" gives "Report", and a name that starts
    // with "." gives an empty caption.
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString HelpAddress(const QString& helpIndex, const QString& keyword, bool connected)
{
    // For example, index "help.htm" and keyword "frmSearch" give "help.htm?frmSearch.htm" when
    // connected. Otherwise, or with no keyword, the index alone is returned.
    if (connected && !keyword.isEmpty())
        return helpIndex + QLatin1Char('?') + keyword + QStringLiteral(".htm");
    return helpIndex;
}

QString MaskPasswords(const QString& statement)
{
    // PASSWORD 'x', PASSWORD "x" and a password parameter given as text: each literal goes.
    static const QRegularExpression literal(
        QStringLiteral(R"((PASSWORD\s*(?:=\s*)?)('(?:[^']|'')*'|"(?:[^"]|"")*"))"),
        QRegularExpression::CaseInsensitiveOption);
    // Group 1 keeps the keyword, the optional "=" and the spacing. Each quoted literal, even one
    // with doubled quotes such as 'it''s', becomes '****' in single quotes.
    QString text = statement;
    text.replace(literal, QStringLiteral("\\1'****'"));
    return text;
}

QString MonitorFileName(const QDateTime& when)
{
    // The days since 30 December 1899 with the time as the fraction, as such numbers have always read.
    const double days = QDate(1899, 12, 30).daysTo(when.date()) + when.time().msecsSinceStartOfDay() / 86400000.0;
    // For example, noon on 31 December 1899 is 1.5 days, giving "1.500000.mon".
    return QString::number(days, 'f', 6) + QStringLiteral(".mon");
}

QString EngineVersionSql()
{
    return QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE");
}
