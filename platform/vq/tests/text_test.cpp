#include "vq/vq_array.h"
#include "vq/vq_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace matrix::detail::noninlined::vq_array_api;

std::u16string units_of(const vqArray_tag& a)
{
    const auto* units = static_cast<const char16_t*>(a.get_data());
    return std::u16string(units, units + a.get_number_of_elements());
}

std::string text_of(const vqArray_tag* a)
{
    char* text = vqArrayToString(a);
    std::string copy = text ? text : "<none>";
    vqFree(text);
    return copy;
}

struct Utf8Case {
    const char* label;
    std::string given;
    std::u16string units;
    std::string read_back;
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.label; }
};

class Utf8Text : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Text, BecomesCodeUnitsAndComesBack)
{
    const Utf8Case& c = GetParam();
    matrix::unique_array a = matrix::create(c.given.data(), c.given.size());
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->is_char());
    EXPECT_EQ(a->get_dimensions()[0], 1u);
    EXPECT_EQ(vqGetN(a.get()), c.units.size());
    EXPECT_EQ(units_of(*a), c.units);
    EXPECT_EQ(text_of(a.get()), c.read_back);
}

INSTANTIATE_TEST_SUITE_P(
    Text, Utf8Text,
    ::testing::Values(Utf8Case{"empty", "", u"", ""}, Utf8Case{"ascii", "volt", u"volt", "volt"},
                      Utf8Case{"two_byte", "\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9", "\xC3\xA9t\xC3\xA9"},
                      Utf8Case{"three_byte", "\xE2\x82\xAC", u"\u20ac", "\xE2\x82\xAC"},
                      Utf8Case{"four_byte", "\xF0\x9F\x93\x88", u"\U0001F4C8", "\xF0\x9F\x93\x88"},
                      Utf8Case{"stray_continuation", "a\x80z", u"a\ufffdz", "a\xEF\xBF\xBDz"},
                      Utf8Case{"cut_sequence", "a\xE2\x82", u"a\ufffd", "a\xEF\xBF\xBD"},
                      Utf8Case{"overlong", "\xC0\xAF", u"\ufffd\ufffd", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Utf8Case{"encoded_surrogate", "\xED\xA0\x80", u"\ufffd\ufffd\ufffd",
                               "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Text, ZeroCharactersAreKeptButEndTheText)
{
    matrix::unique_array a = matrix::create("ab\0cd", 5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->get_number_of_elements(), 5u);
    EXPECT_EQ(text_of(a.get()), "ab");
    EXPECT_EQ(matrix::get_ustring(a.get()), std::wstring(L"ab\0cd", 5));
}

TEST(Text, WideTextRoundTripsThroughCodeUnits)
{
    const std::wstring given = L"x\u00e9\U0001F4C8";
    matrix::unique_array a = matrix::create(given.data(), given.size());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(units_of(*a), std::u16string(u"x\u00e9\U0001F4C8"));
    EXPECT_EQ(matrix::get_ustring(a.get()), given);

    // A lone surrogate survives as wide text but not as UTF-8.
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b'};
    matrix::unique_array b = matrix::create(lone, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(matrix::get_ustring(b.get()), std::wstring(lone, 3));
    EXPECT_EQ(text_of(b.get()), "a\xEF\xBF\xBD" "b");
}

TEST(Text, MultiRowCharArraysReadInLinearOrder)
{
    const std::size_t dims[] = {2, 2};
    matrix::unique_array a(vqCreateCharArray(2, dims));
    ASSERT_NE(a, nullptr);
    std::memcpy(a->get_data(), u"acbd", 8);
    EXPECT_EQ(text_of(a.get()), "acbd");
}

TEST(Text, OnlyCharArraysHaveText)
{
    matrix::unique_array number(vqCreateNumericMatrix(1, 1, vqClassUint16, vqReal));
    EXPECT_EQ(vqArrayToString(number.get()), nullptr);
    EXPECT_EQ(vqArrayToString(nullptr), nullptr);
    EXPECT_EQ(matrix::get_ustring(number.get()), L"");
    EXPECT_EQ(matrix::create(static_cast<const char*>(nullptr), 3), nullptr);
    EXPECT_NE(matrix::create(static_cast<const char*>(nullptr), 0), nullptr);
}

TEST(Text, TextsAreCountedUntilFreedAndCanBeMadeToFail)
{
    matrix::unique_array a = matrix::create("ok", 2);
    const std::size_t before = vq::testing::live_texts();
    char* text = vqArrayToString(a.get());
    EXPECT_EQ(vq::testing::live_texts(), before + 1);
    vqFree(text);
    vqFree(nullptr);
    EXPECT_EQ(vq::testing::live_texts(), before);

    vq::testing::fail_call(vq::testing::fault::array_to_string);
    EXPECT_EQ(vqArrayToString(a.get()), nullptr);
    EXPECT_EQ(text_of(a.get()), "ok");
}

}  // namespace
