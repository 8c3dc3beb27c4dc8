// The software extended type against the x87 unit, bit for bit, on millions
// of operands of every kind: random encodings, exact ties, heavy
// cancellation, and results that fall into the subnormal or overflow range
// of a double or a single when narrowed. Then the engine's own figures
// against the same formulas computed by the x87 unit.
//
// Only where the x87 unit is there to compare with: x86-64 with a
// 64-bit-significand long double (GCC and Clang).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "tally/date_time.hpp"
#include "tally/extended.hpp"
#include "tally/number_format.hpp"
#include "tally/number_parse.hpp"
#include "tally/settlement.hpp"

#if !defined(__x86_64__) || LDBL_MANT_DIG != 64
#error "this test compares with the x87 unit of x86-64"
#endif

namespace {

using tally::Extended;
using X = Extended;
using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr u64 kTop = u64{1} << 63;
constexpr int kBias = 16383;
constexpr int kPairs = 1 << 20;  // per kind of operand

// --- the two representations

long double hardware(X x) {
    unsigned char bytes[sizeof(long double)] = {};
    const u64 sig = x.significand();
    const auto signExponent =
        static_cast<std::uint16_t>((x.negative() ? 0x8000 : 0) | x.exponent());
    std::memcpy(bytes, &sig, 8);
    std::memcpy(bytes + 8, &signExponent, 2);
    long double r;
    std::memcpy(&r, bytes, sizeof r);
    return r;
}

X software(long double v) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    u64 sig;
    std::uint16_t signExponent;
    std::memcpy(&sig, bytes, 8);
    std::memcpy(&signExponent, bytes + 8, 2);
    return X::fromBits((signExponent & 0x8000) != 0, signExponent & 0x7FFF, sig);
}

bool same(X a, X b) {
    return a.negative() == b.negative() && a.exponent() == b.exponent() &&
           a.significand() == b.significand();
}

std::string describe(X x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c%04x:%016llx", x.negative() ? '-' : '+', x.exponent(),
                  static_cast<unsigned long long>(x.significand()));
    return buf;
}

// Round to nearest, 64-bit precision, every exception masked, whatever the
// thread started with; restored afterwards.
class X87 : public ::testing::Test {
protected:
    void SetUp() override {
        __asm__ volatile("fnstcw %0" : "=m"(saved_));
        const std::uint16_t extended = 0x037F;
        __asm__ volatile("fldcw %0" : : "m"(extended));
    }
    void TearDown() override { __asm__ volatile("fldcw %0" : : "m"(saved_)); }

    // Counts the results that differ, and shows the first few.
    void check(const char* what, X operand1, X operand2, X got, long double want) {
        ++compared_;
        if (same(got, software(want))) return;
        if (++differences_ <= 5)
            ADD_FAILURE() << what << " " << describe(operand1) << " " << describe(operand2)
                          << ": ours " << describe(got) << ", x87 " << describe(software(want));
    }
    void checkBits(const char* what, X operand, u64 got, u64 want) {
        ++compared_;
        if (got == want) return;
        if (++differences_ <= 5)
            ADD_FAILURE() << what << " " << describe(operand) << ": ours " << std::hex << got
                          << ", x87 " << want;
    }

    // Every operation on the pair, and every result narrowed.
    void checkPair(X a, X b) {
        const long double ha = hardware(a), hb = hardware(b);
        const struct {
            const char* name;
            X ours;
            long double x87;
        } results[] = {
            {"+", a + b, ha + hb},
            {"-", a - b, ha - hb},
            {"*", a * b, ha * hb},
            {"/", a / b, ha / hb},
        };
        for (const auto& r : results) {
            check(r.name, a, b, r.ours, r.x87);
            checkNarrowing(r.ours, r.x87);
        }
        const u64 ours =
            (a < b) | (a <= b) << 1 | (a > b) << 2 | (a >= b) << 3 | (a == b) << 4 | (a != b) << 5;
        const u64 x87 = (ha < hb) | (ha <= hb) << 1 | (ha > hb) << 2 | (ha >= hb) << 3 |
                        (ha == hb) << 4 | (ha != hb) << 5;
        checkBits("comparisons", a, ours, x87);
    }

    void checkNarrowing(X x, long double hx) {
        checkBits("to double", x, std::bit_cast<u64>(x.toDouble()),
                  std::bit_cast<u64>(static_cast<double>(hx)));
        checkBits("to single", x, std::bit_cast<std::uint32_t>(x.toFloat()),
                  std::bit_cast<std::uint32_t>(static_cast<float>(hx)));
    }

