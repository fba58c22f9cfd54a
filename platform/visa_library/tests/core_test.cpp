// The simulated library's parts without state: the search expressions,
// resource names, status texts and the attribute table.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "attributes.h"
#include "expression.h"
#include "resource_name.h"
#include "status_text.h"

namespace {

using namespace visa_sim::detail;

struct match_case {
    const char* expr;
    const char* name;
    bool matches;
};

class ExpressionMatch : public ::testing::TestWithParam<match_case> {};

TEST_P(ExpressionMatch, MatchesWholeNameIgnoringCase) {
    const auto& c = GetParam();
    const auto e = expression::compile(c.expr);
    ASSERT_TRUE(e) << c.expr;
    EXPECT_EQ(e->matches(c.name), c.matches) << c.expr << " against " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, ExpressionMatch, ::testing::Values(
    // the searches the adaptor makes
    match_case{"GPIB[0-9]*::?*INSTR", "GPIB0::5::INSTR", true},
    match_case{"GPIB[0-9]*::?*INSTR", "GPIB12::3::7::INSTR", true},
    match_case{"GPIB[0-9]*::?*INSTR", "gpib0::5::instr", true},
    match_case{"GPIB[0-9]*::?*INSTR", "GPIB::5::INSTR", true},
    match_case{"GPIB[0-9]*::?*INSTR", "GPIB0::INTFC", false},
    match_case{"GPIB[0-9]*::?*INSTR", "GPIB-VXI0::1::INSTR", false},
    match_case{"GPIB[0-9]*::?*INSTR", "ASRL1::INSTR", false},
    match_case{"GPIB[0-9]*::?*INSTR", "GPIB0::5::INSTRX", false},
    match_case{"GPIB-VXI?*INSTR", "GPIB-VXI0::8::INSTR", true},
    match_case{"GPIB-VXI?*INSTR", "GPIB0::8::INSTR", false},
    match_case{"ASRL[0-9]*::?*INSTR", "ASRL1::INSTR", true},
    match_case{"ASRL[0-9]*::?*INSTR", "ASRL::INSTR", true},
    match_case{"ASRL[0-9]*::?*INSTR", "ASRL1::SOCKET", false},
    match_case{"VXI?*INSTR", "VXI0::1::INSTR", true},
    match_case{"VXI?*INSTR", "GPIB-VXI0::1::INSTR", false},
    match_case{"VXI?*INSTR", "VXI0::MEMACC", false},
    match_case{"PXI?*INSTR", "PXI0::2-12.1::INSTR", true},
    match_case{"PXI?*BACKPLANE", "PXI0::BACKPLANE", true},
    match_case{"PXI?*BACKPLANE", "PXI0::5::INSTR", false},
    // the syntax itself
    match_case{"?*", "", true},
    match_case{"?", "", false},
    match_case{"?", "x", true},
    match_case{"GPIB0::[^5]::INSTR", "GPIB0::5::INSTR", false},
    match_case{"GPIB0::[^5]::INSTR", "GPIB0::6::INSTR", true},
    match_case{"GPIB0::[1-3]+::INSTR", "GPIB0::123::INSTR", true},
    match_case{"GPIB0::[1-3]+::INSTR", "GPIB0::::INSTR", false},
    match_case{"GPIB0::[1-3]+::INSTR", "GPIB0::4::INSTR", false},
    match_case{"[a-c]*", "ABCcba", true},
    match_case{"[^a-c]", "B", false},
    match_case{"(GPIB|VXI)?*INSTR", "VXI0::1::INSTR", true},
    match_case{"(GPIB|VXI)?*INSTR", "GPIB0::1::INSTR", true},
    match_case{"(GPIB|VXI)?*INSTR", "ASRL1::INSTR", false},
    match_case{"ASRL1::INSTR|GPIB0::5::INSTR", "GPIB0::5::INSTR", true},
    match_case{"ASRL1::INSTR|GPIB0::5::INSTR", "ASRL1::INSTR", true},
    match_case{"ASRL1::INSTR|GPIB0::5::INSTR", "ASRL1::INSTRGPIB0::5::INSTR", false},
    match_case{"(AB)+", "ABABAB", true},
    match_case{"(AB)+", "ABA", false},
    match_case{"(A|)*B", "AAB", true},
    match_case{"\\?", "?", true},
    match_case{"\\?", "x", false},
    match_case{"A\\*", "A*", true},
    match_case{"A\\*", "AAA", false},
    match_case{"[\\]]", "]", true},
    match_case{"[-a]", "-", true},
    match_case{"TCPIP?*::inst0::INSTR", "TCPIP0::192.168.0.2::inst0::INSTR", true},
    match_case{"scope1", "SCOPE1", true},
    match_case{"", "", true},
    match_case{"", "A", false}));

class ExpressionInvalid : public ::testing::TestWithParam<const char*> {};

TEST_P(ExpressionInvalid, IsRejected) { EXPECT_FALSE(expression::compile(GetParam())) << GetParam(); }

INSTANTIATE_TEST_SUITE_P(Table, ExpressionInvalid, ::testing::Values(
    "[", "[]", "[^]", "[abc", "(", "(GPIB", "GPIB)", "*GPIB", "+", "|*", "\\", "[z-a]", "[a-\\",
    "GPIB?*INSTR{VI_ATTR_GPIB_PRIMARY_ADDR==5}", "}"));

TEST(Expression, LongNamesMatchInLinearSteps) {
    // Nested repeats that a backtracking matcher would take exponential time on.
    const auto e = expression::compile("((A*)*)*B");
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->matches(std::string(200, 'A')));
    EXPECT_TRUE(e->matches(std::string(200, 'A') + "B"));
}

