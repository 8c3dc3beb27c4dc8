#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tally/number_format.hpp"

namespace {

using tally::formatNumber;

struct SingleCase {
    float value;
    const char* text;
};

void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.text; }

class SingleText : public ::testing::TestWithParam<SingleCase> {};

TEST_P(SingleText, ShowsSixSignificantDigits) {
    EXPECT_EQ(formatNumber(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, SingleText,
    ::testing::Values(
        SingleCase{0.5f, "0.5"}, SingleCase{1.0f, "1"}, SingleCase{1.5f, "1.5"},
        SingleCase{3.0f, "3"}, SingleCase{0.1f, "0.1"}, SingleCase{0.3f, "0.3"},
        SingleCase{-0.5f, "-0.5"}, SingleCase{-4.5f, "-4.5"}, SingleCase{12.25f, "12.25"},
        SingleCase{19.5f, "19.5"}, SingleCase{1.0f / 3, "0.333333"},
        SingleCase{2.0f / 3, "0.666667"}, SingleCase{999999.0f, "999999"},
        SingleCase{100000.0f, "100000"}, SingleCase{0.0001f, "0.0001"},
        SingleCase{0.00001f, "1e-005"}, SingleCase{1e10f, "1e+010"},
        SingleCase{FLT_MAX, "3.40282e+038"}, SingleCase{-FLT_MAX, "-3.40282e+038"},
        SingleCase{-0.0f, "0"}, SingleCase{0.0f, "0"},
        // Exact halves go away from zero.
        SingleCase{520646.5f, "520647"}, SingleCase{-24941.75f, "-24941.8"},
        SingleCase{123456.7f, "123457"}, SingleCase{999999.5f, "1e+006"},
        SingleCase{1234567.0f, "1.23457e+006"}, SingleCase{-1234567.0f, "-1.23457e+006"},
        // Halves that come out one lower when the rounding runs in double
        // instead of 64-bit-significand steps.
        SingleCase{408512.5f, "408513"}, SingleCase{-82133.25f, "-82133.3"},
        SingleCase{80151.25f, "80151.3"}, SingleCase{-23987350.0f, "-2.39874e+007"},
        // Within 2^-30 of a half at the sixth digit without being one: of
        // the normal singles only these two and their negatives,
        // 171900.4999999994 x 10^-42 and 355583.50000000058 x 10^23.
        SingleCase{std::bit_cast<float>(0x0269fa95u), "1.719e-037"},
        SingleCase{std::bit_cast<float>(0xeee5ca5bu), "-3.55584e+028"},
        // Subnormals keep fewer digits; the smallest ones vanish.
        SingleCase{1.23456e-40f, "1.2346e-040"}, SingleCase{FLT_MIN, "1.17549e-038"},
        SingleCase{std::numeric_limits<float>::denorm_min(), "0"}, SingleCase{4.2e-45f, "0"},
        // The step between fixed and exponent form.
        SingleCase{0.00012345f, "0.00012345"}, SingleCase{123456.0f, "123456"},
        SingleCase{1.0e6f, "1e+006"}));

struct DoubleCase {
    double value;
    const char* text;
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << c.text; }

class DoubleText : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleText, ShowsThirteenSignificantDigits) {
    EXPECT_EQ(formatNumber(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, DoubleText,
    ::testing::Values(DoubleCase{1.5, "1.5"}, DoubleCase{3.0, "3"}, DoubleCase{4.5, "4.5"},
                      DoubleCase{-13.5, "-13.5"}, DoubleCase{3.0000001, "3.0000001"},
                      DoubleCase{1.0 / 3, "0.3333333333333"}, DoubleCase{1e20, "1e+020"},
                      DoubleCase{1e13, "1e+013"}, DoubleCase{1234567890123.0, "1234567890123"},
                      DoubleCase{12345678901234.0, "1.234567890123e+013"},
                      DoubleCase{0.00001, "1e-005"}, DoubleCase{0.0001, "0.0001"},
                      DoubleCase{-0.0, "0"}, DoubleCase{DBL_MAX, "1.797693134862e+308"},
                      DoubleCase{std::numeric_limits<double>::denorm_min(), "4.940656458412e-324"},
                      DoubleCase{9999999999999.5, "1e+013"}, DoubleCase{1e100, "1e+100"},
                      // A single times a whole number, formed as a double, shows the
                      // single's error.
                      DoubleCase{3 * static_cast<double>(0.1f), "0.3000000044703"},
                      DoubleCase{2 * static_cast<double>(0.1f), "0.2000000029802"},
                      DoubleCase{3 * static_cast<double>(0.3f), "0.9000000357628"},
                      DoubleCase{2 * static_cast<double>(0.3f), "0.6000000238419"}));

// The digits are decided first at 17 places, then at 13: a value just below
// a half at the 14th digit whose 18th digit rounds it up to the half goes up,
// where printf's single correct rounding goes down.
TEST(DoubleText, RoundsInTwoSteps) {
    struct Case {
        std::uint64_t bits;  // 2.944252885509499956916539e-15 and the like
        const char* text;
    };
    const Case cases[] = {
        {0x3cea84fc24988dccull, "2.94425288551e-015"},   // ...5509499956...
        {0x31fe11de4d4793f6ull, "6.970942551983e-068"},  // ...51982499967...
        {0x37a770c201247f31ull, "1.3454164371e-040"},    // ...7099499950...
        {0x345be9dfdd5b4291ull, "1.778755440364e-056"},  // ...036349998375...
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(std::bit_cast<double>(c.bits)), c.text) << std::hex << c.bits;
}

// A carry out of the first digit raises the power of ten, which can switch
// between fixed and exponent form.
TEST(DoubleText, SeventeenDigitStepCarriesThroughNines) {
    // 0.99999999999999994 (the double below 1): 17 nines then 4 => "1".
    EXPECT_EQ(formatNumber(std::nextafter(1.0, 0.0)), "1");
    EXPECT_EQ(formatNumber(std::nextafter(1e13, 0.0)), "1e+013");
    EXPECT_EQ(formatNumber(std::nextafter(0.0001, 0.0)), "0.0001");
    EXPECT_EQ(formatNumber(std::nextafter(0.0001, 1.0)), "0.0001");
    EXPECT_EQ(formatNumber(9.9999999999995e-5), "0.0001");
    EXPECT_EQ(formatNumber(9.999999999999e-5), "9.999999999999e-005");
}

struct SpecialCase {
    std::uint64_t bits;
    const char* text;
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.text; }

class DoubleSpecial : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(DoubleSpecial, ShowsItsKind) {
    EXPECT_EQ(formatNumber(std::bit_cast<double>(GetParam().bits)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(BitPatterns, DoubleSpecial,
                         ::testing::Values(SpecialCase{0x7FF0000000000000ull, "1.#INF"},
                                           SpecialCase{0xFFF0000000000000ull, "-1.#INF"},
                                           SpecialCase{0xFFF8000000000000ull,
                                                       "-1.#IND"},  // 0 * inf, 0 / 0
                                           SpecialCase{0x7FF8000000000000ull, "1.#QNAN"},
                                           SpecialCase{0xFFF8000000000001ull, "-1.#QNAN"},
                                           SpecialCase{0x7FFFFFFFFFFFFFFFull, "1.#QNAN"},
                                           SpecialCase{0x7FF0000000000001ull, "1.#SNAN"},
                                           SpecialCase{0xFFF4000000000000ull, "-1.#SNAN"},
                                           SpecialCase{0x8000000000000000ull, "0"}));

TEST(SingleSpecial, EveryNaNShowsQuietNaN) {
    const std::uint32_t patterns[] = {0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFFBFFFFFu,
                                      0x7FFFFFFFu};
    for (auto bits : patterns) EXPECT_EQ(formatNumber(std::bit_cast<float>(bits)), "1.#QNAN");
    EXPECT_EQ(formatNumber(std::numeric_limits<float>::infinity()), "1.#INF");
    EXPECT_EQ(formatNumber(-std::numeric_limits<float>::infinity()), "-1.#INF");
    // The NaN that invalid arithmetic makes, as a single.
    volatile float zero = 0;
    EXPECT_EQ(formatNumber(zero / zero), "1.#QNAN");
}

TEST(IntegerText, PlainDecimal) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"},
        {-12, "-12"},
        {7, "7"},
        {2147483647, "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(formatNumber(value), text);
}

// Each step runs with a 64-bit significand: for the smallest normal single,
// 117549 / (1e38 x 100000) kept in extended precision rounds to
// 1.1754900000000001e-38, where rounding 1e38 x 100000 to a double first
// gives 1.1754899999999999e-38. The text is the same either way.
TEST(RoundToSixDigits, KeepsExtendedPrecisionBetweenSteps) {
    const double extended = tally::roundToSixDigits(FLT_MIN);
    EXPECT_EQ(extended, 1.1754900000000001e-38);
    volatile double hundredThousand = 100000, p = 1e38;
    const double plain = 117549.0 / (p * hundredThousand);
    EXPECT_NE(extended, plain);
    EXPECT_EQ(formatNumber(FLT_MIN), "1.17549e-038");
}

TEST(RoundToSixDigits, HalvesGoAwayFromZeroKeepingTheSign) {
    const std::pair<float, double> cases[] = {{520646.5f, 520647.0}, {-24941.75f, -24941.8},
                                              {0.1f, 0.1},           {-0.0f, 0.0},
                                              {999999.5f, 1e6},      {1234567.0f, 1234570.0}};
    for (const auto& [x, expected] : cases) {
        const double r = tally::roundToSixDigits(x);
        EXPECT_NEAR(r, expected, std::abs(expected) * 1e-15) << x;
        if (expected != 0) {
            EXPECT_EQ(std::signbit(r), std::signbit(expected)) << x;
        }
    }
}

}  // namespace