    void checkOne(X x) {
        const long double hx = hardware(x);
        check("trunc", x, x, tally::trunc(x), truncl(hx));
        check("floor", x, x, tally::floor(x), floorl(hx));
        checkNarrowing(x, hx);
    }

    void expectNoDifferences(std::int64_t atLeast) {
        EXPECT_GE(compared_, atLeast);
        EXPECT_EQ(differences_, 0) << "of " << compared_ << " results";
        std::printf("compared %lld results, %lld differences\n", static_cast<long long>(compared_),
                    static_cast<long long>(differences_));
    }

    std::mt19937_64 rng_{20261212};

    // A canonical encoding: zeros, infinities, NaNs (quiet and signalling),
    // subnormals and normals of every exponent.
    X anyValue() {
        const bool negative = rng_() & 1;
        switch (rng_() % 64) {
            case 0: return X::fromBits(negative, 0, 0);
            case 1: return X::fromBits(negative, 0x7FFF, kTop);
            case 2: return X::fromBits(negative, 0x7FFF, kTop | (rng_() >> 1 | 1));  // NaN
            case 3: return X::fromBits(negative, 0, (rng_() >> 1) >> (rng_() % 64) | 1);
            default:
                return X::fromBits(negative, static_cast<std::uint16_t>(1 + rng_() % 0x7FFE),
                                   rng_() | kTop);
        }
    }

    // A normal value with its exponent near `exponent` (unbiased).
    X near(int exponent, int spread) {
        const int e = exponent + static_cast<int>(rng_() % (2 * spread + 1)) - spread;
        return X::fromBits(rng_() & 1, static_cast<std::uint16_t>(std::clamp(e + kBias, 1, 0x7FFE)),
                           rng_() | kTop);
    }

    std::int64_t compared_ = 0;
    std::int64_t differences_ = 0;

private:
    std::uint16_t saved_ = 0;
};

TEST_F(X87, RandomOperands) {
    for (int i = 0; i < kPairs; ++i) {
        const X a = anyValue();
        // Half of the pairs have exponents close together, where the
        // rounding has most to do.
        const X b = i % 2 ? anyValue() : near(a.exponent() - kBias, 70);
        checkPair(a, b);
        checkOne(a);
    }
    expectNoDifferences(17LL * kPairs);
}

TEST_F(X87, ExactTies) {
    for (int i = 0; i < kPairs; ++i) {
        // Sums: b's lowest bit is half an ulp of a.
        const X a = near(static_cast<int>(rng_() % 200) - 100, 0);
        const int d = 1 + static_cast<int>(rng_() % 64);
        const u64 low = u64{1} << (d - 1);
        const X b = X::fromBits(rng_() & 1, static_cast<std::uint16_t>(a.exponent() - d),
                                ((rng_() | kTop) & ~(low - 1)) | low);
        checkPair(a, b);

        // Products: two odd whole numbers whose product has 65 bits.
        const int bitsA = 1 + static_cast<int>(rng_() % 64);
        const int bitsB = 65 - bitsA + static_cast<int>(rng_() % 2);
        if (bitsB <= 64) {
            const u64 ma = (rng_() >> (64 - bitsA)) | 1 | (u64{1} << (bitsA - 1));
            const u64 mb = (rng_() >> (64 - bitsB)) | 1 | (u64{1} << (bitsB - 1));
            const int scale = static_cast<int>(rng_() % 400) - 200;
            checkPair(X::fromBits(false, static_cast<std::uint16_t>(kBias + scale + bitsA - 1),
                                  ma << (64 - bitsA)),
                      X::fromBits(rng_() & 1, static_cast<std::uint16_t>(kBias + bitsB - 1),
                                  mb << (64 - bitsB)));
        }

        // Quotients within a hair of halfway: a = b x (a 65-bit odd number),
        // cut to 64 bits.
        const u64 divisor = rng_() >> 1 | (u64{1} << 62);
        const u128 tie = (u128{rng_() | kTop} << 1) | 1;
        const u128 product = u128{divisor} * tie;
        const int shift = 128 - (product >> 127 ? 128 : 127);
        const u64 dividend = static_cast<u64>((product << shift) >> 64);
        checkPair(X::fromBits(false, kBias, dividend | kTop),
                  X::fromBits(rng_() & 1, kBias, divisor << 1));

        // Narrowing: halfway between two doubles or two singles, normal or
        // subnormal.
        const bool single = rng_() & 1;
        const int e = single ? -160 + static_cast<int>(rng_() % 300)
                             : -1090 + static_cast<int>(rng_() % 2120);
        const int minExponent = single ? -126 : -1022;
        const int cut = std::min(63, (single ? 40 : 11) + std::max(0, minExponent - e));
        const u64 half = u64{1} << (cut - 1);
        const X atHalf = X::fromBits(rng_() & 1, static_cast<std::uint16_t>(e + kBias),
                                     ((rng_() | kTop) & ~(2 * half - 1)) | half);
        checkOne(atHalf);
    }
    expectNoDifferences(30LL * kPairs);
}

