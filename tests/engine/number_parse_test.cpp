#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gbk_table.hpp"
#include "tally/number_parse.hpp"

namespace {

using tally::parseNumber;
using tally::testing::gbk;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct ParseCase {
    std::string text;  // UTF-8 here, GBK for the engine
    double value;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseText, ReadsTheLeadingNumber) {
    const double got = parseNumber(gbk(GetParam().text));
    EXPECT_EQ(got, GetParam().value) << GetParam().text;
    EXPECT_EQ(std::signbit(got), std::signbit(GetParam().value)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseText,
    ::testing::Values(
        ParseCase{"", 0}, ParseCase{"abc", 0}, ParseCase{" 6", 6}, ParseCase{"\t\n\v\f\r 6", 6},
        ParseCase{"0.5", 0.5}, ParseCase{"6胡", 6}, ParseCase{"6 胡", 6}, ParseCase{"007", 7},
        ParseCase{"-3", -3}, ParseCase{"+.5", 0.5}, ParseCase{".5", 0.5}, ParseCase{"5.", 5},
        ParseCase{".", 0}, ParseCase{"-", 0}, ParseCase{"+", 0}, ParseCase{"-.", 0},
        ParseCase{"- 5", 0}, ParseCase{"1e3", 1000}, ParseCase{"1d2", 100}, ParseCase{"1D2", 100},
        ParseCase{"1E-2", 0.01}, ParseCase{"1e", 1}, ParseCase{"1e+", 1}, ParseCase{"1e+x", 1},
        ParseCase{"1+2", 1}, ParseCase{"1,000", 1}, ParseCase{"0x1A", 0},
        ParseCase{"3.0000001", 3.0000001}, ParseCase{"inf", 0}, ParseCase{"nan", 0},
        ParseCase{"1e400", kInf}, ParseCase{"-1e400", -kInf}, ParseCase{"1e-400", 0},
        ParseCase{"-1e-400", -0.0}, ParseCase{"-0", -0.0}, ParseCase{"1.23457e+006", 1234570},
        ParseCase{"1.#INF", 1}, ParseCase{"-1.#IND", -1}, ParseCase{"1.#QNAN", 1},
        // Full-width characters fold to ASCII; other Chinese text ends the number.
        ParseCase{"１２．５", 12.5}, ParseCase{"－３", -3}, ParseCase{"　6", 6},
        ParseCase{"＋１ｅ２", 100}, ParseCase{"１Ｄ２", 100}, ParseCase{"1ｄ-1", 0.1},
        ParseCase{"～1", 0}, ParseCase{"★1", 0},
        // Exponents of any length, and the edges of the range.
        ParseCase{"1e00000000000000000002", 100}, ParseCase{"1e99999999999999999999", kInf},
        ParseCase{"-1e-99999999999999999999", -0.0}, ParseCase{"0e99999999999999999999", 0},
        // Past 32 bits on the way in: wrong where the exponent was a 32-bit long.
        ParseCase{" -87e-03073956188619615718", -0.0}, ParseCase{"87e03073956188619615718", kInf},
        ParseCase{"0.000000000000000000000000000001e330", 1e300},
        ParseCase{"1.7976931348623157e308", DBL_MAX},
        ParseCase{"1.797693134862315807e308", DBL_MAX},  // above, but below the half-way point
        ParseCase{"1.797693134862315808e308", kInf},     // beyond the half-way point
        ParseCase{"4.9406564584124654e-324", 4.9406564584124654e-324},
        ParseCase{"2.4703282292062328e-324", 4.9406564584124654e-324},  // above half of it
        ParseCase{"2.4703282292062327e-324", 0}));

TEST(ParseText, TiesGoToEvenAndLongTextsStayExact) {
    // 2^53 + 1 lies halfway between two doubles: the even one wins, unless a
    // non-zero digit far out breaks the tie.
    EXPECT_EQ(parseNumber("9007199254740993"), 9007199254740992.0);
    EXPECT_EQ(parseNumber(std::string("9007199254740993.") + std::string(800, '0') + "1"),
              9007199254740994.0);
    EXPECT_EQ(parseNumber("9007199254740995"), 9007199254740996.0);
    // 800 digits.
    EXPECT_EQ(parseNumber(std::string("1") + std::string(799, '0')), kInf);
    EXPECT_EQ(parseNumber(std::string("0.") + std::string(800, '0') + "1e800"), 0.1);
    EXPECT_EQ(parseNumber(std::string(400, '3') + "e-400"), 1.0 / 3);
}

TEST(ParseText, HandlesMalformedAndHugeText) {
    // A lone lead byte at the end is dropped; inside, the byte after a lead
    // byte is its second byte, never an ASCII digit.
    EXPECT_EQ(parseNumber("6\xA3"), 6);
    EXPECT_EQ(parseNumber("\xA3"), 0);
    EXPECT_EQ(parseNumber("\xB0"
                          "5"),
              0);  // the "5" is a second byte
    EXPECT_EQ(parseNumber("\xA3\xB5"
                          "5"),
              55);
    EXPECT_EQ(parseNumber("\xA3\xA0"
                          "5"),
              0);  // 0xA3 0xA0 is not in the full-width row
    EXPECT_EQ(parseNumber(std::string_view("5\0"
                                           "7",
                                           3)),
              5);

    const std::string huge(1 << 20, '7');
    EXPECT_EQ(parseNumber(huge), kInf);
    const std::string huge_junk(1 << 20, '\xA3');
    EXPECT_EQ(parseNumber(huge_junk), 0);
    EXPECT_EQ(parseNumber(std::string("0.") + std::string(1 << 20, '0') + "5e1048577"), 5);
}

TEST(FoldFullWidth, FoldsTheFullWidthRowOnly) {
    using tally::foldFullWidth;
    EXPECT_EQ(foldFullWidth(gbk("１２．５－＋ｅＥｄＤ￥￣")), "12.5-+eEdD$~");
    EXPECT_EQ(foldFullWidth(gbk("　～☆★")), " ~**");
    EXPECT_EQ(foldFullWidth(gbk("胡6")), gbk("胡6"));
    EXPECT_EQ(foldFullWidth("6\xA3"), "6");
    EXPECT_EQ(foldFullWidth("\xA3"
                            "5"),
              "\xA3"
              "5");
}

struct FloorCase {
    double x;
    std::int32_t result;
};

TEST(FloorToInt, RoundsDownWithTheNearlyWholeRule) {
    const FloorCase cases[] = {
        {2.5, 2},
        {3.0, 3},
        {2.9999999999995, 3},
        {2.999999999998, 2},
        {0.9999999999995, 1},
        {-0.5, -1},
        {-2.5, -3},
        {-2.0000000000001, -3},
        {-0.9999999999995, -1},
        {-0.0, 0},
        {3000000000.0, -1294967296},
        {-2147483649.0, 2147483647},
        {9.2e18, static_cast<std::int32_t>(static_cast<std::uint32_t>(
                     static_cast<std::uint64_t>(9200000000000000000ull)))},
        {1e19, 0},
        {-1e19, 0},
        {kInf, 0},
        {-kInf, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(tally::floorToInt(c.x), c.result) << c.x;
}

}  // namespace

#if defined(__GLIBC__)
#include <iconv.h>

// The tests' own GBK table agrees with the C library's converter.
TEST(GbkTestTable, AgreesWithTheSystemConverter) {
    iconv_t cd = iconv_open("GBK", "UTF-32LE");
    // A cross-built C library under an emulator may lack its converters.
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no GBK converter in this C library";
    std::vector<char32_t> characters;
    for (const auto& g : tally::testing::kGbkTable) characters.push_back(g.unicode);
    for (char32_t c = 0xFF01; c <= 0xFF5D; ++c)
        if (c != 0xFF04) characters.push_back(c);
    for (const char32_t c : characters) {
        char32_t in = c;
        char out[8] = {};
        char* inPtr = reinterpret_cast<char*>(&in);
        char* outPtr = out;
        std::size_t inLeft = sizeof in, outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1))
            << static_cast<std::uint32_t>(c);
        const auto g = tally::testing::gbkCharacter(c);
        EXPECT_EQ(std::string(out, outPtr),
                  std::string({static_cast<char>(g.lead), static_cast<char>(g.trail)}))
            << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
    iconv_close(cd);
}
#endif
