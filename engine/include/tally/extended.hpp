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

#include <compare>
#include <cstdint>

namespace tally {

class Extended {
public:
    // +0.
    constexpr Extended() = default;

    // Exact conversions.
    explicit Extended(std::int32_t value) : Extended(static_cast<std::int64_t>(value)) {}
    explicit Extended(std::int64_t value);
    explicit Extended(float value);   // a signalling NaN arrives quieted
    explicit Extended(double value);  // a signalling NaN arrives quieted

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
    bool isNaN() const;

    // Correctly rounded, subnormals and overflow included. A NaN keeps its
    // sign and the top of its payload, and comes out quiet.
    double toDouble() const;
    float toFloat() const;

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator-(Extended a, Extended b);
    friend Extended operator*(Extended a, Extended b);
    friend Extended operator/(Extended a, Extended b);
    friend Extended operator-(Extended a) {
        a.signExponent_ ^= 0x8000;
        return a;
    }

    // IEEE comparison: a NaN is unordered, and -0 equals +0.
    friend std::partial_ordering operator<=>(Extended a, Extended b);
    friend bool operator==(Extended a, Extended b) { return (a <=> b) == 0; }

private:
    std::uint16_t signExponent_ = 0;
    std::uint64_t significand_ = 0;
};

// Exact: toward zero, and the largest whole number not above the value.
Extended trunc(Extended x);
Extended floor(Extended x);
inline Extended abs(Extended x) { return x.negative() ? -x : x; }

}  // namespace tally
