#include "columns.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace obsconvert {
namespace {

struct int_case {
    const char* field;
    bool ok;
    std::int32_t value;
};

class FixedInt : public testing::TestWithParam<int_case> {};

TEST_P(FixedInt, Reads) {
    const int_case& c = GetParam();
    std::int32_t v = -7;
    EXPECT_EQ(parse_fixed_int(c.field, v), c.ok) << '"' << c.field << '"';
    if (c.ok) {
        EXPECT_EQ(v, c.value) << '"' << c.field << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedInt,
    testing::Values(int_case{"2020", true, 2020}, int_case{"  12", true, 12}, int_case{"    ", true, 0},
                    int_case{"", true, 0}, int_case{" 1 2", true, 12}, int_case{"  -5", true, -5},
                    int_case{"+ 7", true, 7}, int_case{"2147483647", true, 2147483647},
                    int_case{"-2147483648", true, -2147483647 - 1}, int_case{"2147483648", false, 0},
                    int_case{"99999999999999", false, 0}, int_case{"1.0", false, 0}, int_case{" x", false, 0},
                    int_case{"-", false, 0}, int_case{"1-", false, 0}, int_case{"\t1", false, 0}));

struct real_case {
    const char* field;
    int decimals;
    bool ok;
    double value;
    bool exact;
    std::int64_t scaled;
};

class FixedReal : public testing::TestWithParam<real_case> {};

TEST_P(FixedReal, Reads) {
    const real_case& c = GetParam();
    fixed_real v;
    ASSERT_EQ(parse_fixed_real(c.field, c.decimals, v), c.ok) << '"' << c.field << '"';
    if (!c.ok) return;
    EXPECT_EQ(v.value, c.value) << '"' << c.field << '"';
    EXPECT_EQ(v.exact, c.exact) << '"' << c.field << '"';
    if (c.exact) {
        EXPECT_EQ(v.scaled, c.scaled) << '"' << c.field << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedReal,
    testing::Values(
        real_case{"  23541775.663", 3, true, 23541775.663, true, 23541775663},
        real_case{"-1500000000.25", 3, true, -1500000000.25, true, -1500000000250},
        real_case{"     .000", 3, true, 0.0, true, 0}, real_case{"              ", 3, true, 0.0, true, 0},
        real_case{"", 7, true, 0.0, true, 0}, real_case{" 15.5000000", 7, true, 15.5, true, 155000000},
        real_case{"00.0000000", 7, true, 0.0, true, 0}, real_case{"5.", 3, true, 5.0, true, 5000},
        // Without a decimal point the last digits are the decimals.
        real_case{"     123456", 3, true, 123.456, true, 123456},
        real_case{"        155", 7, true, 1.55e-5, true, 155},
        // Blanks inside are ignored.
        real_case{" 1 2.5", 3, true, 12.5, true, 12500},
        // Exponents and long decimals take the general path.
        real_case{"1.5E3", 3, true, 1500.0, false, 0}, real_case{"1.5D+03", 3, true, 1500.0, false, 0},
        real_case{"-2.5e-1", 3, true, -0.25, false, 0}, real_case{"15E2", 3, true, 1.5, false, 0},
        real_case{"0.12345", 3, true, 0.12345, false, 0},
        real_case{"1.0+2", 3, true, 100.0, false, 0},
        real_case{"1.0E-400", 3, true, 0.0, false, 0},
        // Not numbers.
        real_case{"abc", 3, false, 0, false, 0}, real_case{"1.2.3", 3, false, 0, false, 0},
        real_case{"-", 3, false, 0, false, 0}, real_case{" . ", 3, false, 0, false, 0},
        real_case{"1E", 3, false, 0, false, 0}, real_case{"1E400", 3, false, 0, false, 0},
        real_case{"1-2-", 3, false, 0, false, 0}, real_case{"12x", 3, false, 0, false, 0},
        real_case{"inf", 3, false, 0, false, 0}, real_case{"nan", 3, false, 0, false, 0}));

std::string formatted_int(int width, std::int64_t v) {
    std::string s(static_cast<std::size_t>(width), '?');
    format_int(s.data(), width, v);
    return s;
}

std::string formatted_zero_padded(int width, std::int64_t v) {
    std::string s(static_cast<std::size_t>(width), '?');
    format_int_zero_padded(s.data(), width, v);
    return s;
}

std::string formatted_real(int width, int decimals, double v) {
    std::string s(static_cast<std::size_t>(width), '?');
    format_real(s.data(), width, decimals, v);
    return s;
}

TEST(FormatInt, RightAlignsAndFillsAsterisksOnOverflow) {
    EXPECT_EQ(formatted_int(3, 5), "  5");
    EXPECT_EQ(formatted_int(3, 120), "120");
    EXPECT_EQ(formatted_int(3, -12), "-12");
    EXPECT_EQ(formatted_int(3, 1000), "***");
    EXPECT_EQ(formatted_int(3, -100), "***");
    EXPECT_EQ(formatted_int(6, 0), "     0");
    EXPECT_EQ(formatted_int(20, INT64_MIN), "-9223372036854775808");
}

TEST(FormatIntZeroPadded, PadsWithZerosAndRefusesWhatDoesNotFit) {
    EXPECT_EQ(formatted_zero_padded(2, 5), "05");
    EXPECT_EQ(formatted_zero_padded(2, 0), "00");
    EXPECT_EQ(formatted_zero_padded(2, 99), "99");
    EXPECT_EQ(formatted_zero_padded(2, 100), "**");
    EXPECT_EQ(formatted_zero_padded(2, 1979), "**");
    EXPECT_EQ(formatted_zero_padded(2, -1), "**");
}

TEST(FormatReal, WritesFixedDecimalsRightAligned) {
    EXPECT_EQ(formatted_real(10, 3, 0.5), "     0.500");
    EXPECT_EQ(formatted_real(10, 3, 1800.0), "  1800.000");
    EXPECT_EQ(formatted_real(11, 7, 15.5), " 15.5000000");
    EXPECT_EQ(formatted_real(14, 3, -0.25), "        -0.250");
    EXPECT_EQ(formatted_real(14, 3, 234567890.123), " 234567890.123");
    EXPECT_EQ(formatted_real(14, 3, -999999999.999), "-999999999.999");
    EXPECT_EQ(formatted_real(14, 3, 1e12), "**************");
    EXPECT_EQ(formatted_real(10, 3, 1e300), "**********");
    EXPECT_EQ(formatted_real(10, 3, std::numeric_limits<double>::infinity()), "**********");
    // Rounding to the last decimal, halfway cases away from zero.
    EXPECT_EQ(formatted_real(10, 3, 2.0004), "     2.000");
    EXPECT_EQ(formatted_real(10, 3, 2.0006), "     2.001");
}

TEST(FormatScaled, KeepsTheLeadingZeroDigit) {
    std::string s(14, '?');
    format_scaled(s.data(), 14, 3, 5);
    EXPECT_EQ(s, "         0.005");
    format_scaled(s.data(), 14, 3, -5);
    EXPECT_EQ(s, "        -0.005");
}

TEST(FixedReal, ValuesWithThreeDecimalsRoundTripExactly) {
    // The RINEX 2.11 writer prints what it read; any drift would change data.
    for (std::int64_t m : {1LL, 999LL, 123456789123LL, 999999999999LL, 20000000001LL, 7LL}) {
        const std::string text = std::to_string(m / 1000) + "." + std::to_string(1000 + m % 1000).substr(1);
        fixed_real v;
        ASSERT_TRUE(parse_fixed_real(text, 3, v));
        std::int64_t scaled = 0;
        ASSERT_TRUE(scale_real(v.value, 3, scaled));
        EXPECT_EQ(scaled, m) << text;
    }
}

}  // namespace
}  // namespace obsconvert
