#pragma once

#include <QChar>
#include <QString>

// The locale pieces the Windows build's format patterns drew on. The program formats in English whatever
// the workstation's locale, with the Australian conventions its users and outside systems expect.
struct TFormatSettings
{
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';

    static const TFormatSettings& English();
};