struct name_case {
    const char* name;
    const char* canonical;  // null: not a resource name
    ViUInt16 type;
    ViUInt16 number;
    const char* rsrc_class;
};

class ResourceNames : public ::testing::TestWithParam<name_case> {};

TEST_P(ResourceNames, ParseToCanonicalForm) {
    const auto& c = GetParam();
    const auto parsed = parse_resource_name(c.name);
    if (!c.canonical) {
        EXPECT_FALSE(parsed) << c.name << " parsed as " << parsed->canonical;
        return;
    }
    ASSERT_TRUE(parsed) << c.name;
    EXPECT_EQ(parsed->canonical, c.canonical);
    EXPECT_EQ(parsed->intf_type, c.type);
    EXPECT_EQ(parsed->intf_num, c.number);
    EXPECT_EQ(parsed->rsrc_class, c.rsrc_class);
}

INSTANTIATE_TEST_SUITE_P(Table, ResourceNames, ::testing::Values(
    name_case{"GPIB0::5::INSTR", "GPIB0::5::INSTR", VI_INTF_GPIB, 0, "INSTR"},
    name_case{"gpib::5", "GPIB0::5::INSTR", VI_INTF_GPIB, 0, "INSTR"},
    name_case{"GPIB1::05::3::instr", "GPIB1::5::3::INSTR", VI_INTF_GPIB, 1, "INSTR"},
    name_case{"GPIB0::INTFC", "GPIB0::INTFC", VI_INTF_GPIB, 0, "INTFC"},
    name_case{"GPIB-VXI2::8", "GPIB-VXI2::8::INSTR", VI_INTF_GPIB_VXI, 2, "INSTR"},
    name_case{"VXI0::1::INSTR", "VXI0::1::INSTR", VI_INTF_VXI, 0, "INSTR"},
    name_case{"VXI0::MEMACC", "VXI0::MEMACC", VI_INTF_VXI, 0, "MEMACC"},
    name_case{"VXI::BACKPLANE", "VXI0::BACKPLANE", VI_INTF_VXI, 0, "BACKPLANE"},
    name_case{"ASRL1::INSTR", "ASRL1::INSTR", VI_INTF_ASRL, 1, "INSTR"},
    name_case{"asrl3", "ASRL3::INSTR", VI_INTF_ASRL, 3, "INSTR"},
    name_case{"TCPIP0::192.168.1.2::inst0::INSTR", "TCPIP0::192.168.1.2::inst0::INSTR", VI_INTF_TCPIP, 0, "INSTR"},
    name_case{"TCPIP::scope.lab", "TCPIP0::scope.lab::INSTR", VI_INTF_TCPIP, 0, "INSTR"},
    name_case{"TCPIP::host::05025::SOCKET", "TCPIP0::host::5025::SOCKET", VI_INTF_TCPIP, 0, "SOCKET"},
    name_case{"USB0::0x699::0x401::C012345::INSTR", "USB0::0x0699::0x0401::C012345::INSTR", VI_INTF_USB, 0, "INSTR"},
    name_case{"USB1::1689::1025::SN1::0::RAW", "USB1::0x0699::0x0401::SN1::0::RAW", VI_INTF_USB, 1, "RAW"},
    name_case{"PXI0::5::INSTR", "PXI0::5::INSTR", VI_INTF_PXI, 0, "INSTR"},
    name_case{"PXI0::2-12.1::INSTR", "PXI0::2-12.1::INSTR", VI_INTF_PXI, 0, "INSTR"},
    name_case{"PXI0::BACKPLANE", "PXI0::BACKPLANE", VI_INTF_PXI, 0, "BACKPLANE"},
    name_case{"", nullptr, 0, 0, ""},
    name_case{"scope1", nullptr, 0, 0, ""},
    name_case{"GPIB0::", nullptr, 0, 0, ""},
    name_case{"GPIB0::5::", nullptr, 0, 0, ""},
    name_case{"GPIB0:5", nullptr, 0, 0, ""},
    name_case{"GPIB0::31::INSTR", nullptr, 0, 0, ""},
    name_case{"GPIB0::5::6::7::INSTR", nullptr, 0, 0, ""},
    name_case{"GPIBx::5", nullptr, 0, 0, ""},
    name_case{"GPIB70000::5", nullptr, 0, 0, ""},
    name_case{"ASRL1::2::INSTR", nullptr, 0, 0, ""},
    name_case{"VXI0::256::INSTR", nullptr, 0, 0, ""},
    name_case{"USB0::0x10000::1::S::INSTR", nullptr, 0, 0, ""},
    name_case{"TCPIP0::host::port::SOCKET", nullptr, 0, 0, ""}));