TEST_F(X87, HeavyCancellation) {
    for (int i = 0; i < kPairs; ++i) {
        const X a = near(static_cast<int>(rng_() % 32000) - 16000, 0);
        // Same exponent or one apart, most bits shared.
        const int keep = static_cast<int>(rng_() % 64);
        const u64 mask = keep == 0 ? 0 : ~u64{0} << (64 - keep);
        const u64 sig = (a.significand() & mask) | (rng_() & ~mask) | kTop;
        const X b = X::fromBits(a.negative() != (i % 2 == 0), a.exponent(), sig);
        checkPair(a, b);
        checkPair(b, -a);
        // One exponent apart: 1.000...x against 0.111...y.
        const u64 low = rng_() >> (1 + rng_() % 63);
        const X justAbove = X::fromBits(false, a.exponent(), kTop | low);
        const X justBelow = X::fromBits(true, static_cast<std::uint16_t>(a.exponent() - 1),
                                        ~u64{0} ^ (rng_() & low));
        checkPair(justAbove, justBelow);
    }
    expectNoDifferences(39LL * kPairs);
}

TEST_F(X87, ResultsAtTheEdgesOfDoubleAndSingle) {
    // Operands whose sums, products and quotients land in the subnormal
    // range of a double or a single, or beyond the largest one.
    const int edges[] = {-1074, -1022, -149, -126, 127, 1023};
    for (int i = 0; i < kPairs; ++i) {
        const int edge = edges[rng_() % std::size(edges)];
        const int split = static_cast<int>(rng_() % 64) - 32;
        checkPair(near(edge, 2), near(edge, 2));           // a + b near the edge
        checkPair(near(edge - split, 3), near(split, 3));  // a * b near the edge
        checkPair(near(edge + split, 3), near(split, 3));  // a / b near the edge
        checkOne(near(edge, 60));
    }
    expectNoDifferences(43LL * kPairs);
}

TEST_F(X87, ConversionsAreExact) {
    for (int i = 0; i < 4 * kPairs; ++i) {
        const u64 bits = rng_();
        const auto i64 = static_cast<std::int64_t>(bits >> (rng_() % 64));
        const auto i32 = static_cast<std::int32_t>(bits);
        const double d =
            std::bit_cast<double>(bits);  // NaNs, signalling ones and subnormals included
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32));
        const X none;
        check("from int64", none, none, X(i64), static_cast<long double>(i64));
        const auto negated = static_cast<std::int64_t>(0 - static_cast<u64>(i64));
        check("from int64", none, none, X(negated), static_cast<long double>(negated));
        check("from int32", none, none, X(i32), static_cast<long double>(i32));
        check("from double", none, none, X(d), static_cast<long double>(d));
        check("from single", none, none, X(f), static_cast<long double>(f));
    }
    expectNoDifferences(20LL * kPairs);
}

// --- the engine's figures against the same formulas on the x87 unit

using ld = long double;

double roundToSixDigitsOnX87(float x) {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    const int e = static_cast<std::int8_t>(static_cast<std::uint8_t>(((bits >> 23) & 0xFF) - 127));
    int n = static_cast<int>(e * 0.30102999566398120);
    double p = std::strtod(("1e" + std::to_string(n < 0 ? -n : n)).c_str(), nullptr);
    const ld ax = std::fabs(static_cast<ld>(x));
    ld a = n > 0 ? ax / p : ax * p;
    if (a >= 10) {
        p = static_cast<double>(static_cast<ld>(p) * 10);
        n += 1;
        a = a * 10000;
    } else if (a >= 1) {
        a = a * 100000;
    } else {
        p = static_cast<double>(static_cast<ld>(p) * 10);
        n -= 1;
        a = a * 1000000;
    }
    const double a6 = static_cast<double>(a);
    double q = std::trunc(a6);
    if (a6 - q >= 0.5) q += 1;
    const ld s = (x < 0 || std::isnan(x)) ? -static_cast<ld>(p) : static_cast<ld>(p);
    if (n > 0) return static_cast<double>(q * (s * static_cast<ld>(0.00001)));
    return static_cast<double>(q / (s * static_cast<ld>(100000)));
}

