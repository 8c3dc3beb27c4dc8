// formatNumber, roundedDigits and parseNumber against the exact model in
// reference.hpp, on large streams of generated values and texts. Each
// stream aims at a kind of input where digit generation or rounding goes
// wrong: every exponent, subnormals, neighbours of powers of ten, exact
// ties at the digits that decide the rounding, very long texts, huge
// exponents, the ends of the range and exact midpoints between doubles.

#include "reference.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "tally/number_format.hpp"
#include "tally/number_parse.hpp"

namespace {

// Scales every stream; the full run stays well under twenty seconds in an
// optimised build.
constexpr int kScale = 3;

using Rng = std::mt19937_64;

// Every run walks the same streams unless REFERENCE_RANDOM_START names
// another start value for the generator.
std::uint64_t randomStart() {
    if (const char* s = std::getenv("REFERENCE_RANDOM_START")) return std::strtoull(s, nullptr, 0);
    return 0x5EED5A17ull;
}

std::string hexBits(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
    return buf;
}

std::string hexBits(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08x",
                  static_cast<unsigned>(std::bit_cast<std::uint32_t>(v)));
    return buf;
}

// Reports the first few mismatches of a stream in full and the total at
// the end.
class Mismatches {
public:
    template <class Describe>
    void check(bool ok, Describe describe) {
        if (ok) return;
        if (++count_ <= 8) ADD_FAILURE() << describe();
    }
    ~Mismatches() {
        EXPECT_EQ(count_, 0) << "mismatches in this stream (start value " << randomStart() << ")";
    }

private:
    long count_ = 0;
};

std::uint64_t uniform(Rng& rng, std::uint64_t lo, std::uint64_t hi) {
    return std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng);
}

std::string randomDigits(Rng& rng, std::size_t count, bool nonZeroFirst) {
    std::string s(count, '0');
    for (std::size_t i = 0; i < count; ++i) s[i] = static_cast<char>('0' + uniform(rng, 0, 9));
    if (nonZeroFirst && count > 0) s[0] = static_cast<char>('1' + uniform(rng, 0, 8));
    return s;
}

double randomSign(Rng& rng, double v) { return uniform(rng, 0, 1) ? -v : v; }

// ---------------------------------------------------------------------------
// Doubles

struct DoubleStream {
    const char* name;
    int count;
    std::function<double(Rng&)> next;
};

// Values with an exact expansion of `digitCount` significant digits ending
// in 5: a / 2^f with a odd and a × 5^f of that many digits. With 18 digits
// the 18th digit is an exact tie; with 14 the digit after the 13th is.
double exactTie(Rng& rng, int digitCount) {
    for (;;) {
        const int f = static_cast<int>(uniform(rng, 1, 25));
        const double lo = std::pow(10.0, digitCount - 1) / std::pow(5.0, f);
        const double hi = std::min(std::pow(10.0, digitCount) / std::pow(5.0, f), 0x1p53);
        if (hi - lo < 4) continue;
        auto a = static_cast<std::uint64_t>(lo + 2 +
                                            (hi - lo - 4) * std::ldexp(double(rng() >> 11), -53));
        a |= 1;
        const reference::Decimal d = reference::expandDyadic(a, -f);
        if (static_cast<int>(d.digits.size()) != digitCount) continue;
        return randomSign(rng, std::ldexp(static_cast<double>(a), -f));
    }
}

// The double nearest to a decimal with `digits` random digits whose tail is
// forced to `tail` (for example "4999" then a random 18th digit), with a
// random power of ten.
double nearDecimal(Rng& rng, int digits, const std::string& tail) {
    std::string text = randomDigits(rng, digits, true);
    text.replace(text.size() - tail.size(), tail.size(), tail);
    text = "0." + text + "e" + std::to_string(static_cast<int>(uniform(rng, 0, 620)) - 305);
    return randomSign(rng, std::strtod(text.c_str(), nullptr));
}

