#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <utility>

#include "gbk_table.hpp"
#include "tally/date_time.hpp"

namespace {

using tally::formatDateTime;
using tally::testing::utf8;

// 13 February 2011 is day 40587.
double at(int day, int hour, int minute, int second) {
    return day + (hour * 3600 + minute * 60 + second) / 86400.0;
}

TEST(DateTimeText, DropsZeroTailFields) {
    const std::pair<double, const char*> cases[] = {
        {at(40587, 10, 21, 50), "2011年2月13日10时21分50秒"},
        {at(40587, 10, 21, 0), "2011年2月13日10时21分"},
        {at(40587, 10, 0, 0), "2011年2月13日10时"},
        {at(40587, 10, 0, 7), "2011年2月13日10时0分7秒"},
        {at(40587, 0, 5, 0), "2011年2月13日0时5分"},
        {at(40587, 0, 0, 5), "2011年2月13日0时0分5秒"},
        {40587, "2011年2月13日"},
        {40909, "2012年1月1日"},
        {at(40908, 23, 59, 59), "2011年12月31日23时59分59秒"},
        {0, "1899年12月30日"},
        {-1.25, "1899年12月29日6时"},
        {60, "1900年2月28日"},  // no 29 February 1900 in the Gregorian calendar
        {61, "1900年3月1日"},
        {at(25569, 0, 0, 0) + 11016, "2000年2月29日"},
        // Clamped to the years 100 to 9999.
        {2958465, "9999年12月31日"},
        {2958465.75, "9999年12月31日"},
        {1e300, "9999年12月31日"},
        {std::numeric_limits<double>::infinity(), "9999年12月31日"},
        {std::numeric_limits<double>::quiet_NaN(), "9999年12月31日"},
        {-657434, "100年1月1日"},
        {-657434.5, "100年1月1日"},
        {-std::numeric_limits<double>::infinity(), "100年1月1日"},
        // Clock values whose second comes out one lower when the nearest
        // second is found in double instead of 64-bit-significand steps.
        {43201.621626157408, "2018年4月11日14时55分9秒"},
        {48633.272586805557, "2033年2月23日6时32分32秒"},
        {54507.19654513889, "2049年3月25日4时43分2秒"},
        // Nearest second: 0.4 s rounds down, 0.6 s up into the next minute.
        {at(40587, 10, 21, 59) + 0.6 / 86400, "2011年2月13日10时22分"},
        {at(40587, 10, 21, 50) + 0.4 / 86400, "2011年2月13日10时21分50秒"},
    };
    for (const auto& [t, text] : cases) EXPECT_EQ(utf8(formatDateTime(t)), text) << t;
}

// The moment of a UTC date and time, in seconds since 1970.
std::int64_t unixSeconds(std::int64_t year, unsigned month, unsigned day, int hour) {
    return (tally::daysFromCivil(year, month, day) - 25569) * 86400 + hour * 3600;
}

// On every platform, with the system's own zone rules: ctest runs the tests
// with TZ=America/New_York, which Wine also turns into its Windows zone.
TEST(LocalTimeInNewYork, SummerAndWinterBeforeAndAfter1970) {
    const char* tz = std::getenv("TZ");
    if (tz == nullptr || std::string(tz) != "America/New_York")
        GTEST_SKIP() << "needs TZ=America/New_York, as ctest sets it";
    const std::pair<std::int64_t, const char*> cases[] = {
        {unixSeconds(1960, 6, 1, 12), "1960年6月1日8时"},  // summer time
        {unixSeconds(1960, 1, 15, 12), "1960年1月15日7时"},
        {unixSeconds(1969, 12, 31, 12) + 59, "1969年12月31日7时0分59秒"},
        {unixSeconds(1970, 1, 1, 3), "1969年12月31日22时"},
        {unixSeconds(2011, 7, 1, 12), "2011年7月1日8时"},
        {unixSeconds(2011, 2, 13, 15) + 21 * 60 + 50, "2011年2月13日10时21分50秒"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(utf8(formatDateTime(tally::dateTimeFromUnixSeconds(seconds))), text) << seconds;
}

#ifndef _WIN32
// POSIX zones set from inside the test.
class LocalTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        if (tz) saved_ = tz, hadTz_ = true;
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::string saved_;
    bool hadTz_ = false;
};

TEST_F(LocalTime, FollowsTheZoneAndItsSummerTime) {
    useZone("UTC0");
    EXPECT_EQ(tally::dateTimeFromUnixSeconds(0), 25569.0);
    EXPECT_EQ(utf8(formatDateTime(tally::dateTimeFromUnixSeconds(1297592510))),
              "2011年2月13日10时21分50秒");
    useZone("CST-8");  // eight hours ahead
    EXPECT_EQ(utf8(formatDateTime(tally::dateTimeFromUnixSeconds(1297592510))),
              "2011年2月13日18时21分50秒");
    useZone("EST5EDT,M3.2.0,M11.1.0");  // New York rules: 1 July is summer time
    EXPECT_EQ(utf8(formatDateTime(tally::dateTimeFromUnixSeconds(1309521600))), "2011年7月1日8时");
    EXPECT_DOUBLE_EQ(tally::dateTimeFromUnixSeconds(-86400), 25567.0 + 19.0 / 24);
}

TEST_F(LocalTime, FallsBackToUtcBeyondTheCalendar) {
    useZone("CST-8");
    // Far beyond what the system's calendar takes: the UTC date by arithmetic.
    const std::int64_t far = std::numeric_limits<std::int64_t>::max() / 2;
    const double t = tally::dateTimeFromUnixSeconds(far);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_EQ(std::floor(t), std::floor(25569 + static_cast<double>(far / 86400)));
    EXPECT_EQ(utf8(formatDateTime(t)), "9999年12月31日");
}

TEST_F(LocalTime, CurrentDateTimeIsNowInWholeSeconds) {
    useZone("UTC0");
    const auto before = static_cast<double>(std::time(nullptr));
    const double now = tally::currentDateTime();
    const auto after = static_cast<double>(std::time(nullptr));
    const double seconds = std::round((now - 25569) * 86400);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_EQ(seconds, std::round(seconds));
}

#endif  // _WIN32

TEST(DaysFromCivil, CountsFromTheLastDaysOf1899) {
    EXPECT_EQ(tally::daysFromCivil(1899, 12, 30), 0);
    EXPECT_EQ(tally::daysFromCivil(1970, 1, 1), 25569);
    EXPECT_EQ(tally::daysFromCivil(2011, 2, 13), 40587);
    EXPECT_EQ(tally::daysFromCivil(100, 1, 1), -657434);
    EXPECT_EQ(tally::daysFromCivil(9999, 12, 31), 2958465);
}

}  // namespace
