#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>

// An exact fixed-point number: an integer count of 10^-scale units. NUMERIC and DECIMAL columns,
// money above all, travel as this type from the database to the screen and back; never as double.
class TDecimal
{
public:
    static constexpr int MaxScale = 18;

    constexpr TDecimal() = default;
    // value in units of 10^-scale: TDecimal(1999, 2) is 19.99.
    TDecimal(std::int64_t units, int scale);
    static TDecimal FromInt(std::int64_t value) { return TDecimal(value, 0); }
    // Parses "-1234.56", "+0.5", ".5", "12"; no exponent, no grouping. Returns false on anything else
    // or on overflow of 18 significant digits.
    static bool TryParse(const QString& text, TDecimal& result);
    static TDecimal Parse(const QString& text); // throws std::invalid_argument

    std::int64_t Units() const { return m_units; }
    int Scale() const { return m_scale; }
    bool IsZero() const { return m_units == 0; }
    bool IsNegative() const { return m_units < 0; }

    // Same value at another scale; extra digits are rounded half away from zero.
    TDecimal Rescaled(int scale) const;
    TDecimal Rounded(int decimals) const { return Rescaled(decimals); }
    // Integer part and the digits after the point without rounding, for formatters.
    QString ToString() const; // "-0.01", "99999999999999.99", scale digits always shown

    TDecimal operator-() const;
    TDecimal operator+(const TDecimal& other) const;
    TDecimal operator-(const TDecimal& other) const;
    // Product at the sum of both scales (capped at MaxScale, rounding half away from zero).
    TDecimal operator*(const TDecimal& other) const;
    TDecimal& operator+=(const TDecimal& other) { return *this = *this + other; }
    TDecimal& operator-=(const TDecimal& other) { return *this = *this - other; }
    // Quotient rounded half away from zero to the given scale; throws std::domain_error on zero.
    TDecimal DividedBy(const TDecimal& divisor, int scale) const;

    bool operator==(const TDecimal& other) const;
    std::strong_ordering operator<=>(const TDecimal& other) const;

private:
    std::int64_t m_units = 0;
    int m_scale = 0;
};

Q_DECLARE_METATYPE(TDecimal)
