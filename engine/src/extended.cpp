/*
 * Software arithmetic on the extended format, which has a sign, a 15-bit exponent biased by 16383
 * and a 64-bit significand with an explicit top bit. Add, multiply and divide first settle NaN,
 * infinity and zero. They then unpack finite values to an exponent and a normalised significand,
 * work in 128 bits with a sticky bit, and round to nearest-even in roundAndPack. Conversions to
 * and from double and float go through narrow and fromBinary on raw bit patterns.
 */
#include "tally/extended.hpp"

#include <bit>
#include <utility>

namespace tally {
namespace {

constexpr int kBias = 16383;
constexpr std::uint16_t kTopExponent = 0x7FFF;  // infinities and NaNs
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

// The integer bit is ignored: any top-exponent value whose other significand bits are clear counts
// as infinite.
bool isInfinite(Extended x) { return x.exponent() == kTopExponent && (x.significand() << 1) == 0; }
bool isZero(Extended x) { return x.exponent() == 0 && x.significand() == 0; }

Extended zero(bool negative) { return Extended::fromBits(negative, 0, 0); }
Extended infinity(bool negative) { return Extended::fromBits(negative, kTopExponent, kIntegerBit); }
// What an invalid operation gives.
Extended indefinite() { return Extended::fromBits(true, kTopExponent, kIntegerBit | kQuietBit); }
Extended quiet(Extended x) {
    return Extended::fromBits(x.negative(), x.exponent(), x.significand() | kQuietBit);
}

// A NaN operand goes on quieted; of two NaNs a quiet one wins over a
// signalling one, then the larger significand, then the positive one.
Extended passNaN(Extended a, Extended b) {
    if (!b.isNaN()) return quiet(a);
    if (!a.isNaN()) return quiet(b);
    const bool aQuiet = (a.significand() & kQuietBit) != 0;
    const bool bQuiet = (b.significand() & kQuietBit) != 0;
    if (aQuiet != bQuiet) return quiet(aQuiet ? a : b);
    if (a.significand() != b.significand()) return quiet(a.significand() > b.significand() ? a : b);
    return quiet(a.negative() ? b : a);
}

// A finite non-zero value as sig x 2^(e - 63), the top bit of sig set.
struct Unpacked {
    bool negative;
    std::int32_t e;
    std::uint64_t sig;
};

Unpacked unpack(Extended x) {
    if (x.exponent() == 0) {  // subnormal
        // Subnormals share the smallest normal exponent, 1 - 16383, and normalising by s leading
        // zeros lowers it by s. Significand 1 gives s = 63, e = -16445, sig = 2^63.
        const int s = std::countl_zero(x.significand());
        return {x.negative(), 1 - kBias - s, x.significand() << s};
    }
    return {x.negative(), x.exponent() - kBias, x.significand()};
}

// Shifts hi:lo right by s bits; whatever falls out sets the lowest bit.
void shiftRightSticky(std::uint64_t& hi, std::uint64_t& lo, std::int32_t s) {
    if (s <= 0) return;
    if (s >= 128) {
        lo = (hi | lo) != 0;
        hi = 0;
    } else if (s >= 64) {
        // The s > 64 guard avoids a shift by 64, which C++ leaves undefined; at s = 64 all of lo
        // is lost and hi moves down whole.
        const bool sticky = lo != 0 || (s > 64 && (hi << (128 - s)) != 0);
        lo = (s == 64 ? hi : hi >> (s - 64)) | sticky;
        hi = 0;
    } else {
        const bool sticky = (lo << (64 - s)) != 0;
        lo = (lo >> s) | (hi << (64 - s)) | sticky;
        hi >>= s;
    }
}

// The value hi:lo x 2^(e - 127), the top bit of hi set, rounded to 64
// significant bits (fewer below the normal range), to nearest, ties to even.
Extended roundAndPack(bool negative, std::int32_t e, std::uint64_t hi, std::uint64_t lo) {
    std::int32_t field = e + kBias;
    if (field < 1) {
        // Subnormal: the scale of the smallest normal exponent.
        shiftRightSticky(hi, lo, 1 - field);
        field = 0;
    }
    // Ties go to even: lo = 2^63 exactly rounds hi up only when hi is odd.
    const bool half = (lo >> 63) != 0;
    if (half && ((lo << 1) != 0 || (hi & 1) != 0)) {
        // A carry out of all 64 bits means the significand reached 2^64, which is 2^63 at the next
        // exponent.
        if (++hi == 0) {
            hi = kIntegerBit;
            ++field;
        }
    }
    if (field == 0 && (hi & kIntegerBit) != 0) field = 1;  // rounded up to the smallest normal
    if (field >= kTopExponent) return infinity(negative);
    return Extended::fromBits(negative, static_cast<std::uint16_t>(field), hi);
}

Extended add(Extended a, Extended b, bool subtract) {
    if (a.isNaN() || b.isNaN()) return passNaN(a, b);
    // This is b's effective sign; subtraction flips it, so a - b runs as a + (-b) from here on.
    const bool bNegative = b.negative() != subtract;
    // Infinities of opposite effective sign give the indefinite NaN; otherwise an infinite a is
    // returned.
    if (isInfinite(a)) return isInfinite(b) && bNegative != a.negative() ? indefinite() : a;
    if (isInfinite(b)) return infinity(bNegative);
    // Two zeros give -0 only when both effective signs are negative: -0 - +0 is -0, and +0 - +0 is
    // +0.
    if (isZero(b)) return isZero(a) ? zero(a.negative() && bNegative) : a;
    if (isZero(a)) return subtract ? -b : b;

    Unpacked big = unpack(a), small = unpack(b);
    small.negative = bNegative;
    // Ordering by magnitude gives the result the larger operand's sign and keeps the subtraction
    // below from borrowing out of hi: 1 - 3 runs as -(3 - 1) = -2.
    if (big.e < small.e || (big.e == small.e && big.sig < small.sig)) std::swap(big, small);

    std::uint64_t hi = big.sig, lo = 0;
    std::uint64_t smallHi = small.sig, smallLo = 0;
    // Bits shifted out of the smaller operand survive only as a sticky bit, which is enough to
    // break rounding ties.
    shiftRightSticky(smallHi, smallLo, big.e - small.e);
    std::int32_t e = big.e;
    if (big.negative == small.negative) {
        lo = smallLo;
        hi += smallHi;
        if (hi < smallHi) {  // carried out of the top
            // The carried-out bit re-enters at the top, and the bit pushed out of lo is kept as
            // sticky.
            lo = (lo >> 1) | (hi << 63) | (lo & 1);
            hi = (hi >> 1) | kIntegerBit;
            ++e;
        }
    } else {
        lo = 0 - smallLo;
        hi -= smallHi + (smallLo != 0);
        if (hi == 0 && lo == 0) return zero(false);
        // With hi empty, lo moves up a whole word before the leading-zero shift.
        if (hi == 0) {
            hi = lo;
            lo = 0;
            e -= 64;
        }
        const int s = std::countl_zero(hi);
        if (s != 0) {
            hi = (hi << s) | (lo >> (64 - s));
            lo <<= s;
            e -= s;
        }
    }
    return roundAndPack(big.negative, e, hi, lo);
}

// The bits of x rounded to a binary format with `precision` significant
// bits and `exponentBits` exponent bits (double: 53 and 11, single: 24 and 8).
std::uint64_t narrow(Extended x, int precision, int exponentBits) {
    const int fractionBits = precision - 1;
    const std::int32_t maxExponent = (1 << (exponentBits - 1)) - 1;  // also the bias
    const std::int32_t minExponent = 1 - maxExponent;
    const std::uint64_t topField = (std::uint64_t{1} << exponentBits) - 1;
    const std::uint64_t sign = x.negative() ? std::uint64_t{1} << (fractionBits + exponentBits) : 0;
    const std::uint64_t inf = sign | topField << fractionBits;

    if (x.isNaN()) {
        // The payload keeps the top fraction bits that fit and gets the target format's quiet bit.
        const std::uint64_t payload = (x.significand() & ~kIntegerBit) >> (64 - precision);
        return inf | payload | std::uint64_t{1} << (fractionBits - 1);
    }
    if (isInfinite(x)) return inf;
    if (isZero(x)) return sign;

    const Unpacked u = unpack(x);
    if (u.e > maxExponent) return inf;
    // shift counts the low significand bits dropped: 11 for a normal double, plus one for each
    // step below the smallest normal exponent.
    std::int32_t shift = 64 - precision;
    if (u.e < minExponent) shift += minExponent - u.e;
    if (shift > 64) return sign;  // below half the smallest subnormal

    std::uint64_t m = 0, rest = u.sig, half = kIntegerBit;
    // At shift 64 no bit survives, so the whole significand decides: above half it gives the
    // smallest subnormal, and exactly half ties to zero.
    if (shift < 64) {
        m = u.sig >> shift;
        rest = u.sig & ((std::uint64_t{1} << shift) - 1);
        half = std::uint64_t{1} << (shift - 1);
    }
    if (rest > half || (rest == half && (m & 1) != 0)) ++m;
    // For a normal result, m carries the implicit bit into the exponent
    // field, and a rounding carry to 2^precision raises the exponent.
    const std::uint64_t bits =
        u.e >= minExponent ? (static_cast<std::uint64_t>(u.e + maxExponent - 1) << fractionBits) + m
                           : m;
    // Example: 1.0 has u.e = 0 and m = 2^52, so bits = (1022 << 52) + 2^52 = 1023 << 52, the
    // double 1.0; a field reaching all ones means overflow.
    if (bits >> fractionBits >= topField) return inf;
    return sign | bits;
}

Extended fromBinary(bool negative, std::uint64_t field, std::uint64_t fraction, int precision,
                    int exponentBits) {
    const int fractionBits = precision - 1;
    const std::int32_t bias = (1 << (exponentBits - 1)) - 1;
    // An all-ones field is infinity, or else a NaN that comes out quiet with its payload moved to
    // the top of the significand.
    if (field == (std::uint64_t{1} << exponentBits) - 1) {
        if (fraction == 0) return infinity(negative);
        return Extended::fromBits(negative, kTopExponent,
                                  kIntegerBit | kQuietBit | fraction << (64 - precision));
    }
    if (field == 0) {
        if (fraction == 0) return zero(negative);
        // A subnormal input becomes normal in the wider format. Example: the smallest double
        // subnormal, fraction 1, gives s = 63 and e = 0 - (1022 + 52) = -1074.
        const int s = std::countl_zero(fraction);
        const std::int32_t e = (63 - s) - (bias - 1 + fractionBits);
        return Extended::fromBits(negative, static_cast<std::uint16_t>(e + kBias), fraction << s);
    }
    const auto e = static_cast<std::int32_t>(field) - bias;
    return Extended::fromBits(negative, static_cast<std::uint16_t>(e + kBias),
                              kIntegerBit | fraction << (64 - precision));
}

}  // namespace

Extended Extended::fromDoubleSpecial(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return fromBinary(bits >> 63, (bits >> 52) & 0x7FF, bits & ((std::uint64_t{1} << 52) - 1), 53,
                      11);
}

Extended Extended::fromFloatSpecial(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return fromBinary(bits >> 31, (bits >> 23) & 0xFF, bits & ((std::uint32_t{1} << 23) - 1), 24,
                      8);
}

double Extended::toDoubleSpecial() const { return std::bit_cast<double>(narrow(*this, 53, 11)); }

float Extended::toFloat() const {
    return std::bit_cast<float>(static_cast<std::uint32_t>(narrow(*this, 24, 8)));
}

Extended operator+(Extended a, Extended b) { return add(a, b, false); }
Extended operator-(Extended a, Extended b) { return add(a, b, true); }

Extended Extended::multiplyGeneral(Extended a, Extended b) {
    if (a.isNaN() || b.isNaN()) return passNaN(a, b);
    const bool negative = a.negative() != b.negative();
    if (isInfinite(a) || isInfinite(b))
        return isZero(a) || isZero(b) ? indefinite() : infinity(negative);
    if (isZero(a) || isZero(b)) return zero(negative);

    const Unpacked ua = unpack(a), ub = unpack(b);
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128). With e = ea + eb +
    // 1, hi:lo × 2^(e - 127) equals the product when bit 127 is set, and one left shift fixes the
    // other case.
    detail::U128 p = detail::multiply(ua.sig, ub.sig);  // 2^126 <= p < 2^128
    std::int32_t e = ua.e + ub.e + 1;
    if ((p.hi & kIntegerBit) == 0) {
        p.hi = (p.hi << 1) | (p.lo >> 63);
        p.lo <<= 1;
        --e;
    }
    return roundAndPack(negative, e, p.hi, p.lo);
}

