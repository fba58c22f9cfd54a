#include "front_end.h"

#include <gtest/gtest.h>

#include <sstream>

namespace obsconvert {
namespace {

using args = std::vector<std::string>;

TEST(OptionMode, DefaultsForWhatIsNotGiven) {
    const conversion_settings s = settings_from_options({"-input", "a.rnx", "-output", "b.rnx"});
    EXPECT_EQ(s.input_path, "a.rnx");
    EXPECT_EQ(s.output_path, "b.rnx");
    EXPECT_EQ(s.system_list, "GRCEJ     ");
    EXPECT_EQ(s.decimation_interval, 0.0);
    EXPECT_EQ(s.clock_tolerance, 0.009);
    EXPECT_EQ(s.start_epoch, (epoch_values{}));
    EXPECT_EQ(s.end_epoch, (epoch_values{}));
    EXPECT_EQ(s.to_rinex2_flag, 'n');
}

TEST(OptionMode, ReadsEveryOption) {
    const conversion_settings s = settings_from_options(
        {"-input", "in.rnx", "-system", "GE", "-rinex2", "y", "-interval", "30", "-clkflagerr", "-0.02", "-start",
         "2020", "4", "22", "6", "0", "0", "-end", "2020", "4", "22", "7", "30", "15", "-output", "out.rnx"});
    EXPECT_EQ(s.input_path, "in.rnx");
    EXPECT_EQ(s.system_list, "GE        ");
    EXPECT_EQ(s.to_rinex2_flag, 'y');
    EXPECT_EQ(s.decimation_interval, 30.0);
    EXPECT_EQ(s.clock_tolerance, 0.02);
    EXPECT_EQ(s.start_epoch, (epoch_values{2020, 4, 22, 6, 0, 0}));
    EXPECT_EQ(s.end_epoch, (epoch_values{2020, 4, 22, 7, 30, 15}));
    EXPECT_EQ(s.output_path, "out.rnx");
}

struct flag_case {
    args arguments;
    char flag;
};

class Rinex2Option : public testing::TestWithParam<flag_case> {};

TEST_P(Rinex2Option, TakesTheFirstCharacterOfItsValue) {
    EXPECT_EQ(settings_from_options(GetParam().arguments).to_rinex2_flag, GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rinex2Option,
                         testing::Values(flag_case{{"-rinex2", "y"}, 'y'}, flag_case{{"-rinex2", "Y"}, 'Y'},
                                         flag_case{{"-rinex2", "yes"}, 'y'}, flag_case{{"-rinex2", "n"}, 'n'},
                                         flag_case{{"-input", "a", "-rinex2"}, ' '},
                                         flag_case{{"-input", "a"}, 'n'}));

TEST(OptionMode, SystemLettersKeepTheirCase) {
    EXPECT_EQ(settings_from_options({"-system", "gre"}).system_list, "gre       ");
    EXPECT_EQ(settings_from_options({"-system", "GRCEJSIXYZW"}).system_list, "GRCEJSIXYZ");
}

TEST(OptionMode, AnOptionMatchesAnywhereInsideAnArgument) {
    EXPECT_EQ(settings_from_options({"--output", "b.rnx"}).output_path, "b.rnx");
    EXPECT_EQ(settings_from_options({"-output=x.rnx", "b.rnx"}).output_path, "b.rnx");
    EXPECT_EQ(settings_from_options({"x-inputy", "a.rnx"}).input_path, "a.rnx");
    // The first option of the table that occurs wins.
    const conversion_settings s = settings_from_options({"-end-output", "2020", "1", "1", "0", "0", "0"});
    EXPECT_EQ(s.end_epoch, (epoch_values{2020, 1, 1, 0, 0, 0}));
    EXPECT_EQ(s.output_path, "");
}

TEST(OptionMode, ValuesAreNotExaminedAsOptions) {
    const conversion_settings s =
        settings_from_options({"-input", "data/site-end.rnx", "-output", "out/run-system.rnx"});
    EXPECT_EQ(s.input_path, "data/site-end.rnx");
    EXPECT_EQ(s.output_path, "out/run-system.rnx");
    EXPECT_EQ(s.end_epoch, (epoch_values{}));
    EXPECT_EQ(s.system_list, "GRCEJ     ");
    const conversion_settings t = settings_from_options({"-system", "-input", "-rinex2", "-output"});
    EXPECT_EQ(t.system_list, "-input    ");
    EXPECT_EQ(t.to_rinex2_flag, '-');
    EXPECT_EQ(t.input_path, "");
}

TEST(OptionMode, EpochsMissingAtTheEndAreZero) {
    EXPECT_EQ(settings_from_options({"-start", "2020", "4", "22"}).start_epoch, (epoch_values{2020, 4, 22, 0, 0, 0}));
    EXPECT_EQ(settings_from_options({"-end", " 2 0 2 0", "+4", "  "}).end_epoch, (epoch_values{2020, 4, 0, 0, 0, 0}));
}

TEST(OptionMode, LaterOccurrencesWinAndUnknownArgumentsAreIgnored) {
    const conversion_settings s =
        settings_from_options({"stray", "-interval", "30", "whatever", "-interval", "60", "-input", "a", "-input", "b"});
    EXPECT_EQ(s.decimation_interval, 60.0);
    EXPECT_EQ(s.input_path, "b");
}

TEST(OptionMode, LongValuesAreCut) {
    const std::string long_path(400, 'p');
    EXPECT_EQ(settings_from_options({"-input", long_path}).input_path.size(), 300u);
    // A free-form value ends at a slash and leaves the setting as it was.
    EXPECT_EQ(settings_from_options({"-interval", "/"}).decimation_interval, 0.0);
    EXPECT_EQ(settings_from_options({"-interval", "15,3"}).decimation_interval, 15.0);
}

struct bad_case {
    args arguments;
    const char* message_part;
};

class OptionError : public testing::TestWithParam<bad_case> {};

TEST_P(OptionError, IsASettingsErrorNamingTheValue) {
    try {
        settings_from_options(GetParam().arguments);
        FAIL() << "no error";
    } catch (const settings_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message_part), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionError,
    testing::Values(bad_case{{"-input", "a", "-interval"}, "no value for the value of -interval"},
                    bad_case{{"-clkflagerr"}, "no value for the value of -clkflagerr"},
                    bad_case{{"-interval", "abc"}, "\"abc\""},
                    bad_case{{"-start", "2020", "4", "22", "-end", "2021", "1", "1", "0", "0", "0"},
                             "the hour of -start as a whole number: \"-end\""},
                    bad_case{{"-end", "2020", "4", "22", "0", "0", "0.5"}, "the second of -end"},
                    bad_case{{"-start", "99999999999"}, "the year of -start"}));

conversion_settings dialogue(const std::string& answers, std::string* prompts = nullptr) {
    std::istringstream in(answers);
    std::ostringstream out;
    conversion_settings s = settings_from_dialogue(in, out);
    if (prompts) *prompts = out.str();
    return s;
}

TEST(Dialogue, AsksSixQuestionsWithTheirExactPrompts) {
    std::string prompts;
    const conversion_settings s = dialogue("abcd0010.20o\n\n\n\n\n\n", &prompts);
    EXPECT_EQ(prompts,
              " filename:\n"
              "System[G/R/C/E/J][Default GRCEJ]:"
              "Interval[Default same as raw RINEX file]:"
              "Start Epoc[yyyy mm dd hh mm ss][Degfault ignore]:"
              "End Epoch[yyyy mm dd hh mm ss][Degfault ignore]:"
              "ToRINEX2?[y/n][Default n]:");
    EXPECT_EQ(s.input_path, "abcd0010.20o");
    EXPECT_EQ(s.output_path, "abcd0010.20o_GRCEJ");
    EXPECT_EQ(s.system_list, "GRCEJ     ");
    EXPECT_EQ(s.decimation_interval, 0.0);
    EXPECT_EQ(s.clock_tolerance, 0.009);
    EXPECT_EQ(s.start_epoch, (epoch_values{}));
    EXPECT_EQ(s.end_epoch, (epoch_values{}));
    EXPECT_EQ(s.to_rinex2_flag, 'n');
}

TEST(Dialogue, EmptyLinesBeforeTheNameAreWaitedThrough) {
    std::string prompts;
    const conversion_settings s = dialogue("\n   \nsite.rnx\n\n\n\n\n\n", &prompts);
    EXPECT_EQ(s.input_path, "site.rnx");
    EXPECT_EQ(prompts.find(" filename:"), prompts.rfind(" filename:"));
}

TEST(Dialogue, FileNames) {
    // Standard long names are kept whole.
    const std::string long_name = "ESBC00DNK_R_20201770000_01D_30S_MO.rnx";
    EXPECT_EQ(dialogue(long_name + "\n\n\n\n\n\n").output_path, long_name + "_GRCEJ");
    EXPECT_EQ(dialogue(std::string(320, 'n') + "\n\n\n\n\n\n").input_path, std::string(300, 'n'));
    EXPECT_EQ(dialogue("my file.rnx\n\n\n\n\n\n").input_path, "my");
    EXPECT_EQ(dialogue("'my file.rnx' ignored\n\n\n\n\n\n").input_path, "my file.rnx");
    EXPECT_EQ(dialogue("path/to.rnx\r\n\r\n\r\n\r\n\r\n\r\n").input_path, "path");
    const conversion_settings none = dialogue(",\n\n\n\n\n\n");
    EXPECT_EQ(none.input_path, "");
    EXPECT_EQ(none.output_path, "_GRCEJ");
}

TEST(Dialogue, SystemLettersAreRaisedForTheOutputName) {
    const conversion_settings s = dialogue("a.rnx\ngre\n\n\n\n\n");
    EXPECT_EQ(s.system_list, "GRE       ");
    EXPECT_EQ(s.output_path, "a.rnx_GRE");
    EXPECT_EQ(dialogue("a.rnx\ngRx\n\n\n\n\n").system_list, "GRx       ");
    EXPECT_EQ(dialogue("a.rnx\njsi\n\n\n\n\n").system_list, "JSI       ");
    EXPECT_EQ(dialogue("a.rnx\n ge\n\n\n\n\n").output_path, "a.rnx_ GE");
    EXPECT_EQ(dialogue("a.rnx\nGRCEJSIGRCEJ\n\n\n\n\n").system_list, "GRCEJSIGRC");
}

TEST(Dialogue, IntervalAnswerIsReadWhole) {
    EXPECT_EQ(dialogue("a\n\n30\n\n\n\n").decimation_interval, 30.0);
    EXPECT_EQ(dialogue("a\n\n0.5\n\n\n\n").decimation_interval, 0.5);
    EXPECT_EQ(dialogue("a\n\n3600\n\n\n\n").decimation_interval, 3600.0);
    EXPECT_EQ(dialogue("a\n\n   \n\n\n\n").decimation_interval, 0.0);
    EXPECT_THROW(dialogue("a\n\nfast\n\n\n\n"), settings_error);
}

TEST(Dialogue, AnAnswerHoldingATabIsReadAndNeedsAValue) {
    // Only an answer of blanks keeps the default; one that holds a tab is
    // read, finds no number and is a reading error.
    EXPECT_THROW(dialogue("a\n\n \t \n\n\n\n"), settings_error);
    EXPECT_THROW(dialogue("a\n\n\n\t\n\n\n"), settings_error);
    EXPECT_THROW(dialogue("a\n\n\n\n \t\n\n"), settings_error);
}

TEST(Dialogue, EpochAnswers) {
    const epoch_values day{2020, 4, 22, 0, 0, 0};
    EXPECT_EQ(dialogue("a\n\n\n2020 4 22 0 0 0\n\n\n").start_epoch, day);
    EXPECT_EQ(dialogue("a\n\n\n2020,4,22,0,0,0\n\n\n").start_epoch, day);
    EXPECT_EQ(dialogue("a\n\n\n2020 4 22/\n\n\n").start_epoch, day);
    EXPECT_EQ(dialogue("a\n\n\n\n2021 1 2 3 4 5\n\n").end_epoch, (epoch_values{2021, 1, 2, 3, 4, 5}));
    EXPECT_THROW(dialogue("a\n\n\n2020 4 22\n\n\n"), settings_error);
    EXPECT_THROW(dialogue("a\n\n\n2020 4 22 0 0 0.0\n\n\n"), settings_error);
    // Only the first 30 characters count.
    EXPECT_THROW(dialogue("a\n\n\n2020                          4 22 0 0 0\n\n\n"), settings_error);
}

TEST(Dialogue, Rinex2Answer) {
    EXPECT_EQ(dialogue("a\n\n\n\n\ny\n").to_rinex2_flag, 'y');
    EXPECT_EQ(dialogue("a\n\n\n\n\nYes\n").to_rinex2_flag, 'Y');
    EXPECT_EQ(dialogue("a\n\n\n\n\n y\n").to_rinex2_flag, 'n');
}

TEST(Dialogue, EndOfInputBeforeAnAnswerIsAnError) {
    EXPECT_THROW(dialogue(""), settings_error);
    EXPECT_THROW(dialogue("\n\n"), settings_error);
    EXPECT_THROW(dialogue("a.rnx\nGE\n"), settings_error);
    // The last answer may lack its line end.
    EXPECT_EQ(dialogue("a\n\n\n\n\ny").to_rinex2_flag, 'y');
}

}  // namespace
}  // namespace obsconvert