const DoubleStream kDoubleStreams[] = {
    {"RandomBitPatterns", 200000, [](Rng& rng) { return std::bit_cast<double>(rng()); }},
    {"Subnormals", 30000,
     [](Rng& rng) {
         return std::bit_cast<double>((rng() & 0x800FFFFFFFFFFFFFull) >> uniform(rng, 0, 52));
     }},
    {"NearPowersOfTen", 30000,
     [](Rng& rng) {
         const auto k = static_cast<int>(uniform(rng, 0, 631)) - 323;
         double v = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
         for (auto steps = uniform(rng, 0, 4); steps > 0; --steps) v = std::nextafter(v, 0.0);
         for (auto steps = uniform(rng, 0, 4); steps > 0; --steps) v = std::nextafter(v, HUGE_VAL);
         return randomSign(rng, v);
     }},
    {"ExactTieAt18thDigit", 30000, [](Rng& rng) { return exactTie(rng, 18); }},
    {"ExactTieAfter13thDigit", 10000, [](Rng& rng) { return exactTie(rng, 14); }},
    {"ExactTiesOfOtherLengths", 10000,
     [](Rng& rng) { return exactTie(rng, static_cast<int>(uniform(rng, 2, 17))); }},
    {"CarryAcross17DigitsInto13", 20000,
     [](Rng& rng) { return nearDecimal(rng, 20, "4999" + randomDigits(rng, 3, false)); }},
    {"NinesUpToThe18thDigit", 20000,
     [](Rng& rng) {
         return nearDecimal(rng, 22,
                            std::string(uniform(rng, 5, 10), '9') + randomDigits(rng, 3, false));
     }},
    {"ShortDecimals", 30000,
     [](Rng& rng) {
         const int digits = static_cast<int>(uniform(rng, 1, 17));
         const std::string text = randomDigits(rng, digits, true) + "e" +
                                  std::to_string(static_cast<int>(uniform(rng, 0, 40)) - 25);
         return randomSign(rng, std::strtod(text.c_str(), nullptr));
     }},
    // Odd significands of every width times 2^-40 .. 2^60: values whose exact
    // expansion is short, up to and just past 20 digits.
    {"FewExactDigits", 30000,
     [](Rng& rng) {
         const auto width = static_cast<int>(uniform(rng, 1, 53));
         const std::uint64_t a = (rng() >> (64 - width)) | 1 | (std::uint64_t{1} << (width - 1));
         const int q = static_cast<int>(uniform(rng, 0, 100)) - 40;
         return randomSign(rng, std::ldexp(static_cast<double>(a), q));
     }},
    {"LargestAndSmallest", 2000,
     [](Rng& rng) {
         const double ends[] = {DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 0.0};
         double v = ends[uniform(rng, 0, 3)];
         for (auto steps = uniform(rng, 0, 20); steps > 0; --steps) v = std::nextafter(v, 1.0);
         return randomSign(rng, v);
     }},
};

void PrintTo(const DoubleStream& s, std::ostream* os) { *os << s.name; }

class FormatDouble : public ::testing::TestWithParam<DoubleStream> {};

TEST_P(FormatDouble, MatchesExactDigits) {
    const DoubleStream& stream = GetParam();
    Rng rng(randomStart());
    Mismatches mismatches;
    for (int i = 0; i < stream.count * kScale; ++i) {
        const double v = stream.next(rng);
        const std::string expected = reference::formatDouble(v);
        const std::string got = tally::formatNumber(v);
        mismatches.check(got == expected, [&] {
            char exact[64];
            std::snprintf(exact, sizeof exact, "%.25e", v);
            return "formatNumber(double " + hexBits(v) + " = " + exact + ") gave \"" + got +
                   "\", expected \"" + expected + "\"";
        });
    }
}

