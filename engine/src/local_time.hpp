// What the date code asks of the system: the local time's offset from UTC.
#pragma once

#include <cstdint>
#include <optional>

namespace tally::detail {

// Seconds that local time is ahead of UTC at the given moment (seconds since
// 1970-01-01 UTC), by the system's time zone and summer-time rules; nothing
// when the system cannot tell for that moment. One file per platform
// answers this.
std::optional<std::int32_t> localOffsetSeconds(std::int64_t unixSeconds);

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Proleptic Gregorian date of a day counted from 1 January 1970.
CivilDate civilFromDays(std::int64_t days);

// Days from 1 January 1970 to the given moment's UTC date, and the second
// of that day.
struct DayAndSecond {
    std::int64_t day;
    std::int32_t second;
};
DayAndSecond splitUnixSeconds(std::int64_t unixSeconds);

}  // namespace tally::detail
