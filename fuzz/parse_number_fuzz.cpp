// Any bytes: reading never fails, never gives a NaN, reads the same after the
// full-width characters are folded, and ignores whatever follows a number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tally/number_parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double value = tally::parseNumber(text);
    if (std::isnan(value)) std::abort();

    const double folded = tally::parseNumber(tally::foldFullWidth(text));
    if (std::memcmp(&value, &folded, sizeof value) != 0) std::abort();

    // A blank ends the number: anything after it changes nothing.
    // Only a text that is nothing but blanks (or empty) can read the tail.
    const double withTail = tally::parseNumber(text + " 123e4");
    const bool onlyBlanks =
        tally::foldFullWidth(text).find_first_not_of(" \t\n\v\f\r") == std::string::npos;
    if (!onlyBlanks && std::memcmp(&value, &withTail, sizeof value) != 0) std::abort();
    return 0;
}