TEST(ResourceNames, AliasSyntax) {
    EXPECT_TRUE(alias_syntax("scope1"));
    EXPECT_TRUE(alias_syntax("My_DMM"));
    EXPECT_FALSE(alias_syntax(""));
    EXPECT_FALSE(alias_syntax("1scope"));
    EXPECT_FALSE(alias_syntax("scope 1"));
    EXPECT_FALSE(alias_syntax("GPIB0::5"));
}

TEST(StatusTexts, KnownStatusesReadNameColonExplanation) {
    std::set<ViStatus> seen;
    for (const auto& e : status_table()) {
        EXPECT_TRUE(seen.insert(e.status).second) << e.name << " listed twice";
        const std::string text = status_description(e.status);
        EXPECT_EQ(text.rfind(std::string(e.name) + ": ", 0), 0u) << text;
        EXPECT_GT(text.size(), std::strlen(e.name) + 2) << text;
        EXPECT_LT(text.size(), 256u) << text;
        const bool error = e.status < 0;
        EXPECT_EQ(std::string(e.name).rfind(error ? "VI_ERROR_" : "VI_", 0), 0u) << e.name;
    }
    EXPECT_EQ(status_description(VI_ERROR_TMO), "VI_ERROR_TMO: Timeout expired before operation completed.");
    EXPECT_EQ(status_description(VI_SUCCESS_TERM_CHAR),
              "VI_SUCCESS_TERM_CHAR: The specified termination character was read.");
}

TEST(StatusTexts, UnknownStatusHasNoColon) {
    EXPECT_EQ(find_status(static_cast<ViStatus>(0xBFFF1234u)), nullptr);
    EXPECT_EQ(status_description(static_cast<ViStatus>(0xBFFF1234u)), "Unknown status code 0xBFFF1234.");
    EXPECT_EQ(status_description(42), "Unknown status code 0x0000002A.");
}