TEST_F(X87, RoundToSixDigitsOfRandomSingles) {
    for (int i = 0; i < 4 * kPairs; ++i) {
        const auto bits = static_cast<std::uint32_t>(rng_());
        const float x = std::bit_cast<float>(bits);
        checkBits("roundToSixDigits", X(x), std::bit_cast<u64>(tally::roundToSixDigits(x)),
                  std::bit_cast<u64>(roundToSixDigitsOnX87(x)));
    }
    expectNoDifferences(4LL * kPairs);
}

// Every one of the 2^32 singles; run by the "exhaustive" ctest label. The
// x87 control word is per thread, so each thread sets its own.
TEST(X87Exhaustive, DISABLED_RoundToSixDigitsOfEverySingle) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::int64_t> differences(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([t, threads, &differences] {
            const std::uint16_t extended = 0x037F;
            __asm__ volatile("fldcw %0" : : "m"(extended));
            for (std::uint64_t bits = t; bits <= 0xFFFFFFFF; bits += threads) {
                const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
                if (std::bit_cast<u64>(tally::roundToSixDigits(x)) !=
                    std::bit_cast<u64>(roundToSixDigitsOnX87(x)))
                    ++differences[t];
            }
        });
    for (auto& w : workers) w.join();
    std::int64_t total = 0;
    for (const auto d : differences) total += d;
    EXPECT_EQ(total, 0) << "of 2^32 singles";
    std::printf("compared 4294967296 singles, %lld differences\n", static_cast<long long>(total));
}

std::int32_t floorToIntOnX87(double x) {
    const ld i = std::trunc(static_cast<ld>(x));
    const ld f = static_cast<ld>(x) - i;
    ld y = x;
    if (std::fabs(f) > static_cast<ld>(0.999999999999)) y = x > 0 ? i + 1 : x < 0 ? i - 1 : y;
    const ld whole = std::floor(y);
    if (!(whole >= -0x1p63L && whole < 0x1p63L)) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(whole)));
}

TEST_F(X87, FloorToIntOfRandomDoubles) {
    for (int i = 0; i < 4 * kPairs; ++i) {
        // Whole numbers, values a hair below them, and random encodings.
        const double whole =
            static_cast<double>(static_cast<std::int64_t>(rng_() >> (rng_() % 64))) *
            (rng_() & 1 ? 1 : -1);
        const double x = i % 3 == 0   ? std::bit_cast<double>(rng_())
                         : i % 3 == 1 ? whole - std::ldexp(static_cast<double>(rng_() % 10000), -52)
                                      : whole + static_cast<double>(rng_() % 1000000) * 1e-18;
        checkBits("floorToInt", X(x), static_cast<std::uint32_t>(tally::floorToInt(x)),
                  static_cast<std::uint32_t>(floorToIntOnX87(x)));
    }
    expectNoDifferences(4LL * kPairs);
}

// In threads that Windows starts, the x87 unit rounds to 53 bits; nothing
// the engine shows may depend on that.
TEST_F(X87, FiguresIgnoreThePrecisionControl) {
    std::vector<float> singles;
    std::vector<double> dates;
    for (int i = 0; i < 100000; ++i) {
        singles.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(rng_())));
        dates.push_back(static_cast<double>(rng_() % 3000000000) / 1000 - 500000);
    }
    const tally::SettlementSettings settings{"6.5", "3", "0.1"};
    const tally::LastRowCells lastRow{"7", "12.3", "-4.1", "-3.9", "-4.3"};
    auto figures = [&] {
        std::string all;
        for (const float f : singles) all += tally::formatNumber(f) + ' ';
        for (const double d : dates) all += tally::formatDateTime(d) + ' ';
        for (std::int32_t hu = 0; hu < 40; ++hu) {
            const auto outcome = tally::settleHand(2, tally::PlayerMode::FourPlayers, settings, hu,
                                                   "B", lastRow, 7, "3");
            if (const auto* s = std::get_if<tally::Settled>(&outcome))
                for (const auto& cell : s->newRow) all += cell + ' ';
        }
        return all;
    };
    const std::string atSixtyFour = figures();
    for (const std::uint16_t controlWord : {std::uint16_t{0x027F}, std::uint16_t{0x007F}}) {
        __asm__ volatile("fldcw %0" : : "m"(controlWord));  // 53 bits, then 24
        EXPECT_EQ(tally::formatNumber(520646.5f), "520647");
        EXPECT_TRUE(figures() == atSixtyFour) << std::hex << controlWord;
    }
}

}  // namespace
