/*
 * Converts between Unix seconds, civil dates and a date-time double that counts days from 30
 * December 1899, its fraction being the time of day. Local time adds the platform's
 * localOffsetSeconds to the UTC split. Formatting maps the day number through civilFromDays and
 * appends the GBK unit texts. Intermediate sums are done in Extended so that one rounding comes
 * last.
 */
#include "tally/date_time.hpp"

#include <charconv>
#include <cmath>
#include <ctime>

#include "local_time.hpp"
#include "tally/extended.hpp"
#include "tally/number_parse.hpp"

namespace tally {
namespace {

// GBK for 年 月 日 时 分 秒.
constexpr const char* kYear = "\xC4\xEA";
constexpr const char* kMonth = "\xD4\xC2";
constexpr const char* kDay = "\xC8\xD5";
constexpr const char* kHour = "\xCA\xB1";
constexpr const char* kMinute = "\xB7\xD6";
constexpr const char* kSecond = "\xC3\xEB";

// Days from 30 December 1899 to 1 January 1970.
constexpr std::int64_t kUnixEpochDay = 25569;

// The buffer holds any int64_t with its sign (at most 20 characters), and the unit text follows
// the number with no space.
void append(std::string& out, std::int64_t n, const char* unit) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
    out += unit;
}

}  // namespace

namespace detail {

CivilDate civilFromDays(std::int64_t z) {
    // Counting from 1 March of year 0 puts February, with any leap day, at the end of each counted
    // year; the floor division picks the right 400-year era for negatives. Example: z = 0 gives
    // era 4, doe 135080, yoe 369, doy 306, mp 10, month 1, day 1, year 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

DayAndSecond splitUnixSeconds(std::int64_t unixSeconds) {
    // Division truncates toward zero, so a negative remainder moves into the previous day: -1
    // gives day -1, second 86399.
    std::int64_t day = unixSeconds / 86400;
    std::int64_t second = unixSeconds % 86400;
    if (second < 0) {
        second += 86400;
        --day;
    }
    return {day, static_cast<std::int32_t>(second)};
}

}  // namespace detail

std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Uses the same March-based years as civilFromDays but counts from 30 December 1899, so
    // 1970-01-01 gives 25569.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + kUnixEpochDay;
}

std::string formatDateTime(double dateTime) {
    constexpr double kLatest = 2958465;    // 31 December 9999 00:00:00
    constexpr double kEarliest = -657434;  // 1 January 100 00:00:00
    double t = dateTime;
    if (t > kLatest || std::isnan(t)) t = kLatest;
    if (t < kEarliest) t = kEarliest;

    // Half a second either way, so that truncation gives the nearest second.
    constexpr double kHalfSecond = 1.0 / 172800;
    // The half second is moved away from zero because the day is truncated toward zero and the
    // time is taken from the magnitude's fraction: -1.25 reads as day -1 (29 December 1899) at
    // 06:00.
    const Extended shifted =
        t > 0 ? Extended(t) + Extended(kHalfSecond) : Extended(t) - Extended(kHalfSecond);
    const std::int64_t dayNumber = truncateToInt64(shifted);
    const Extended magnitude = abs(shifted);
    const auto second =
        static_cast<int>(truncateToInt64((magnitude - floor(magnitude)) * Extended(86400)));

    const detail::CivilDate date = detail::civilFromDays(dayNumber - kUnixEpochDay);
    const int hour = second / 3600, minute = second / 60 % 60, sec = second % 60;

    std::string out;
    out.reserve(40);
    append(out, date.year, kYear);
    append(out, date.month, kMonth);
    append(out, date.day, kDay);
    // Trailing zero parts are dropped: 25569.5 gives the date and hour 12 only, and midnight gives
    // the date alone.
    if (sec != 0) {
        append(out, hour, kHour);
        append(out, minute, kMinute);
        append(out, sec, kSecond);
    } else if (minute != 0) {
        append(out, hour, kHour);
        append(out, minute, kMinute);
    } else if (hour != 0) {
        append(out, hour, kHour);
    }
    return out;
}

double dateTimeFromUnixSeconds(std::int64_t seconds) {
    // When the system cannot tell the local time, the UTC date and time.
    const std::int32_t offset = detail::localOffsetSeconds(seconds).value_or(0);
    const detail::DayAndSecond utc = detail::splitUnixSeconds(seconds);
    // Splitting the offset-adjusted second again lets the offset carry into the neighbouring day:
    // second 3600 with offset -7200 gives day -1, second 82800.
    const detail::DayAndSecond shift = detail::splitUnixSeconds(std::int64_t{utc.second} + offset);
    const std::int64_t day = utc.day + shift.day + kUnixEpochDay;
    return (Extended(day) + Extended(shift.second) / Extended(86400)).toDouble();
}

double currentDateTime() { return dateTimeFromUnixSeconds(std::time(nullptr)); }

}  // namespace tally
