// The console dialogue, answered through standard input of the real program.
#include <gtest/gtest.h>

#include <algorithm>

#include "run_program.h"

namespace obsconvert_test {
namespace {

namespace fs = std::filesystem;

const std::string all_prompts =
    " filename:\n"
    "System[G/R/C/E/J][Default GRCEJ]:"
    "Interval[Default same as raw RINEX file]:"
    "Start Epoc[yyyy mm dd hh mm ss][Degfault ignore]:"
    "End Epoch[yyyy mm dd hh mm ss][Degfault ignore]:"
    "ToRINEX2?[y/n][Default n]:";

TEST(Dialogue, AnswersMakeTheSameFileAsTheOptions) {
    scratch_dir dir;
    fs::copy_file(fixture("codes_per_system.rnx"), dir / "site.rnx");
    const program_result r = run_obsconvert({}, "site.rnx\n\n\n\n\ny\n", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, console_text(all_prompts));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir / "site.rnx_GRCEJ"), read_file(expected("codes_per_system.rinex2.rnx")));
}

TEST(Dialogue, SystemsAndTimeAnswers) {
    scratch_dir dir;
    fs::copy_file(fixture("epochs.rnx"), dir / "site.rnx");
    const program_result r =
        run_obsconvert({}, "\n\nsite.rnx\nge\n30\n2020 4 22 0 0 12\n2020,4,22,0,2,0\nn\n", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, console_text(all_prompts));
    const program_result o = run_obsconvert({"-input", "site.rnx", "-output", "options.rnx", "-system", "GE",
                                             "-interval", "30", "-start", "2020", "4", "22", "0", "0", "12", "-end",
                                             "2020", "4", "22", "0", "2", "0"},
                                            "", dir.path());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read_file(dir / "site.rnx_GE"), read_file(dir / "options.rnx"));
}

TEST(Dialogue, LongFileNamesAreKeptWhole) {
    scratch_dir dir;
    const std::string name = "ESBC00DNK_R_20201770000_01D_30S_MO.rnx";
    fs::copy_file(fixture("events.rnx"), dir / name);
    const program_result r = run_obsconvert({}, name + "\nGE\n\n\n\n\n", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / (name + "_GE")));
}

TEST(Dialogue, IntervalAnswerIsReadWhole) {
    scratch_dir dir;
    fs::copy_file(fixture("epochs.rnx"), dir / "site.rnx");
    const program_result r = run_obsconvert({}, "site.rnx\n\n3600\n\n\n\n", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = read_lines(dir / "site.rnx_GRCEJ");
    // 3600 seconds, not 360: the INTERVAL record says so.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "  3600.000                                                  INTERVAL"),
              lines.end());
}

TEST(Dialogue, MissingFileIsReportedAfterThePrompts) {
    scratch_dir dir;
    const program_result r = run_obsconvert({}, "nothere.rnx\n\n\n\n\n\n\n", dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, console_text(all_prompts + " RINEX3 file: \"nothere.rnx\" doesn't exist!\n"));
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Dialogue, EndOfInputIsAnErrorAndWritesNothing) {
    scratch_dir dir;
    fs::copy_file(fixture("epochs.rnx"), dir / "site.rnx");
    const program_result r = run_obsconvert({}, "site.rnx\nG\n", dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, console_text(" filename:\nSystem[G/R/C/E/J][Default GRCEJ]:Interval[Default same as raw RINEX file]:"));
    EXPECT_EQ(r.err, console_text("obsconvert: standard input ended before the interval was given\n"));
    EXPECT_FALSE(fs::exists(dir / "site.rnx_G"));
}

TEST(Dialogue, UnreadableEpochIsAnError) {
    scratch_dir dir;
    fs::copy_file(fixture("epochs.rnx"), dir / "site.rnx");
    const program_result r = run_obsconvert({}, "site.rnx\n\n\n2020 4 22\n\n\n", dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, console_text("obsconvert: the start epoch needs six numbers (yyyy mm dd hh mm ss): "
                                  "\"2020 4 22                     \"\n"));
    EXPECT_FALSE(fs::exists(dir / "site.rnx_GRCEJ"));
}

}  // namespace
}  // namespace obsconvert_test
