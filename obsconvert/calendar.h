// Modified Julian dates (days since 1858-11-17 00:00) of calendar epochs.
#pragma once

#include <cstdint>

namespace obsconvert {

// The MJD of a calendar epoch, counting every fourth year as a leap year:
// exact from 1900-03-01 to 2100-02-28, a day low before and a day high after.
// Two-digit years below 80 are 20xx, 80 to 99 are 19xx. Fields are not
// normalised: hour 24 is the next day's 00:00, day 0 the last of the month
// before, month 0 December of the year before.
double calendar_to_mjd(std::int16_t year, std::int16_t month, std::int32_t day,
                       std::int32_t hour, std::int32_t minute, double second);

struct calendar_time {
    std::int32_t year = 0;  // two-digit form: 1901-1999 and 2000-2099 give 0-99
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    double second = 0.0;
};

// The reverse of calendar_to_mjd for MJD 15079 (1900-03-01) to 88127
// (2100-02-28). The second comes out 0.01 s early by construction, so a
// whole second reads back within a microsecond of itself.
calendar_time mjd_to_calendar(double mjd);

// A proleptic Gregorian epoch with wide fields, for carrying arithmetic.
struct civil_epoch {
    std::int64_t year = 0;  // four digits
    std::int64_t month = 1;
    std::int64_t day = 1;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    double second = 0.0;
};

// Carries every field into range (second in [0, 60), minute and hour, then
// day, month and year through the real calendar) without changing the
// instant. The second is first rounded to 1e-7 s, the resolution of RINEX.
civil_epoch normalized(const civil_epoch& e);

// The four-digit year that calendar_to_mjd takes a two-digit year for.
std::int64_t full_year(std::int64_t year);

}  // namespace obsconvert
