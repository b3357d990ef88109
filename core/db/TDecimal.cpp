/*
 * Implements exact decimal arithmetic on 64-bit unit counts. Results go through 128-bit
 * intermediates, are rounded half away from zero by DivRound and are narrowed back with a range
 * check, so a result out of range throws std::overflow_error instead of wrapping. Scales are
 * aligned through the Pow10 table, whose 19 entries cover every gap between 0 and MaxScale.
 */
#include "core/db/TDecimal.h"

#include <stdexcept>

namespace {

constexpr std::int64_t Pow10[] = {1LL,
                                  10LL,
                                  100LL,
                                  1000LL,
                                  10000LL,
                                  100000LL,
                                  1000000LL,
                                  10000000LL,
                                  100000000LL,
                                  1000000000LL,
                                  10000000000LL,
                                  100000000000LL,
                                  1000000000000LL,
                                  10000000000000LL,
                                  100000000000000LL,
                                  1000000000000000LL,
                                  10000000000000000LL,
                                  100000000000000000LL,
                                  1000000000000000000LL};

[[noreturn]] void Overflow()
{
    throw std::overflow_error("Decimal value out of range");
}

std::int64_t CheckedMul(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        Overflow();
    return r;
}

std::int64_t CheckedAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        Overflow();
    return r;
}

// Divides, rounding half away from zero.
__int128 DivRound(__int128 value, __int128 divisor)
{
    // Truncating division, then one step away from zero when twice the remainder reaches the
    // divisor: DivRound(-15, 10) gives q -1 and r 5, and since 10 >= 10 it moves to -2.
    __int128 q = value / divisor;
    __int128 r = value % divisor;
    if (r < 0)
        r = -r;
    const __int128 d = divisor < 0 ? -divisor : divisor;
    if (r * 2 >= d)
        q += ((value < 0) != (divisor < 0)) ? -1 : 1;
    return q;
}

std::int64_t Narrow(__int128 v)
{
    if (v > INT64_MAX || v < INT64_MIN)
        Overflow();
    return std::int64_t(v);
}

} // namespace

TDecimal::TDecimal(std::int64_t units, int scale) : m_units(units), m_scale(scale)
{
    if (scale < 0 || scale > MaxScale)
        throw std::invalid_argument("Decimal scale out of range");
}

// Trims, takes one optional sign, then accumulates ASCII digits with at most one point, each digit
// after the point raising the scale.
bool TDecimal::TryParse(const QString& input, TDecimal& result)
{
    const QString text = input.trimmed();
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    __int128 units = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > 127)
            return false;
        units = units * 10 + (c.unicode() - '0');
        // Leading zeros before the point are not counted as significant: "007.50" ends with units
        // 750, scale 2 and digits 3.
        if (units != 0 || point)
            ++digits;
        if (point)
            ++scale;
        if (digits > 19 || scale > MaxScale)
            return false;
    }
    // Rejects input with no digit at all, such as "-" or ".".
    bool anyDigit = false;
    for (QChar c : text)
        anyDigit = anyDigit || c.isDigit();
    if (!anyDigit)
        return false;
    if (negative)
        units = -units;
    // Nineteen digits fit in __int128 but may still exceed int64, so the range is checked after
    // the sign is applied.
    if (units > INT64_MAX || units < INT64_MIN)
        return false;
    result = TDecimal(std::int64_t(units), scale);
    return true;
}

TDecimal TDecimal::Parse(const QString& text)
{
    TDecimal result;
    if (!TryParse(text, result))
        throw std::invalid_argument(("Not a decimal number: " + text).toStdString());
    return result;
}

TDecimal TDecimal::Rescaled(int scale) const
{
    if (scale < 0 || scale > MaxScale)
        throw std::invalid_argument("Decimal scale out of range");
    if (scale == m_scale)
        return *this;
    // Raising the scale multiplies and can overflow; lowering it rounds: 19.99 as (1999, 2) at
    // scale 1 becomes 200, that is 20.0.
    if (scale > m_scale)
        return TDecimal(CheckedMul(m_units, Pow10[scale - m_scale]), scale);
    return TDecimal(Narrow(DivRound(m_units, Pow10[m_scale - scale])), scale);
}

QString TDecimal::ToString() const
{
    const bool negative = m_units < 0;
    // Work on the magnitude as unsigned so that INT64_MIN prints too.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(m_units) : static_cast<unsigned long long>(m_units);
    QString digits = QString::number(magnitude);
    if (m_scale > 0) {
        // Pads so that at least one digit precedes the point: units 5 at scale 2 become "005" and
        // then "0.05".
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - m_scale, u'.');
    }
    return negative ? u'-' + digits : digits;
}

TDecimal TDecimal::operator-() const
{
    if (m_units == INT64_MIN)
        Overflow();
    return TDecimal(-m_units, m_scale);
}

TDecimal TDecimal::operator+(const TDecimal& other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    // Both operands are brought to the larger scale first, so 1.5 + 0.25 adds 150 and 25 at scale
    // 2.
    return TDecimal(CheckedAdd(Rescaled(scale).m_units, other.Rescaled(scale).m_units), scale);
}

TDecimal TDecimal::operator-(const TDecimal& other) const
{
    return *this + (-other);
}

TDecimal TDecimal::operator*(const TDecimal& other) const
{
    __int128 product = __int128(m_units) * other.m_units;
    int scale = m_scale + other.m_scale;
    // Beyond MaxScale the extra digits are rounded away rather than rejected.
    if (scale > MaxScale) {
        product = DivRound(product, Pow10[scale - MaxScale]);
        scale = MaxScale;
    }
    return TDecimal(Narrow(product), scale);
}

TDecimal TDecimal::DividedBy(const TDecimal& divisor, int scale) const
{
    if (divisor.m_units == 0)
        throw std::domain_error("Division by zero");
    if (scale < 0 || scale > MaxScale)
        throw std::invalid_argument("Decimal scale out of range");
    // this/divisor = (u1 / 10^s1) / (u2 / 10^s2); result units = that * 10^scale.
    int exponent = scale + divisor.m_scale - m_scale;
    // Example: 10.00 / 3 at scale 2 gives exponent 2 + 0 - 2 = 0, and DivRound(1000, 3) is 333,
    // that is 3.33.
    __int128 numerator = m_units;
    __int128 denominator = divisor.m_units;
    while (exponent > 0) {
        numerator *= 10;
        --exponent;
        // The numerator is kept below 2^120 so that the next multiplication by 10 cannot leave
        // __int128.
        if (numerator > (__int128(1) << 120) || numerator < -(__int128(1) << 120))
            Overflow();
    }
    while (exponent < 0) {
        denominator *= 10;
        ++exponent;
    }
    return TDecimal(Narrow(DivRound(numerator, denominator)), scale);
}

bool TDecimal::operator==(const TDecimal& other) const
{
    return (*this <=> other) == std::strong_ordering::equal;
}

std::strong_ordering TDecimal::operator<=>(const TDecimal& other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    // An int64 times at most 10^18 fits in __int128, so the comparison is exact and 1.50 equals
    // 1.5.
    const __int128 a = __int128(m_units) * Pow10[scale - m_scale];
    const __int128 b = __int128(other.m_units) * Pow10[scale - other.m_scale];
    return a <=> b;
}
