// A slow but plainly exact model of the number conversions, for checking the
// engine against: the decimal expansion of a binary value by big-integer
// arithmetic, the digit rules applied to those digits one step at a time,
// and the double nearest to a decimal number decided by exact comparison
// with the midpoints between neighbouring doubles.
//
// Nothing here calls the engine. Everything is header-only so that the
// quick and the exhaustive test programs share it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

// An unsigned integer of any size: base 10^9 limbs, least significant first,
// no zero limb at the top (zero is the empty vector).
class BigInt {
public:
    static constexpr std::uint32_t kBase = 1000000000;

    BigInt() = default;
    explicit BigInt(std::uint64_t v) {
        for (; v != 0; v /= kBase) limbs_.push_back(static_cast<std::uint32_t>(v % kBase));
    }

    // From decimal digits, most significant first.
    static BigInt fromDigits(std::string_view digits) {
        BigInt r;
        for (std::size_t end = digits.size(); end > 0;) {
            const std::size_t begin = end >= 9 ? end - 9 : 0;
            std::uint32_t limb = 0;
            for (std::size_t i = begin; i < end; ++i) limb = limb * 10 + (digits[i] - '0');
            r.limbs_.push_back(limb);
            end = begin;
        }
        r.trim();
        return r;
    }

    bool isZero() const { return limbs_.empty(); }

    void multiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs_) {
            const std::uint64_t t = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(t % kBase);
            carry = t / kBase;
        }
        for (; carry != 0; carry /= kBase)
            limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
        trim();
    }

    friend BigInt operator*(const BigInt& a, const BigInt& b) {
        if (a.isZero() || b.isZero()) return {};
        std::vector<std::uint64_t> acc(a.limbs_.size() + b.limbs_.size() + 1, 0);
        for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
                const std::uint64_t t =
                    acc[i + j] + std::uint64_t{a.limbs_[i]} * b.limbs_[j] + carry;
                acc[i + j] = t % kBase;
                carry = t / kBase;
            }
            acc[i + b.limbs_.size()] += carry;  // stays far below 2^64
        }
        BigInt r;
        r.limbs_.resize(acc.size());
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < acc.size(); ++i) {
            const std::uint64_t t = acc[i] + carry;
            r.limbs_[i] = static_cast<std::uint32_t>(t % kBase);
            carry = t / kBase;
        }
        r.trim();
        return r;
    }

    // -1, 0 or 1 as a is less than, equal to or greater than b.
    friend int compare(const BigInt& a, const BigInt& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

    // Number of decimal digits (0 for zero).
    int digitCount() const {
        if (isZero()) return 0;
        int top = 0;
        for (std::uint32_t v = limbs_.back(); v != 0; v /= 10) ++top;
        return top + 9 * static_cast<int>(limbs_.size() - 1);
    }

    // The first `count` decimal digits, most significant first (fewer when
    // the number has fewer).
    std::string leadingDigits(int count) const {
        std::string out;
        for (std::size_t i = limbs_.size(); i-- > 0 && static_cast<int>(out.size()) < count;) {
            char buf[9];
            std::uint32_t v = limbs_[i];
            for (int k = 8; k >= 0; --k, v /= 10) buf[k] = static_cast<char>('0' + v % 10);
            int skip = 0;
            if (i + 1 == limbs_.size()) {
                while (skip < 8 && buf[skip] == '0') ++skip;
            }
            out.append(buf + skip, 9 - skip);
        }
        if (static_cast<int>(out.size()) > count) out.resize(count);
        return out;
    }

    std::string digits() const { return leadingDigits(std::numeric_limits<int>::max()); }

private:
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

    std::vector<std::uint32_t> limbs_;
};

// Powers 5^k and 2^k, built once by repeated multiplication.
inline constexpr int kMaxPower = 6000;

inline std::vector<BigInt> powersOf(std::uint32_t base) {
    std::vector<BigInt> table;
    table.reserve(kMaxPower + 1);
    table.emplace_back(1);
    for (int k = 1; k <= kMaxPower; ++k) {
        table.push_back(table.back());
        table.back().multiplyBy(base);
    }
    return table;
}

inline const BigInt& power(std::uint32_t base, int k) {
    static const std::vector<BigInt> fives = powersOf(5);
    static const std::vector<BigInt> twos = powersOf(2);
    if (k < 0 || k > kMaxPower) {
        std::fprintf(stderr, "reference: power %u^%d outside the table\n", base, k);
        std::abort();
    }
    return base == 5 ? fives[k] : twos[k];
}

