// Sessions, search, name parsing, attributes, status texts, the call log and
// fault injection, through the VISA functions of libvisa.so.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "sim_fixture.h"

namespace {

using visa_sim::resource_setup;

using Sessions = SimTest;

TEST_F(Sessions, OpenCloseAndCount) {
    EXPECT_EQ(visa_sim::open_sessions(), 1);
    ViSession vi = open("GPIB0::5::INSTR");
    EXPECT_NE(vi, VI_NULL);
    EXPECT_NE(vi, rm);
    EXPECT_EQ(visa_sim::open_sessions(), 2);
    EXPECT_EQ(visa_sim::resource("GPIB0::5::INSTR")->open_sessions, 1);
    auto info = visa_sim::session(vi);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, visa_sim::object_kind::instrument);
    EXPECT_EQ(info->resource, "GPIB0::5::INSTR");
    EXPECT_EQ(info->parent, rm);
    EXPECT_EQ(viClose(vi), VI_SUCCESS);
    EXPECT_EQ(visa_sim::open_sessions(), 1);
    EXPECT_EQ(viClose(vi), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viClear(vi), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viClose(424242), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viClose(VI_NULL), VI_WARN_NULL_OBJECT);
}

TEST_F(Sessions, ClosingTheResourceManagerClosesWhatItOpened) {
    ViSession vi = open("GPIB0::5::INSTR");
    ViFindList list = 0;
    ViUInt32 count = 0;
    char desc[VI_FIND_BUFLEN];
    ASSERT_EQ(viFindRsrc(rm, "?*", &list, &count, desc), VI_SUCCESS);
    ViSession other = 0;
    ASSERT_EQ(viOpenDefaultRM(&other), VI_SUCCESS);
    EXPECT_NE(other, rm);
    EXPECT_EQ(visa_sim::open_sessions(), 4);
    EXPECT_EQ(viClose(rm), VI_SUCCESS);
    rm = 0;
    EXPECT_EQ(visa_sim::open_sessions(), 1);
    EXPECT_EQ(viClose(vi), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viFindNext(list, desc), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viClose(other), VI_SUCCESS);
}

TEST_F(Sessions, NamesThatOpen) {
    visa_sim::add_resource({.name = "GPIB0::5::INSTR", .aliases = {"scope1"}});
    visa_sim::add_resource({.name = "ASRL1::INSTR"});
    for (const char* name : {"GPIB0::5::INSTR", "gpib0::5::instr", "GPIB::5", "GPIB0::05::INSTR", "scope1", "SCOPE1"}) {
        ViSession vi = 0;
        ASSERT_EQ(viOpen(rm, name, VI_NO_LOCK, 0, &vi), VI_SUCCESS) << name;
        EXPECT_EQ(visa_sim::session(vi)->resource, "GPIB0::5::INSTR") << name;
        char text[256] = {};
        ASSERT_EQ(viGetAttribute(vi, VI_ATTR_RSRC_NAME, text), VI_SUCCESS);
        EXPECT_STREQ(text, "GPIB0::5::INSTR");
        viClose(vi);
    }
    struct { const char* name; ViStatus status; } refused[] = {
        {"GPIB0::6::INSTR", VI_ERROR_RSRC_NFOUND}, {"scope2", VI_ERROR_RSRC_NFOUND},
        {"GPIB0::", VI_ERROR_INV_RSRC_NAME},       {"GPIB0::99::INSTR", VI_ERROR_INV_RSRC_NAME},
        {"", VI_ERROR_INV_RSRC_NAME},              {nullptr, VI_ERROR_INV_RSRC_NAME},
    };
    for (const auto& r : refused) {
        ViSession vi = 77;
        EXPECT_EQ(viOpen(rm, r.name, VI_NO_LOCK, 0, &vi), r.status) << (r.name ? r.name : "null");
        EXPECT_EQ(vi, VI_NULL);
    }
    ViSession vi = 0;
    EXPECT_EQ(viOpen(rm, "ASRL1::INSTR", 2, 0, &vi), VI_ERROR_INV_ACC_MODE);
    ViSession instr = 0;
    ASSERT_EQ(viOpen(rm, "ASRL1::INSTR", VI_NO_LOCK, 0, &instr), VI_SUCCESS);
    EXPECT_EQ(viOpen(instr, "ASRL1::INSTR", VI_NO_LOCK, 0, &vi), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viOpen(999, "ASRL1::INSTR", VI_NO_LOCK, 0, &vi), VI_ERROR_INV_OBJECT);
    viClose(instr);
}