TEST(Attributes, WidthsFollowTheirTypes) {
    struct { ViAttr id; std::size_t width; } cases[] = {
        {VI_ATTR_TERMCHAR, 1},          {VI_ATTR_ASRL_DATA_BITS, 2},  {VI_ATTR_ASRL_DTR_STATE, 2},
        {VI_ATTR_SLOT, 2},              {VI_ATTR_INTF_TYPE, 2},       {VI_ATTR_TERMCHAR_EN, 2},
        {VI_ATTR_RSRC_MANF_ID, 2},      {VI_ATTR_RECV_TRIG_ID, 2},    {VI_ATTR_TMO_VALUE, 4},
        {VI_ATTR_ASRL_BAUD, 4},         {VI_ATTR_MEM_BASE_32, 4},     {VI_ATTR_RSRC_IMPL_VERSION, 4},
        {VI_ATTR_STATUS, 4},            {VI_ATTR_RET_COUNT_32, 4},    {VI_ATTR_RET_COUNT_64, 8},
        {VI_ATTR_MEM_BASE_64, 8},       {VI_ATTR_USER_DATA_64, 8},    {VI_ATTR_BUFFER, 8},
        {VI_ATTR_RSRC_NAME, 0},
    };
    for (const auto& c : cases) {
        const attr_spec* spec = find_attribute(c.id);
        ASSERT_NE(spec, nullptr) << std::hex << c.id;
        EXPECT_EQ(attr_width(spec->type), c.width) << spec->name;
    }
    std::set<ViAttr> ids;
    for (const auto& a : attribute_table()) EXPECT_TRUE(ids.insert(a.id).second) << a.name << " listed twice";
}

TEST(Attributes, StoreWritesOnlyTheAttributesWidth) {
    unsigned char out[8];
    std::memset(out, 0xAA, sizeof out);
    attr_store(attr_type::i16, std::uint64_t{0xFFFFFFFFu}, out);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(out[2], 0xAA);
    std::memset(out, 0xAA, sizeof out);
    attr_store(attr_type::u8, std::uint64_t{0x10A}, out);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0xAA);
    std::memset(out, 0xAA, sizeof out);
    attr_store(attr_type::u32, std::uint64_t{0x1122334455667788u}, out);
    EXPECT_EQ(out[0], 0x88);
    EXPECT_EQ(out[3], 0x55);
    EXPECT_EQ(out[4], 0xAA);
}

TEST(Attributes, StatesChecked) {
    EXPECT_EQ(check_attribute_state(VI_ATTR_ASRL_DATA_BITS, 8, VI_INTF_ASRL), VI_SUCCESS);
    EXPECT_EQ(check_attribute_state(VI_ATTR_ASRL_DATA_BITS, 9, VI_INTF_ASRL), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(check_attribute_state(VI_ATTR_ASRL_STOP_BITS, 15, VI_INTF_ASRL), VI_SUCCESS);
    EXPECT_EQ(check_attribute_state(VI_ATTR_ASRL_STOP_BITS, 2, VI_INTF_ASRL), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(check_attribute_state(VI_ATTR_ASRL_FLOW_CNTRL, 3, VI_INTF_ASRL), VI_SUCCESS);
    EXPECT_EQ(check_attribute_state(VI_ATTR_ASRL_FLOW_CNTRL, 8, VI_INTF_ASRL), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(check_attribute_state(VI_ATTR_ASRL_END_IN, VI_ASRL_END_BREAK, VI_INTF_ASRL), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(check_attribute_state(VI_ATTR_TERMCHAR_EN, 2, VI_INTF_GPIB), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(check_attribute_state(VI_ATTR_TRIG_ID, 0xFFFF, VI_INTF_GPIB), VI_SUCCESS);
    EXPECT_EQ(check_attribute_state(VI_ATTR_TRIG_ID, 3, VI_INTF_GPIB), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(check_attribute_state(VI_ATTR_TRIG_ID, 3, VI_INTF_VXI), VI_SUCCESS);
    EXPECT_EQ(check_attribute_state(VI_ATTR_TRIG_ID, VI_TRIG_ECL1, VI_INTF_PXI), VI_ERROR_NSUP_ATTR_STATE);
}

}  // namespace
