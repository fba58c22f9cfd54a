#include "calendar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace obsconvert {
namespace {

struct mjd_case {
    int year, month, day, hour, minute;
    double second;
    double mjd;
};

class CalendarToMjd : public testing::TestWithParam<mjd_case> {};

TEST_P(CalendarToMjd, GivesTheModifiedJulianDate) {
    const mjd_case& c = GetParam();
    EXPECT_EQ(calendar_to_mjd(static_cast<std::int16_t>(c.year), static_cast<std::int16_t>(c.month), c.day,
                              c.hour, c.minute, c.second),
              c.mjd)
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, CalendarToMjd,
    testing::Values(mjd_case{2020, 4, 22, 0, 0, 0.0, 58961.0}, mjd_case{20, 4, 22, 0, 0, 0.0, 58961.0},
                    mjd_case{2020, 4, 22, 12, 30, 15.0, 58961.52100694447},
                    mjd_case{2000, 2, 29, 0, 0, 0.0, 51603.0},
                    // The all-zero epoch: 1999-11-30 00:00.
                    mjd_case{0, 0, 0, 0, 0, 0.0, 51512.0}, mjd_case{79, 1, 1, 0, 0, 0.0, 80399.0},
                    mjd_case{80, 1, 1, 0, 0, 0.0, 44239.0}));

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, CalendarToMjd,
    testing::Values(
        // Fields are not normalised: hour 24 is the next day's midnight.
        mjd_case{2020, 4, 22, 24, 0, 0.0, 58962.0},
        // 99 is 1999; 100 is the year 100 itself.
        mjd_case{99, 1, 1, 0, 0, 0.0, 51179.0}, mjd_case{100, 3, 1, 0, 0, 0.0, -642371.0},
        // Every fourth year a leap year: one day low before 1900-03-01, one
        // day high after 2100-02-28.
        mjd_case{1900, 3, 1, 0, 0, 0.0, 15079.0}, mjd_case{1900, 2, 28, 0, 0, 0.0, 15077.0},
        mjd_case{2100, 2, 28, 0, 0, 0.0, 88127.0}, mjd_case{2100, 3, 1, 0, 0, 0.0, 88129.0},
        // Day 0 is the last of the month before; month 0 December before.
        mjd_case{2020, 5, 0, 0, 0, 0.0, 58969.0}, mjd_case{2021, 0, 31, 0, 0, 0.0, 59214.0}));

TEST(CalendarToMjd, AgreesWithTheCalendarDayByDayFrom1900To2100) {
    // 1900-03-01 is MJD 15079; walk the real calendar from there.
    static constexpr int days_in_month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    double expected = 15079.0;
    int y = 1900, m = 3, d = 1;
    while (!(y == 2100 && m == 3)) {
        ASSERT_EQ(calendar_to_mjd(static_cast<std::int16_t>(y), static_cast<std::int16_t>(m), d, 0, 0, 0.0),
                  expected)
            << y << "-" << m << "-" << d;
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        const int length = m == 2 && leap ? 29 : days_in_month[m - 1];
        if (++d > length) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
        expected += 1.0;
    }
}

struct calendar_case {
    double mjd;
    int year, month, day, hour, minute;
    double second, second_tolerance;
};

class MjdToCalendar : public testing::TestWithParam<calendar_case> {};

