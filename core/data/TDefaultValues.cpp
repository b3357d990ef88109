#include "core/data/TDefaultValues.h"

#include "core/routines/ObjectId.h"

#include <QDateTime>
#include <algorithm>
#include <QFile>
#include <QStringList>
#include <stdexcept>

TDefaultValues TDefaultValues::Standard()
{
    TDefaultValues list;
    const auto all = [&list](const QString& value, const QString& names) {
        for (const QString& name : names.split(u' ', Qt::SkipEmptyParts))
            list.Set(name, value);
    };
    all(QStringLiteral("'F'"),
        QStringLiteral(
            "AIDED ALL_DAY ALL_RESOURCES ATTENDED BINAURAL_ITEM BINAURAL BOOLEANN CLIENT_NOTIFIED "
            "COMPLETE CONTACTED E_CLAIM ELIGIBLE EMAIL FINALISED FITTING_ITEM FREE_FIELD GST_EXEMPT "
            "HSC INTERPRETER INVOICED IS_EXCLUSIVE IS_HOLIDAY IS_MASTER LOCK MAINTENANCE_ITEM "
            "MANUAL_CLAIM NEED_CURRENT_VOUCHER NO_OVERLAP ON_MAILING_LIST PAID PENDING PROCESSING "
            "READ_ONLY REHAB_ITEM REMINDER REMOTE_CONTROL RETURNED_FOR_CREDIT TOP_UP USE_EMAIL "
            "USE_EXTERNAL_ID USE_LETTERHEAD"));
    for (const QString& ear : {QStringLiteral("L_"), QStringLiteral("R_")}) {
        for (const QString& name :
             {QStringLiteral("DIR_MIC"), QStringLiteral("PROGRAM_BUTTON"), QStringLiteral("REFLEX_DECAY"),
              QStringLiteral("REMOVAL_CORD"), QStringLiteral("TELECOIL"), QStringLiteral("VOLUME_CONTROL")})
            list.Set(ear + name, QStringLiteral("'F'"));
        for (const QString& name :
             {QStringLiteral("AMOUNT"), QStringLiteral("BTE_FEE"), QStringLiteral("CLIENT_PAYS"),
              QStringLiteral("OHS_PAYS"), QStringLiteral("TAX"), QStringLiteral("TOTAL")})
            list.Set(ear + name, QStringLiteral("0"));
    }
    all(QStringLiteral("'T'"), QStringLiteral("ACTIVE_CLIENT BOOLEANY CONFIDENTIAL GST_REGISTERED IS_ACTIVE "
                                              "IS_VISIBLE PI STILL_ELIGIBLE VISIBLE WILL_PAY_FEE QUENVAR"));
    all(QStringLiteral("0"),
        QStringLiteral("ACCEPTED AMOUNT_PAID APPLICATION_ID BATCH_NUMBER BTE_FEE CURRENCY DELIVERY_PK "
                       "FITTING_AMOUNT FITTING_TAX FITTING_TOTAL HOURLY_RATE HSC_FEE ITEM_AMOUNT ITEM_TAX "
                       "ITEM_TOTAL L_4K R_4K MAINTENANCE_AMOUNT OHS_PAYS PERCENT_LOSS REJECTED "
                       "REMINDER_LEAD_INDEX REPLACEMENT_FEE SUPPLIER_COST TAX_PAID TAX THIRD_PARTY_TO_PAY "
                       "TIER_AMOUNT TIER_TAX TOTAL_CLIENT_PAYS"));
    all(QStringLiteral("CURRENT_DATE"),
        QStringLiteral(
            "AUTHORISED_PERSON_SIGNED CLIENT_SIGNED DATE_FITTED DATE_ISSUED DATE_ORDERED DATE_SENT "
            "DATES INITIATED REPORT_DATE SERVICE_DATE SURVEY_DATE TEST_DATE"));
    all(QStringLiteral("CURRENT_TIMESTAMP"),
        QStringLiteral("CREATED DATE_DELETED NOTE_DATE SENT UPDATED_STAMP UPDATED"));
    const QList<std::pair<const char*, const char*>> others = {{"BETTER_EAR", "'E'"},
                                                               {"DB_UNITS", "'HL'"},
                                                               {"DB", "'HL'"},
                                                               {"DEFAULT_DURATION", "10"},
                                                               {"DELETED_BY", "''"},
                                                               {"DEVICE_CODE", "'NONE'"},
                                                               {"DOCUMENT_NAME", "'New Document'"},
                                                               {"L_DB", "80"},
                                                               {"R_DB", "80"},
                                                               {"LABELS_ACROSS", "3"},
                                                               {"LABELS_DOWN", "8"},
                                                               {"LABELS_TOP_MARGIN", "5"},
                                                               {"LETTERHEAD_HEIGHT", "25"},
                                                               {"PERIOD", "'M'"},
                                                               {"QUANTITY", "2"},
                                                               {"RECALL_AFTER", "3"},
                                                               {"RECURRENCE_PATTERN", "2"},
                                                               {"SEX", "'U'"},
                                                               {"SITE", "'UNKNOWN'"},
                                                               {"TEMPLATE_TYPE", "'R'"},
                                                               {"WARRANTY_OHS", "12"},
                                                               {"WARRANTY_PRIVATE", "12"},
                                                               {"WARRANTY_REPAIR", "3"}};
    for (const auto& [name, value] : others)
        list.Set(QString::fromLatin1(name), QString::fromLatin1(value));
    // Every _MASKED flag of the pure-tone and speech records: a pattern, as "Defaults.txt" may give.
    list.Set(QStringLiteral("L_*_MASKED"), QStringLiteral("'F'"));
    list.Set(QStringLiteral("R_*_MASKED"), QStringLiteral("'F'"));
    return list;
}