// roundedDigits at every precision from 1 to 17: at 17 the first rounding
// shows alone, so a wrong 18th digit cannot hide behind the second one.
TEST_P(FormatDouble, RoundedDigitsAtEveryPrecision) {
    const DoubleStream& stream = GetParam();
    Rng rng(randomStart() + 1);
    Mismatches mismatches;
    for (int i = 0; i < stream.count * kScale; ++i) {
        const double v = stream.next(rng);
        if (!std::isfinite(v) || v == 0) continue;
        const int precision = static_cast<int>(uniform(rng, 1, 17));
        const reference::Rounded expected =
            reference::roundTwice(reference::expand(v, 18), precision);
        const tally::DecimalDigits got = tally::roundedDigits(v, precision);
        const std::string gotDigits(got.digits, got.digits + precision);
        mismatches.check(gotDigits == expected.digits && got.decimalExponent == expected.x, [&] {
            return "roundedDigits(" + hexBits(v) + ", " + std::to_string(precision) + ") gave " +
                   gotDigits + " e" + std::to_string(got.decimalExponent) + ", expected " +
                   expected.digits + " e" + std::to_string(expected.x);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, FormatDouble, ::testing::ValuesIn(kDoubleStreams),
                         [](const auto& info) { return std::string(info.param.name); });

// Doubles whose 18th digit is followed by 99 and then more than half, so
// that twenty correctly rounded digits carry into the 18th while the exact
// 18th digit is 4; with 4999 before it the carry would reach the 13th.
TEST(FormatDoubleCarries, RoundedTwentyDigitsDoNotDecideTheEighteenth) {
    const std::uint64_t bits[] = {0x40c5c1f9e4e049acull, 0x3f0d00c335c788c9ull,
                                  0x3e9868a882862729ull, 0x3f332ff702bc2d01ull,
                                  0x4133fc0b35cd78c4ull, 0x411178f3355e8343ull};
    for (const std::uint64_t b : bits) {
        const double v = std::bit_cast<double>(b);
        EXPECT_EQ(tally::formatNumber(v), reference::formatDouble(v)) << hexBits(v);
        EXPECT_EQ(tally::formatNumber(-v), reference::formatDouble(-v)) << hexBits(-v);
    }
}

// ---------------------------------------------------------------------------
// Singles

struct SingleStream {
    const char* name;
    int count;
    std::function<float(Rng&)> next;
};

// Singles whose exact expansion has seven digits ending in 5: exact halves
// at the sixth digit, like 520646.5 and 24941.75.
float halfAtSixthDigit(Rng& rng) {
    for (;;) {
        const int f = static_cast<int>(uniform(rng, 1, 9));
        const double lo = 1e6 / std::pow(5.0, f);
        const double hi = std::min(1e7 / std::pow(5.0, f), 0x1p24);
        if (hi - lo < 4) continue;
        const auto a = static_cast<std::uint64_t>(uniform(rng, static_cast<std::uint64_t>(lo) + 1,
                                                          static_cast<std::uint64_t>(hi) - 1)) |
                       1;
        if (reference::expandDyadic(a, -f).digits.size() != 7) continue;
        const auto x = static_cast<float>(std::ldexp(static_cast<double>(a), -f));
        return uniform(rng, 0, 1) ? -x : x;
    }
}

const SingleStream kSingleStreams[] = {
    {"RandomBitPatterns", 200000,
     [](Rng& rng) { return std::bit_cast<float>(static_cast<std::uint32_t>(rng())); }},
    {"Subnormals", 20000,
     [](Rng& rng) {
         return std::bit_cast<float>(static_cast<std::uint32_t>(rng() & 0x807FFFFFu) >>
                                     uniform(rng, 0, 23));
     }},
    {"NearPowersOfTen", 20000,
     [](Rng& rng) {
         const auto k = static_cast<int>(uniform(rng, 0, 83)) - 45;
         float v = std::strtof(("1e" + std::to_string(k)).c_str(), nullptr);
         for (auto steps = uniform(rng, 0, 4); steps > 0; --steps) v = std::nextafter(v, 0.0f);
         for (auto steps = uniform(rng, 0, 4); steps > 0; --steps) v = std::nextafter(v, HUGE_VALF);
         return uniform(rng, 0, 1) ? -v : v;
     }},
    {"HalfAtSixthDigit", 20000, halfAtSixthDigit},
    {"NearHalvesAtSixthDigit", 20000,
     [](Rng& rng) {
         const float x = halfAtSixthDigit(rng);
         return std::nextafter(x, uniform(rng, 0, 1) ? 0.0f : HUGE_VALF);
     }},
    {"ShortDecimals", 20000,
     [](Rng& rng) {
         const std::string text = randomDigits(rng, uniform(rng, 1, 8), true) + "e" +
                                  std::to_string(static_cast<int>(uniform(rng, 0, 80)) - 45);
         return std::strtof(text.c_str(), nullptr);
     }},
};

void PrintTo(const SingleStream& s, std::ostream* os) { *os << s.name; }

class FormatSingle : public ::testing::TestWithParam<SingleStream> {};

// The text is the six-digit form of what roundToSixDigits gives, and for a
// normal single that value is |x| rounded to six significant digits with
// halves away from zero, the sign kept.
TEST_P(FormatSingle, MatchesSixDigitRounding) {
    const SingleStream& stream = GetParam();
    Rng rng(randomStart() + 2);
    Mismatches mismatches;
    for (int i = 0; i < stream.count * kScale; ++i) {
        const float x = stream.next(rng);
        const std::string got = tally::formatNumber(x);
        const std::string expected = reference::formatSingle(x, tally::roundToSixDigits(x));
        mismatches.check(got == expected, [&] {
            return "formatNumber(float " + hexBits(x) + ") gave \"" + got +
                   "\", the digits of roundToSixDigits give \"" + expected + "\"";
        });
        if (!std::isnormal(x)) continue;
        const reference::Rounded six = reference::sixDigits(x);
        const reference::Rounded shown = reference::valueOfShownText(got);
        const bool signOk = (got[0] == '-') == (x < 0);
        mismatches.check(signOk && shown.digits == six.digits && shown.x == six.x, [&] {
            char exact[64];
            std::snprintf(exact, sizeof exact, "%.12e", static_cast<double>(x));
            return "formatNumber(float " + hexBits(x) + " = " + exact + ") gave \"" + got +
                   "\", expected the value " + six.digits + " e" + std::to_string(six.x);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, FormatSingle, ::testing::ValuesIn(kSingleStreams),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Reading numbers

// A number text as written, and the decimal value it stands for.
struct NumberText {
    std::string text;
    bool negative = false;
    std::string digits;      // every mantissa digit, whole part then fraction
    long long exponent = 0;  // value = 0.digits × 10^exponent
};

// Writes sign, whole part, fraction and exponent in one of the many ways the
// reader accepts: blanks in front, "+" or not, "e", "E", "d" or "D", zeros
// padding the exponent, full-width characters, and text after the number
// that must not count.
NumberText writeNumber(Rng& rng, bool negative, const std::string& whole,
                       const std::string& fraction, bool point, long long exponent,
                       int exponentWidth = 0) {
    NumberText n;
    n.negative = negative;
    n.digits = whole + fraction;
    const char* blanks[] = {"", "", " ", "\t", "  \n", "\xA1\xA1"};
    std::string t = blanks[uniform(rng, 0, 5)];
    if (negative)
        t += '-';
    else if (uniform(rng, 0, 4) == 0)
        t += '+';
    t += whole;
    if (point) t += '.';
    t += fraction;
    long long written = exponent;
    if (exponent != 0 || uniform(rng, 0, 5) == 0) {
        t += "eEdD"[uniform(rng, 0, 3)];
        if (exponent < 0)
            t += '-';
        else if (uniform(rng, 0, 2) == 0)
            t += '+';
        std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
        if (static_cast<int>(e.size()) < exponentWidth) e.insert(0, exponentWidth - e.size(), '0');
        t += e;
    } else {
        written = 0;
    }
    n.exponent = static_cast<long long>(whole.size()) + written;
    // Full-width forms of some characters of the number.
    if (uniform(rng, 0, 3) == 0) {
        std::string wide;
        for (const char c : t) {
            const bool foldable = (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' ||
                                  c == 'e' || c == 'E' || c == 'd' || c == 'D';
            if (foldable && uniform(rng, 0, 2) == 0) {
                wide += '\xA3';
                wide += static_cast<char>(static_cast<unsigned char>(c) + 0x80);
            } else {
                wide += c;
            }
        }
        t = wide;
    }
    // Text after the number that cannot continue it.
    const char* after[] = {"", "", "", " 5", "x", "e", "E+", "d-", ",5", "+1", "\xBA\xFA", "\xBA"};
    t += after[uniform(rng, 0, 11)];
    n.text = t;
    return n;
}

// A number given as exact digits and the power of ten of the first one.
NumberText writeDigits(Rng& rng, bool negative, const std::string& digits, long long firstPower) {
    // Either as an integer with an exponent, or with the point placed inside
    // or before the digits.
    switch (uniform(rng, 0, 2)) {
        case 0:
            return writeNumber(rng, negative, digits, "", false,
                               firstPower - static_cast<long long>(digits.size()));
        case 1: {
            const auto split = uniform(rng, 1, digits.size());
            return writeNumber(rng, negative, digits.substr(0, split), digits.substr(split), true,
                               firstPower - static_cast<long long>(split));
        }
        default: return writeNumber(rng, negative, "0", digits, true, firstPower);
    }
}

struct TextStream {
    const char* name;
    int count;
    std::function<NumberText(Rng&)> next;
};

bool coin(Rng& rng) { return uniform(rng, 0, 1) != 0; }

// The exact decimal digits of the midpoint above the finite double v > 0
// (or, with `below`, of the midpoint under it).
reference::Decimal midpointAbove(double v) {
    const reference::Binary b = reference::binaryOf(v);
    return reference::expandDyadic(2 * b.m + 1, b.q - 1);
}

// Writes an exact value, or a hair above or below it.
NumberText nearExact(Rng& rng, const reference::Decimal& d) {
    std::string digits = d.digits;
    switch (uniform(rng, 0, 3)) {
        case 0:  // a hair above
            digits += std::string(uniform(rng, 0, 30), '0') + "1";
            break;
        case 1:  // a hair below: cut off the last non-zero digit
            digits.pop_back();
            if (digits.empty()) digits = "0";
            break;
        default:  // exactly, sometimes with zeros after it
            digits += std::string(uniform(rng, 0, 3), '0');
            break;
    }
    return writeDigits(rng, coin(rng), digits, d.exponent);
}

const TextStream kTextStreams[] = {
    {"ShortTypical", 40000,
     [](Rng& rng) {
         const std::string whole = randomDigits(rng, uniform(rng, 0, 5), false);
         const bool point = whole.empty() || coin(rng);
         const std::string fraction =
             randomDigits(rng, uniform(rng, whole.empty() ? 1 : 0, 5), false);
         const long long exponent =
             uniform(rng, 0, 4) == 0 ? static_cast<long long>(uniform(rng, 0, 40)) - 20 : 0;
         return writeNumber(rng, uniform(rng, 0, 3) == 0, whole, point ? fraction : "", point,
                            exponent);
     }},
    {"SeventeenToTwentyDigits", 30000,
     [](Rng& rng) {
         const std::string digits = randomDigits(rng, uniform(rng, 17, 20), true);
         return writeDigits(rng, coin(rng), digits,
                            static_cast<long long>(uniform(rng, 0, 660)) - 335);
     }},
    {"EightHundredDigits", 600,
     [](Rng& rng) {
         const std::string digits = randomDigits(rng, 800, true);
         return writeDigits(rng, coin(rng), digits,
                            static_cast<long long>(uniform(rng, 0, 660)) - 335);
     }},
    {"LongFractions", 600,
     [](Rng& rng) {
         const std::string zeros(uniform(rng, 0, 340), '0');
         const std::string fraction = zeros + randomDigits(rng, uniform(rng, 100, 800), true);
         return writeNumber(rng, coin(rng), "0", fraction, true, 0);
     }},
    {"TwentyDigitExponents", 5000,
     [](Rng& rng) {
         const std::string whole = randomDigits(rng, uniform(rng, 1, 4), coin(rng));
         // Small values padded with zeros to twenty digits, or huge ones.
         if (coin(rng)) {
             const long long e = static_cast<long long>(uniform(rng, 0, 700)) - 350;
             return writeNumber(rng, coin(rng), whole, "", false, e, 20);
         }
         const long long e =
             static_cast<long long>(uniform(rng, 1000000000000000000ull, 9223372036854775807ull));
         return writeNumber(rng, coin(rng), whole, "", false, coin(rng) ? e : -e, 20);
     }},
    {"NearLargestDouble", 2000,
     [](Rng& rng) {
         // The largest double, the half-way point above it, or the midpoint
         // just below it.
         const reference::Binary b = reference::binaryOf(DBL_MAX);
         switch (uniform(rng, 0, 2)) {
             case 0: return nearExact(rng, reference::expand(DBL_MAX));
             case 1: return nearExact(rng, reference::expandDyadic(2 * b.m + 1, b.q - 1));
             default: return nearExact(rng, reference::expandDyadic(2 * b.m - 1, b.q - 1));
         }
     }},
    {"NearSmallestSubnormal", 2000,
     [](Rng& rng) {
         // The smallest subnormal, half of it, one and a half of it.
         switch (uniform(rng, 0, 2)) {
             case 0: return nearExact(rng, reference::expandDyadic(1, -1074));
             case 1: return nearExact(rng, reference::expandDyadic(1, -1075));
             default: return nearExact(rng, reference::expandDyadic(3, -1075));
         }
     }},
    {"MidpointsBetweenDoubles", 6000,
     [](Rng& rng) {
         double v;
         do {
             v = std::fabs(std::bit_cast<double>(rng()));
         } while (!std::isfinite(v));
         return nearExact(rng, midpointAbove(v));
     }},
    {"MidpointsOfShortDoubles", 6000,
     [](Rng& rng) {
         // Midpoints of doubles with few digits, where ties come out short.
         const double v = std::ldexp(static_cast<double>(uniform(rng, 1, 1 << 20)),
                                     static_cast<int>(uniform(rng, 0, 120)) - 60);
         return nearExact(rng, midpointAbove(v));
     }},
    {"ShortestTextsOfDoubles", 20000,
     [](Rng& rng) {
         double v;
         do {
             v = std::fabs(std::bit_cast<double>(rng()));
         } while (!std::isfinite(v));
         char buf[64];
         const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
         const std::string s(buf, r.ptr);  // d.ddde±x
         const auto e = s.find('e');
         std::string digits = s.substr(0, 1) + (e > 2 ? s.substr(2, e - 2) : "");
         return writeDigits(rng, coin(rng), digits, std::stoll(s.substr(e + 1)) + 1);
     }},
};

void PrintTo(const TextStream& s, std::ostream* os) { *os << s.name; }

class ParseNumber : public ::testing::TestWithParam<TextStream> {};

std::string shorten(const std::string& text) {
    if (text.size() <= 120) return text;
    return text.substr(0, 60) + "...(" + std::to_string(text.size()) + " bytes)..." +
           text.substr(text.size() - 40);
}

TEST_P(ParseNumber, IsTheNearestDouble) {
    const TextStream& stream = GetParam();
    Rng rng(randomStart() + 3);
    Mismatches mismatches;
    for (int i = 0; i < stream.count * kScale; ++i) {
        const NumberText n = stream.next(rng);
        const double expected = reference::nearestDouble(n.negative, n.digits, n.exponent);
        const double got = tally::parseNumber(n.text);
        mismatches.check(
            std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(expected), [&] {
                char buf[128];
                std::snprintf(buf, sizeof buf, "gave %.17g (%s), expected %.17g (%s)", got,
                              hexBits(got).c_str(), expected, hexBits(expected).c_str());
                return "parseNumber(\"" + shorten(n.text) + "\") " + buf;
            });
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, ParseNumber, ::testing::ValuesIn(kTextStreams),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The model itself, on values whose expansions are known by other means.

TEST(ReferenceModel, ExpandsKnownValues) {
    struct Case {
        double v;
        const char* digits;
        int exponent;
    };
    const Case cases[] = {
        {0.5, "5", 0},
        {1234.5, "12345", 4},
        {0.1, "1000000000000000055511151231257827021181583404541015625", 0},
        {0x1p64, "18446744073709551616", 20},
        {DBL_MAX,
         "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
         "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
         "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
         "168738177180919299881250404026184124858368",
         309},
    };
    for (const Case& c : cases) {
        const reference::Decimal d = reference::expand(c.v);
        EXPECT_EQ(d.digits, c.digits);
        EXPECT_EQ(d.exponent, c.exponent);
    }
    // 2^-1074 has 751 significant digits starting 4940656458412465441765687928682213723650.
    const reference::Decimal tiny = reference::expand(DBL_TRUE_MIN);
    EXPECT_EQ(tiny.digits.size(), 751u);
    EXPECT_EQ(tiny.digits.substr(0, 40), "4940656458412465441765687928682213723650");
    EXPECT_EQ(tiny.exponent, -323);
}

TEST(ReferenceModel, RoundsTextsOfKnownValues) {
    using reference::nearestDouble;
    EXPECT_EQ(nearestDouble(false, "1", 0), 0.1);
    EXPECT_EQ(nearestDouble(true, "125", 1), -1.25);
    EXPECT_EQ(nearestDouble(false, "0000", 5), 0.0);
    EXPECT_TRUE(std::signbit(nearestDouble(true, "0", 5)));
    // 2^53 + 1 lies half-way between 2^53 and 2^53 + 2: the even one wins;
    // 2^53 + 3 goes up to 2^53 + 4.
    EXPECT_EQ(nearestDouble(false, "9007199254740993", 16), 0x1p53);
    EXPECT_EQ(nearestDouble(false, "9007199254740995", 16), 0x1p53 + 4);
    // Half-way above the largest double goes to infinity (the largest has an
    // odd significand), a hair below it to the largest.
    const reference::Decimal above = reference::expandDyadic((std::uint64_t{1} << 54) - 1, 970);
    EXPECT_EQ(nearestDouble(false, above.digits, above.exponent), HUGE_VAL);
    EXPECT_EQ(nearestDouble(false, above.digits + "1", above.exponent), HUGE_VAL);
    std::string under = above.digits;
    under.back() = static_cast<char>(under.back() - 1);
    EXPECT_EQ(nearestDouble(false, under, above.exponent), DBL_MAX);
    // Half the smallest subnormal goes to zero, a hair above it to the
    // smallest subnormal.
    const reference::Decimal half = reference::expandDyadic(1, -1075);
    EXPECT_EQ(nearestDouble(false, half.digits, half.exponent), 0.0);
    EXPECT_EQ(nearestDouble(true, half.digits + "1", half.exponent), -DBL_TRUE_MIN);
}

}  // namespace
