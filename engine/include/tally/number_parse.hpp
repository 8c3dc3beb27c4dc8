// Text to numbers: lenient reading of GBK text, and the rounding-down rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tally/extended.hpp"

namespace tally {

// Reads the longest decimal number at the start of the text after folding
// full-width characters to ASCII and skipping leading blanks. Correctly
// rounded (nearest, ties to even) for any length; "d"/"D" also mark an
// exponent; overflow gives a signed infinity, underflow a signed zero, and a
// text without a number gives +0.
double parseNumber(std::string_view text);

// Folds the full-width row of GBK (and the ideographic space, "～", "☆",
// "★") to ASCII; other two-byte characters are copied whole, a trailing
// lone lead byte is dropped.
std::string foldFullWidth(std::string_view text);

// The largest integer not above x, except that a fractional part beyond
// 0.999999999999 counts as a whole one; the 64-bit result's low 32 bits.
// Infinities, NaNs and values outside the 64-bit range give 0.
std::int32_t floorToInt(double x);

// Truncation toward zero to a signed 64-bit integer; -2^63 for a NaN, an
// infinity or a value outside the 64-bit range.
std::int64_t truncateToInt64(Extended x);

}  // namespace tally