// A finite double as ±m × 2^q with m < 2^53.
struct Binary {
    bool negative = false;
    std::uint64_t m = 0;
    int q = 0;
};

inline Binary binaryOf(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    Binary b;
    b.negative = (bits >> 63) != 0;
    if (field == 0) {
        b.m = fraction;
        b.q = -1074;
    } else {
        b.m = fraction | (std::uint64_t{1} << 52);
        b.q = field - 1075;
    }
    return b;
}

// A non-negative number 0.digits × 10^exponent: the digits start with a
// non-zero one and have no zero at the end; zero has no digits.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The exact expansion of m × 2^q, or only its first `keep` digits (cut off,
// not rounded).
inline Decimal expandDyadic(std::uint64_t m, int q, int keep = std::numeric_limits<int>::max()) {
    Decimal d;
    if (m == 0) return d;
    // m × 2^q = m × 5^-q × 10^q when q < 0.
    const BigInt n = q >= 0 ? BigInt(m) * power(2, q) : BigInt(m) * power(5, -q);
    d.digits = n.leadingDigits(keep);
    d.exponent = n.digitCount() + (q < 0 ? q : 0);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

inline Decimal expand(double v, int keep = std::numeric_limits<int>::max()) {
    const Binary b = binaryOf(v);
    return expandDyadic(b.m, b.q, keep);
}

// Adds one to the last digit, carrying to the left; a carry out of the first
// digit leaves "100..." and raises the exponent.
inline void addOneAtLast(std::string& digits, int& exponent) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits[0] = '1';
    ++exponent;
}

// The shown digits of a non-zero value: cut to 18 digits, rounded at 17 by
// the 18th, trailing zeros dropped, then rounded at `precision` by the digit
// after it. Returns exactly `precision` digits and X, the power of ten of
// the first one.
struct Rounded {
    std::string digits;
    int x = 0;
};

inline Rounded roundTwice(const Decimal& d, int precision) {
    int k = d.exponent;
    std::string first18 = d.digits.substr(0, 18);
    first18.resize(18, '0');
    std::string s = first18.substr(0, 17);
    if (first18[17] >= '5') addOneAtLast(s, k);
    while (!s.empty() && s.back() == '0') s.pop_back();

    std::string r = s.substr(0, precision);
    r.resize(precision, '0');
    const char next = precision < static_cast<int>(s.size()) ? s[precision] : '0';
    if (next >= '5') addOneAtLast(r, k);
    return {r, k - 1};
}

// Removes zeros at the end of a fraction, and the point when nothing is left
// after it.
inline std::string trimFraction(std::string s) {
    if (s.find('.') == std::string::npos) return s;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// The general conversion with `precision` significant digits of a finite
// value given by its sign and exact digits.
inline std::string formatDigits(bool negative, const Decimal& d, int precision) {
    if (d.digits.empty()) return "0";
    const auto [r, x] = roundTwice(d, precision);
    std::string out = negative ? "-" : "";
    if (x < -4 || x >= precision) {
        std::string power = std::to_string(x < 0 ? -x : x);
        if (power.size() < 3) power.insert(0, 3 - power.size(), '0');
        out += trimFraction(r.substr(0, 1) + "." + r.substr(1));
        out += x < 0 ? "e-" : "e+";
        out += power;
    } else if (x < 0) {
        out += trimFraction("0." + std::string(-x - 1, '0') + r);
    } else {
        out += trimFraction(r.substr(0, x + 1) + "." + r.substr(x + 1));
    }
    return out;
}

// The text of a double: thirteen digits, special values by bit pattern.
inline std::string formatDouble(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const bool negative = (bits >> 63) != 0;
    if (((bits >> 52) & 0x7FF) == 0x7FF) {
        const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
        if (fraction == 0) return negative ? "-1.#INF" : "1.#INF";
        if (bits == 0xFFF8000000000000ull) return "-1.#IND";
        const bool quiet = (fraction >> 51) != 0;
        return std::string(negative ? "-" : "") + (quiet ? "1.#QNAN" : "1.#SNAN");
    }
    return formatDigits(negative, expand(v, 18), 13);
}

// The text of a single whose six-digit reduction is `reduced`.
inline std::string formatSingle(float x, double reduced) {
    if (std::isnan(x)) return "1.#QNAN";
    if (std::isinf(x)) return x < 0 ? "-1.#INF" : "1.#INF";
    return formatDigits(std::signbit(reduced), expand(reduced, 18), 6);
}

// |x| rounded to six significant digits, halves away from zero, as digits
// without trailing zeros and X, the power of ten of the first digit.
inline Rounded sixDigits(float x) {
    const Decimal d = expand(static_cast<double>(x), 7);
    if (d.digits.empty()) return {};
    std::string r = d.digits.substr(0, 6);
    r.resize(6, '0');
    int k = d.exponent;
    if (d.digits.size() > 6 && d.digits[6] >= '5') addOneAtLast(r, k);
    while (r.size() > 1 && r.back() == '0') r.pop_back();
    return {r, k - 1};
}

// The decimal value a shown text stands for, in the form sixDigits gives:
// digits without leading or trailing zeros and the power of the first one.
// Accepts "-", digits, one ".", and "e" with a signed exponent.
inline Rounded valueOfShownText(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    std::string all;
    int wholeDigits = -1;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            wholeDigits = static_cast<int>(all.size());
        } else {
            all += text[i];
        }
    }
    if (wholeDigits < 0) wholeDigits = static_cast<int>(all.size());
    int power = 0;
    if (i < text.size()) power = std::atoi(std::string(text.substr(i + 1)).c_str());
    int x = wholeDigits - 1 + power;
    std::size_t lead = 0;
    while (lead < all.size() && all[lead] == '0') ++lead;
    all.erase(0, lead);
    x -= static_cast<int>(lead);
    while (!all.empty() && all.back() == '0') all.pop_back();
    if (all.empty()) return {};
    return {all, x};
}

