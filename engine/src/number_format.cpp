#include "tally/number_format.hpp"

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
constexpr double kPowersOfTen[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
    1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27,
    1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39};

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

char* writeExponent(char* p, int x) {
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    unsigned ax = x < 0 ? 0u - static_cast<unsigned>(x) : static_cast<unsigned>(x);
    char tmp[12];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, ax);
    for (long fill = 3 - (r.ptr - tmp); fill > 0; --fill) *p++ = '0';
    std::memcpy(p, tmp, r.ptr - tmp);
    return p + (r.ptr - tmp);
}

// The general conversion with `precision` significant digits.
std::string formatGeneral(double v, int precision) {
    if (v == 0) return "0";
    DecimalDigits d = roundedDigits(v, precision);
    int used = precision;
    while (used > 1 && d.digits[used - 1] == '0') --used;  // trailing zeros go

    char out[64];
    char* p = out;
    if (std::signbit(v)) *p++ = '-';
    const int x = d.decimalExponent;
    if (x < -4 || x >= precision) {
        *p++ = d.digits[0];
        if (used > 1) {
            *p++ = '.';
            std::memcpy(p, d.digits + 1, used - 1);
            p += used - 1;
        }
        p = writeExponent(p, x);
    } else if (x < 0) {
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -x - 1; ++i) *p++ = '0';
        std::memcpy(p, d.digits, used);
        p += used;
    } else {
        // x + 1 digits before the point; precision > x so they all exist.
        std::memcpy(p, d.digits, x + 1);
        p += x + 1;
        if (used > x + 1) {
            *p++ = '.';
            std::memcpy(p, d.digits + x + 1, used - x - 1);
            p += used - x - 1;
        }
    }
    return std::string(out, p);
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
    return formatGeneral(value, 13);
}

std::string formatNumber(float value) {
    if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
    if (std::isnan(value)) return "1.#QNAN";
    return formatGeneral(roundToSixDigits(value), 6);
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
