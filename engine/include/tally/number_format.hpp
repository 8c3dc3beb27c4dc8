// Numbers to text: the exact digits of every figure the program shows.
#pragma once

#include <cstdint>
#include <string>

namespace tally {

// Plain decimal, "-" in front of a negative value.
std::string formatNumber(std::int32_t value);

// At most six significant digits, after rounding with roundToSixDigits.
// Infinities show "1.#INF" / "-1.#INF", every NaN "1.#QNAN".
std::string formatNumber(float value);

// At most thirteen significant digits. Special values by bit pattern:
// "1.#INF", "-1.#IND" (the NaN of invalid arithmetic), "1.#QNAN", "1.#SNAN".
std::string formatNumber(double value);

// Rounds a single to six significant digits, halves away from zero, in
// 64-bit-significand arithmetic; subnormals keep fewer digits.
double roundToSixDigits(float value);

// The digits of |value| for `precision` significant digits (1 to 17),
// decided first at 17 digits and then at `precision`, with halves going up
// at each step. `decimalExponent` is the power of ten of the first digit.
// Zero, infinities and NaNs are the caller's business.
struct DecimalDigits {
    char digits[17];
    int count;            // == precision
    int decimalExponent;  // X: value ~ d1.d2d3... x 10^X
};
DecimalDigits roundedDigits(double value, int precision);

}  // namespace tally
