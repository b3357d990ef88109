/*
 * Checks the text formatting of dates, times and numbers against pattern strings, and conversion
 * between QDateTime and day serials counted from 30 December 1899. In the date letters, nn is
 * minutes, mm is minutes only right after an hour, and an am/pm marker after the hour chooses the
 * 12-hour clock. Numbers round half away from zero on their exact decimal digits. The default
 * locale is German from the start and is restored after each locale row, so every expected English
 * text proves the output ignores it. The daylight-saving test changes TZ and restores it through a
 * scope guard.
 */
#include "platform/DateSerial.h"
#include "platform/FormatPatterns.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <ctime>

namespace {

// Stands in for the database layer's exact decimal: anything with Units() and Scale() formats exactly.
struct TMoney
{
    // The value is units ÷ 10^scale, so {-123456, 2} stands for -1234.56.
    std::int64_t units;
    int scale;
    std::int64_t Units() const { return units; }
    int Scale() const { return scale; }
};

// Makes the C library, and with it Qt's local time, read TZ again.
void ResetZone()
{
#ifdef Q_OS_WIN
    _tzset();
#else
    tzset();
#endif
}

} // namespace

class TestFormatPatterns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The output is English whatever the workstation's language.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void formatDateTime_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");

        // The 42 ms here feed the z, zz and zzz rows.
        const QDateTime afternoon(QDate(2024, 5, 1), QTime(13, 5, 9, 42));
        const QDateTime morning(QDate(2024, 2, 1), QTime(8, 7, 6));
        const QDateTime midnight(QDate(2024, 2, 1), QTime(0, 30));
        const QDateTime noon(QDate(2023, 12, 31), QTime(12, 0));

        QTest::newRow("letter date") << "d mmmm, yyyy" << morning << "1 February, 2024";
        QTest::newRow("release date") << "d mmmm yyyy" << afternoon << "1 May 2024";
        QTest::newRow("ampm afternoon") << "h:nn ampm" << afternoon << "1:05 PM";
        // ampm switches h to the 12-hour clock, where hour 0 reads as 12 AM and hour 12 as 12 PM.
        QTest::newRow("ampm after midnight") << "h:nn ampm" << midnight << "12:30 AM";
        QTest::newRow("ampm at noon") << "h:nn ampm" << noon << "12:00 PM";
        QTest::newRow("ampm without blank") << "h:nnampm" << morning << "8:07AM";
        // Double-quoted text is copied as it is, so h, m and s inside the quotes are not read as
        // fields.
        QTest::newRow("backup stamp")
            << "yyyy-mm-dd hh\"h\"nn\"m\"ss\"s\"" << afternoon << "2024-05-01 13h05m09s";
        QTest::newRow("free slot list") << "dd/mm/yyyy hh:nn AM/PM" << afternoon << "01/05/2024 01:05 PM";
        // The marker keeps the case written in the pattern; AM/PM, ampm and a/p all turn on the
        // 12-hour clock.
        QTest::newRow("am/pm keeps its case") << "hh:nn am/pm" << morning << "08:07 am";
        QTest::newRow("a/p") << "h:nna/p" << afternoon << "1:05p";
        // MM right after an hour field means minutes, just as mm does there; elsewhere mm or MM is
        // the month.
        QTest::newRow("mm after hh is minutes")
            << "dd/MM/yyyy hh:mm AMPM" << afternoon << "01/05/2024 01:05 PM";
        QTest::newRow("claim file date") << "ddmmyyyy" << morning << "01022024";
        QTest::newRow("claim trailer time") << "ddmmyyyy hh:mm:ss" << morning << "01022024 08:07:06";
        QTest::newRow("24-hour when no am/pm follows") << "hh:nn" << afternoon << "13:05";
        // Only a marker after the hour turns on the 12-hour clock, so the hour stays 13 while the
        // marker is still printed.
        QTest::newRow("am/pm before the hour does not count") << "ampm hh:nn" << afternoon << "PM 13:05";
        QTest::newRow("bookmark") << "dd/mm/yy" << morning << "01/02/24";
        QTest::newRow("short day name") << "ddd" << morning << "Thu";
        QTest::newRow("long day name") << "dddd" << afternoon << "Wednesday";
        QTest::newRow("export zip name") << "yymmdd" << morning << "240201";
        QTest::newRow("month and day") << "mm-dd" << afternoon << "05-01";
        QTest::newRow("ISO date") << "yyyy-mm-dd" << morning << "2024-02-01";
        QTest::newRow("short month") << "d mmm yyyy" << noon << "31 Dec 2023";
        QTest::newRow("no leading zeros") << "d/m/yy h:n:s" << morning << "1/2/24 8:7:6";
        // zzz pads milliseconds to three digits, as does zz, while a bare z prints 42 unpadded.
        QTest::newRow("milliseconds") << "ss.zzz" << afternoon << "09.042";
        QTest::newRow("milliseconds, two letters give three digits") << "zz" << afternoon << "042";
        QTest::newRow("milliseconds, bare") << "z" << afternoon << "42";
        QTest::newRow("survey extract date") << "dd/MM/yyyy" << morning << "01/02/2024";
        QTest::newRow("appointment reminder time") << "h:nnampm" << afternoon << "1:05PM";
        QTest::newRow("month heading") << "mmmm yyyy" << noon << "December 2023";
        QTest::newRow("short day and month") << "ddd d mmm" << afternoon << "Wed 1 May";
        QTest::newRow("appointment confirmation")
            << "h:nn ampm \"on\" dddd d mmmm yyyy" << morning << "8:07 AM on Thursday 1 February 2024";
        QTest::newRow("single-quoted literal") << "'Day' d" << morning << "Day 1";
        // c prints the short date and long time, leaving the time out when it is exactly midnight.
        QTest::newRow("c with time") << "c" << afternoon << "01/05/2024 13:05:09";
        QTest::newRow("c at midnight") << "c" << QDateTime(QDate(2024, 5, 1), QTime(0, 0)) << "01/05/2024";
        // Five d letters give the short date and six the long date; t and tt give the short and
        // long time, all in a fixed English form.
        QTest::newRow("short and long date")
            << "ddddd|dddddd" << morning << "01/02/2024|Thursday, 1 February 2024";
        QTest::newRow("short and long time") << "t|tt" << afternoon << "13:05|13:05:09";
        // Letters that are not pattern fields are copied through.
        QTest::newRow("unknown letters stay") << "d-x-q" << morning << "1-x-q";
    }

    void formatDateTime()
    {
        QFETCH(QString, pattern);
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatDateTime(pattern, value), expected);
    }

    void formatDateAndTimeAlone()
    {
        // A date alone formats as midnight, a time alone fills only the time fields, and an
        // invalid date gives an empty string.
        QCOMPARE(FormatDateTime("dd/mm/yyyy hh:nn", QDate(2024, 7, 1)), QString("01/07/2024 00:00"));
        QCOMPARE(FormatDateTime("h:nn ampm", QTime(17, 0)), QString("5:00 PM"));
        QCOMPARE(FormatDateTime("dd/mm/yyyy", QDate()), QString());
    }

    void formatNumber_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        // The first section serves values that format as positive or zero, the second, with its
        // own sign, serves negatives; a comma in the whole-number part turns on thousands
        // grouping.
        const QString currency = "$,0.00;-$,0.00";
        QTest::newRow("currency") << currency << "1234.5"
                                  << "$1,234.50";
        QTest::newRow("currency negative") << currency << "-1234.5"
                                           << "-$1,234.50";
        QTest::newRow("currency zero") << currency << "0"
                                       << "$0.00";
        QTest::newRow("currency millions") << currency << "1234567.891"
                                           << "$1,234,567.89";
        // Rounding is half away from zero on the decimal text: 0.005 becomes 0.01, and 999.995
        // becomes 1000.00, which then gains a thousands separator.
        QTest::newRow("currency below a cent rounds away") << currency << "0.005"
                                                           << "$0.01";
        QTest::newRow("currency carries into thousands") << currency << "999.995"
                                                         << "$1,000.00";
        // -0.001 rounds to 0.00, so the positive section is used and no minus sign is printed.
        QTest::newRow("negative that rounds to zero") << currency << "-0.001"
                                                      << "$0.00";
        QTest::newRow("hundreds, no separator") << currency << "999"
                                                << "$999.00";
        // With only one section a negative value uses it, with the minus placed before the whole
        // output, $ included.
        QTest::newRow("one section, negative") << "$,0.00"
                                               << "-5"
                                               << "-$5.00";
        QTest::newRow("claim money zero") << "###0.00"
                                          << "0"
                                          << "0.00";
        QTest::newRow("claim money") << "###0.00"
                                     << "1234.5"
                                     << "1234.50";
        // Placeholders set a minimum width, not a maximum: extra whole digits are still printed.
        QTest::newRow("claim money beyond placeholders") << "###0.00"
                                                         << "1234567"
                                                         << "1234567.00";
        QTest::newRow("claim money negative") << "###0.00"
                                              << "-12.345"
                                              << "-12.35";
        QTest::newRow("latency") << "0.00"
                                 << "5.6"
                                 << "5.60";
        // 0.05 at one decimal rounds away from zero to 0.1.
        QTest::newRow("dose") << "0.0"
                              << "0.05"
                              << "0.1";
        QTest::newRow("whole number rounds") << "0"
                                             << "12345.5"
                                             << "12346";
        // # shows a digit only when it is significant, so zero with no 0 placeholder prints
        // nothing.
        QTest::newRow("optional digits only, zero") << "#"
                                                    << "0"
                                                    << "";
        QTest::newRow("optional decimals dropped") << "0.##"
                                                   << "1"
                                                   << "1";
        QTest::newRow("optional decimals shown") << "0.##"
                                                 << "1.256"
                                                 << "1.26";
        QTest::newRow("thousands without decimals") << "#,##0"
                                                    << "1234567"
                                                    << "1,234,567";
        QTest::newRow("leading zeros") << "00000"
                                       << "42"
                                       << "00042";
        // The third section is used for a value that rounds to zero; the negative section supplies
        // its own brackets, so no minus is added.
        QTest::newRow("three sections, negative") << "0.00;(0.00);\"nil\""
                                                  << "-3"
                                                  << "(3.00)";
        QTest::newRow("three sections, zero") << "0.00;(0.00);\"nil\""
                                              << "0"
                                              << "nil";
        // An empty negative section falls back to the first section, with a minus added.
        QTest::newRow("empty negative section uses the first") << "0.00;;\"nil\""
                                                               << "-3"
                                                               << "-3.00";
        // A semicolon inside quotes does not split sections.
        QTest::newRow("quoted semicolon") << "0 \"a;b\""
                                          << "7"
                                          << "7 a;b";
        QTest::newRow("response stamp") << "00000000"
                                        << "1234"
                                        << "00001234";
        QTest::newRow("response stamp beyond eight digits") << "00000000"
                                                            << "123456789"
                                                            << "123456789";
        QTest::newRow("dose rounds half away") << "0.0"
                                               << "85.25"
                                               << "85.3";
        QTest::newRow("footer sum, one section") << "$,0.00"
                                                 << "12345.6"
                                                 << "$12,345.60";
        QTest::newRow("thousands, zero") << "#,##0"
                                         << "0"
                                         << "0";
        QTest::newRow("thousands, negative") << "#,##0"
                                             << "-1234567.5"
                                             << "-1,234,568";
        QTest::newRow("invoice amount text") << "0.00"
                                             << "-12.5"
                                             << "-12.50";
        // Twenty-one whole digits do not fit in 64 bits, so rounding must work on the digits of
        // the text: .125 becomes .13.
        QTest::newRow("long exact decimal") << "0.00"
                                            << "123456789012345678901.125"
                                            << "123456789012345678901.13";
        // An empty pattern is the general form; an exact decimal keeps every digit.
        QTest::newRow("general") << ""
                                 << "1.5"
                                 << "1.5";
        QTest::newRow("general, trailing zeros dropped") << ""
                                                         << "-0.2500"
                                                         << "-0.25";
        QTest::newRow("general, whole") << ""
                                        << "1200.00"
                                        << "1200";
        // Negative zero in the general form prints as 0 without a sign.
        QTest::newRow("general, zero") << ""
                                       << "-0.000"
                                       << "0";
        QTest::newRow("general, long exact decimal") << ""
                                                     << "123456789012345678901.125"
                                                     << "123456789012345678901.125";
    }

    void formatNumber()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // FormatDecimalText reads the value from text, so no binary rounding enters.
        QCOMPARE(FormatDecimalText(pattern, value), expected);
    }

    void formatFloat_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // An empty pattern is the general form: 15 significant digits, an exponent only for very small or
        // very large values.
        QTest::newRow("general") << "" << 1.5 << "1.5";
        QTest::newRow("general, whole") << "" << 2.0 << "2";
        QTest::newRow("general, negative") << "" << -0.25 << "-0.25";
        QTest::newRow("general, zero") << "" << 0.0 << "0";
        QTest::newRow("general, negative zero") << "" << -0.0 << "0";
        QTest::newRow("general, no thousands separators") << "" << 1234567.5 << "1234567.5";
        // 0.1 + 0.2 is 0.30000000000000004 as a double; read at 15 significant digits it is 0.3.
        QTest::newRow("general, sum read at 15 digits") << "" << 0.1 + 0.2 << "0.3";
        QTest::newRow("general, a third") << "" << 1.0 / 3.0 << "0.333333333333333";
        QTest::newRow("general, 2.675") << "" << 2.675 << "2.675";
        QTest::newRow("general, 15 whole digits") << "" << 123456789012345.0 << "123456789012345";
        // Sixteen whole digits exceed 15 significant digits, so the value takes exponent form
        // rounded at the 15th digit: the trailing 456 becomes 46, with E15.
        QTest::newRow("general, 16 whole digits") << "" << 1234567890123456.0 << "1.23456789012346E15";
        // Rounding to 15 digits gives 1000000000000000, sixteen digits, so it too takes exponent
        // form and its trailing zeros vanish, leaving 1E15.
        QTest::newRow("general, rounding carries into a 16th digit") << "" << 999999999999999.9 << "1E15";
        QTest::newRow("general, large") << "" << 1e20 << "1E20";
        QTest::newRow("general, smallest without exponent") << "" << 0.00001 << "0.00001";
        // 1.5e-7 is small enough for a negative exponent, while 0.00001 above still prints in
        // full.
        QTest::newRow("general, small") << "" << -1.5e-7 << "-1.5E-7";
        QTest::newRow("pattern") << "0.00" << 1.5 << "1.50";
    }

    void formatFloat()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatFloat(pattern, value), expected);
    }

    // Names, separators and digits are English whatever the workstation's language, including languages
    // with other digits, other separators and other am/pm texts.
    void formatInEnglishUnderAnyLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
        QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt);
        QTest::newRow("Persian") << QLocale(QLocale::Persian, QLocale::Iran);
        QTest::newRow("Hindi") << QLocale(QLocale::Hindi, QLocale::India);
        QTest::newRow("Turkish") << QLocale(QLocale::Turkish, QLocale::Turkey);
        QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China);
    }

    void formatInEnglishUnderAnyLocale()
    {
        QFETCH(QLocale, locale);
        // The strings are built under the row's locale, then German is restored before any
        // QCOMPARE, since a failing QCOMPARE returns from the slot and would leave the locale
        // changed for later slots.
        QLocale::setDefault(locale);
        const QDateTime when(QDate(2024, 5, 1), QTime(13, 5, 9));
        const QString date = FormatDateTime("dddd d mmmm yyyy, ddd d mmm yy", when);
        const QString time = FormatDateTime("dd/mm/yyyy hh:nn AM/PM|h:nnampm|c", when);
        const QString money = FormatDecimalText("$,0.00;-$,0.00", "-1234567.891");
        // 98765.25 at one decimal rounds half away to 98765.3.
        const QString plain = FormatFloat("#,##0.0", 98765.25);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(date, QString("Wednesday 1 May 2024, Wed 1 May 24"));
        QCOMPARE(time, QString("01/05/2024 01:05 PM|1:05PM|01/05/2024 13:05:09"));
        QCOMPARE(money, QString("-$1,234,567.89"));
        QCOMPARE(plain, QString("98,765.3"));
    }

    void formatFromOtherTypes()
    {
        // A double rounds on its shortest decimal text, so 2.675 is not taken for 2.67499999...
        QCOMPARE(FormatFloat("0.00", 2.675), QString("2.68"));
        QCOMPARE(FormatFloat("$,0.00;-$,0.00", 36.75), QString("$36.75"));
        // 1e-20 at two decimals rounds to zero and prints unsigned.
        QCOMPARE(FormatFloat("0.00", 1e-20), QString("0.00"));
        QCOMPARE(FormatDecimal("###0.00", 1999, 2), QString("19.99"));
        // -5 at scale 3 is -0.005, which rounds away from zero to -0.01.
        QCOMPARE(FormatDecimal("###0.00", -5, 3), QString("-0.01"));
        // A negative scale multiplies: 12 at scale -2 is 12 × 100 = 1200.
        QCOMPARE(FormatDecimal("0", 12, -2), QString("1200"));
        // The smallest int64 has no positive counterpart in 64 bits, yet all 19 digits must come
        // out.
        QCOMPARE(FormatDecimal("0", std::numeric_limits<std::int64_t>::min(), 0),
                 QString("-9223372036854775808"));
        QCOMPARE(FormatFloat("$,0.00;-$,0.00", TMoney{-123456, 2}), QString("-$1,234.56"));
        // Text that is not a number gives an empty string.
        QCOMPARE(FormatDecimalText("0.00", "twelve"), QString());
    }

    void dateSerial_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<double>("serial");
        // A serial is days since 30 December 1899 plus the time of day as a fraction: 06:00 is
        // 0.25, and 1 January 1900 is two days on.
        QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        QTest::newRow("epoch, six in the morning") << QDateTime(QDate(1899, 12, 30), QTime(6, 0)) << 0.25;
        QTest::newRow("1 January 1900") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 2.0;
        QTest::newRow("noon 1 May 2024") << QDateTime(QDate(2024, 5, 1), QTime(12, 0)) << 45413.5;
        // Before the epoch the whole part picks the day and the fraction still adds time forward:
        // -1.25 is 29 December plus 6 hours, not 1.25 days back from the epoch.
        QTest::newRow("before the epoch: fraction counts forward")
            << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
        QTest::newRow("18:00") << QDateTime(QDate(2000, 1, 1), QTime(18, 0)) << 36526.75;
    }

    void dateSerial()
    {
        QFETCH(QDateTime, value);
        QFETCH(double, serial);
        QCOMPARE(DateTimeToSerial(value), serial);
        // Each row is checked both ways, so the two conversions must be exact inverses for these
        // values.
        QCOMPARE(SerialToDateTime(serial), value);
    }

    void dateSerialEdges()
    {
        QCOMPARE(DateToSerial(QDate(2024, 5, 1)), 45413.0);
        // A fraction a hair below the next day rounds to that day's midnight.
        QCOMPARE(SerialToDateTime(45413.9999999999), QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
        // -1.9999999999 rounds to -2, which is 28 December 1899 at midnight.
        QCOMPARE(SerialToDateTime(-1.9999999999), QDateTime(QDate(1899, 12, 28), QTime(0, 0)));
        // NaN and a serial far outside the date range give an invalid QDateTime instead of a date.
        QVERIFY(!SerialToDateTime(std::nan("")).isValid());
        QVERIFY(!SerialToDateTime(1e12).isValid());
        const QDateTime odd(QDate(2031, 3, 17), QTime(23, 59, 59, 999));
        // A time one millisecond before midnight must survive the round trip, so the serial keeps
        // the milliseconds.
        QCOMPARE(SerialToDateTime(DateTimeToSerial(odd)), odd);
    }

    // A serial has no zone: a reading that the local clock skips when daylight saving starts still comes
    // back, and prints, as stored.
    void dateSerialInDaylightSavingGap_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Sydney, 02:30 on the first Sunday of October")
            << QByteArray("Australia/Sydney") << QDate(2026, 10, 4) << QTime(2, 30) << "04/10/2026 02:30";
        // Midnight itself is skipped here, which a date alone must survive too.
        QTest::newRow("Santiago, midnight")
            << QByteArray("America/Santiago") << QDate(2024, 9, 8) << QTime(0, 0) << "08/09/2024 00:00";
    }

    void dateSerialInDaylightSavingGap()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        // Saves the previous TZ, or its absence, so the guard below can put back exactly what was
        // there.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        const QByteArray previousZone = qgetenv("TZ");
        qputenv("TZ", zone);
        ResetZone();
        // Made before the first check, so a failing QVERIFY2, which returns from the slot, still
        // restores the zone.
        const auto restore = qScopeGuard([&] {
            if (hadZone)
                qputenv("TZ", previousZone);
            else
                qunsetenv("TZ");
            ResetZone();
        });
        // A local QDateTime at this reading must be invalid; if it is valid, the zone data has no
        // gap there and the row would prove nothing.
        QVERIFY2(!QDateTime(date, time).isValid(), "the zone does not skip this reading (time zone data?)");

        // Built from a UTC value, which has no gap, so a serial exists for the skipped reading.
        const double serial = DateTimeToSerial(QDateTime(date, time, Qt::UTC));
        // SerialToDateTime must still return a valid value holding the stored date and time,
        // though local time has no such moment.
        const QDateTime value = SerialToDateTime(serial);
        QVERIFY(value.isValid());
        QCOMPARE(value.date(), date);
        QCOMPARE(value.time(), time);
        QCOMPARE(DateTimeToSerial(value), serial);
        QCOMPARE(FormatDateTime("dd/mm/yyyy hh:nn", value), expected);
        // c leaves the time out at midnight and otherwise adds seconds, hence :00.
        QCOMPARE(FormatDateTime("c", value), time == QTime(0, 0) ? expected.left(10) : expected + ":00");
        QCOMPARE(FormatDateTime("dd/mm/yyyy", date), expected.left(10));
    }
};

QTEST_GUILESS_MAIN(TestFormatPatterns)
#include "tst_FormatPatterns.moc"