TEST_P(MjdToCalendar, GivesTheCalendarEpoch) {
    const calendar_case& c = GetParam();
    const calendar_time t = mjd_to_calendar(c.mjd);
    EXPECT_EQ(t.year, c.year) << c.mjd;
    EXPECT_EQ(t.month, c.month) << c.mjd;
    EXPECT_EQ(t.day, c.day) << c.mjd;
    EXPECT_EQ(t.hour, c.hour) << c.mjd;
    EXPECT_EQ(t.minute, c.minute) << c.mjd;
    EXPECT_NEAR(t.second, c.second, c.second_tolerance) << c.mjd;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MjdToCalendar,
    testing::Values(calendar_case{51603.0, 0, 2, 29, 0, 0, 0.0, 1e-6},
                    calendar_case{15079.0, 1900, 3, 1, 0, 0, 0.0, 1e-6},
                    calendar_case{88127.0, 100, 2, 28, 0, 0, 0.0, 1e-6},
                    calendar_case{58961.0, 20, 4, 22, 0, 0, 0.0, 1e-6},
                    calendar_case{58961.52100694447, 20, 4, 22, 12, 30, 15.0, 5e-6},
                    // Outside the range it errs like calendar_to_mjd.
                    calendar_case{15078.0, 1900, 2, 29, 0, 0, 0.0, 1e-6},
                    calendar_case{88128.0, 100, 2, 29, 0, 0, 0.0, 1e-6}));

TEST(MjdToCalendar, SecondIsNotExactlyZeroAtMidnight) {
    const calendar_time t = mjd_to_calendar(58961.0);
    EXPECT_NE(t.second, 0.0);
}

TEST(MjdToCalendar, InvertsCalendarToMjdOverTheValidRange) {
    for (double mjd = 15079.0; mjd <= 88127.0; mjd += 37.0) {
        const calendar_time t = mjd_to_calendar(mjd);
        // The two-digit form leaves the century to the reader: 1901-1999
        // come out as 1-99, 2000-2099 as 0-99, 2100 as 100.
        int year = t.year;
        if (year < 100) year += mjd < 51544.0 ? 1900 : 2000;
        else if (year == 100) year = 2100;
        ASSERT_EQ(calendar_to_mjd(static_cast<std::int16_t>(year), static_cast<std::int16_t>(t.month), t.day,
                                  0, 0, 0.0),
                  mjd)
            << t.year << "-" << t.month << "-" << t.day;
    }
}

TEST(MjdToCalendar, AbsurdInputsGiveNoUndefinedBehaviour) {
    // Saturating conversions: the point is that sanitizers stay quiet.
    (void)mjd_to_calendar(1e300);
    (void)mjd_to_calendar(-1e300);
    (void)mjd_to_calendar(std::nan(""));
}

struct normalize_case {
    civil_epoch in;
    civil_epoch out;
};

class Normalized : public testing::TestWithParam<normalize_case> {};

TEST_P(Normalized, CarriesThroughTheCalendar) {
    const normalize_case& c = GetParam();
    const civil_epoch r = normalized(c.in);
    EXPECT_EQ(r.year, c.out.year);
    EXPECT_EQ(r.month, c.out.month);
    EXPECT_EQ(r.day, c.out.day);
    EXPECT_EQ(r.hour, c.out.hour);
    EXPECT_EQ(r.minute, c.out.minute);
    EXPECT_NEAR(r.second, c.out.second, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Normalized,
    testing::Values(normalize_case{{2020, 4, 22, 10, 59, 60.0}, {2020, 4, 22, 11, 0, 0.0}},
                    normalize_case{{2020, 12, 31, 23, 59, 75.5}, {2021, 1, 1, 0, 0, 15.5}},
                    normalize_case{{2020, 2, 28, 24, 0, 0.0}, {2020, 2, 29, 0, 0, 0.0}},
                    normalize_case{{2100, 2, 28, 23, 60, 0.0}, {2100, 3, 1, 0, 0, 0.0}},
                    normalize_case{{2020, 13, 1, 0, 0, 0.0}, {2021, 1, 1, 0, 0, 0.0}},
                    normalize_case{{2020, 1, 1, 0, 0, -1.0}, {2019, 12, 31, 23, 59, 59.0}},
                    // Rounded to 1e-7 s before carrying.
                    normalize_case{{2020, 1, 1, 0, 0, 59.99999999}, {2020, 1, 1, 0, 1, 0.0}}));

}  // namespace
}  // namespace obsconvert
