#include "tally/number_format.hpp"

#include "powers_of_ten.hpp"
#include "tally/extended.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace tally {
namespace {

// Correctly rounded powers of ten, 10^0 .. 10^39, as a double literal gives them.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19,
                                   1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29,
                                   1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39};

// trunc(e x log10 2) for the binary exponents e = -128 .. 127. No product
// lies within 0.004 of a whole number, so double arithmetic gives the same
// whole parts as 64-bit-significand arithmetic would.
constexpr auto kDecimalExponents = [] {
    std::array<std::int8_t, 256> n{};
    for (int e = -128; e < 128; ++e)
        n[e + 128] = static_cast<std::int8_t>(static_cast<int>(e * 0.30102999566398120));
    return n;
}();

// 5^0 .. 5^27, the powers of five below 2^64.
constexpr auto kPowersOfFive = [] {
    std::array<std::uint64_t, 28> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
    return p;
}();

// When |v| = n / 10^k for an integer n below 2^64, the digits of n are the
// exact expansion of v and need no rounding at all. Most figures the
// program shows are like that (1.5, 12.25, 1000, -0.125). Fills the first
// 18 digits, zero-padded, and returns false when v is not such a value.
bool shortExactDigits(double v, char out[18], int& exponent10) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int q = -1074;  // v = m * 2^q
    if (field != 0) {
        m |= std::uint64_t{1} << 52;
        q = field - 1075;
    }
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    q += zeros;
    std::uint64_t n = 0;
    int k = 0;
    if (q >= 0) {
        if (std::bit_width(m) + q > 64) return false;
        n = m << q;
    } else {
        // m / 2^k = m * 5^k / 10^k
        k = -q;
        if (k >= static_cast<int>(kPowersOfFive.size())) return false;
        const std::uint64_t five = kPowersOfFive[k];
        if (m > std::numeric_limits<std::uint64_t>::max() / five) return false;
        n = m * five;
    }
    char tmp[20];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, n);
    const int length = static_cast<int>(r.ptr - tmp);
    std::memset(out, '0', 18);
    std::memcpy(out, tmp, std::min(length, 18));
    exponent10 = length - 1 - k;
    return true;
}

// The first 18 significant digits of |v| (v finite, non-zero), truncated,
// and the decimal exponent of the first one.
void truncatedDigits18(double v, char out[18], int& exponent10) {
    if (shortExactDigits(v, out, exponent10)) return;
    // Twenty correctly rounded digits decide the first eighteen unless the
    // rounding carried into them, which can only leave "00" in digits 19-20.
    // The text is "d.ddd...e+x": digit k (from 1) stands at index k for k > 1.
    char buf[800];
    int precision = 19;
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
    if (buf[19] == '0' && buf[20] == '0') {
        // Possibly carried: take the exact expansion (no double has more
        // than 767 significant digits).
        precision = 780;
        res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
    }
    out[0] = buf[0];
    std::memcpy(out + 1, buf + 2, 17);
    const char* e = buf + 2 + precision;  // the "e"
    int x = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, x);
    exponent10 = x;
}