TEST_F(Sessions, ExclusiveLockKeepsOthersOut) {
    visa_sim::add_resource({.name = "GPIB0::5::INSTR"});
    ViSession holder = 0, other = 0, second = 0;
    ASSERT_EQ(viOpen(rm, "GPIB0::5::INSTR", VI_NO_LOCK, 0, &other), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, "GPIB0::5::INSTR", VI_EXCLUSIVE_LOCK, 0, &holder), VI_SUCCESS);
    EXPECT_EQ(viOpen(rm, "GPIB0::5::INSTR", VI_EXCLUSIVE_LOCK, 0, &second), VI_ERROR_RSRC_LOCKED);
    EXPECT_EQ(attribute(holder, VI_ATTR_RSRC_LOCK_STATE) & 0xFFFFFFFF, unsigned{VI_EXCLUSIVE_LOCK});
    EXPECT_EQ(write(other, "X"), VI_ERROR_RSRC_LOCKED);
    EXPECT_EQ(write(holder, "X"), VI_SUCCESS);
    viClose(holder);
    EXPECT_EQ(write(other, "X"), VI_SUCCESS);
    viClose(other);
}

TEST_F(Sessions, ObjectNumbersCanBeChosen) {
    visa_sim::add_resource({.name = "GPIB0::5::INSTR"});
    visa_sim::set_next_object_number(107);
    ViSession a = 0, b = 0;
    ASSERT_EQ(viOpen(rm, "GPIB0::5::INSTR", VI_NO_LOCK, 0, &a), VI_SUCCESS);
    EXPECT_EQ(a, 107u);
    visa_sim::set_next_object_number(107);  // in use: the next free one
    ASSERT_EQ(viOpen(rm, "GPIB0::5::INSTR", VI_NO_LOCK, 0, &b), VI_SUCCESS);
    EXPECT_EQ(b, 108u);
    viClose(a);
    viClose(b);
}

class Search : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        for (const char* name : {"GPIB0::5::INSTR", "ASRL1::INSTR", "GPIB0::7::INSTR", "VXI0::3::INSTR",
                                 "GPIB-VXI0::8::INSTR", "GPIB1::2::INSTR"})
            visa_sim::add_resource({.name = name});
        visa_sim::add_resource({.name = "USB0::0x0699::0x0401::C1::INSTR", .aliases = {"scope1"}});
    }

    std::vector<std::string> find(const char* expr, ViStatus* status = nullptr) {
        ViFindList list = 0;
        ViUInt32 count = 0;
        char desc[VI_FIND_BUFLEN];
        std::vector<std::string> names;
        const ViStatus s = viFindRsrc(rm, expr, &list, &count, desc);
        if (status) *status = s;
        if (s < 0) {
            EXPECT_EQ(count, 0u);
            EXPECT_EQ(list, VI_NULL);
            return names;
        }
        names.push_back(desc);
        for (ViUInt32 i = 1; i < count; ++i) {
            EXPECT_EQ(viFindNext(list, desc), VI_SUCCESS);
            names.push_back(desc);
        }
        const std::string last = desc;
        EXPECT_EQ(viFindNext(list, desc), VI_ERROR_RSRC_NFOUND);
        EXPECT_EQ(last, desc);  // left as it was
        EXPECT_EQ(viClose(list), VI_SUCCESS);
        return names;
    }
};

TEST_F(Search, MatchesInTheOrderAdded) {
    using names = std::vector<std::string>;
    EXPECT_EQ(find("GPIB[0-9]*::?*INSTR"), (names{"GPIB0::5::INSTR", "GPIB0::7::INSTR", "GPIB1::2::INSTR"}));
    EXPECT_EQ(find("gpib0::?*"), (names{"GPIB0::5::INSTR", "GPIB0::7::INSTR"}));
    EXPECT_EQ(find("ASRL[0-9]*::?*INSTR"), (names{"ASRL1::INSTR"}));
    EXPECT_EQ(find("VXI?*INSTR"), (names{"VXI0::3::INSTR"}));
    EXPECT_EQ(find("GPIB-VXI?*INSTR"), (names{"GPIB-VXI0::8::INSTR"}));
    // An alias finds the resource it names, by its own name.
    EXPECT_EQ(find("SCOPE1"), (names{"USB0::0x0699::0x0401::C1::INSTR"}));
    EXPECT_EQ(find("?*").size(), 7u);
}