TDefaultValues TDefaultValues::Parse(const QString& text)
{
    TDefaultValues list;
    int lineNumber = 0;
    for (QString line : text.split(u'\n')) {
        ++lineNumber;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq < 0 ? QString() : line.left(eq).trimmed();
        if (name.isEmpty())
            throw std::runtime_error(QStringLiteral("Line %1 of the default values is not NAME=VALUE: %2")
                                         .arg(lineNumber)
                                         .arg(line)
                                         .toStdString());
        list.Set(name, line.mid(eq + 1).trimmed());
    }
    return list;
}

TDefaultValues TDefaultValues::FromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read " + path + ": " + file.errorString()).toStdString());
    return Parse(QString::fromLatin1(file.readAll()));
}

QString TDefaultValues::ExpressionFor(const TColumn& column, const QString& domain, bool isFlag) const
{
    const QString byName = m_values.value(column.Name.toUpper());
    if (!byName.isEmpty() && Fits(byName, column, isFlag))
        return byName;
    if (!domain.isEmpty()) {
        const QString byDomain = m_values.value(domain.toUpper());
        if (!byDomain.isEmpty() && Fits(byDomain, column, isFlag))
            return byDomain;
    }
    if (byName.isEmpty()) {
        const QString byPattern = ExpressionFor(column.Name);
        if (!byPattern.isEmpty() && Fits(byPattern, column, isFlag))
            return byPattern;
    }
    return {};
}

bool TDefaultValues::Fits(const QString& expression, const TColumn& column, bool isFlag)
{
    const QString e = expression.trimmed();
    const QString upper = e.toUpper();
    const TFieldType type = column.Type;
    const bool isText = column.IsText();
    const bool isNumber = type == TFieldType::SmallInt || type == TFieldType::Integer ||
                          type == TFieldType::BigInt || type == TFieldType::Float ||
                          type == TFieldType::Numeric;
    const bool isMemo = type == TFieldType::TextBlob;
    isFlag = isFlag || type == TFieldType::Boolean;
    auto textFits = [&](qsizetype length) {
        return isMemo || (isText && (column.Length <= 0 || length <= column.Length));
    };

    if (upper == u"CURRENT_DATE" || upper == u"TODAY" || upper == u"'TODAY'" ||
        upper == u"CURRENT_TIMESTAMP" || upper == u"NOW" || upper == u"'NOW'")
        return type == TFieldType::Date || type == TFieldType::Timestamp;
    if (upper == u"USER" || upper == u"CURRENT_USER")
        return textFits(1);
    if (upper == u"GETGUID()" || upper == u"GETGUID")
        return textFits(36);

    const bool quoted = e.size() >= 2 && (e.startsWith(u'\'') || e.startsWith(u'"')) && e.endsWith(e.at(0));
    if (!quoted) {
        bool isNumeral = false;
        e.toDouble(&isNumeral);
        if (isNumeral)
            return isNumber || (!isFlag && textFits(e.size()));
    }
    if (upper == u"'T'" || upper == u"'F'" || upper == u"\"T\"" || upper == u"\"F\"")
        return isFlag || (isText && column.Length == 1);
    return !isFlag && textFits(Evaluate(e, QString()).toString().size());
}

QList<QPair<QString, QString>> TDefaultValues::Entries() const
{
    QList<QPair<QString, QString>> entries;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        entries.append({it.key(), it.value()});
    std::sort(entries.begin(), entries.end());
    return entries;
}

QString TDefaultValues::ExpressionFor(const QString& column, const QString& domain) const
{
    const auto it = m_values.constFind(column.toUpper());
    if (it != m_values.constEnd())
        return *it;
    if (!domain.isEmpty() && m_values.contains(domain.toUpper()))
        return m_values.value(domain.toUpper());
    // Names with "*" stand for any run of characters.
    if (m_patterns.isEmpty())
        return {};
    const QString name = column.toUpper();
    for (const QString& pattern : m_patterns) {
        const qsizetype star = pattern.indexOf(u'*');
        const QStringView head = QStringView(pattern).left(star);
        const QStringView tail = QStringView(pattern).mid(star + 1);
        if (name.size() >= head.size() + tail.size() && name.startsWith(head) && name.endsWith(tail))
            return m_values.value(pattern);
    }
    return {};
}

QVariant TDefaultValues::Evaluate(const QString& expression, const QString& userName)
{
    const QString e = expression.trimmed();
    const QString upper = e.toUpper();
    if (upper == u"CURRENT_DATE" || upper == u"TODAY" || upper == u"'TODAY'")
        return QDate::currentDate();
    if (upper == u"CURRENT_TIMESTAMP" || upper == u"NOW" || upper == u"'NOW'")
        return QDateTime::currentDateTime();
    if (upper == u"USER" || upper == u"CURRENT_USER")
        return userName;
    if (upper == u"GETGUID()" || upper == u"GETGUID")
        return NewObjectId();
    if (e.size() >= 2 && (e.startsWith(u'\'') || e.startsWith(u'"')) && e.endsWith(e.at(0)))
        return e.mid(1, e.size() - 2).replace(QString(2, e.at(0)), QString(e.at(0)));
    return e;
}
