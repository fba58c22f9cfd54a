#include "calendar.h"

#include <cmath>
#include <limits>

namespace obsconvert {
namespace {

// trunc() to an integer without undefined behaviour on absurd inputs.
std::int64_t trunc_to_int(double x) {
    constexpr double limit = 9.0e18;
    if (!(x > -limit)) return -static_cast<std::int64_t>(limit);
    if (!(x < limit)) return static_cast<std::int64_t>(limit);
    return static_cast<std::int64_t>(std::trunc(x));
}

std::int32_t narrow(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
    z += 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

}  // namespace

std::int64_t full_year(std::int64_t year) {
    if (year < 80) return year + 2000;
    if (year <= 99) return year + 1900;
    return year;
}

double calendar_to_mjd(std::int16_t year, std::int16_t month, std::int32_t day,
                       std::int32_t hour, std::int32_t minute, double second) {
    std::int64_t y = full_year(year);
    std::int64_t m = month;
    if (m <= 2) {
        m += 12;
        y -= 1;
    }
    // The order of the operations is part of the result: callers compare
    // these numbers for equality at the bounds of the time window.
    const std::int64_t n = trunc_to_int(365.25 * static_cast<double>(y)) +
                           trunc_to_int(30.6001 * static_cast<double>(m + 1)) + day;
    const double f = (hour + (minute + second / 60.0) / 60.0) / 24.0;
    return (f + -679019.0) + static_cast<double>(n);
}

calendar_time mjd_to_calendar(double mjd) {
    const double m = mjd + 1.1574074074074074e-07;
    const std::int64_t a = trunc_to_int(m + 2400001.0) + 1537;
    const std::int64_t c = trunc_to_int((static_cast<double>(a) - 122.1) / 365.25);
    const std::int64_t d = trunc_to_int(365.25 * static_cast<double>(c));
    const std::int64_t e = trunc_to_int(static_cast<double>(a - d) / 30.6001);
    calendar_time t;
    const std::int64_t day = a - d - trunc_to_int(30.6001 * static_cast<double>(e));
    const std::int64_t month = e - 1 - 12 * (e / 14);
    std::int64_t year = c - (month + 7) / 10 - 4715;
    if (year >= 2000) year -= 2000;
    if (year > 1900) year -= 1900;
    t.year = narrow(year);
    t.month = narrow(month);
    t.day = narrow(day);
    const double f = m - std::trunc(m);
    const std::int64_t hour = trunc_to_int(24.0 * f);
    const double minutes = 60.0 * (24.0 * f - static_cast<double>(hour));
    const std::int64_t minute = trunc_to_int(minutes);
    t.hour = narrow(hour);
    t.minute = narrow(minute);
    t.second = (minutes - static_cast<double>(minute)) * 60.0 - 0.01;
    return t;
}

civil_epoch normalized(const civil_epoch& e) {
    // Beyond this a second is no time a receiver writes; carrying it would
    // only overflow, so such an epoch is left for the writer to print as it is.
    if (!std::isfinite(e.second) || std::fabs(e.second) >= 1e12) return e;
    civil_epoch r;
    const double second = std::round(e.second * 1e7) / 1e7;
    const double whole = std::floor(second);
    const double fraction = second - whole;

    std::int64_t year = e.year + floor_div(e.month - 1, 12);
    const std::int64_t month = e.month - 1 - floor_div(e.month - 1, 12) * 12 + 1;
    std::int64_t days = days_from_civil(year, month, 1) + (e.day - 1);
    std::int64_t seconds = e.hour * 3600 + e.minute * 60 + static_cast<std::int64_t>(whole);
    days += floor_div(seconds, 86400);
    seconds -= floor_div(seconds, 86400) * 86400;

    civil_from_days(days, r.year, r.month, r.day);
    r.hour = seconds / 3600;
    r.minute = seconds % 3600 / 60;
    r.second = static_cast<double>(seconds % 60) + fraction;
    return r;
}

}  // namespace obsconvert
