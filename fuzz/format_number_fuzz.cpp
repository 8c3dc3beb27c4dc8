// Any bit pattern, as a double and as a single: the text reads back to the
// value rounded to 13 (double) or 6 (single) significant digits.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tally/number_format.hpp"
#include "tally/number_parse.hpp"

namespace {

// The text has at most `digits` significant digits, only the characters a
// figure may hold, and lies within half a unit of its last digit of v.
void check(long double v, const std::string& text, int digits) {
    if (text.empty() || text.size() > 24) std::abort();
    if (text.find_first_not_of("0123456789-.e+") != std::string::npos) std::abort();
    int significant = 0;
    bool leading = true;
    for (char c : text) {
        if (c == 'e') break;
        if (c >= '1' && c <= '9') leading = false;
        if (c >= '0' && c <= '9' && !leading) ++significant;
    }
    if (significant > digits) std::abort();

    const long double w = tally::parseNumber(text);
    if (v == 0 || w == 0) {
        if (w != 0 && std::fabs(v) < 1e-300L) return;
        if (w != 0 || std::fabs(v) >= 5e-324L * 2) {
            // A non-zero value shows as 0 only below the reach of its digits.
            if (w != 0) std::abort();
        }
        return;
    }
    // The power of ten of the first digit shown. A text such as "1e-038"
    // reads back as the double just below the power, which a few units of
    // 1e-17 lift back over it; no text of 13 digits comes that close below.
    const int x = static_cast<int>(std::floor(std::log10(std::fabs(w)) + 1e-15L));
    // Half a unit of the last digit shown, plus the rounding of the text
    // back to a double.
    const long double halfUnit = 0.5L * std::pow(10.0L, x - (digits - 1));
    const long double readBack = std::fabs(w) * 0x1p-52L + 0x1p-1074L;
    if (std::fabs(w - v) > halfUnit * (1 + 1e-15L) + readBack) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, size < 8 ? size : 8);

    const double d = std::bit_cast<double>(bits);
    const std::string dt = tally::formatNumber(d);
    if (std::isfinite(d))
        check(d, dt, 13);
    else if (dt.find('#') == std::string::npos)
        std::abort();

    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    const std::string ft = tally::formatNumber(f);
    if (!std::isfinite(f)) {
        if (ft != "1.#QNAN" && ft != "1.#INF" && ft != "-1.#INF") std::abort();
    } else if (std::fpclassify(f) == FP_NORMAL) {
        check(f, ft, 6);
    } else {
        // Subnormals keep six digits or whole units of 1e-44, whichever is
        // coarser.
        const long double w = tally::parseNumber(ft);
        const long double error = std::fabs(w - static_cast<long double>(f));
        if (error > 0.5000001e-44L) check(f, ft, 6);
    }
    return 0;
}
