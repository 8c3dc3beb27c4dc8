// Any double: the clock text is a real date between the years 100 and 9999,
// with a time of day in range.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tally/date_time.hpp"

namespace {

// Reads a decimal number followed by the two GBK bytes of its unit.
bool field(const std::string& s, std::size_t& pos, const char* unit, long& value) {
    std::size_t start = pos;
    value = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') value = value * 10 + (s[pos++] - '0');
    if (pos == start || pos - start > 4 || s.compare(pos, 2, unit) != 0) return false;
    if (s[start] == '0' && pos - start > 1) return false;  // no leading zeros
    pos += 2;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, size < 8 ? size : 8);
    const std::string text = tally::formatDateTime(std::bit_cast<double>(bits));

    std::size_t pos = 0;
    long y, m, d;
    if (!field(text, pos, "\xC4\xEA", y) || !field(text, pos, "\xD4\xC2", m) ||
        !field(text, pos, "\xC8\xD5", d))
        std::abort();
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) std::abort();
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d > days[m - 1]) std::abort();
    if (m == 2 && d == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) std::abort();

    long h, mi, s;
    const char* units[] = {"\xCA\xB1", "\xB7\xD6", "\xC3\xEB"};
    long* fields[] = {&h, &mi, &s};
    int n = 0;
    while (pos < text.size() && n < 3) {
        if (!field(text, pos, units[n], *fields[n])) std::abort();
        ++n;
    }
    if (pos != text.size()) std::abort();
    if ((n >= 1 && h > 23) || (n >= 2 && mi > 59) || (n == 3 && (s > 59 || s == 0))) std::abort();
    if (n == 2 && mi == 0) std::abort();
    if (n == 1 && h == 0) std::abort();
    return 0;
}