TEST_F(Search, NothingFoundAndBadExpressions) {
    ViStatus s = 0;
    EXPECT_TRUE(find("PXI?*INSTR", &s).empty());
    EXPECT_EQ(s, VI_ERROR_RSRC_NFOUND);
    EXPECT_TRUE(find("GPIB[", &s).empty());
    EXPECT_EQ(s, VI_ERROR_INV_EXPR);
    ViFindList list = 5;
    ViUInt32 count = 5;
    char desc[VI_FIND_BUFLEN];
    EXPECT_EQ(viFindRsrc(rm, nullptr, &list, &count, desc), VI_ERROR_INV_EXPR);
    EXPECT_EQ(viFindRsrc(rm, "?*", &list, &count, nullptr), VI_ERROR_USER_BUF);
    EXPECT_EQ(viFindRsrc(999, "?*", &list, &count, desc), VI_ERROR_INV_OBJECT);
    // Without a find list the first match still comes back.
    EXPECT_EQ(viFindRsrc(rm, "ASRL?*", nullptr, nullptr, desc), VI_SUCCESS);
    EXPECT_STREQ(desc, "ASRL1::INSTR");
    EXPECT_EQ(visa_sim::open_sessions(), 1);
}

TEST_F(Search, ParseNamesAndAliases) {
    ViUInt16 type = 0, number = 0;
    EXPECT_EQ(viParseRsrc(rm, "GPIB1::2::INSTR", &type, &number), VI_SUCCESS);
    EXPECT_EQ(type, VI_INTF_GPIB);
    EXPECT_EQ(number, 1);
    // Parsing needs no resource present.
    EXPECT_EQ(viParseRsrc(rm, "ASRL9::INSTR", &type, &number), VI_SUCCESS);
    EXPECT_EQ(type, VI_INTF_ASRL);
    EXPECT_EQ(number, 9);
    EXPECT_EQ(viParseRsrc(rm, "scope1", &type, &number), VI_SUCCESS);
    EXPECT_EQ(type, VI_INTF_USB);
    EXPECT_EQ(viParseRsrc(rm, "nosuchalias", &type, &number), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(viParseRsrc(rm, "GPIB0::", &type, &number), VI_ERROR_INV_RSRC_NAME);

    char cls[VI_FIND_BUFLEN], expanded[VI_FIND_BUFLEN], alias[VI_FIND_BUFLEN];
    EXPECT_EQ(viParseRsrcEx(rm, "scope1", &type, &number, cls, expanded, alias), VI_SUCCESS);
    EXPECT_STREQ(cls, "INSTR");
    EXPECT_STREQ(expanded, "USB0::0x0699::0x0401::C1::INSTR");
    EXPECT_STREQ(alias, "scope1");
    EXPECT_EQ(viParseRsrcEx(rm, "usb0::1689::1025::C1", &type, &number, cls, expanded, alias), VI_SUCCESS);
    EXPECT_STREQ(expanded, "USB0::0x0699::0x0401::C1::INSTR");
    EXPECT_STREQ(alias, "scope1");
    EXPECT_EQ(viParseRsrcEx(rm, "GPIB::5", &type, &number, cls, expanded, alias), VI_SUCCESS);
    EXPECT_STREQ(expanded, "GPIB0::5::INSTR");
    EXPECT_STREQ(alias, "");
    EXPECT_EQ(viParseRsrcEx(rm, "VXI0::MEMACC", &type, &number, cls, expanded, alias), VI_SUCCESS);
    EXPECT_STREQ(cls, "MEMACC");
    EXPECT_EQ(type, VI_INTF_VXI);
}

using Attributes = SimTest;

struct width_case {
    const char* resource;
    ViAttr attr;
    unsigned long long value;
    int width;
};

TEST_F(Attributes, ReadInTheirOwnWidth) {
    visa_sim::add_resource({.name = "GPIB0::5::INSTR"});
    visa_sim::add_resource({.name = "ASRL1::INSTR"});
    visa_sim::add_resource({.name = "VXI0::3::INSTR"});
    const width_case cases[] = {
        {"GPIB0::5::INSTR", VI_ATTR_INTF_TYPE, VI_INTF_GPIB, 2},
        {"GPIB0::5::INSTR", VI_ATTR_INTF_NUM, 0, 2},
        {"GPIB0::5::INSTR", VI_ATTR_GPIB_PRIMARY_ADDR, 5, 2},
        {"GPIB0::5::INSTR", VI_ATTR_GPIB_SECONDARY_ADDR, VI_NO_SEC_ADDR, 2},
        {"GPIB0::5::INSTR", VI_ATTR_TMO_VALUE, 2000, 4},
        {"GPIB0::5::INSTR", VI_ATTR_TERMCHAR, 0x0A, 1},
        {"GPIB0::5::INSTR", VI_ATTR_TERMCHAR_EN, VI_FALSE, 2},
        {"GPIB0::5::INSTR", VI_ATTR_SEND_END_EN, VI_TRUE, 2},
        {"GPIB0::5::INSTR", VI_ATTR_TRIG_ID, 0xFFFF, 2},
        {"GPIB0::5::INSTR", VI_ATTR_USER_DATA_64, 0, 8},
        {"GPIB0::5::INSTR", VI_ATTR_RSRC_MANF_ID, 0x0FFD, 2},
        {"GPIB0::5::INSTR", VI_ATTR_RSRC_IMPL_VERSION, 0x00100000, 4},
        {"ASRL1::INSTR", VI_ATTR_INTF_TYPE, VI_INTF_ASRL, 2},
        {"ASRL1::INSTR", VI_ATTR_ASRL_BAUD, 9600, 4},
        {"ASRL1::INSTR", VI_ATTR_ASRL_DATA_BITS, 8, 2},
        {"ASRL1::INSTR", VI_ATTR_ASRL_PARITY, VI_ASRL_PAR_NONE, 2},
        {"ASRL1::INSTR", VI_ATTR_ASRL_STOP_BITS, VI_ASRL_STOP_ONE, 2},
        {"ASRL1::INSTR", VI_ATTR_ASRL_FLOW_CNTRL, VI_ASRL_FLOW_NONE, 2},
        {"ASRL1::INSTR", VI_ATTR_ASRL_END_IN, VI_ASRL_END_TERMCHAR, 2},
        {"ASRL1::INSTR", VI_ATTR_ASRL_DTR_STATE, VI_STATE_ASSERTED, 2},
        {"ASRL1::INSTR", VI_ATTR_ASRL_CTS_STATE, VI_STATE_UNASSERTED, 2},
        {"ASRL1::INSTR", VI_ATTR_ASRL_AVAIL_NUM, 0, 4},
        {"VXI0::3::INSTR", VI_ATTR_SLOT, 0xFFFF, 2},
        {"VXI0::3::INSTR", VI_ATTR_VXI_LA, 3, 2},
        {"VXI0::3::INSTR", VI_ATTR_MEM_SPACE, VI_A16_SPACE, 2},
        {"VXI0::3::INSTR", VI_ATTR_MEM_BASE_32, 0, 4},
        {"VXI0::3::INSTR", VI_ATTR_MEM_BASE_64, 0, 8},
        {"VXI0::3::INSTR", VI_ATTR_INTF_PARENT_NUM, 0, 2},
    };
    for (const auto& c : cases) {
        ViSession vi = 0;
        ASSERT_EQ(viOpen(rm, c.resource, VI_NO_LOCK, 0, &vi), VI_SUCCESS);
        ViStatus s = 0;
        const unsigned long long word = attribute(vi, c.attr, &s);
        const unsigned long long mask = c.width == 8 ? ~0ull : (1ull << (8 * c.width)) - 1;
        EXPECT_EQ(s, VI_SUCCESS) << c.resource << " " << std::hex << c.attr;
        EXPECT_EQ(word & mask, c.value) << c.resource << " " << std::hex << c.attr;
        EXPECT_EQ(word | mask, ~0ull) << "wrote beyond its width: " << c.resource << " " << std::hex << c.attr;
        viClose(vi);
    }
}

TEST_F(Attributes, ResourceManagerIdentity) {
    EXPECT_EQ(attribute(rm, VI_ATTR_RSRC_MANF_ID) & 0xFFFF, 0x0FFDu);
    EXPECT_EQ(attribute(rm, VI_ATTR_RSRC_MANF_ID) >> 16, 0xFFFFFFFFFFFFull);
    visa_sim::set_implementation(0x0ABC, 0x00300105, "Other");
    EXPECT_EQ(attribute(rm, VI_ATTR_RSRC_MANF_ID) & 0xFFFF, 0x0ABCu);
    EXPECT_EQ(attribute(rm, VI_ATTR_RSRC_IMPL_VERSION) & 0xFFFFFFFF, 0x00300105u);
    char name[256] = {};
    ASSERT_EQ(viGetAttribute(rm, VI_ATTR_RSRC_MANF_NAME, name), VI_SUCCESS);
    EXPECT_STREQ(name, "Other");
    ViStatus s = 0;
    attribute(rm, VI_ATTR_INTF_TYPE, &s);
    EXPECT_EQ(s, VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(viSetAttribute(rm, VI_ATTR_RSRC_MANF_ID, 1), VI_ERROR_ATTR_READONLY);
}

TEST_F(Attributes, SetChecksAndCutsToWidth) {
    ViSession gpib = open("GPIB0::5::INSTR");
    ViSession vxi = open("VXI0::3::INSTR");
    ViSession serial = open(resource_setup{.name = "ASRL1::INSTR"});
    // A Java int of -1, zero-extended: the 16-bit attribute takes -1.
    EXPECT_EQ(viSetAttribute(gpib, VI_ATTR_TRIG_ID, 0xFFFFFFFFull), VI_SUCCESS);
    EXPECT_EQ(viSetAttribute(gpib, VI_ATTR_TRIG_ID, 3), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(viSetAttribute(vxi, VI_ATTR_TRIG_ID, 3), VI_SUCCESS);
    EXPECT_EQ(attribute(vxi, VI_ATTR_TRIG_ID) & 0xFFFF, 3u);
    EXPECT_EQ(viSetAttribute(serial, VI_ATTR_ASRL_DATA_BITS, 7), VI_SUCCESS);
    EXPECT_EQ(attribute(serial, VI_ATTR_ASRL_DATA_BITS) & 0xFFFF, 7u);
    EXPECT_EQ(viSetAttribute(serial, VI_ATTR_ASRL_DATA_BITS, 9), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(attribute(serial, VI_ATTR_ASRL_DATA_BITS) & 0xFFFF, 7u);
    EXPECT_EQ(viSetAttribute(serial, VI_ATTR_INTF_TYPE, 1), VI_ERROR_ATTR_READONLY);
    EXPECT_EQ(viSetAttribute(serial, VI_ATTR_GPIB_PRIMARY_ADDR, 1), VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(viSetAttribute(serial, 0x3FFF7777, 1), VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(viSetAttribute(gpib, VI_ATTR_TERMCHAR_EN, 2), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(viSetAttribute(gpib, VI_ATTR_TERMCHAR, 0x10D), VI_SUCCESS);
    EXPECT_EQ(attribute(gpib, VI_ATTR_TERMCHAR) & 0xFF, 0x0Du);
    EXPECT_EQ(viSetAttribute(999, VI_ATTR_TMO_VALUE, 1), VI_ERROR_INV_OBJECT);
    ViStatus s = 0;
    attribute(999, VI_ATTR_TMO_VALUE, &s);
    EXPECT_EQ(s, VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viGetAttribute(gpib, VI_ATTR_TMO_VALUE, nullptr), VI_ERROR_USER_BUF);
    for (ViSession vi : {gpib, vxi, serial}) viClose(vi);
}

TEST_F(Attributes, SerialSettingsAreSharedTimeoutsAreNot) {
    visa_sim::add_resource({.name = "ASRL1::INSTR"});
    ViSession a = 0, b = 0;
    ASSERT_EQ(viOpen(rm, "ASRL1::INSTR", VI_NO_LOCK, 0, &a), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, "ASRL1::INSTR", VI_NO_LOCK, 0, &b), VI_SUCCESS);
    EXPECT_EQ(viSetAttribute(a, VI_ATTR_ASRL_BAUD, 115200), VI_SUCCESS);
    EXPECT_EQ(viSetAttribute(a, VI_ATTR_TMO_VALUE, 50), VI_SUCCESS);
    EXPECT_EQ(attribute(b, VI_ATTR_ASRL_BAUD) & 0xFFFFFFFF, 115200u);
    EXPECT_EQ(attribute(b, VI_ATTR_TMO_VALUE) & 0xFFFFFFFF, 2000u);
    EXPECT_EQ(std::get<std::uint64_t>(*visa_sim::resource_attribute("ASRL1::INSTR", VI_ATTR_ASRL_BAUD)), 115200u);
    EXPECT_EQ(std::get<std::uint64_t>(*visa_sim::session_attribute(a, VI_ATTR_TMO_VALUE)), 50u);
    viClose(a);
    viClose(b);
}

TEST_F(Attributes, ScriptedStartingValues) {
    visa_sim::add_resource({.name = "ASRL2::INSTR",
                            .attributes = {{VI_ATTR_ASRL_DATA_BITS, std::uint64_t{7}},
                                           {VI_ATTR_ASRL_CTS_STATE, std::uint64_t{1}},
                                           {VI_ATTR_TMO_VALUE, std::uint64_t{10}}}});
    ViSession vi = 0;
    ASSERT_EQ(viOpen(rm, "ASRL2::INSTR", VI_NO_LOCK, 0, &vi), VI_SUCCESS);
    EXPECT_EQ(attribute(vi, VI_ATTR_ASRL_DATA_BITS) & 0xFFFF, 7u);
    EXPECT_EQ(attribute(vi, VI_ATTR_ASRL_CTS_STATE) & 0xFFFF, 1u);
    EXPECT_EQ(attribute(vi, VI_ATTR_TMO_VALUE) & 0xFFFFFFFF, 10u);
    visa_sim::set_resource_attribute("ASRL2::INSTR", VI_ATTR_ASRL_RI_STATE, std::uint64_t{1});
    EXPECT_EQ(attribute(vi, VI_ATTR_ASRL_RI_STATE) & 0xFFFF, 1u);
    EXPECT_THROW(visa_sim::set_resource_attribute("ASRL2::INSTR", VI_ATTR_GPIB_PRIMARY_ADDR, std::uint64_t{1}),
                 std::invalid_argument);
    EXPECT_THROW(visa_sim::add_resource({.name = "GPIB0::1::INSTR", .attributes = {{0x3FFF7777, std::uint64_t{1}}}}),
                 std::invalid_argument);
    EXPECT_THROW(visa_sim::add_resource({.name = "no name"}), std::invalid_argument);
    EXPECT_THROW(visa_sim::add_resource({.name = "asrl2"}), std::invalid_argument);
    EXPECT_THROW(visa_sim::add_resource({.name = "GPIB0::2::INSTR", .aliases = {"GPIB0::3"}}), std::invalid_argument);
    viClose(vi);
}

using StatusTexts = SimTest;

TEST_F(StatusTexts, DescribedByTheLibrary) {
    char desc[1024];
    std::memset(desc, 0, sizeof desc);
    EXPECT_EQ(viStatusDesc(rm, VI_ERROR_RSRC_NFOUND, desc), VI_SUCCESS);
    EXPECT_STREQ(desc, "VI_ERROR_RSRC_NFOUND: Insufficient location information or the requested device or "
                       "resource is not present in the system.");
    EXPECT_EQ(viStatusDesc(VI_NULL, static_cast<ViStatus>(0xBFFF1234u), desc), VI_WARN_UNKNOWN_STATUS);
    EXPECT_STREQ(desc, "Unknown status code 0xBFFF1234.");
    EXPECT_EQ(viStatusDesc(rm, VI_SUCCESS, nullptr), VI_ERROR_USER_BUF);
}

TEST_F(StatusTexts, ScriptedTextsAndTheBufferProbe) {
    // A text that fills all 1024 bytes, with no zero: the library writes
    // exactly those bytes (ASan would see one more).
    const std::string full = std::string(1021, 'x') + ": a" + "beyond";
    visa_sim::set_status_text(VI_ERROR_TMO, full);
    visa_sim::set_status_text(VI_ERROR_IO, "");
    visa_sim::set_status_text(VI_ERROR_ABORT, "no colon here");
    visa_sim::set_desc_probe(1024);
    auto heap = std::make_unique<char[]>(1024);
    std::memset(heap.get(), 0, 1024);
    EXPECT_EQ(viStatusDesc(rm, VI_ERROR_TMO, heap.get()), VI_SUCCESS);
    EXPECT_EQ(std::string(heap.get(), 1024), full.substr(0, 1024));
    std::vector<char> desc(1024, 0);
    EXPECT_EQ(viStatusDesc(rm, VI_ERROR_ABORT, desc.data()), VI_SUCCESS);
    EXPECT_STREQ(desc.data(), "no colon here");
    EXPECT_EQ(viStatusDesc(rm, VI_ERROR_IO, desc.data()), VI_SUCCESS);
    EXPECT_STREQ(desc.data(), "");
    desc[1023] = 'z';
    viStatusDesc(rm, VI_ERROR_IO, desc.data());
    const auto log = visa_sim::call_log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 4], "viStatusDesc(" + std::to_string(rm) + ",0xBFFF0015,&zero:1024)");
    EXPECT_EQ(log.back(), "viStatusDesc(" + std::to_string(rm) + ",0xBFFF003E,&dirty:1024)");
}

using CallLog = SimTest;

TEST_F(CallLog, ArgumentsInOrder) {
    visa_sim::add_resource({.name = "GPIB0::5::INSTR", .aliases = {"dmm"}});
    visa_sim::clear_call_log();
    ViSession vi = 0;
    ASSERT_EQ(viOpen(rm, "GPIB0::5::INSTR", VI_NO_LOCK, 0, &vi), VI_SUCCESS);
    unsigned short word = 0;
    viGetAttribute(vi, VI_ATTR_INTF_TYPE, &word);
    viSetAttribute(vi, VI_ATTR_TRIG_ID, 0xFFFFFFFFull);
    ViByte buf[100];
    ViUInt32 got = 0;
    viSetAttribute(vi, VI_ATTR_TMO_VALUE, 0);
    viRead(vi, buf, 100, &got);
    viRead(vi, buf, 100, nullptr);
    viWrite(vi, buf, 0, &got);
    viOpen(rm, "A\"\\\x01", VI_NO_LOCK, 0, &vi);
    viFindRsrc(rm, "GPIB?*", nullptr, nullptr, reinterpret_cast<char*>(buf));
    viClose(VI_NULL);
    EXPECT_EQ(vi, VI_NULL);
    const std::string s = std::to_string(rm);
    const std::vector<std::string> expected = {
        "viOpen(" + s + ",\"GPIB0::5::INSTR\",0,0,&)",
        "viGetAttribute(2,0x3FFF0171,&)",
        "viSetAttribute(2,0x3FFF0177,4294967295)",
        "viSetAttribute(2,0x3FFF001A,0)",
        "viRead(2,&,100,&)",
        "viRead(2,&,100,0)",
        "viWrite(2,&,0,&)",
        "viOpen(" + s + ",\"A\\\"\\\\\\x01\",0,0,&)",
        "viFindRsrc(" + s + ",\"GPIB?*\",0,0,&)",
        "viClose(0)",
    };
    EXPECT_EQ(visa_sim::call_log(), expected);
    viClose(2);
}

TEST_F(CallLog, CanBeTurnedOff) {
    visa_sim::set_call_log_enabled(false);
    visa_sim::clear_call_log();
    ViSession other = 0;
    viOpenDefaultRM(&other);
    viClose(other);
    EXPECT_TRUE(visa_sim::call_log().empty());
    visa_sim::set_call_log_enabled(true);
    viClose(VI_NULL);
    EXPECT_EQ(visa_sim::call_log().size(), 1u);
}

using Faults = SimTest;

TEST_F(Faults, FailTheNextCallByName) {
    visa_sim::add_resource({.name = "GPIB0::5::INSTR"});
    visa_sim::fail_next("viOpen", VI_ERROR_RSRC_BUSY);
    ViSession vi = 0;
    EXPECT_EQ(viOpen(rm, "GPIB0::5::INSTR", VI_NO_LOCK, 0, &vi), VI_ERROR_RSRC_BUSY);
    EXPECT_EQ(visa_sim::open_sessions(), 1);
    ASSERT_EQ(viOpen(rm, "GPIB0::5::INSTR", VI_NO_LOCK, 0, &vi), VI_SUCCESS);

    // Skip one close, fail the one after; the skipped one is carried out.
    visa_sim::fail_next("viClose", VI_ERROR_CLOSING_FAILED, 1);
    EXPECT_EQ(viClose(vi), VI_SUCCESS);
    ViSession other = 0;
    ASSERT_EQ(viOpenDefaultRM(&other), VI_SUCCESS);
    EXPECT_EQ(viClose(other), VI_ERROR_CLOSING_FAILED);
    EXPECT_EQ(visa_sim::open_sessions(), 2);  // not carried out
    EXPECT_EQ(viClose(other), VI_SUCCESS);

    // A carried-out call that reports another status.
    visa_sim::status_next("viClose", VI_ERROR_CLOSING_FAILED);
    ASSERT_EQ(viOpenDefaultRM(&other), VI_SUCCESS);
    EXPECT_EQ(viClose(other), VI_ERROR_CLOSING_FAILED);
    EXPECT_EQ(visa_sim::open_sessions(), 1);

    visa_sim::fail_next("viOpenDefaultRM", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(viOpenDefaultRM(&other), VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(viOpenDefaultRM(&other), VI_SUCCESS);
    viClose(other);
}

TEST_F(Faults, FailedTransfersMoveNothing) {
    ViSession vi = open(resource_setup{.name = "GPIB0::5::INSTR"});
    visa_sim::queue_output("GPIB0::5::INSTR", "abc");
    visa_sim::fail_next("viRead", VI_ERROR_IO);
    const auto r = read(vi, 10);
    EXPECT_EQ(r.status, VI_ERROR_IO);
    EXPECT_EQ(r.bytes, "");
    visa_sim::fail_next("viWrite", VI_ERROR_IO);
    ViUInt32 sent = 99;
    EXPECT_EQ(write(vi, "xyz", &sent), VI_ERROR_IO);
    EXPECT_EQ(sent, 0u);
    EXPECT_EQ(visa_sim::resource("GPIB0::5::INSTR")->received, "");
    EXPECT_EQ(read(vi, 10).bytes, "abc");
    viClose(vi);
}

TEST_F(Faults, ReturnedCountsCanLie) {
    ViSession vi = open(resource_setup{.name = "GPIB0::5::INSTR"});
    visa_sim::queue_output("GPIB0::5::INSTR", "abc");
    visa_sim::count_next("viRead", 1000);
    ViByte buf[8];
    ViUInt32 got = 0;
    EXPECT_EQ(viRead(vi, buf, 8, &got), VI_SUCCESS);
    EXPECT_EQ(got, 1000u);
    visa_sim::count_next("viWrite", 50, 1);
    ViUInt32 sent = 0;
    EXPECT_EQ(write(vi, "xy", &sent), VI_SUCCESS);
    EXPECT_EQ(sent, 2u);
    EXPECT_EQ(write(vi, "z", &sent), VI_SUCCESS);
    EXPECT_EQ(sent, 50u);
    EXPECT_EQ(visa_sim::resource("GPIB0::5::INSTR")->received, "xyz");
    viClose(vi);
}

TEST_F(Faults, AttributesCanBeWrittenWiderThanTheirType) {
    ViSession vi = open("VXI0::3::INSTR");
    // Once only, then the attribute's own width again.
    visa_sim::widen_next(VI_ATTR_RSRC_MANF_ID, 4);
    EXPECT_EQ(attribute(vi, VI_ATTR_RSRC_MANF_ID), 0xFFFFFFFF'00000FFDull);
    EXPECT_EQ(attribute(vi, VI_ATTR_RSRC_MANF_ID), 0xFFFFFFFF'FFFF0FFDull);
    // Signed types widen with their sign.
    visa_sim::widen_next(VI_ATTR_SLOT, 8);
    unsigned long long word = 0;
    EXPECT_EQ(viGetAttribute(vi, VI_ATTR_SLOT, &word), VI_SUCCESS);
    EXPECT_EQ(word, ~0ull);
    visa_sim::widen_next(VI_ATTR_VXI_LA, 4);
    EXPECT_EQ(attribute(vi, VI_ATTR_VXI_LA), 0xFFFFFFFF'00000003ull);
    // A narrower width cuts: 2000 in 8 bits.
    visa_sim::widen_next(VI_ATTR_TMO_VALUE, 1);
    EXPECT_EQ(attribute(vi, VI_ATTR_TMO_VALUE), 0xFFFFFFFF'FFFFFFD0ull);
    EXPECT_THROW(visa_sim::widen_next(VI_ATTR_SLOT, 3), std::invalid_argument);
    viClose(vi);
}

TEST_F(Attributes, SetFromTheTestWithoutACall) {
    ViSession vi = open("VXI0::3::INSTR");
    visa_sim::clear_call_log();
    visa_sim::set_session_attribute(vi, VI_ATTR_SLOT, std::uint64_t{0xFFFFFFFF});
    visa_sim::set_session_attribute(vi, VI_ATTR_TMO_VALUE, std::uint64_t{25});
    EXPECT_TRUE(visa_sim::call_log().empty());
    EXPECT_EQ(std::get<std::uint64_t>(*visa_sim::session_attribute(vi, VI_ATTR_SLOT)), 0xFFFFu);
    EXPECT_EQ(attribute(vi, VI_ATTR_TMO_VALUE) & 0xFFFFFFFF, 25u);
    EXPECT_THROW(visa_sim::set_session_attribute(vi, VI_ATTR_ASRL_BAUD, std::uint64_t{1}), std::invalid_argument);
    EXPECT_THROW(visa_sim::set_session_attribute(vi, VI_ATTR_SLOT, std::string("x")), std::invalid_argument);
    EXPECT_THROW(visa_sim::set_session_attribute(999, VI_ATTR_SLOT, std::uint64_t{1}), std::invalid_argument);
    EXPECT_EQ(visa_sim::open_sessions(visa_sim::object_kind::instrument), 1);
    EXPECT_EQ(visa_sim::open_sessions(visa_sim::object_kind::resource_manager), 1);
    EXPECT_EQ(visa_sim::open_sessions(visa_sim::object_kind::find_list), 0);
    viClose(vi);
}

// Run twice by CTest: with the library the build links, and with the second
// one first on LD_LIBRARY_PATH (Windows: first on PATH); KELVANE_EXPECTED_FRONT
// names the one that must answer.
TEST(Front, TheLibrarySearchDecides) {
    const char* expected = std::getenv("KELVANE_EXPECTED_FRONT");
    ASSERT_NE(expected, nullptr);
    const std::string other = std::string(expected) == "visa" ? "visa-alt" : "visa";
    const auto fronts = visa_sim::loaded_fronts();
    EXPECT_EQ(fronts, std::vector<std::string>{expected});
    const long before = visa_sim::front_calls(expected);
    ViSession rm = 0;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    viClose(rm);
    EXPECT_EQ(visa_sim::front_calls(expected), before + 2);
    EXPECT_EQ(visa_sim::front_calls(other), 0);
}

}  // namespace