Extended Extended::divideGeneral(Extended a, Extended b) {
    if (a.isNaN() || b.isNaN()) return passNaN(a, b);
    const bool negative = a.negative() != b.negative();
    // inf/inf and 0/0 are invalid; x/0 gives infinity and x/inf gives zero.
    if (isInfinite(a)) return isInfinite(b) ? indefinite() : infinity(negative);
    if (isInfinite(b)) return zero(negative);
    if (isZero(b)) return isZero(a) ? indefinite() : infinity(negative);
    if (isZero(a)) return zero(negative);

    const Unpacked ua = unpack(a), ub = unpack(b);
    const detail::Quotient d = detail::divideSignificands(ua.sig, ub.sig);
    return roundAndPack(negative, ua.e - ub.e - d.scaledDown, d.q, d.tail);
}

Extended trunc(Extended x) {
    if (x.isNaN()) return quiet(x);
    // Infinities and zeros pass unchanged; subnormals and any |x| < 1 become a zero of x's sign.
    if (x.exponent() == kTopExponent || isZero(x)) return x;
    const std::int32_t e = x.exponent() - kBias;
    if (x.exponent() == 0 || e < 0) return zero(x.negative());
    if (e >= 63) return x;
    // Clears the 63 - e bits below the binary point: 2.5 has e = 1, keeps its top two bits and
    // gives 2.
    const std::uint64_t fraction = (std::uint64_t{1} << (63 - e)) - 1;
    return Extended::fromBits(x.negative(), x.exponent(), x.significand() & ~fraction);
}

Extended floor(Extended x) {
    const Extended t = trunc(x);
    // Only a negative value with a fraction steps down: -2.5 truncates to -2 and gives -3. A NaN
    // returns trunc's quieted NaN.
    return x.negative() && t != x && !x.isNaN() ? t - Extended(1) : t;
}

}  // namespace tally
