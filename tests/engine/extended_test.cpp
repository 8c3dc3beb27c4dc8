// The software extended type on its own: rounding at 64 bits, narrowing to
// double and single, the edges of every range, NaNs. These run on every
// platform; extended_hardware_test.cpp checks the same type against the x87
// unit on millions of operands where there is one.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tally/extended.hpp"

namespace {

using tally::Extended;
using X = Extended;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr int kBias = 16383;

// 2^e exactly, for any e in the extended range.
X power2(int e) {
    if (e >= 1 - kBias) return X::fromBits(false, static_cast<std::uint16_t>(e + kBias), kTop);
    return X::fromBits(false, 0, kTop >> (1 - kBias - e));  // subnormal
}

std::uint64_t bitsOf(double d) { return std::bit_cast<std::uint64_t>(d); }
std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

void expectSame(X got, X want, const char* what) {
    EXPECT_EQ(got.negative(), want.negative()) << what;
    EXPECT_EQ(got.exponent(), want.exponent()) << what;
    EXPECT_EQ(got.significand(), want.significand()) << what;
}

TEST(Extended, ConvertsExactly) {
    expectSame(X(std::int32_t{-1}), X::fromBits(true, kBias, kTop), "-1");
    expectSame(X(std::numeric_limits<std::int64_t>::min()), X::fromBits(true, kBias + 63, kTop),
               "-2^63");
    expectSame(X(std::numeric_limits<std::int64_t>::max()),
               X::fromBits(false, kBias + 62, ~std::uint64_t{1}), "2^63 - 1");
    expectSame(X(std::int64_t{0}), X(), "0");
    expectSame(X(-0.0), X::fromBits(true, 0, 0), "-0");
    // The smallest subnormals become normal extended values.
    expectSame(X(std::numeric_limits<double>::denorm_min()), power2(-1074), "double denorm_min");
    expectSame(X(std::numeric_limits<float>::denorm_min()), power2(-149), "float denorm_min");
    expectSame(X(0.1f), X(static_cast<double>(0.1f)), "0.1f through double");
    // Every finite double and single comes back unchanged.
    for (const double d : {0.1, -1e300, DBL_MAX, DBL_MIN, DBL_MIN / 3, 5e-324, 1.0 / 3})
        EXPECT_EQ(bitsOf(X(d).toDouble()), bitsOf(d)) << d;
    for (const float f : {0.1f, -3e38f, FLT_MAX, FLT_MIN, FLT_MIN / 3, 1e-45f})
        EXPECT_EQ(bitsOf(X(f).toFloat()), bitsOf(f)) << f;
}

TEST(Extended, RoundsTiesToEvenAtSixtyFourBits) {
    const X one(1), ulp = power2(-63), half = power2(-64);
    EXPECT_EQ(one + half, one);                      // 1 is even: stays
    EXPECT_EQ((one + ulp) + half, one + ulp + ulp);  // odd: goes up
    EXPECT_EQ(one - power2(-65), one);               // below: a quarter ulp of 1 - 2^-64
    EXPECT_EQ(one - power2(-64), X::fromBits(false, kBias - 1, ~std::uint64_t{0}));
    // (2^64 - 1) squared needs 128 bits; rounded, it is 2^128 - 2^65.
    const X big = X::fromBits(false, kBias + 63, ~std::uint64_t{0});
    expectSame(big * big, X::fromBits(false, kBias + 127, ~std::uint64_t{0} - 1), "(2^64-1)^2");
    // 1/3 and 2/3: a remainder above and below half.
    expectSame(one / X(3), X::fromBits(false, kBias - 2, 0xAAAAAAAAAAAAAAABull), "1/3");
    expectSame(X(2) / X(3), X::fromBits(false, kBias - 1, 0xAAAAAAAAAAAAAAABull), "2/3");
    expectSame(X(1) / X(7), X::fromBits(false, kBias - 3, 0x9249249249249249ull), "1/7");
}

TEST(Extended, CancelsExactly) {
    const X a = X::fromBits(false, kBias, kTop | 0x123456789ull);
    const X b = X::fromBits(false, kBias, kTop | 0x123456788ull);
    EXPECT_EQ(a - b, power2(-63));
    expectSame(a - a, X(), "x - x is +0");
    expectSame(-a + a, X(), "-x + x is +0");
    expectSame(X(-0.0) + X(-0.0), X(-0.0), "-0 + -0");
    // Far apart, the smaller one only decides the rounding, by bits that
    // fall off the end: just over half an ulp either way.
    const X overHalfBelow = X::fromBits(false, kBias - 65, kTop | 1);  // 2^-65 (1 + 2^-63)
    const X overHalfAbove = X::fromBits(false, kBias - 64, kTop | 1);  // 2^-64 (1 + 2^-63)
    EXPECT_EQ(X(1) - overHalfBelow, X(1) - power2(-64));
    EXPECT_EQ(X(1) + overHalfAbove, X(1) + power2(-63));
    EXPECT_EQ(X(1) - power2(-200), X(1));
    EXPECT_EQ(X(1) + power2(-200), X(1));
}

struct NarrowCase {
    const char* what;
    X value;
    double asDouble;
    float asSingle;
};

TEST(Extended, NarrowsCorrectlyRounded) {
    const double dmin = std::numeric_limits<double>::denorm_min();
    const float fmin = std::numeric_limits<float>::denorm_min();
    const double inf = std::numeric_limits<double>::infinity();
    const NarrowCase cases[] = {
        // Half an ulp of a double above 1: tie, even stays; just above goes up.
        {"1 + 2^-53", X(1) + power2(-53), 1.0, 1.0f},
        {"1 + 2^-53 + 2^-63", X(1) + power2(-53) + power2(-63), 1 + 0x1p-52, 1.0f},
        {"1 + 3 x 2^-53", X(1) + power2(-52) + power2(-53), 1 + 0x1p-51, 1.0f},
        {"1 + 2^-24", X(1) + power2(-24), 1 + 0x1p-24, 1.0f},
        {"1 + 3 x 2^-24", X(1) + power2(-23) + power2(-24), 1 + 0x1.8p-23, 1 + 0x1p-22f},
        // Subnormal results: ties at the last place, and below half of it.
        {"2^-1075", power2(-1075), 0.0, 0.0f},
        {"3 x 2^-1075", X(3) * power2(-1075), 2 * dmin, 0.0f},
        {"2^-1075 + 2^-1100", power2(-1075) + power2(-1100), dmin, 0.0f},
        {"2^-1076", power2(-1076), 0.0, 0.0f},
        {"2^-150", power2(-150), 0x1p-150, 0.0f},
        {"3 x 2^-150", X(3) * power2(-150), 3 * 0x1p-150, 2 * fmin},
        {"2^-126 - 2^-150", power2(-126) - power2(-150), 0x1p-126 - 0x1p-150, FLT_MIN},
        {"2^-1022 - 2^-1075", power2(-1022) - power2(-1075), DBL_MIN, 0.0f},
        // Overflow: the largest finite values and the tie above them.
        {"DBL_MAX + half ulp", X(DBL_MAX) + power2(970), inf,
         std::numeric_limits<float>::infinity()},
        {"DBL_MAX + a bit less", X(DBL_MAX) + power2(969), DBL_MAX,
         std::numeric_limits<float>::infinity()},
        {"FLT_MAX + half ulp", X(FLT_MAX) + power2(103), static_cast<double>(FLT_MAX) + 0x1p103,
         std::numeric_limits<float>::infinity()},
        {"FLT_MAX + a bit less", X(FLT_MAX) + power2(102), static_cast<double>(FLT_MAX) + 0x1p102,
         FLT_MAX},
        {"DBL_MAX squared", X(DBL_MAX) * X(DBL_MAX), inf, std::numeric_limits<float>::infinity()},
        {"-DBL_MAX x 2", X(-DBL_MAX) * X(2), -inf, -std::numeric_limits<float>::infinity()},
        {"-2^-2000", -power2(-2000), -0.0, -0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bitsOf(c.value.toDouble()), bitsOf(c.asDouble)) << c.what;
        EXPECT_EQ(bitsOf(c.value.toFloat()), bitsOf(c.asSingle)) << c.what;
    }
}

TEST(Extended, KeepsTheExtendedRange) {
    // Beyond the range of a double, but not of the extended format.
    EXPECT_GT(X(DBL_MAX) * X(DBL_MAX), X(DBL_MAX));
    EXPECT_EQ((X(DBL_MAX) * X(DBL_MAX)) / X(DBL_MAX), X(DBL_MAX));
    EXPECT_EQ((X(5e-324) * X(5e-324)) / X(5e-324), X(5e-324));
    // The largest finite extended value, doubled, overflows.
    const X largest = X::fromBits(false, 0x7FFE, ~std::uint64_t{0});
    expectSame(largest + largest, X::fromBits(false, 0x7FFF, kTop), "overflow to infinity");
    // Gradual underflow of the extended format itself: subnormals, and a tie to zero.
    const X smallest = X::fromBits(false, 0, 1);  // 2^-16445
    expectSame(power2(-16382) / X(4), X::fromBits(false, 0, kTop >> 2), "extended subnormal");
    expectSame(smallest / X(2), X(), "half the smallest rounds to even 0");
    expectSame((smallest * X(3)) / X(2), X::fromBits(false, 0, 2), "one and a half rounds to 2");
    expectSame(X::fromBits(false, 0, kTop - 1) + smallest, X::fromBits(false, 1, kTop),
               "subnormal sum reaching the normal range");
}

TEST(Extended, InvalidOperationsGiveTheIndefiniteNaN) {
    const X zero, inf(std::numeric_limits<double>::infinity());
    const X invalid[] = {zero / zero, inf - inf, -inf + inf, zero * inf, inf / inf};
    for (const X& x : invalid) {
        EXPECT_TRUE(x.isNaN());
        EXPECT_EQ(bitsOf(x.toDouble()), 0xFFF8000000000000ull);  // shows "-1.#IND"
    }
    expectSame(X(1) / zero, inf, "1 / 0");
    expectSame(X(-1) / zero, -inf, "-1 / 0");
    expectSame(inf + inf, inf, "inf + inf");
    expectSame(X(1) / inf, zero, "1 / inf");
}

TEST(Extended, PassesNaNsOn) {
    const double quietPayload = std::bit_cast<double>(0x7FF8000000000123ull);
    const double signalling = std::bit_cast<double>(0x7FF0000000000456ull);
    const double negativeQuiet = std::bit_cast<double>(0xFFF8000000000789ull);
    // Loading quiets a signalling NaN; arithmetic keeps sign and payload.
    EXPECT_EQ(bitsOf(X(signalling).toDouble()), 0x7FF8000000000456ull);
    EXPECT_EQ(bitsOf((X(1) + X(quietPayload)).toDouble()), 0x7FF8000000000123ull);
    EXPECT_EQ(bitsOf((X(negativeQuiet) * X(2)).toDouble()), 0xFFF8000000000789ull);
    EXPECT_EQ(bitsOf((X(1) - X(negativeQuiet)).toDouble()), 0xFFF8000000000789ull);
    // Of two NaNs the larger significand wins, whatever the order.
    EXPECT_EQ(bitsOf((X(quietPayload) / X(negativeQuiet)).toDouble()), 0xFFF8000000000789ull);
    EXPECT_EQ(bitsOf((X(negativeQuiet) / X(quietPayload)).toDouble()), 0xFFF8000000000789ull);
    // Single NaNs keep the top of the payload.
    EXPECT_EQ(bitsOf(X(std::bit_cast<float>(0xFFC00123u)).toFloat()), 0xFFC00123u);
    EXPECT_EQ(bitsOf(X(std::bit_cast<double>(0x7FF0000020000000ull)).toFloat()), 0x7FC00001u);
}

TEST(Extended, ComparesAsIeee) {
    const X nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
    EXPECT_FALSE(nan < X(1) || nan > X(1) || nan <= X(1) || nan >= X(1));
    EXPECT_EQ(X(0.0), X(-0.0));
    EXPECT_FALSE(X(-0.0) < X(0.0));
    EXPECT_LT(X(-2), X(-1));
    EXPECT_LT(X(-1), X(5e-324));
    EXPECT_LT(X::fromBits(false, 0, ~std::uint64_t{0} >> 1), power2(-16382));  // subnormal < normal
    EXPECT_GT(X(1) + power2(-63), X(1));
    EXPECT_LT(X(-1) - power2(-63), X(-1));
}

TEST(Extended, TruncatesAndFloors) {
    struct Case {
        X value, truncated, floored;
    };
    const X half = power2(-1);
    const Case cases[] = {
        {X(2.5), X(2), X(2)},
        {X(-2.5), X(-2), X(-3)},
        {X(-0.5), X(-0.0), X(-1)},
        {X(0.5), X(0.0), X(0.0)},
        {X(-0.0), X(-0.0), X(-0.0)},
        {X(7), X(7), X(7)},
        {X(-7), X(-7), X(-7)},
        {-power2(-16400), X(-0.0), X(-1)},
        {power2(62) + half, power2(62), power2(62)},
        {-(power2(62) + half), -power2(62), -power2(62) - X(1)},
        {power2(70) + power2(7), power2(70) + power2(7), power2(70) + power2(7)},
    };
    for (const auto& c : cases) {
        expectSame(tally::trunc(c.value), c.truncated, "trunc");
        expectSame(tally::floor(c.value), c.floored, "floor");
    }
    const X inf(std::numeric_limits<double>::infinity());
    expectSame(tally::trunc(-inf), -inf, "trunc -inf");
    expectSame(tally::floor(inf), inf, "floor inf");
    EXPECT_TRUE(tally::floor(X(std::numeric_limits<double>::quiet_NaN())).isNaN());
}

}  // namespace
