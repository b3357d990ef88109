#include "core/data/TextRules.h"

#include <QSet>

bool IsTrimmedColumn(const QString& column)
{
    static const QSet<QString> columns = [] {
        QSet<QString> set;
        for (const char* name : {"ABN",
                                 "ACCOUNT_ID",
                                 "ADDRESS_LINE_1",
                                 "ADDRESS_LINE_2",
                                 "AUTHORISED_PERSON",
                                 "BATTERY_SIZE",
                                 "CENTRELINK_NUMBER",
                                 "CITY",
                                 "CODE",
                                 "COMPANY",
                                 "CONTACT_ADDRESS_LINE_1",
                                 "CONTACT_ADDRESS_LINE_2",
                                 "CONTACT_CITY",
                                 "CONTACT_NAME",
                                 "CONTACT_PHONE",
                                 "CONTACT_POSTCODE",
                                 "DELIVERY_ADDRESS",
                                 "DESCRIPTION",
                                 "DEVICE_CODE",
                                 "DVA_NUMBER",
                                 "EMAIL_ADDRESS",
                                 "EMAIL",
                                 "EMPLOYEE_NUMBER",
                                 "EXTERNAL_ID",
                                 "FAMILY_NAME",
                                 "FAX",
                                 "GIVEN_NAME",
                                 "INSURANCE_CLAIM",
                                 "ITEM",
                                 "MEDICARE_NUMBER",
                                 "MODEL",
                                 "NAME",
                                 "OCCUPATIONAL_HEALTH_NUMBER",
                                 "OHS_NUMBER",
                                 "PHONE_1",
                                 "PHONE_2",
                                 "PHONE",
                                 "POSTCODE",
                                 "PRACTITIONER_NUMBER",
                                 "PREFERRED_NAME",
                                 "QUALIFICATIONS",
                                 "SITE_NUMBER",
                                 "SUBJECT",
                                 "SUPPLIER",
                                 "TIER",
                                 "TITLE"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return columns.contains(column.toUpper());
}

QString TrimColumnText(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString out;
    out.reserve(trimmed.size());
    for (qsizetype i = 0; i < trimmed.size();) {
        const QChar c = trimmed.at(i);
        if (!c.isSpace()) {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i < trimmed.size() && trimmed.at(i).isSpace()) {
            ++run;
            ++i;
        }
        const bool afterFullStop = !out.isEmpty() && out.back() == u'.';
        out += afterFullStop && run >= 2 ? QStringLiteral("  ") : QStringLiteral(" ");
    }
    return out;
}
