// The program run as a user runs it, on small fixture files that each show
// one behaviour, compared with expected output files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run_program.h"

namespace obsconvert_test {
namespace {

namespace fs = std::filesystem;

struct golden_case {
    const char* name;
    const char* fixture;
    std::vector<std::string> options;
    const char* expected;
};

void PrintTo(const golden_case& c, std::ostream* os) { *os << c.name; }

class GoldenOutput : public testing::TestWithParam<golden_case> {};

TEST_P(GoldenOutput, MatchesTheExpectedFile) {
    const golden_case& c = GetParam();
    scratch_dir dir;
    const fs::path out = dir / "out.rnx";
    // An existing file of the same name is replaced, not appended to.
    write_file(out, std::string(100000, 'x'));
    std::vector<std::string> args = {"-input", fixture(c.fixture).string(), "-output", out.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const program_result r = run_obsconvert(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(out), read_file(expected(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Rinex2, GoldenOutput,
    testing::Values(
        golden_case{"CodeChoicePerSystem", "codes_per_system.rnx", {"-rinex2", "y"}, "codes_per_system.rinex2.rnx"},
        golden_case{"SystemOutsideTheCodeTable", "codes_per_system.rnx", {"-rinex2", "Y", "-system", "GRCEJS"},
                    "codes_per_system.rinex2_GRCEJS.rnx"},
        golden_case{"CodesPastTheThirteenthAndLongLines", "long_code_list.rnx", {"-rinex2", "yes"},
                    "long_code_list.rinex2.rnx"},
        golden_case{"ZerosReductionAndIndicators", "values.rnx", {"-rinex2", "y"}, "values.rinex2.rnx"},
        golden_case{"EventRecordsInTheRinex2Layout", "events.rnx", {"-rinex2", "y"}, "events.rinex2.rnx"},
        golden_case{"BlankSystemLetters", "blank_letters.rnx", {"-rinex2", "y"}, "blank_letters.rinex2.rnx"},
        golden_case{"ContinuationLinesOfTheSatelliteList", "many_satellites.rnx", {"-rinex2", "y"},
                    "many_satellites.rinex2.rnx"},
        golden_case{"IntervalAndStartInTheHeader", "epochs.rnx",
                    {"-rinex2", "y", "-interval", "30", "-start", "2020", "4", "22", "0", "0", "12"},
                    "epochs.rinex2_interval30_start.rnx"},
        golden_case{"EpochCutShortByTheEndOfTheFile", "truncated_epoch.rnx", {"-rinex2", "y"},
                    "truncated_epoch.rinex2.rnx"},
        golden_case{"HeaderWithoutObservationTypes", "no_obs_types.rnx", {"-rinex2", "y"},
                    "no_obs_types.rinex2.rnx"},
        // 1999 and 2000 on either side: epochs and events of 2000 are year 00.
        golden_case{"TwoDigitYearsAcrossTheCentury", "year_2000.rnx", {"-rinex2", "y"},
                    "year_2000.rinex2.rnx"}),
    [](const testing::TestParamInfo<golden_case>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Filter, GoldenOutput,
    testing::Values(
        golden_case{"DropsSystemsOutsideTheDefaultList", "codes_per_system.rnx", {}, "codes_per_system.filter.rnx"},
        golden_case{"BlankLettersCountAsGps", "blank_letters.rnx", {"-system", "E"}, "blank_letters.filter_E.rnx"},
        golden_case{"LettersAreCaseSensitive", "blank_letters.rnx", {"-system", "gre"},
                    "blank_letters.filter_gre.rnx"},
        golden_case{"SatelliteCountRewritten", "many_satellites.rnx", {}, "many_satellites.filter.rnx"},
        golden_case{"TwoSystemsOfMany", "many_satellites.rnx", {"-system", "GE"}, "many_satellites.filter_GE.rnx"},
        golden_case{"IntervalWithClockTolerance", "epochs.rnx", {"-interval", "30"}, "epochs.filter_interval30.rnx"},
        golden_case{"TimeWindowStopsAtTheEnd", "epochs.rnx",
                    {"-start", "2020", "4", "22", "0", "0", "15", "-end", "2020", "4", "22", "0", "1", "30"},
                    "epochs.filter_window.rnx"},
        golden_case{"EpochCutShortByTheEndOfTheFile", "truncated_epoch.rnx", {}, "truncated_epoch.filter.rnx"},
        golden_case{"ReadsNoObservationValues", "bad_value.rnx", {}, "bad_value.filter.rnx"}),
    [](const testing::TestParamInfo<golden_case>& info) { return info.param.name; });

// With the defaults and only systems of the default list, the filter gives
// back its input: every line as read without trailing blanks, ending in CR LF.
class FilterWithDefaults : public testing::TestWithParam<const char*> {};

TEST_P(FilterWithDefaults, ReproducesTheInput) {
    scratch_dir dir;
    const program_result r =
        run_obsconvert({"-input", fixture(GetParam()).string(), "-output", (dir / "out.rnx").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string want;
    for (std::string line : read_lines(fixture(GetParam()))) {
        line.erase(line.find_last_not_of(' ') + 1);
        want += line + "\r\n";
    }
    EXPECT_EQ(read_file(dir / "out.rnx"), want);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FilterWithDefaults,
                         testing::Values("long_code_list.rnx", "events.rnx", "blank_letters.rnx", "epochs.rnx",
                                         "values.rnx"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(EndToEnd, CrLfInputReadsLikeLfInput) {
    scratch_dir dir;
    std::string crlf;
    for (const std::string& line : read_lines(fixture("events.rnx"))) crlf += line + "\r\n";
    write_file(dir / "events_crlf.rnx", crlf);
    const program_result r = run_obsconvert(
        {"-input", (dir / "events_crlf.rnx").string(), "-output", (dir / "out.rnx").string(), "-rinex2", "y"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "out.rnx"), read_file(expected("events.rinex2.rnx")));
}

struct error_case {
    const char* name;
    const char* fixture;
    std::vector<std::string> options;
    const char* partial_output;
    const char* diagnostic;  // after "obsconvert: <input path>:"
};

void PrintTo(const error_case& c, std::ostream* os) { *os << c.name; }

class ReadingError : public testing::TestWithParam<error_case> {};

TEST_P(ReadingError, EndsWithOneDiagnosticAndKeepsWhatWasWritten) {
    const error_case& c = GetParam();
    scratch_dir dir;
    const fs::path input = fixture(c.fixture);
    std::vector<std::string> args = {"-input", input.string(), "-output", (dir / "out.rnx").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const program_result r = run_obsconvert(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, console_text("obsconvert: " + input.string() + ":" + c.diagnostic + "\n"));
    EXPECT_EQ(read_file(dir / "out.rnx"), read_file(expected(c.partial_output)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingError,
    testing::Values(
        error_case{"DataLineThatIsNoEpoch", "bad_epoch_flag.rnx", {}, "bad_epoch_flag.partial.rnx",
                   "10: cannot read the epoch flag (column 32): \"o\""},
        error_case{"EpochDate", "bad_epoch_date.rnx", {}, "bad_epoch_date.partial.rnx",
                   "10: cannot read the day (columns 11-12): \"2x\""},
        error_case{"TimeOfFirstObs", "bad_first_obs.rnx", {}, "bad_first_obs.partial.rnx",
                   "6: cannot read the day of TIME OF FIRST OBS: \"xx\""},
        error_case{"FileEndsInTheHeader", "truncated_header.rnx", {}, "truncated_header.partial.rnx",
                   "6: the file ends before END OF HEADER"},
        error_case{"ObservationValue", "bad_value.rnx", {"-rinex2", "y"}, "bad_value.rinex2_partial.rnx",
                   "12: cannot read an observation value (columns 4-17): \"  2200000X.001\""},
        // The event line is under way in the output when its month fails:
        // the output ends with the last whole record group.
        error_case{"EventDateInTheRinex2Layout", "bad_event_date.rnx", {"-rinex2", "y"},
                   "bad_event_date.rinex2_partial.rnx", "10: cannot read the month (columns 8-9): \"x4\""}),
    [](const testing::TestParamInfo<error_case>& info) { return info.param.name; });

TEST(MissingInput, IsReportedOnStandardOutputAndWritesNothing) {
    scratch_dir dir;
    const program_result r =
        run_obsconvert({"-input", "no-such-file.rnx", "-output", "out.rnx", "-rinex2", "y"}, "\n", dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, console_text(" RINEX3 file: \"no-such-file.rnx\" doesn't exist!\n"));
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(dir / "out.rnx"));
}

TEST(MissingInput, EndsAlsoWhenStandardInputIsClosed) {
    scratch_dir dir;
    const program_result r = run_obsconvert({"-output", "out.rnx"}, "", dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, console_text(" RINEX3 file: \"\" doesn't exist!\n"));
    EXPECT_FALSE(fs::exists(dir / "out.rnx"));
}

struct settings_failure {
    const char* name;
    std::vector<std::string> args;
    const char* diagnostic;
};

void PrintTo(const settings_failure& c, std::ostream* os) { *os << c.name; }

class SettingsFailure : public testing::TestWithParam<settings_failure> {};

TEST_P(SettingsFailure, EndsBeforeAnyFileIsTouched) {
    scratch_dir dir;
    fs::copy_file(fixture("epochs.rnx"), dir / "in.rnx");
    const std::string before = read_file(dir / "in.rnx");
    const program_result r = run_obsconvert(GetParam().args, "", dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, console_text(std::string("obsconvert: ") + GetParam().diagnostic + "\n"));
    EXPECT_FALSE(fs::exists(dir / "out.rnx"));
    EXPECT_EQ(read_file(dir / "in.rnx"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFailure,
    testing::Values(
        settings_failure{"IntervalWithoutValue", {"-input", "in.rnx", "-output", "out.rnx", "-interval"},
                         "no value for the value of -interval"},
        settings_failure{"ClockToleranceNotANumber", {"-input", "in.rnx", "-clkflagerr", "tight", "-output", "out.rnx"},
                         "cannot read the value of -clkflagerr as a number: \"tight\""},
        settings_failure{"StartEpochCutShort",
                         {"-input", "in.rnx", "-output", "out.rnx", "-start", "2020", "4", "22", "-end", "2021", "1",
                          "1", "0", "0", "0"},
                         "cannot read the hour of -start as a whole number: \"-end\""},
        settings_failure{"NoOutputName", {"-input", "in.rnx"}, "no output file given (-output)"},
        settings_failure{"OutputIsTheInput", {"-input", "in.rnx", "-output", "./in.rnx"},
                         "the output file ./in.rnx is the input file"}),
    [](const testing::TestParamInfo<settings_failure>& info) { return info.param.name; });

TEST(FileFailure, UnwritableOutputIsReported) {
    scratch_dir dir;
    const program_result r =
        run_obsconvert({"-input", fixture("epochs.rnx").string(), "-output", (dir / "no/such/dir.rnx").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, console_text("obsconvert: cannot create " + (dir / "no/such/dir.rnx").string() +
                                  ": No such file or directory\n"));
}

TEST(FileFailure, DirectoryAsInputIsReportedAndCreatesNothing) {
    scratch_dir dir;
    const program_result r = run_obsconvert({"-input", dir.path().string(), "-output", "out.rnx"}, "", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, console_text("obsconvert: cannot open " + dir.path().string() + ": Is a directory\n"));
    EXPECT_FALSE(fs::exists(dir / "out.rnx"));
}

TEST(FileFailure, FullDiskIsAFailureNotASuccess) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    const program_result r = run_obsconvert({"-input", fixture("events.rnx").string(), "-output", "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, console_text("obsconvert: cannot write /dev/full: No space left on device\n"));
}

// Epoch lines of one second each from a given time, one satellite each.
std::string one_hertz_file(int first_hour, int seconds) {
    std::string text = read_file(fixture("truncated_epoch.rnx"));
    text.resize(text.find("END OF HEADER") + 14);
    for (int k = 0; k < seconds; ++k) {
        const int t = first_hour * 3600 + k;
        char line[128];
        std::snprintf(line, sizeof line, "> 2020 04 22 %02d %02d %2d.0000000  0  1\nG05  %12d.001 7\n", t / 3600,
                      t / 60 % 60, t % 60, 21000000 + k);
        text += line;
    }
    return text;
}

std::vector<std::string> epoch_lines(const fs::path& p) {
    std::vector<std::string> r;
    for (const std::string& line : read_lines(p))
        if (!line.empty() && line[0] == '>') r.push_back(line.substr(2, 27));
    return r;
}

TEST(Interval, PhaseStartsAgainAtEveryFullHour) {
    scratch_dir dir;
    write_file(dir / "in.rnx", one_hertz_file(10, 3611));
    const program_result r = run_obsconvert(
        {"-input", (dir / "in.rnx").string(), "-output", (dir / "out.rnx").string(), "-interval", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> kept = epoch_lines(dir / "out.rnx");
    ASSERT_EQ(kept.size(), 515u + 2u);
    EXPECT_EQ(kept[1], "2020 04 22 10 00  7.0000000");
    EXPECT_EQ(kept[514], "2020 04 22 10 59 58.0000000");
    EXPECT_EQ(kept[515], "2020 04 22 11 00  0.0000000");
    EXPECT_EQ(kept[516], "2020 04 22 11 00  7.0000000");
}

TEST(Interval, LongerThanAnHourKeepsTheFullHours) {
    scratch_dir dir;
    write_file(dir / "in.rnx", one_hertz_file(10, 3611));
    const program_result r = run_obsconvert(
        {"-input", (dir / "in.rnx").string(), "-output", (dir / "out.rnx").string(), "-interval", "7200"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> want = {"2020 04 22 10 00  0.0000000", "2020 04 22 11 00  0.0000000"};
    EXPECT_EQ(epoch_lines(dir / "out.rnx"), want);
}

TEST(LongLines, ArePassedOnWholeWhateverTheirLength) {
    scratch_dir dir;
    std::string text = read_file(fixture("truncated_epoch.rnx"));
    text.resize(text.find("END OF HEADER") + 14);
    // A comment far longer than any buffer the program reads with (its label
    // within the 400 columns that are tested), and an epoch of 120
    // satellites whose lines each hold 60 observations.
    const std::string comment = "a long remark" + std::string(47, ' ') + "COMMENT " + std::string(3 << 20, 'c');
    text += comment + "\n> 2020 04 22 00 00  0.0000000  0120\n";
    std::string satellites;
    for (int k = 1; k <= 120; ++k) {
        std::string line = (k % 2 ? "G" : "R") + std::string(k < 10 ? "0" : "") + std::to_string(k % 100);
        for (int j = 0; j < 60; ++j) line += "  20000000.000 7";
        satellites += line + "\r\n";
    }
    write_file(dir / "in.rnx", text + satellites);
    const program_result r =
        run_obsconvert({"-input", (dir / "in.rnx").string(), "-output", (dir / "out.rnx").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = read_file(dir / "out.rnx");
    EXPECT_NE(out.find("\r\n" + comment + "\r\n"), std::string::npos);
    EXPECT_NE(out.find("> 2020 04 22 00 00  0.0000000  0120\r\n" + satellites), std::string::npos);
}

}  // namespace
}  // namespace obsconvert_test

namespace obsconvert_test {
namespace {

std::string header_line_with(const fs::path& p, const std::string& label) {
    for (const std::string& line : read_lines(p))
        if (line.find(label) != std::string::npos) return line;
    return {};
}

TEST(Interval, RecordTakesTheWholeIntervalWithThreeDecimals) {
    struct row {
        const char* interval;
        const char* record;
    };
    for (const row& c : {row{"0.5", "     0.500"}, row{"30", "    30.000"}, row{"1800", "  1800.000"}}) {
        SCOPED_TRACE(c.interval);
        scratch_dir dir;
        const program_result r = run_obsconvert({"-input", fixture("epochs.rnx").string(), "-output",
                                                 (dir / "out.rnx").string(), "-interval", c.interval});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(header_line_with(dir / "out.rnx", "INTERVAL"),
                  std::string(c.record) + std::string(50, ' ') + "INTERVAL");
    }
}

TEST(OptionMode, PathsThatHoldOptionTextsAreOnlyPaths) {
    scratch_dir dir;
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "out");
    fs::copy_file(fixture("epochs.rnx"), dir / "data/site-end.rnx");
    const program_result r =
        run_obsconvert({"-input", "data/site-end.rnx", "-output", "out/run-system.rnx"}, "", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_lines(dir / "out/run-system.rnx").size(), read_lines(fixture("epochs.rnx")).size());
}

// The satellite list of an epoch record: 12 to a line, continuation lines
// only when more follow. The fixture's epoch holds 10 G, 8 E, 6 R, 4 C, 2 J
// and 2 S satellites, so the systems choose how many are kept.
TEST(EpochRecord, SatelliteListBreaksAfterEveryTwelfth) {
    struct row {
        const char* systems;
        std::size_t kept;
        std::size_t lines;
    };
    for (const row& c : {row{"GJ", 12, 1}, row{"ER", 14, 2}, row{"GER", 24, 2}, row{"GERJ", 26, 3}}) {
        SCOPED_TRACE(c.systems);
        scratch_dir dir;
        const program_result r = run_obsconvert({"-input", fixture("many_satellites.rnx").string(), "-output",
                                                 (dir / "out.rnx").string(), "-rinex2", "y", "-system", c.systems});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> out = read_lines(dir / "out.rnx");
        std::size_t k = 0;
        while (k < out.size() && out[k].find("END OF HEADER") == std::string::npos) ++k;
        ASSERT_LT(k + 1, out.size());
        const std::string& head = out[k + 1];
        ASSERT_GE(head.size(), 32u);
        EXPECT_EQ(head.substr(29, 3), (c.kept < 100 ? " " : "") + std::to_string(c.kept));
        std::size_t listed = 0, lines = 0;
        for (std::size_t n = k + 1; n < out.size(); ++n) {
            const std::string& line = out[n];
            if (n > k + 1 && line.compare(0, 32, std::string(32, ' ')) != 0) break;
            ASSERT_EQ((line.size() - 32) % 3, 0u) << line;
            EXPECT_LE(line.size(), 32u + 36u) << line;
            listed += (line.size() - 32) / 3;
            ++lines;
        }
        EXPECT_EQ(listed, c.kept);
        EXPECT_EQ(lines, c.lines);
        // One observation line of five fields per kept satellite follows.
        EXPECT_EQ(out.size(), k + 1 + lines + c.kept);
    }
}

// The sample of the README's quick start converts in both modes.
TEST(Sample, ConvertsInBothModes) {
    const fs::path sample = sample_dir() / "sample.rnx";
    scratch_dir dir;
    const program_result f = run_obsconvert({"-input", sample.string(), "-output", (dir / "f.rnx").string()});
    ASSERT_EQ(f.status, 0) << f.err;
    const program_result r =
        run_obsconvert({"-input", sample.string(), "-output", (dir / "r.obs").string(), "-rinex2", "y"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = read_lines(dir / "r.obs");
    int epochs = 0, events = 0;
    for (const std::string& line : out) {
        EXPECT_LE(line.size(), 80u);
        if (line.size() >= 32 && line.compare(0, 3, " 24") == 0) (line[28] == '0' ? epochs : events) += 1;
    }
    EXPECT_EQ(epochs, 5);
    EXPECT_EQ(events, 1);
    // Satellites of S are not among the default systems.
    EXPECT_EQ(out[out.size() - 10].substr(29, 3), "  9");
}

}  // namespace
}  // namespace obsconvert_test
