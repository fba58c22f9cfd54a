// The alias list's syntax, the interface prefixes and the comparison of
// tokens, as plain C++ (alias_resolution.h).
#include "alias_resolution.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct lookup_case {
    const char* list;
    const char* key;
    std::optional<std::string> by_first;   // lookup_alias_by_first
    std::optional<std::string> by_second;  // lookup_alias_by_second
};

constexpr auto none = std::nullopt;

const lookup_case lookup_cases[] = {
    {"A;B;C;D", "A", "B", none},
    {"A;B;C;D", "B", none, "A"},
    {"A;B;C;D", "C", "D", none},
    {"A;B;C;D", "D", none, "C"},
    // A pair with an empty second token does not count, and its first token
    // is no second token of another pair.
    {"A;;C;D", "A", none, none},
    {"A;;C;D", "C", "D", none},
    {"A;;C;D", "", none, none},
    // A last first token without a second is ignored.
    {"A;B;C", "C", none, none},
    {"A;B;C", "B", none, "A"},
    {"A;B;C;", "C", none, none},
    // Pairs go by position, never by what the tokens hold.
    {"A;B;B;C", "B", "C", "A"},
    {";B", "", "B", none},
    {";B", "B", none, ""},
    // The first pair that matches wins.
    {"A;first;A;second", "A", "first", none},
    {"first;Z;second;Z", "Z", none, "first"},
    // ASCII letters compare without case, other bytes as they are.
    {"GPIB0::5::INSTR;Scope1", "gpib0::5::instr", "Scope1", none},
    {"GPIB0::5::INSTR;Scope1", "SCOPE1", none, "GPIB0::5::INSTR"},
    {"\xC3\xA9;x", "\xC3\x89", none, none},
    {"A;B", "A ", none, none},
    {"", "", none, none},
    {";", "", none, none},
};

TEST(AliasList, PairsByPositionSkippingThoseWithoutASecondToken) {
    for (const lookup_case& c : lookup_cases) {
        SCOPED_TRACE(std::string("list \"") + c.list + "\" key \"" + c.key + "\"");
        EXPECT_EQ(visa::lookup_alias_by_first(c.list, c.key), c.by_first);
        EXPECT_EQ(visa::lookup_alias_by_second(c.list, c.key), c.by_second);
    }
}

TEST(AliasList, NamesMatchTheirInterfacesPrefixInItsCase) {
    struct row {
        ViUInt16 type;
        const char* name;
        bool matches;
    };
    const row rows[] = {
        {VI_INTF_GPIB, "GPIB0::5::INSTR", true},
        {VI_INTF_GPIB, "gpib0::5::INSTR", false},
        {VI_INTF_GPIB_VXI, "GPIB-VXI0::3::INSTR", true},
        {VI_INTF_VXI, "VXI0::2::INSTR", true},
        {VI_INTF_VXI, "GPIB-VXI0::3::INSTR", false},
        {VI_INTF_ASRL, "ASRL1::INSTR", true},
        {VI_INTF_TCPIP, "TCPIP0::host::INSTR", true},
        {VI_INTF_TCPIP, "TCPIP", true},
        {VI_INTF_TCPIP, "TCPI", false},
        {VI_INTF_USB, "USB0::1::2::3::INSTR", true},
        {VI_INTF_PXI, "PXI0::14::INSTR", false},
        {VI_INTF_PXI, "", false},
        {0, "GPIB0::5::INSTR", false},
        {VI_INTF_GPIB, "", false},
        // The prefix of the type reported, not of the name's own interface.
        {VI_INTF_USB, "GPIB0::5::INSTR", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " type " + std::to_string(r.type));
        EXPECT_EQ(visa::name_matches_interface(r.type, r.name), r.matches);
    }
}

TEST(AliasList, TokensCompareIgnoringTheCaseOfAsciiLettersOnly) {
    EXPECT_TRUE(visa::equal_ignoring_ascii_case("Scope-1::Z", "sCOPE-1::z"));
    EXPECT_TRUE(visa::equal_ignoring_ascii_case("", ""));
    EXPECT_FALSE(visa::equal_ignoring_ascii_case("scope", "scope1"));
    // '@' and '`' sit next to the letters; bytes beyond ASCII keep their case.
    EXPECT_FALSE(visa::equal_ignoring_ascii_case("@", "`"));
    EXPECT_FALSE(visa::equal_ignoring_ascii_case("[", "{"));
    EXPECT_FALSE(visa::equal_ignoring_ascii_case("\xE9", "\xC9"));
    EXPECT_TRUE(visa::equal_ignoring_ascii_case("\xE9z", "\xE9Z"));
}

}  // namespace
