// Binary floating point with a 64-bit significand and a 15-bit exponent, in
// software: the intermediate precision of every figure the program computes.
//
// The layout and the results are those of the x87 extended format with
// rounding to nearest, ties to even, and every exception masked: each
// operation is correctly rounded to 64 significant bits, with gradual
// underflow and overflow to infinity; an invalid operation gives the "real
// indefinite" NaN (sign set, quiet, fraction 0), and a NaN operand is passed
// on quieted, the one with the larger significand when both are NaNs.
// Everything is integer arithmetic, so the results are the same with every
// compiler, on every processor and in every thread, whatever the
// floating-point unit's control word says.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

namespace tally {

namespace detail {

struct U128 {
    std::uint64_t hi, lo;
};

// The exact 128-bit product. With a compiler's 128-bit integers where it has
// them (one instruction on x86-64 and aarch64); in 32-bit halves otherwise.
// TALLY_PORTABLE_EXTENDED forces the halves, so that the tests see both.
inline U128 multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__) && !defined(TALLY_PORTABLE_EXTENDED)
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
    constexpr std::uint64_t kLow = 0xFFFFFFFF;
    const std::uint64_t a0 = a & kLow, a1 = a >> 32, b0 = b & kLow, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t mid = (p00 >> 32) + (p01 & kLow) + (p10 & kLow);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & kLow)};
#endif
}

// hi:lo / d for a d with its top bit set and hi < d, so that the quotient
// fits in 64 bits; the remainder goes to `remainder`. One instruction on
// x86-64; elsewhere schoolbook division in two 32-bit digits, each guessed
// from the divisor's top half and corrected at most twice.
inline std::uint64_t divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                            std::uint64_t& remainder) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(TALLY_PORTABLE_EXTENDED)
    std::uint64_t q;
    __asm__("divq %4" : "=a"(q), "=d"(remainder) : "a"(lo), "d"(hi), "r"(d) : "cc");
    return q;
#else
    constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
    const std::uint64_t d1 = d >> 32, d0 = d & (kDigit - 1);
    const std::uint64_t n1 = lo >> 32, n0 = lo & (kDigit - 1);

    std::uint64_t q1 = hi / d1, r = hi - q1 * d1;
    while (q1 >= kDigit || q1 * d0 > (r << 32) + n1) {
        --q1;
        r += d1;
        if (r >= kDigit) break;
    }
    const std::uint64_t middle = (hi << 32) + n1 - q1 * d;  // below d, so exact modulo 2^64

    std::uint64_t q0 = middle / d1;
    r = middle - q0 * d1;
    while (q0 >= kDigit || q0 * d0 > (r << 32) + n0) {
        --q0;
        r += d1;
        if (r >= kDigit) break;
    }
    remainder = (middle << 32) + n0 - q0 * d;
    return (q1 << 32) + q0;
#endif
}

// The quotient of two significands with their top bits set, scaled into
// [2^63, 2^64): `scaledDown` says that the scaling took one from the
// exponent. `tail` holds what the remainder adds below the last bit, as the
// rounding reads it: nothing, less than half, exactly half, more than half.
struct Quotient {
    std::uint64_t q, tail;
    bool scaledDown;
};

inline Quotient divideSignificands(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    const bool scaledDown = a < b;
    std::uint64_t r = 0;
    const std::uint64_t q = scaledDown ? divide(a, 0, b, r) : divide(a >> 1, a << 63, b, r);
    const std::uint64_t rest = b - r;
    const std::uint64_t tail = r == 0 ? 0 : r > rest ? kTop | 1 : r == rest ? kTop : 1;
    return {q, tail, scaledDown};
}

}  // namespace detail

class Extended {
public:
    // +0.
    constexpr Extended() = default;

    // Exact conversions.
    explicit Extended(std::int32_t value) : Extended(static_cast<std::int64_t>(value)) {}
    explicit Extended(std::int64_t value) {
        if (value == 0) return;
        const std::uint64_t magnitude =
            value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        const int s = std::countl_zero(magnitude);
        signExponent_ = static_cast<std::uint16_t>((value < 0 ? 0x8000 : 0) | (63 - s + kBias));
        significand_ = magnitude << s;
    }
    explicit Extended(float value) {  // a signalling NaN arrives quieted
        const auto bits = std::bit_cast<std::uint32_t>(value);
        const std::uint32_t field = (bits >> 23) & 0xFF;
        if (field - 1 < 0xFE) {  // normal
            signExponent_ = static_cast<std::uint16_t>((bits >> 31) << 15 | (field + kBias - 127));
            significand_ = kIntegerBit | static_cast<std::uint64_t>(bits) << 40;
        } else {
            *this = fromFloatSpecial(value);
        }
    }
    explicit Extended(double value) {  // a signalling NaN arrives quieted
        const auto bits = std::bit_cast<std::uint64_t>(value);
        const auto field = static_cast<std::uint32_t>(bits >> 52) & 0x7FF;
        if (field - 1 < 0x7FE) {  // normal
            signExponent_ = static_cast<std::uint16_t>((bits >> 63) << 15 | (field + kBias - 1023));
            significand_ = kIntegerBit | bits << 11;
        } else {
            *this = fromDoubleSpecial(value);
        }
    }

