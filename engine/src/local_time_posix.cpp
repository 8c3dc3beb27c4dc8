// Local time on POSIX systems: the C library's localtime_r with the TZ rules.
#include <ctime>

#include "local_time.hpp"
#include "tally/date_time.hpp"

namespace tally::detail {

std::optional<std::int32_t> localOffsetSeconds(std::int64_t unixSeconds) {
    const auto asTimeT = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (asTimeT != unixSeconds || localtime_r(&asTimeT, &local) == nullptr) return std::nullopt;
    const std::int64_t localDay =
        daysFromCivil(std::int64_t{local.tm_year} + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday));
    const std::int64_t localSecond = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const DayAndSecond utc = splitUnixSeconds(unixSeconds);
    // daysFromCivil counts from 30 December 1899: 25569 days before 1970.
    return static_cast<std::int32_t>((localDay - 25569 - utc.day) * 86400 + localSecond -
                                     utc.second);
}

}  // namespace tally::detail
