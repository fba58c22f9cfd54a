#include "epoch_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"

namespace obsconvert {
namespace {

struct interval_case {
    int minute;
    double second;
    double interval;
    bool on;
};

class EpochOnInterval : public testing::TestWithParam<interval_case> {};

TEST_P(EpochOnInterval, WithTheDefaultTolerance) {
    const interval_case& c = GetParam();
    EXPECT_EQ(epoch_on_interval(c.minute, c.second, c.interval, 0.009), c.on)
        << "mm:ss " << c.minute << ":" << c.second << " interval " << c.interval;
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, EpochOnInterval,
    testing::Values(
        interval_case{0, 0.0, 30, true}, interval_case{12, 30.0, 30, true}, interval_case{12, 15.0, 30, false},
        // Up to 0.009 s early and 0.010 s late.
        interval_case{12, 29.995, 30, true}, interval_case{12, 29.992, 30, true},
        interval_case{12, 29.989, 30, false}, interval_case{12, 30.008, 30, true},
        interval_case{12, 30.0095, 30, true}, interval_case{12, 30.011, 30, false},
        interval_case{59, 59.995, 30, true},
        // The phase restarts at every full hour.
        interval_case{0, 0.0, 7, true}, interval_case{0, 7.0, 7, true}, interval_case{0, 8.0, 7, false},
        interval_case{59, 58.0, 7, true}, interval_case{59, 59.0, 7, false},
        // Beyond an hour, only the full hours.
        interval_case{0, 0.0, 7200, true}, interval_case{30, 0.0, 7200, false},
        interval_case{59, 59.995, 7200, false}, interval_case{0, 0.5, 0.5, true},
        interval_case{0, 0.25, 0.5, false}));

TEST(EpochOnInterval, ToleranceWidensTheWindow) {
    EXPECT_FALSE(epoch_on_interval(0, 30.03, 30, 0.009));
    EXPECT_TRUE(epoch_on_interval(0, 30.03, 30, 0.03));
    EXPECT_TRUE(epoch_on_interval(0, 29.975, 30, 0.03));
    EXPECT_FALSE(epoch_on_interval(0, 30.001, 30, 0.0));
    EXPECT_TRUE(epoch_on_interval(0, 30.0005, 30, 0.0));
}

TEST(SatelliteSystemLetter, BlankStandsForGps) {
    EXPECT_EQ(satellite_system_letter(input_line("G05  1.0")), 'G');
    EXPECT_EQ(satellite_system_letter(input_line(" 05  1.0")), 'G');
    EXPECT_EQ(satellite_system_letter(input_line("E11")), 'E');
    EXPECT_EQ(satellite_system_letter(input_line("")), 'G');
}

TEST(SystemSelection, PositionsAreThoseOfTheFirstOccurrence) {
    const system_selection s("GRCEJ     ");
    EXPECT_EQ(s.size(), 5);
    EXPECT_EQ(s.position('G'), 1);
    EXPECT_EQ(s.position('J'), 5);
    EXPECT_EQ(s.position('S'), 0);
    EXPECT_EQ(s.position(' '), 0);
    const system_selection repeated("EGE       ");
    EXPECT_EQ(repeated.size(), 3);
    EXPECT_EQ(repeated.position('E'), 1);
    EXPECT_EQ(repeated.letter(3), 'E');
}

TEST(SystemSelection, IsCaseSensitiveAndCountsInnerBlanks) {
    const system_selection lower("gre       ");
    EXPECT_EQ(lower.position('G'), 0);
    EXPECT_EQ(lower.position('g'), 1);
    const system_selection gap("G E       ");
    EXPECT_EQ(gap.size(), 3);
    EXPECT_EQ(gap.position(' '), 2);
    EXPECT_EQ(gap.position('E'), 3);
}

// Bound and epoch dates are computed apart, so an epoch is on its bound only
// when the arithmetic holds no excess precision (the x87 unit of 32-bit x86
// does, and loses epochs here).
TEST(TimeWindow, EpochsExactlyOnTheBoundsAreInside) {
    using place = time_window::place;
    std::vector<epoch_values> epochs = {
        {2024, 1, 10, 0, 0, 30}, {2024, 1, 10, 0, 1, 30}, {2000, 1, 1, 0, 0, 0}, {1999, 12, 31, 23, 59, 59},
        {2020, 2, 29, 12, 30, 15}, {20, 4, 22, 6, 0, 0},   {2079, 12, 31, 23, 59, 59}, {1980, 1, 6, 0, 0, 0}};
    // Every second of one day, for the fractions of all of them.
    for (std::int32_t t = 0; t < 86400; ++t) epochs.push_back({2018, 5, 13, t / 3600, t / 60 % 60, t % 60});

    std::vector<std::string> lost;
    for (const epoch_values& e : epochs) {
        const time_window on_start(e, epoch_values{});
        const time_window on_end(epoch_values{}, e);
        const time_window on_both(e, e);
        const double second = e[5];
        const bool kept = on_start.locate(e[0], e[1], e[2], e[3], e[4], second) == place::inside &&
                          on_end.locate(e[0], e[1], e[2], e[3], e[4], second) == place::inside &&
                          on_both.locate(e[0], e[1], e[2], e[3], e[4], second) == place::inside;
        if (!kept && lost.size() < 5) {
            lost.push_back(std::to_string(e[0]) + "-" + std::to_string(e[1]) + "-" + std::to_string(e[2]) + " " +
                           std::to_string(e[3]) + ":" + std::to_string(e[4]) + ":" + std::to_string(e[5]));
        }
    }
    EXPECT_TRUE(lost.empty()) << "epochs on a bound taken as outside, first of them: "
                              << testing::PrintToString(lost);
}

TEST(TimeWindow, PlacesEpochsAMillisecondOffTheBoundsOutside) {
    using place = time_window::place;
    const epoch_values start{2024, 1, 10, 0, 0, 30};
    const epoch_values end{2024, 1, 10, 0, 1, 30};
    const time_window window(start, end);
    EXPECT_EQ(window.locate(2024, 1, 10, 0, 0, 29.999), place::before_start);
    EXPECT_EQ(window.locate(2024, 1, 10, 0, 1, 0.0), place::inside);
    EXPECT_EQ(window.locate(2024, 1, 10, 0, 1, 30.001), place::after_end);
    // Bounds not in force (year 0) set no limit on either side.
    const time_window open(epoch_values{}, epoch_values{});
    EXPECT_EQ(open.locate(1980, 1, 6, 0, 0, 0.0), place::inside);
    EXPECT_EQ(open.locate(2079, 12, 31, 23, 59, 59.0), place::inside);
    const time_window from(start, epoch_values{0, 1, 10, 0, 0, 0});
    EXPECT_EQ(from.locate(2079, 1, 1, 0, 0, 0.0), place::inside);
}

constexpr const char* interval_line = "     1.000                                                  INTERVAL";

TEST(RewriteIntervalRecord, WritesTheWholeIntervalWithThreeDecimals) {
    EXPECT_EQ(rewrite_interval_record(interval_line, 30.0),
              "    30.000                                                  INTERVAL");
    EXPECT_EQ(rewrite_interval_record(interval_line, 0.5).substr(0, 10), "     0.500");
    EXPECT_EQ(rewrite_interval_record(interval_line, 1800.0).substr(0, 10), "  1800.000");
    EXPECT_EQ(rewrite_interval_record(interval_line, 1e7).substr(0, 10), "**********");
    EXPECT_EQ(rewrite_interval_record("INTERVAL", 30.0), "    30.000");
}

TEST(RewriteIntervalRecord, LeavesTheLineWithoutAnInterval) {
    EXPECT_EQ(rewrite_interval_record(interval_line, 0.0), interval_line);
    EXPECT_EQ(rewrite_interval_record(interval_line, -30.0), interval_line);
}

std::string first_obs_line(const char* date_and_time) {
    return std::string(date_and_time) + "     GPS         TIME OF FIRST OBS";
}

constexpr double tolerance = 0.009;

struct first_obs_case {
    const char* name;
    const char* recorded;
    epoch_values start;
    double interval;
    const char* expected;
};

class RewriteTimeOfFirstObs : public testing::TestWithParam<first_obs_case> {};

TEST_P(RewriteTimeOfFirstObs, NamesTheFirstEpochTheOutputCanHold) {
    const first_obs_case& c = GetParam();
    EXPECT_EQ(rewrite_time_of_first_obs(first_obs_line(c.recorded), c.start, c.interval, tolerance),
              first_obs_line(c.expected))
        << c.name;
}

constexpr epoch_values no_start{};

INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteTimeOfFirstObs,
    testing::Values(
        first_obs_case{"defaults keep the line as read", "  2018    05    13    00    00    0.0000000", no_start,
                       0.0, "  2018    05    13    00    00    0.0000000"},
        first_obs_case{"an epoch on the interval is kept as read", "  2018    05    13    00    00   30.0000000",
                       no_start, 30.0, "  2018    05    13    00    00   30.0000000"},
        first_obs_case{"a clock just early is kept by the tolerance", "  2020     4    22     0     0   29.9950000",
                       no_start, 30.0, "  2020     4    22     0     0   29.9950000"},
        first_obs_case{"past the tolerance: the next multiple", "  2020     4    22     0     0   30.0110000",
                       no_start, 30.0, "  2020     4    22     0     1    0.0000000"},
        first_obs_case{"up to the next multiple", "  2020     4    22     0     0   12.0000000", no_start, 30.0,
                       "  2020     4    22     0     0   30.0000000"},
        first_obs_case{"the seconds carry into minute and hour", "  2020     4    22    10    59   45.0000000",
                       no_start, 30.0, "  2020     4    22    11     0    0.0000000"},
        first_obs_case{"the carry reaches the date", "  2020    12    31    23    59   45.0000000", no_start, 30.0,
                       "  2021     1     1     0     0    0.0000000"},
        first_obs_case{"intervals above a minute count from the hour",
                       "  2020     4    22    10     7    0.0000000", no_start, 900.0,
                       "  2020     4    22    10    15    0.0000000"},
        first_obs_case{"an hour or more: the next full hour", "  2020     4    22    10     0    1.0000000",
                       no_start, 7200.0, "  2020     4    22    11     0    0.0000000"},
        first_obs_case{"a full hour is on any long interval", "  2020     4    22    10     0    0.0000000",
                       no_start, 7200.0, "  2020     4    22    10     0    0.0000000"},
        first_obs_case{"past the last multiple in the hour", "  2020     4    22     0    59   58.5000000",
                       no_start, 7.0, "  2020     4    22     1     0    0.0000000"},
        first_obs_case{"fractional intervals", "  2020     4    22     0     0    0.2000000", no_start, 0.5,
                       "  2020     4    22     0     0    0.5000000"},
        first_obs_case{"a later start epoch", "  2020     4    22     0     0    0.0000000",
                       epoch_values{2020, 4, 22, 6, 0, 0}, 0.0, "  2020     4    22     6     0    0.0000000"},
        first_obs_case{"a later start epoch on another day", "  2020     4    22     0     0    0.0000000",
                       epoch_values{2020, 4, 23, 1, 2, 3}, 0.0, "  2020     4    23     1     2    3.0000000"},
        first_obs_case{"a two-digit start year", "  2020     4    22     0     0    0.0000000",
                       epoch_values{20, 4, 23, 0, 0, 0}, 0.0, "  2020     4    23     0     0    0.0000000"},
        first_obs_case{"a start epoch with carries", "  2020     4    22     0     0    0.0000000",
                       epoch_values{2020, 4, 22, 23, 59, 75}, 0.0, "  2020     4    23     0     0   15.0000000"},
        first_obs_case{"an earlier start epoch changes nothing", "  2020     4    22     6     0    0.0000000",
                       epoch_values{2020, 4, 22, 0, 0, 0}, 0.0, "  2020     4    22     6     0    0.0000000"},
        first_obs_case{"start epoch, then interval", "  2020     4    22     0     0    0.0000000",
                       epoch_values{2020, 4, 22, 6, 0, 10}, 30.0, "  2020     4    22     6     0   30.0000000"},
        first_obs_case{"a start epoch not in force", "  2020     4    22     0     0    0.0000000",
                       epoch_values{0, 4, 23, 0, 0, 0}, 0.0, "  2020     4    22     0     0    0.0000000"}));

TEST(RewriteTimeOfFirstObs, KeepsTheTimeSystemAndWhatFollows) {
    const std::string line = "  2020     4    22     0     0   12.0000000     GLO         TIME OF FIRST OBS";
    EXPECT_EQ(rewrite_time_of_first_obs(line, no_start, 30.0, tolerance),
              "  2020     4    22     0     0   30.0000000     GLO         TIME OF FIRST OBS");
}

TEST(RewriteTimeOfFirstObs, UnreadableNumbersAreAReadingError) {
    EXPECT_THROW(
        rewrite_time_of_first_obs("  2020     4    22     GPS         TIME OF FIRST OBS", no_start, 0.0, tolerance),
        reading_error);
    EXPECT_THROW(rewrite_time_of_first_obs("  2020     4    22     0     0", no_start, 0.0, tolerance), reading_error);
    EXPECT_THROW(rewrite_time_of_first_obs("  2020.0   4    22     0     0    0.0  GPS", no_start, 0.0, tolerance),
                 reading_error);
}

}  // namespace
}  // namespace obsconvert
