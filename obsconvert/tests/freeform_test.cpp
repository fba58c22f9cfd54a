#include "freeform.h"

#include <gtest/gtest.h>

namespace obsconvert {
namespace {

TEST(FreeformReader, ReadsValuesSeparatedByBlanksTabsAndCommas) {
    freeform_reader r("2020 4,22\t12 , 30 15");
    std::int32_t v[6] = {};
    for (auto& x : v) ASSERT_EQ(r.read_integer(x), freeform_status::value);
    EXPECT_EQ(v[0], 2020);
    EXPECT_EQ(v[1], 4);
    EXPECT_EQ(v[2], 22);
    EXPECT_EQ(v[3], 12);
    EXPECT_EQ(v[4], 30);
    EXPECT_EQ(v[5], 15);
    EXPECT_EQ(r.read_integer(v[0]), freeform_status::end_of_text);
}

TEST(FreeformReader, CommaWithoutValueIsANullValue) {
    freeform_reader r(",5,,7");
    std::int32_t a = -1, b = -1, c = -1, d = -1;
    EXPECT_EQ(r.read_integer(a), freeform_status::null_value);
    EXPECT_EQ(r.read_integer(b), freeform_status::value);
    EXPECT_EQ(r.read_integer(c), freeform_status::null_value);
    EXPECT_EQ(r.read_integer(d), freeform_status::value);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(d, 7);
}

TEST(FreeformReader, SlashEndsTheReadingForEveryLaterItem) {
    freeform_reader r("2020 4 22/ 5 6");
    std::int32_t v[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(r.read_integer(v[0]), freeform_status::value);
    EXPECT_EQ(r.read_integer(v[1]), freeform_status::value);
    EXPECT_EQ(r.read_integer(v[2]), freeform_status::value);
    EXPECT_EQ(r.read_integer(v[3]), freeform_status::slash);
    EXPECT_EQ(r.read_integer(v[4]), freeform_status::slash);
    EXPECT_EQ(v[2], 22);
    EXPECT_EQ(v[3], -1);
    EXPECT_EQ(v[4], -1);
}

struct real_case {
    const char* text;
    double value;
};

class FreeformReal : public testing::TestWithParam<real_case> {};

TEST_P(FreeformReal, ReadsNumberForms) {
    freeform_reader r(GetParam().text);
    double v = -1;
    ASSERT_EQ(r.read_real(v), freeform_status::value) << GetParam().text;
    EXPECT_EQ(v, GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Forms, FreeformReal,
                         testing::Values(real_case{"30", 30.0}, real_case{"  0.5", 0.5}, real_case{"3600", 3600.0},
                                         real_case{"-0.02", -0.02}, real_case{"+1.5", 1.5},
                                         real_case{"1e3", 1000.0}, real_case{"2.5D-1", 0.25},
                                         real_case{".5", 0.5}, real_case{"5.", 5.0},
                                         real_case{"30 40", 30.0}, real_case{"30,", 30.0}));

class FreeformBadNumber : public testing::TestWithParam<const char*> {};

TEST_P(FreeformBadNumber, IsAnError) {
    freeform_reader r(GetParam());
    double v = 0;
    EXPECT_THROW(r.read_real(v), freeform_error) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Forms, FreeformBadNumber,
                         testing::Values("abc", "1.2.3", "1e", "e5", "-", ".", "1x", "inf", "nan", "1e999",
                                         "0x10", "2*30"));

TEST(FreeformReader, WholeNumbersTakeNoDecimalPoint) {
    std::int32_t v = 0;
    freeform_reader a("0.0");
    EXPECT_THROW(a.read_integer(v), freeform_error);
    freeform_reader b("2147483648");
    EXPECT_THROW(b.read_integer(v), freeform_error);
    freeform_reader c("-2147483648");
    EXPECT_EQ(c.read_integer(v), freeform_status::value);
    EXPECT_EQ(v, -2147483647 - 1);
}

TEST(FreeformReader, TextEndsAtASeparatorUnlessQuoted) {
    std::string s;
    freeform_reader a("abcd0010.20o rest");
    ASSERT_EQ(a.read_text(s, 300), freeform_status::value);
    EXPECT_EQ(s, "abcd0010.20o");
    freeform_reader b("my/file.rnx");
    ASSERT_EQ(b.read_text(s, 300), freeform_status::value);
    EXPECT_EQ(s, "my");
    freeform_reader c("'my dir/a,b.rnx' x");
    ASSERT_EQ(c.read_text(s, 300), freeform_status::value);
    EXPECT_EQ(s, "my dir/a,b.rnx");
    freeform_reader d("\"it's here\"");
    ASSERT_EQ(d.read_text(s, 300), freeform_status::value);
    EXPECT_EQ(s, "it's here");
    freeform_reader e("'it''s'");
    ASSERT_EQ(e.read_text(s, 300), freeform_status::value);
    EXPECT_EQ(s, "it's");
    freeform_reader f("'unclosed name");
    ASSERT_EQ(f.read_text(s, 300), freeform_status::value);
    EXPECT_EQ(s, "unclosed name");
}

TEST(FreeformReader, TextIsCutToItsLength) {
    std::string s;
    const std::string long_text(400, 'x');  // the reader only views its text
    freeform_reader r(long_text);
    ASSERT_EQ(r.read_text(s, 300), freeform_status::value);
    EXPECT_EQ(s.size(), 300u);
}

TEST(FreeformReader, BlankTextHasNoValue) {
    std::string s = "kept";
    freeform_reader r("   \t ");
    EXPECT_EQ(r.read_text(s, 300), freeform_status::end_of_text);
    EXPECT_EQ(s, "kept");
    freeform_reader n(",");
    EXPECT_EQ(n.read_text(s, 300), freeform_status::null_value);
    EXPECT_EQ(s, "kept");
}

}  // namespace
}  // namespace obsconvert