    // The value with this sign, biased exponent (0 to 0x7FFF, bias 16383)
    // and significand (with its explicit integer bit), as x87 stores it.
    static constexpr Extended fromBits(bool negative, std::uint16_t exponent,
                                       std::uint64_t significand) {
        Extended x;
        x.signExponent_ = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent & 0x7FFF));
        x.significand_ = significand;
        return x;
    }

    bool negative() const { return (signExponent_ & 0x8000) != 0; }
    std::uint16_t exponent() const { return signExponent_ & 0x7FFF; }
    std::uint64_t significand() const { return significand_; }
    bool isNaN() const { return exponent() == 0x7FFF && (significand_ << 1) != 0; }

    // Correctly rounded, subnormals and overflow included. A NaN keeps its
    // sign and the top of its payload, and comes out quiet.
    double toDouble() const {
        const int e = exponent() - kBias;
        if (e >= -1022 && e <= 1023) {  // a normal double, or an overflow to infinity
            std::uint64_t m = significand_ >> 11;
            const std::uint64_t rest = significand_ & 0x7FF;
            if (rest > 0x400 || (rest == 0x400 && (m & 1) != 0)) ++m;
            // m carries the implicit bit, and a rounding carry, into the exponent.
            const std::uint64_t bits = (static_cast<std::uint64_t>(e + 1022) << 52) + m;
            return std::bit_cast<double>(bits | static_cast<std::uint64_t>(negative()) << 63);
        }
        return toDoubleSpecial();
    }
    float toFloat() const;

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator-(Extended a, Extended b);
    friend Extended operator*(Extended a, Extended b) {
        const std::uint32_t ea = a.exponent(), eb = b.exponent();
        if (ea - 1 < 0x7FFE && eb - 1 < 0x7FFE) {  // both normal
            detail::U128 p = detail::multiply(a.significand_, b.significand_);
            auto field = static_cast<std::int32_t>(ea + eb) - kBias + 1;
            if ((p.hi & kIntegerBit) == 0) {
                p.hi = p.hi << 1 | p.lo >> 63;
                p.lo <<= 1;
                --field;
            }
            if (field >= 1 && field < 0x7FFE)
                return roundNormal(a.negative() != b.negative(), field, p.hi, p.lo);
        }
        return multiplyGeneral(a, b);
    }
    friend Extended operator/(Extended a, Extended b) {
        const std::uint32_t ea = a.exponent(), eb = b.exponent();
        if (ea - 1 < 0x7FFE && eb - 1 < 0x7FFE) {  // both normal
            const detail::Quotient d = detail::divideSignificands(a.significand_, b.significand_);
            const auto field = static_cast<std::int32_t>(ea) - static_cast<std::int32_t>(eb) +
                               kBias - d.scaledDown;
            if (field >= 1 && field < 0x7FFE)
                return roundNormal(a.negative() != b.negative(), field, d.q, d.tail);
        }
        return divideGeneral(a, b);
    }
    friend Extended operator-(Extended a) {
        a.signExponent_ ^= 0x8000;
        return a;
    }

    // IEEE comparison: a NaN is unordered, and -0 equals +0.
    friend std::partial_ordering operator<=>(Extended a, Extended b) {
        if (a.isNaN() || b.isNaN()) return std::partial_ordering::unordered;
        if ((a.significand_ | b.significand_) == 0) return std::partial_ordering::equivalent;
        if (a.negative() != b.negative())
            return a.negative() ? std::partial_ordering::less : std::partial_ordering::greater;
        // Same sign: the encodings order the magnitudes, subnormals included.
        auto magnitude = a.exponent() <=> b.exponent();
        if (magnitude == 0) magnitude = a.significand_ <=> b.significand_;
        return a.negative() ? 0 <=> magnitude : magnitude <=> 0;
    }
    friend bool operator==(Extended a, Extended b) { return (a <=> b) == 0; }

    static constexpr int kBias = 16383;
    static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

private:
    // hi rounded by the bits in lo, to nearest, ties to even, for a result
    // known to stay normal below the top exponent.
    static Extended roundNormal(bool negative, std::int32_t field, std::uint64_t hi,
                                std::uint64_t lo) {
        if ((lo >> 63) != 0 && ((lo << 1) != 0 || (hi & 1) != 0) && ++hi == 0) {
            hi = kIntegerBit;
            ++field;
        }
        return fromBits(negative, static_cast<std::uint16_t>(field), hi);
    }
    static Extended fromDoubleSpecial(double value);
    static Extended fromFloatSpecial(float value);
    double toDoubleSpecial() const;
    static Extended multiplyGeneral(Extended a, Extended b);
    static Extended divideGeneral(Extended a, Extended b);

    std::uint16_t signExponent_ = 0;
    std::uint64_t significand_ = 0;
};

// Exact: toward zero, and the largest whole number not above the value.
Extended trunc(Extended x);
Extended floor(Extended x);
inline Extended abs(Extended x) { return x.negative() ? -x : x; }

}  // namespace tally
