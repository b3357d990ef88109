#pragma once

#include "platform/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <concepts>
#include <cstdint>

// Date, time and number format patterns as the Windows build wrote them ("d mmmm, yyyy", "h:nn ampm",
// "$,0.00;-$,0.00", "###0.00"), so that letters, files for outside systems and screens read the same.
// Specifiers are matched without regard to case; "m" right after an hour specifier means minutes;
// text in single or double quotes is copied as it stands.

QString FormatDateTime(const QString& pattern, const QDateTime& value,
                       const TFormatSettings& settings = TFormatSettings::English());
QString FormatDateTime(const QString& pattern, QDate value,
                       const TFormatSettings& settings = TFormatSettings::English());
QString FormatDateTime(const QString& pattern, QTime value,
                       const TFormatSettings& settings = TFormatSettings::English());

// Number patterns: up to three sections (positive; negative; zero), "0" and "#" digit placeholders, "."
// for the decimal point, "," anywhere for thousands separators, quoted literals. Rounding is half away
// from zero on the decimal digits. The exponent forms ("E+") are not supported and print as written.
// An empty pattern gives the general form: "1.5", "-0.25", "1E20"; a double keeps 15 significant digits,
// an exact decimal all of its digits.
QString FormatFloat(const QString& pattern, double value,
                    const TFormatSettings& settings = TFormatSettings::English());
// An exact decimal given as text ("-1234.5", "0.005"); returns an empty string for text that is no number.
QString FormatDecimalText(const QString& pattern, const QString& decimalText,
                          const TFormatSettings& settings = TFormatSettings::English());
// An exact decimal given as units of 10^-scale: (123450, 2) is 1234.50.
QString FormatDecimal(const QString& pattern, std::int64_t units, int scale,
                      const TFormatSettings& settings = TFormatSettings::English());

// Any exact decimal type that tells its units and scale (the database layer's money type is one).
template<class TExactDecimal>
requires requires(const TExactDecimal& d)
{
    {
        d.Units()
        } -> std::convertible_to<std::int64_t>;
    {
        d.Scale()
        } -> std::convertible_to<int>;
}
QString FormatFloat(const QString& pattern, const TExactDecimal& value,
                    const TFormatSettings& settings = TFormatSettings::English())
{
    return FormatDecimal(pattern, value.Units(), value.Scale(), settings);
}