// Adds one to the last of `count` digits, carrying left; a carry out of the
// first digit turns the string into "100..." and raises the exponent.
void roundUp(char* digits, int count, int& exponent10) {
    for (int i = count - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits[0] = '1';
    ++exponent10;
}

constexpr auto kDigitPairs = [] {
    std::array<char, 200> d{};
    for (int i = 0; i < 100; ++i) {
        d[2 * i] = static_cast<char>('0' + i / 10);
        d[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return d;
}();

// Writes the digits of n > 0 so that they end just before `end`; returns
// where they begin.
char* writeDigitsBefore(char* end, std::uint64_t n) {
    for (; n >= 100; n /= 100) {
        end -= 2;
        std::memcpy(end, &kDigitPairs[2 * (n % 100)], 2);
    }
    if (n >= 10) {
        end -= 2;
        std::memcpy(end, &kDigitPairs[2 * n], 2);
    } else {
        *--end = static_cast<char>('0' + n);
    }
    return end;
}

// The general form with `precision` significant digits of ±digits ×
// 10^(x - precision + 1), where `digits` has exactly `precision` digits
// and x is the power of ten of the first one.
std::string writeGeneral(bool negative, std::uint64_t digits, int precision, int x) {
    int used = precision;  // trailing zeros go
    for (; digits % 10000 == 0; digits /= 10000) used -= 4;
    for (; digits % 10 == 0; digits /= 10) --used;
    char digitText[20];
    const char* d = writeDigitsBefore(digitText + sizeof digitText, digits);

    char out[32];
    char* p = out;
    if (negative) *p++ = '-';
    if (x < -4 || x >= precision) {
        *p++ = d[0];
        if (used > 1) {
            *p++ = '.';
            std::memcpy(p, d + 1, used - 1);
            p += used - 1;
        }
        // |x| is at most 324: always three digits.
        *p++ = 'e';
        *p++ = x < 0 ? '-' : '+';
        const int ax = x < 0 ? -x : x;
        *p++ = static_cast<char>('0' + ax / 100);
        std::memcpy(p, &kDigitPairs[2 * (ax % 100)], 2);
        p += 2;
    } else if (x < 0) {
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -x - 1; ++i) *p++ = '0';
        std::memcpy(p, d, used);
        p += used;
    } else if (used <= x + 1) {
        // A whole number; precision > x, so its x + 1 digits all exist.
        std::memcpy(p, d, used);
        p += used;
        std::memset(p, '0', x + 1 - used);
        p += x + 1 - used;
    } else {
        std::memcpy(p, d, x + 1);
        p += x + 1;
        *p++ = '.';
        std::memcpy(p, d + x + 1, used - x - 1);
        p += used - x - 1;
    }
    return std::string(out, p);
}

// The general conversion with `precision` significant digits, by the
// digit strings of roundedDigits: exact for every value, but slow.
std::string formatGeneral(double v, int precision) {
    if (v == 0) return "0";
    const DecimalDigits d = roundedDigits(v, precision);
    std::uint64_t digits = 0;
    for (int i = 0; i < precision; ++i)
        digits = digits * 10 + static_cast<unsigned>(d.digits[i] - '0');
    return writeGeneral(std::signbit(v), digits, precision, d.decimalExponent);
}

// --- The fast paths: the digits straight from the binary value, in integer
// arithmetic. The idea is that of Ryu printf (Ulf Adams, "Ryu revisited:
// printf floating point conversion", OOPSLA 2019): for a fixed number of
// digits, the significand times a precomputed power of ten, in a wide
// product, holds the wanted digits in its whole part and tells by its
// fraction how to round them. Here the product is cut to 64 fractional
// bits, which decides the rounding except within a hair of where it
// changes; there the exact routines above take over.

using detail::binaryExponent;
using detail::floorLog10OfPowerOfTwo;
using detail::PowerOfTen;
using detail::powerOfTen;
using Wide = unsigned __int128;

// |v| as m × 2^e with 2^52 <= m < 2^53, for a finite non-zero double.
void normalizedDouble(std::uint64_t bits, std::uint64_t& m, int& e) {
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    m = bits & ((std::uint64_t{1} << 52) - 1);
    if (field != 0) {
        m |= std::uint64_t{1} << 52;
        e = field - 1075;
    } else {
        const int shift = std::countl_zero(m) - 11;
        m <<= shift;
        e = -1074 - shift;
    }
}

// A scaled value: its whole part and 64 bits of its fraction, taken from a
// product that has `fractionBits` (64 to 127) bits below the point.
struct Scaled {
    std::uint64_t whole;
    std::uint64_t fraction;  // units of 2^-64

    Scaled(Wide product, int fractionBits)
        : whole(static_cast<std::uint64_t>(product >> fractionBits)),
          fraction(static_cast<std::uint64_t>(product >> (fractionBits - 64))) {}

    void timesTen() {
        const Wide t = ((Wide{whole} << 64) | fraction) * 10;
        whole = static_cast<std::uint64_t>(t >> 64);
        fraction = static_cast<std::uint64_t>(t);
    }
};

// The thirteen digits of a double by the two-step rule, or false when the
// value lies too close to where the rounding changes.
//
// With y = |v| × 10^(17 - x), x the power of ten of the first digit, the
// whole part of y holds the first eighteen digits; rounding at 17 digits by
// the 18th and then at 13 by the 14th gives floor((floor(y) + 50005) /
// 10^5), which is floor(u + 0.50005) for u = |v| × 10^(12 - x).
bool thirteenDigits(std::uint64_t m, int e, std::uint64_t& digits, int& x) {
    x = floorLog10OfPowerOfTwo(e + 52);  // 10^x <= |v| < 2^(e + 53) < 10^(x + 2)
    const int k = 11 - x;                // u = |v| × 10^k is in [10^11, 10^13)
    const PowerOfTen& p = powerOfTen(k);
    // m × significand has 181 bits; the low 64 are cut off.
    const Wide product = Wide{m} * p.high + ((Wide{m} * p.low) >> 64);
    Scaled u(product, -(e + binaryExponent(k) + 64));
    if (u.whole < 1'000'000'000'000)
        u.timesTen();
    else
        ++x;
    // The significand and the product are cut off, so `fraction` lies below
    // the exact one by less than 1.002 units before the times ten, and less
    // than 11 after it.
    constexpr std::uint64_t kThreshold =
        static_cast<std::uint64_t>((Wide{9999} << 64) / 20000) + 1;  // > 0.49995 × 2^64
    if (u.fraction >= kThreshold)
        ++u.whole;
    else if (u.fraction > kThreshold - 16)
        return false;
    if (u.whole == 10'000'000'000'000) {
        u.whole = 1'000'000'000'000;
        ++x;
    }
    digits = u.whole;
    return true;
}

// The six digits of a normal single as roundToSixDigits decides them
// (returns its result's digits), or false when the value lies within
// 2^-30 of a half at the sixth digit without being one.
//
// For a normal single, roundToSixDigits gives q × 10^(x - 5) to about 16
// digits, q = |v| × 10^(5 - x) rounded half up to a whole number; the
// six-digit text of that double is q. Its steps put a6 within 2^-32.5 of
// the exact |v| × 10^(5 - x) (p rounded to a double, 2^-53 relative; two
// 64-bit roundings; a6 rounded to a double, half a unit of 2^-33 at most),
// so they round the same way unless the exact value lies that close to a
// half. The singles that are exactly a half lie between 10^-5 and 10^16,
// where p is exact: their 64-bit steps err by less than 2^-43, a6 is the
// half itself, and it rounds up.
bool sixDigits(std::uint32_t bits, std::uint64_t& digits, int& x) {
    const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    const int e = static_cast<int>((bits >> 23) & 0xFF) - 150;  // |v| = m × 2^e
    x = floorLog10OfPowerOfTwo(e + 23);
    const int k = 4 - x;  // w = |v| × 10^k is in [10^4, 10^6)
    const PowerOfTen& p = powerOfTen(k);
    Scaled w(Wide{m} * p.high, -(e + binaryExponent(k) + 64));
    if (w.whole < 100'000)
        w.timesTen();
    else
        ++x;
    // The 64-bit significand errs by less than 2^-63 relative: less than
    // 2^-42 in w.
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    constexpr std::uint64_t kNear = std::uint64_t{1} << 34;  // 2^-30
    if (w.fraction - (kHalf - kNear) < 2 * kNear) {
        // Exactly a half when 2 |v| × 10^(5 - x) = m × 2^(e + 1) × 10^(5 - x)
        // is an odd whole number.
        const int five = 5 - x;
        const bool wholeInFives = five >= 0 || (five >= -10 && m % kPowersOfFive[-five] == 0);
        if (!wholeInFives || std::countr_zero(m) + e + 1 + five != 0) return false;
        ++w.whole;
    } else if (w.fraction >= kHalf) {
        ++w.whole;
    }
    if (w.whole == 1'000'000) {
        w.whole = 100'000;
        ++x;
    }
    digits = w.whole;
    return true;
}

}  // namespace

DecimalDigits roundedDigits(double value, int precision) {
    char d18[18];
    int exponent10 = 0;
    truncatedDigits18(std::fabs(value), d18, exponent10);

    DecimalDigits r{};
    char d17[17];
    std::memcpy(d17, d18, 17);
    if (d18[17] >= '5') roundUp(d17, 17, exponent10);

    std::memcpy(r.digits, d17, precision);
    const char next = precision < 17 ? d17[precision] : '0';
    if (next >= '5') roundUp(r.digits, precision, exponent10);
    r.count = precision;
    r.decimalExponent = exponent10;
    return r;
}

std::string formatNumber(std::int32_t value) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatNumber(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
    if (std::isnan(value)) {
        constexpr std::uint64_t kIndefinite = 0xFFF8000000000000ull;
        constexpr std::uint64_t kQuietBit = 0x0008000000000000ull;
        if (bits == kIndefinite) return "-1.#IND";
        const bool negative = bits >> 63;
        const bool quiet = bits & kQuietBit;
        if (negative) return quiet ? "-1.#QNAN" : "-1.#SNAN";
        return quiet ? "1.#QNAN" : "1.#SNAN";
    }
    if (value == 0) return "0";
    std::uint64_t m, digits;
    int e, x;
    normalizedDouble(bits, m, e);
    if (!thirteenDigits(m, e, digits, x)) return formatGeneral(value, 13);
    return writeGeneral(bits >> 63, digits, 13, x);
}

std::string formatNumber(float value) {
    if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
    if (std::isnan(value)) return "1.#QNAN";
    const auto bits = std::bit_cast<std::uint32_t>(value);
    std::uint64_t digits;
    int x;
    // Zero and subnormals (whose reduction keeps fewer digits) take the
    // steps of roundToSixDigits one by one.
    if ((bits & 0x7F800000) == 0 || !sixDigits(bits, digits, x))
        return formatGeneral(roundToSixDigits(value), 6);
    return writeGeneral(bits >> 31, digits, 6, x);
}

double roundToSixDigits(float x) {
    using X = Extended;
    const auto bits = std::bit_cast<std::uint32_t>(x);
    const auto field = static_cast<int>((bits >> 23) & 0xFF);
    const int e = static_cast<std::int8_t>(static_cast<std::uint8_t>(field - 127));
    int n = kDecimalExponents[e + 128];

    const int absN = n < 0 ? -n : n;  // at most 38
    double p = kPowersOfTen[absN];
    const X ax = abs(X(x));
    X a = n > 0 ? ax / X(p) : ax * X(p);

    if (a >= X(10)) {
        p = (X(p) * X(10)).toDouble();
        n += 1;
        a = a * X(10000);
    } else if (a >= X(1)) {
        a = a * X(100000);
    } else {
        p = (X(p) * X(10)).toDouble();
        n -= 1;
        a = a * X(1000000);
    }

    // a, rounded to a double, splits exactly into whole and fractional part
    // in double arithmetic.
    const double a6 = a.toDouble();
    double q = std::trunc(a6);
    if (a6 - q >= 0.5) q += 1;
    const X s = (x < 0 || std::isnan(x)) ? -X(p) : X(p);
    if (n > 0) return (X(q) * (s * X(0.00001))).toDouble();
    return (X(q) / (s * X(100000))).toDouble();
}

}  // namespace tally