// Compares n × 10^e with odd × 2^t exactly.
inline int compareWithDyadic(const BigInt& n, int e, std::uint64_t odd, int t) {
    BigInt left = e >= 0 ? n * power(5, e) : n;
    BigInt right = e < 0 ? BigInt(odd) * power(5, -e) : BigInt(odd);
    // left carries 2^e and right 2^t.
    if (e >= t) {
        left = left * power(2, e - t);
    } else {
        right = right * power(2, t - e);
    }
    return compare(left, right);
}

// The double nearest to ±0.digits × 10^exponent, ties to the even
// significand; beyond the largest double an infinity, below half the
// smallest subnormal a zero, both with the number's sign. `digits` may have
// zeros at either end.
inline double nearestDouble(bool negative, std::string_view digits, long long exponent) {
    const double sign = negative ? -1.0 : 1.0;
    while (!digits.empty() && digits.front() == '0') {
        digits.remove_prefix(1);
        --exponent;
    }
    while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
    if (digits.empty()) return sign * 0.0;
    // 10^309 is past the half-way point above the largest double, 10^-324
    // below half the smallest subnormal.
    if (exponent > 309) return sign * std::numeric_limits<double>::infinity();
    if (exponent < -323) return sign * 0.0;

    const BigInt n = BigInt::fromDigits(digits);
    const int e = static_cast<int>(exponent) - static_cast<int>(digits.size());  // value = n × 10^e

    // Any nearby double will do as a start; the exact comparisons below walk
    // from it to the answer.
    const std::string start =
        "0." + std::string(digits.substr(0, 20)) + "e" + std::to_string(exponent);
    double guess = std::strtod(start.c_str(), nullptr);
    if (std::isinf(guess)) guess = std::numeric_limits<double>::max();
    constexpr std::uint64_t kMaxBits = 0x7FEFFFFFFFFFFFFFull;
    constexpr std::uint64_t kInfinityBits = 0x7FF0000000000000ull;
    std::uint64_t c = std::bit_cast<std::uint64_t>(guess);

    for (;;) {
        const Binary b = binaryOf(std::bit_cast<double>(c));
        const int aboveMid = compareWithDyadic(n, e, 2 * b.m + 1, b.q - 1);
        if (aboveMid > 0) {
            c = c == kMaxBits ? kInfinityBits : c + 1;
            if (c == kInfinityBits) break;
            continue;
        }
        if (aboveMid == 0) {
            if (b.m % 2 != 0) c = c == kMaxBits ? kInfinityBits : c + 1;
            break;
        }
        if (c == 0) break;
        // The gap below the bottom of a binade is half as wide.
        const bool binadeBottom = b.m == (std::uint64_t{1} << 52) && (c >> 52) > 1;
        const int belowMid = binadeBottom ? compareWithDyadic(n, e, 4 * b.m - 1, b.q - 2)
                                          : compareWithDyadic(n, e, 2 * b.m - 1, b.q - 1);
        if (belowMid < 0) {
            --c;
            continue;
        }
        if (belowMid == 0 && b.m % 2 != 0) --c;
        break;
    }
    return sign * std::bit_cast<double>(c);
}

}  // namespace reference
