// Dates as days from 30 December 1899, with the time of day in the fraction.
#pragma once

#include <cstdint>
#include <string>

namespace tally {

// "2011年2月13日10时21分50秒" in GBK; the time part loses its zero tail
// fields. Clamped to 1 January 100 .. 31 December 9999.
std::string formatDateTime(double dateTime);

// The present local date and time, in whole seconds.
double currentDateTime();

// Local date and time of a moment given in seconds since 1970-01-01 UTC,
// using the system's time zone rules. When the moment cannot be turned into
// local time, the UTC calendar date and time of the moment are used instead.
double dateTimeFromUnixSeconds(std::int64_t seconds);

// Days from 30 December 1899 to the given proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);

}  // namespace tally
