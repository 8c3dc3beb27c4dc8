// Local time on Windows: the system's time zone with its summer-time rules
// for the year in question (dynamic time zone information). The C runtime's
// localtime refuses moments before 1970.
#include <windows.h>

#include <algorithm>

#include "local_time.hpp"
#include "tally/date_time.hpp"

namespace tally::detail {
namespace {

SYSTEMTIME systemTime(const CivilDate& date, std::int32_t second) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(date.year);
    t.wMonth = static_cast<WORD>(date.month);
    t.wDay = static_cast<WORD>(date.day);
    t.wHour = static_cast<WORD>(second / 3600);
    t.wMinute = static_cast<WORD>(second / 60 % 60);
    t.wSecond = static_cast<WORD>(second % 60);
    return t;
}

}  // namespace

std::optional<std::int32_t> localOffsetSeconds(std::int64_t unixSeconds) {
    // The system's calendar runs from 1601 to 30827; a moment outside takes
    // the offset of the nearest moment inside.
    constexpr std::int64_t kFirst = -11644473600;  // 1601-01-01 00:00:00 UTC
    constexpr std::int64_t kLast = 910670515199;   // 30827-12-31 23:59:59 UTC
    const DayAndSecond utc = splitUnixSeconds(std::clamp(unixSeconds, kFirst, kLast));

    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return std::nullopt;
    const SYSTEMTIME utcTime = systemTime(civilFromDays(utc.day), utc.second);
    TIME_ZONE_INFORMATION rules{};
    SYSTEMTIME local{};
    if (!GetTimeZoneInformationForYear(utcTime.wYear, &zone, &rules) ||
        !SystemTimeToTzSpecificLocalTime(&rules, &utcTime, &local))
        return std::nullopt;

    const std::int64_t localDay = daysFromCivil(local.wYear, local.wMonth, local.wDay) - 25569;
    const std::int64_t localSecond = local.wHour * 3600 + local.wMinute * 60 + local.wSecond;
    return static_cast<std::int32_t>((localDay - utc.day) * 86400 + localSecond - utc.second);
}

}  // namespace tally::detail
