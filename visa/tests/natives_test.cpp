// The natives of VisaTEK for sessions, searches, transfers and attributes,
// called through the Java class (natives_fixture.h).
#include "natives_fixture.h"

#include "jni_support.h"
#include "visa_sim.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace visa_testing;
using ::testing::ElementsAre;

// ---- sessions ----

TEST_F(Natives, CreateOpensBothSessionsAndCloseClosesThem) {
    visa_sim::add_resource({.name = gpib_name});
    visa_sim::clear_call_log();
    const jintArray handles = visa->Create(nullptr, jstr(gpib_name));
    ASSERT_NE(handles, nullptr);
    ASSERT_EQ(env->GetArrayLength(handles), 2);
    jint pair[2];
    env->GetIntArrayRegion(handles, 0, 2, pair);
    EXPECT_EQ(visa_sim::call_log(),
              (log_lines{"viOpenDefaultRM(&)", "viOpen(" + n(pair[1]) + ",\"GPIB0::5::INSTR\",0,0,&)"}));
    EXPECT_EQ(visa_sim::session(pair[0])->kind, visa_sim::object_kind::instrument);
    EXPECT_EQ(visa_sim::session(pair[0])->parent, static_cast<ViSession>(pair[1]));
    EXPECT_EQ(visa_sim::session(pair[1])->kind, visa_sim::object_kind::resource_manager);
    EXPECT_EQ(visa_sim::open_sessions(), 2);

    visa_sim::clear_call_log();
    EXPECT_EQ(visa->Close(pair[0], pair[1]), 1);
    EXPECT_EQ(visa_sim::call_log(), (log_lines{"viClose(" + n(pair[0]) + ")", "viClose(" + n(pair[1]) + ")"}));
    EXPECT_EQ(visa_sim::open_sessions(), 0);
}

TEST_F(Natives, CreateThatCannotOpen) {
    // No such resource: viOpen's status stays, the resource manager is closed
    // again, and a failure of that close is not recorded.
    visa_sim::status_next("viClose", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(visa->Create(nullptr, jstr("GPIB0::9::INSTR")), nullptr);
    const log_lines calls = visa_sim::call_log();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], "viOpen(1,\"GPIB0::9::INSTR\",0,0,&)");
    EXPECT_EQ(calls[2], "viClose(1)");
    EXPECT_EQ(last_status(), VI_ERROR_RSRC_NFOUND);
    visa_sim::clear_call_log();

    // No resource manager.
    visa_sim::fail_next("viOpenDefaultRM", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(visa->Create(nullptr, jstr(gpib_name)), nullptr);
    EXPECT_EQ(visa_sim::call_log(), log_lines{"viOpenDefaultRM(&)"});
    EXPECT_EQ(last_status(), VI_ERROR_SYSTEM_ERROR);

    // No name: nothing to open.
    visa_sim::clear_call_log();
    EXPECT_EQ(visa->Create(nullptr, nullptr), nullptr);
    EXPECT_TRUE(visa_sim::call_log().empty());
    EXPECT_EQ(visa_sim::open_sessions(), 0);
}

TEST_F(Natives, CloseTriesBothSessionsAndReportsTheFirstFailure) {
    const session s = open(gpib_name);
    // A number that is no open session: the resource manager is closed all
    // the same, and its close does not change the answer or last_status.
    visa_sim::fail_next("viClose", VI_ERROR_SYSTEM_ERROR, 1);
    EXPECT_EQ(visa->Close(777, s.rm), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(visa_sim::call_log(), (log_lines{"viClose(777)", "viClose(" + n(s.rm) + ")"}));
    EXPECT_EQ(last_status(), VI_ERROR_INV_OBJECT);
    visa->Close(s.vi, s.rm);
    EXPECT_EQ(visa_sim::open_sessions(), 0);

    // The instrument closes, the resource manager does not: the second status.
    const session t = open("GPIB0::6::INSTR");
    visa_sim::status_next("viClose", VI_ERROR_SYSTEM_ERROR, 1);
    EXPECT_EQ(visa->Close(t.vi, t.rm), VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(last_status(), VI_ERROR_SYSTEM_ERROR);
    // A warning of the second close still counts as success.
    const session u = open("GPIB0::7::INSTR");
    visa_sim::status_next("viClose", VI_WARN_NULL_OBJECT, 1);
    EXPECT_EQ(visa->Close(u.vi, u.rm), 1);
}

TEST_F(Natives, ClearReturnsTheStatusAsItComes) {
    const session s = open(gpib_name);
    EXPECT_EQ(visa->Clear(s.vi), VI_SUCCESS);
    EXPECT_EQ(visa_sim::resource(gpib_name)->clears, 1);
    EXPECT_EQ(visa_sim::call_log(), log_lines{"viClear(" + n(s.vi) + ")"});
    visa_sim::fail_next("viClear", VI_ERROR_TMO);
    EXPECT_EQ(visa->Clear(s.vi), VI_ERROR_TMO);
    EXPECT_EQ(last_status(), VI_ERROR_TMO);
}

// ---- resource search ----

TEST_F(Natives, FindListsEveryMatchInTheLibrarysOrder) {
    for (const char* name : {"GPIB0::5::INSTR", "ASRL1::INSTR", "GPIB0::7::INSTR", "GPIB1::2::INSTR"}) {
        visa_sim::add_resource({.name = name});
    }
    visa_sim::clear_call_log();
    const jobjectArray found = visa->Find(jstr("GPIB?*INSTR"));
    EXPECT_EQ(strings(env, found), (std::vector<std::string>{"GPIB0::5::INSTR", "GPIB0::7::INSTR", "GPIB1::2::INSTR"}));
    EXPECT_THAT(visa_sim::call_log(), ElementsAre("viOpenDefaultRM(&)", "viFindRsrc(1,\"GPIB?*INSTR\",&,&,&)",
                                                  "viFindNext(2,&)", "viFindNext(2,&)", "viClose(2)", "viClose(1)"));
    EXPECT_EQ(visa_sim::open_sessions(), 0);
    EXPECT_EQ(last_status(), VI_SUCCESS);
}

TEST_F(Natives, FindWithoutAMatchGivesNull) {
    visa_sim::add_resource({.name = gpib_name});
    EXPECT_EQ(visa->Find(jstr("VXI?*INSTR")), nullptr);
    EXPECT_EQ(last_status(), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(visa_sim::open_sessions(), 0);
    // No expression: no search.
    visa_sim::clear_call_log();
    EXPECT_EQ(visa->Find(nullptr), nullptr);
    EXPECT_TRUE(visa_sim::call_log().empty());
    // No resource manager.
    visa_sim::fail_next("viOpenDefaultRM", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(visa->Find(jstr("?*")), nullptr);
    EXPECT_EQ(last_status(), VI_ERROR_SYSTEM_ERROR);
}

TEST_F(Natives, AFailedFindNextRepeatsTheNameBefore) {
    for (const char* name : {"GPIB0::1::INSTR", "GPIB0::2::INSTR", "GPIB0::3::INSTR"}) {
        visa_sim::add_resource({.name = name});
    }
    // The failed call moves the list on no further.
    visa_sim::fail_next("viFindNext", VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(strings(env, visa->Find(jstr("GPIB?*"))),
              (std::vector<std::string>{"GPIB0::1::INSTR", "GPIB0::1::INSTR", "GPIB0::2::INSTR"}));
    // Its status is not recorded either.
    EXPECT_EQ(last_status(), VI_SUCCESS);
}

TEST_F(Natives, SearchNamesLoseNoByte) {
    // A host name with a byte that is no UTF-8 of its own, and one that is.
    visa_sim::add_resource({.name = "TCPIP0::caf\xE9::INSTR"});
    visa_sim::add_resource({.name = "TCPIP0::\xC3\xA9t\xC3\xA9::INSTR"});
    const auto names = kelvane::testing::elements(env, visa->Find(jstr("TCPIP?*")));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(utf16(names[0]), u"TCPIP0::caf\u00E9::INSTR");
    EXPECT_EQ(utf16(names[1]), u"TCPIP0::\u00E9t\u00E9::INSTR");
}

TEST_F(Natives, FixedSearchesUseTheirExpressionsWhateverIsPresent) {
    for (const char* name : {"GPIB0::5::INSTR", "GPIB-VXI0::8::INSTR", "ASRL2::INSTR", "VXI0::3::INSTR",
                             "TCPIP0::10.0.0.1::INSTR", "PXI0::14::INSTR"}) {
        visa_sim::add_resource({.name = name});
    }
    struct row {
        const char* native;
        const char* expression;
        std::vector<std::string> found;
    };
    const row rows[] = {
        {"FindGPIB", "GPIB[0-9]*::?*INSTR", {"GPIB0::5::INSTR"}},
        {"FindGPIBVXI", "GPIB-VXI?*INSTR", {"GPIB-VXI0::8::INSTR"}},
        {"FindSerial", "ASRL[0-9]*::?*INSTR", {"ASRL2::INSTR"}},
        {"FindVXI", "VXI?*INSTR", {"VXI0::3::INSTR"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.native);
        visa_sim::clear_call_log();
        EXPECT_EQ(strings(env, visa->FindFixed(r.native)), r.found);
        ASSERT_GE(visa_sim::call_log().size(), 2u);
        EXPECT_THAT(visa_sim::call_log()[1], ::testing::EndsWith(std::string(",\"") + r.expression + "\",&,&,&)"));
    }
    visa_sim::reset();
    EXPECT_EQ(visa->FindFixed("FindSerial"), nullptr);
    EXPECT_EQ(visa_sim::call_log()[1], "viFindRsrc(1,\"ASRL[0-9]*::?*INSTR\",&,&,&)");
    EXPECT_EQ(last_status(), VI_ERROR_RSRC_NFOUND);
}

// ---- text reads ----

TEST_F(Natives, ReadFormsAndDoneFlags) {
    struct row {
        const char* what;
        std::string output;  // queued by the instrument
        bool end;
        bool termchar;  // VI_ATTR_TERMCHAR_EN with the character '\n'
        jint count;
        std::string shown;
        ViStatus status;  // left in last_status (negative ones only show)
    };
    const row rows[] = {
        {"ended by END", "ABC", true, false, 100, "[\"ABC\",1]", VI_SUCCESS},
        {"ended on the termination character", "12\n34", false, true, 100, "[\"12\n\",1]", VI_SUCCESS},
        {"ended by the count", "WXYZ", true, false, 2, "[\"WX\",0]", VI_SUCCESS},
        {"a zero byte ends the text", std::string("AB\0CD", 5), true, false, 100, "[\"AB\",1]", VI_SUCCESS},
        {"timed out after 5 bytes", "12345", false, false, 10, "[\"12345\",0]", VI_ERROR_TMO},
        {"timed out with nothing", "", false, false, 10, "[" + n(VI_ERROR_TMO) + "]", VI_ERROR_TMO},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        visa_sim::reset();
        const session s = open({.name = gpib_name,
                                .attributes = {{VI_ATTR_TMO_VALUE, std::uint64_t{50}},
                                               {VI_ATTR_TERMCHAR_EN, std::uint64_t{r.termchar}},
                                               {VI_ATTR_TERMCHAR, std::uint64_t{'\n'}}}});
        if (!r.output.empty()) visa_sim::queue_output(gpib_name, r.output, r.end);
        EXPECT_EQ(show(env, visa->Read(s.vi, r.count)), r.shown);
        EXPECT_EQ(visa_sim::call_log(), log_lines{"viRead(" + n(s.vi) + ",&," + n(r.count) + ",&)"});
        EXPECT_EQ(last_status(), r.status);
    }
}

TEST_F(Natives, ReadOfNoBytesGivesTheStatusAlone) {
    const session s = open(gpib_name);
    visa_sim::queue_output(gpib_name, "xyz");
    // The count: a success of 0 bytes still holds only its status.
    const jobjectArray result = visa->Read(s.vi, 0);
    ASSERT_EQ(env->GetArrayLength(result), 1);
    EXPECT_EQ(visa_sim::call_log(), log_lines{"viRead(" + n(s.vi) + ",&,0,&)"});
    EXPECT_GE(kelvane::testing::int_value(env, env->GetObjectArrayElement(result, 0)), 0);
    visa_sim::fail_next("viRead", VI_ERROR_IO);
    EXPECT_EQ(show(env, visa->Read(s.vi, 10)), "[" + n(VI_ERROR_IO) + "]");
}

TEST_F(Natives, ReadTextLosesNoByte) {
    const session s = open(gpib_name);
    // Valid UTF-8 decodes; every other byte stands for the char of its value.
    visa_sim::queue_output(gpib_name, "\xC3\xA9=\xE9\xFF\x80");
    const auto items = kelvane::testing::elements(env, visa->Read(s.vi, 100));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(utf16(items[0]), u"\u00E9=\u00E9\u00FF\u0080");
}

TEST_F(Natives, ReadWithANegativeCountMakesNoCall) {
    const session s = open(gpib_name);
    leave_status(s.vi, VI_ERROR_TMO);
    for (jint count : {-1, std::numeric_limits<jint>::min()}) {
        EXPECT_EQ(show(env, visa->Read(s.vi, count)), "[" + n(VI_ERROR_USER_BUF) + "]");
        EXPECT_EQ(show(env, visa->ReadBinary(s.vi, count, 0)), "[" + n(VI_ERROR_USER_BUF) + "]");
        EXPECT_EQ(show(env, visa->ReadBinary(s.vi, count, 9)), "[" + n(VI_ERROR_USER_BUF) + "]");
    }
    EXPECT_EQ(VI_ERROR_USER_BUF, static_cast<ViStatus>(0xBFFF0071));
    EXPECT_TRUE(visa_sim::call_log().empty());
    EXPECT_EQ(last_status(), VI_ERROR_TMO);
}

// ---- typed reads ----

TEST_F(Natives, ReadBinaryCountsWholeElementsInHostByteOrder) {
    const session s = open(gpib_name);
    visa_sim::queue_output(gpib_name, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A");
    const jobjectArray result = visa->ReadBinary(s.vi, 4, 2);
    EXPECT_EQ(show(env, result), "[int[4],2,1]");
    EXPECT_EQ(visa_sim::call_log(),
              (log_lines{"viGetAttribute(" + n(s.vi) + ",0x3FFF0171,&)", "viRead(" + n(s.vi) + ",&,16,&)"}));
    const auto items = kelvane::testing::elements(env, result);
    ASSERT_EQ(items.size(), 3u);
    jint values[4];
    env->GetIntArrayRegion(static_cast<jintArray>(items[0]), 0, 4, values);
    EXPECT_EQ(values[0], 0x04030201);
    EXPECT_EQ(values[1], 0x08070605);
    EXPECT_EQ(values[2], 0x0A09);
    EXPECT_EQ(values[3], 0);
}

TEST_F(Natives, ReadBinaryOfEachType) {
    const session s = open(gpib_name);
    struct row {
        int type;
        const char* shown;
        int bytes_asked;
    };
    // 8 bytes for an array of 8 elements of each type.
    for (const row& r : {row{0, "[byte[8],8,1]", 8}, row{1, "[short[8],4,1]", 16}, row{2, "[int[8],2,1]", 32},
                         row{3, "[float[8],2,1]", 32}, row{4, "[double[8],1,1]", 64}, row{5, "[char[8],4,1]", 16}}) {
        SCOPED_TRACE(r.type);
        visa_sim::queue_output(gpib_name, "ABCDEFGH");
        visa_sim::clear_call_log();
        EXPECT_EQ(show(env, visa->ReadBinary(s.vi, 8, r.type)), r.shown);
        EXPECT_EQ(visa_sim::call_log().back(), "viRead(" + n(s.vi) + ",&," + n(r.bytes_asked) + ",&)");
    }
    visa_sim::queue_output(gpib_name, std::string("\x00\x00\xc0\x3f" "A\0", 6));
    auto items = kelvane::testing::elements(env, visa->ReadBinary(s.vi, 1, 3));
    ASSERT_EQ(items.size(), 3u);
    jfloat value = 0;
    env->GetFloatArrayRegion(static_cast<jfloatArray>(items[0]), 0, 1, &value);
    EXPECT_EQ(value, 1.5f);
    // The count was reached first: not done.
    EXPECT_EQ(kelvane::testing::int_value(env, items[2]), 0);
    items = kelvane::testing::elements(env, visa->ReadBinary(s.vi, 1, 5));
    ASSERT_EQ(items.size(), 3u);
    jchar unit = 0;
    env->GetCharArrayRegion(static_cast<jcharArray>(items[0]), 0, 1, &unit);
    EXPECT_EQ(unit, u'A');
}

TEST_F(Natives, ReadBinaryErrorsDropTheArray) {
    const session s = open({.name = gpib_name, .attributes = {{VI_ATTR_TMO_VALUE, std::uint64_t{50}}}});
    visa_sim::queue_output(gpib_name, "abc", false);
    EXPECT_EQ(show(env, visa->ReadBinary(s.vi, 8, 0)), "[" + n(VI_ERROR_TMO) + "]");
    EXPECT_EQ(last_status(), VI_ERROR_TMO);
}

TEST_F(Natives, ReadBinaryOfAnUnknownTypeAnswersFromLastStatus) {
    const session s = open(gpib_name);
    for (int type : {6, -1}) {
        SCOPED_TRACE(type);
        visa_sim::clear_call_log();
        EXPECT_EQ(show(env, visa->ReadBinary(s.vi, 4, type)), "[null,0,1]");
        // The interface type is read; no read is made.
        EXPECT_EQ(visa_sim::call_log(), log_lines{"viGetAttribute(" + n(s.vi) + ",0x3FFF0171,&)"});
    }
    // A warning is no failure, but not done either.
    visa_sim::queue_output(gpib_name, "WXYZ");
    EXPECT_EQ(show(env, visa->Read(s.vi, 2)), "[\"WX\",0]");
    EXPECT_EQ(show(env, visa->ReadBinary(s.vi, 4, 6)), "[null,0,0]");
    leave_status(s.vi, VI_ERROR_IO);
    EXPECT_EQ(show(env, visa->ReadBinary(s.vi, 4, 6)), "[" + n(VI_ERROR_IO) + "]");
}

TEST_F(Natives, ReadBinaryOfAnArrayTheHeapCannotHold) {
    const session s = open(serial_name);
    // 2^31 - 1 doubles are far beyond the test JVM's heap: the OutOfMemoryError
    // is cleared in the native, no read is made, and the serial settings come back.
    EXPECT_EQ(show(env, visa->ReadBinary(s.vi, std::numeric_limits<jint>::max(), 4)), "[" + n(VI_ERROR_ALLOC) + "]");
    for (const std::string& call : visa_sim::call_log()) EXPECT_THAT(call, ::testing::Not(::testing::StartsWith("viRead(")));
    EXPECT_EQ(visa_sim::call_log().size(), 6u);
    visa_sim::queue_output(serial_name, "AB");
    EXPECT_EQ(show(env, visa->ReadBinary(s.vi, 2, 0)), "[byte[2],2,0]");
}

// The serial settings ReadBinary changes, as the library holds them.
struct serial_settings {
    std::uint64_t termchar_enabled;
    std::uint64_t end_in;
    bool operator==(const serial_settings&) const = default;
};
void PrintTo(const serial_settings& s, std::ostream* out) {
    *out << "{termchar_en " << s.termchar_enabled << ", end_in " << s.end_in << "}";
}
serial_settings serial_settings_of(jint vi) {
    return {std::get<std::uint64_t>(*visa_sim::session_attribute(vi, VI_ATTR_TERMCHAR_EN)),
            std::get<std::uint64_t>(*visa_sim::session_attribute(vi, VI_ATTR_ASRL_END_IN))};
}

TEST_F(Natives, ReadBinaryOnASerialSessionSwitchesTerminationOffForTheRead) {
    struct row {
        const char* what;
        serial_settings before;
        const char* fault;  // a call that fails, or none
        serial_settings after;
    };
    const row rows[] = {
        {"end mode none, character on", {VI_TRUE, VI_ASRL_END_NONE}, nullptr, {VI_TRUE, VI_ASRL_END_TERMCHAR}},
        {"end mode last bit, character off", {VI_FALSE, VI_ASRL_END_LAST_BIT}, nullptr, {VI_FALSE, VI_ASRL_END_TERMCHAR}},
        {"after a failed read", {VI_TRUE, VI_ASRL_END_NONE}, "viRead", {VI_TRUE, VI_ASRL_END_TERMCHAR}},
        {"the character's setting cannot be read", {VI_TRUE, VI_ASRL_END_NONE}, "viGetAttribute",
         {VI_FALSE, VI_ASRL_END_TERMCHAR}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        visa_sim::reset();
        const session s = open({.name = serial_name,
                                .attributes = {{VI_ATTR_TERMCHAR_EN, r.before.termchar_enabled},
                                               {VI_ATTR_ASRL_END_IN, r.before.end_in},
                                               {VI_ATTR_TERMCHAR, std::uint64_t{'\n'}}}});
        // A line end inside the data must not end the read.
        visa_sim::queue_output(serial_name, "ab\ncd");
        if (r.fault != nullptr) visa_sim::fail_next(r.fault, VI_ERROR_IO, std::string(r.fault) == "viGetAttribute");
        const std::string shown = show(env, visa->ReadBinary(s.vi, 5, 0));
        EXPECT_EQ(shown, r.fault && std::string(r.fault) == "viRead" ? "[" + n(VI_ERROR_IO) + "]" : "[byte[5],5,0]");
        const std::string v = n(s.vi);
        EXPECT_EQ(visa_sim::call_log(),
                  (log_lines{"viGetAttribute(" + v + ",0x3FFF0171,&)", "viGetAttribute(" + v + ",0x3FFF0038,&)",
                             "viSetAttribute(" + v + ",0x3FFF0038,0)", "viSetAttribute(" + v + ",0x3FFF00B3,0)",
                             "viRead(" + v + ",&,5,&)", "viSetAttribute(" + v + ",0x3FFF0038," + n(r.after.termchar_enabled) + ")",
                             "viSetAttribute(" + v + ",0x3FFF00B3,2)"}));
        EXPECT_EQ(serial_settings_of(s.vi), r.after);
    }
}

TEST_F(Natives, ReadBinaryOnAnotherInterfaceChangesNoAttribute) {
    for (const char* name : {"GPIB0::5::INSTR", "TCPIP0::10.0.0.1::INSTR", "USB0::0x1234::0x5678::SN1::INSTR"}) {
        SCOPED_TRACE(name);
        visa_sim::reset();
        const session s = open(name);
        visa_sim::queue_output(name, "ab");
        EXPECT_EQ(show(env, visa->ReadBinary(s.vi, 2, 0)), "[byte[2],2,1]");
        EXPECT_EQ(visa_sim::call_log().size(), 2u);
    }
    // An interface type that cannot be read counts as not serial.
    visa_sim::reset();
    const session s = open(serial_name);
    visa_sim::fail_next("viGetAttribute", VI_ERROR_NSUP_ATTR);
    visa_sim::queue_output(serial_name, "ab");
    EXPECT_EQ(show(env, visa->ReadBinary(s.vi, 2, 0)), "[byte[2],2,0]");
    EXPECT_EQ(visa_sim::call_log().size(), 2u);
}

TEST_F(Natives, ReadBinaryReadsTheSerialAttributesIntoWholeWords) {
    // A library that writes them wider than their 16 bits stays within what
    // the adaptor hands it, and the session is still seen as serial.
    const session s = open({.name = serial_name, .attributes = {{VI_ATTR_TERMCHAR_EN, std::uint64_t{VI_TRUE}}}});
    visa_sim::queue_output(serial_name, "ab");
    visa_sim::widen_next(VI_ATTR_INTF_TYPE, 4);
    visa_sim::widen_next(VI_ATTR_TERMCHAR_EN, 4);
    EXPECT_EQ(show(env, visa->ReadBinary(s.vi, 2, 0)), "[byte[2],2,0]");
    EXPECT_EQ(visa_sim::call_log().size(), 7u);
    EXPECT_EQ(serial_settings_of(s.vi), (serial_settings{VI_TRUE, VI_ASRL_END_TERMCHAR}));
}

// ---- writes ----

TEST_F(Natives, WriteSendsTheLowByteOfEachCharacter) {
    const session s = open(gpib_name);
    EXPECT_EQ(visa->Write(s.vi, jstr(u"AB\u20AC"), 3), 3);
    EXPECT_EQ(received(gpib_name), "AB\xAC");
    EXPECT_EQ(visa_sim::call_log(), log_lines{"viWrite(" + n(s.vi) + ",&,3,&)"});
    EXPECT_EQ(visa->Write(s.vi, jstr(u"x\u0100y"), 3), 3);
    EXPECT_EQ(visa->Write(s.vi, jstr(u"*IDN?"), 2), 2);
    EXPECT_EQ(visa->Write(s.vi, jstr(u"*IDN?"), 0), 0);
    EXPECT_EQ(received(gpib_name), std::string("AB\xACx\0y*I", 8));
}

TEST_F(Natives, WriteErrors) {
    const session s = open(gpib_name);
    leave_status(s.vi, VI_ERROR_TMO);
    // Nothing to send, or a count the string does not hold: no call, no buffer.
    EXPECT_EQ(visa->Write(s.vi, jstr(u"abc"), 4), VI_ERROR_USER_BUF);
    EXPECT_EQ(visa->Write(s.vi, jstr(u"abc"), -1), VI_ERROR_USER_BUF);
    EXPECT_EQ(visa->Write(s.vi, jstr(u"abc"), std::numeric_limits<jint>::max()), VI_ERROR_USER_BUF);
    EXPECT_EQ(visa->Write(s.vi, nullptr, 0), VI_ERROR_USER_BUF);
    EXPECT_TRUE(visa_sim::call_log().empty());
    EXPECT_EQ(last_status(), VI_ERROR_TMO);
    // A write that stops part way reports the error, not the bytes sent.
    visa_sim::break_next_write(gpib_name, 2, VI_ERROR_IO);
    EXPECT_EQ(visa->Write(s.vi, jstr(u"abcd"), 4), VI_ERROR_IO);
    EXPECT_EQ(received(gpib_name), "ab");
    EXPECT_EQ(last_status(), VI_ERROR_IO);
}

TEST_F(Natives, WriteBinarySendsTheElementMemory) {
    const session s = open(gpib_name);
    struct row {
        const char* type;
        const char* signature;
        jarray array;
        std::string sent;
        jint elements;
    };
    const row rows[] = {
        {"Int", "[I", java_array<jintArray>(env, {0x04030201, 0x08070605, 0x0C0B0A09}),
         "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 3},
        {"Char", "[C", java_array<jcharArray>(env, {u'A', u'B'}), std::string("A\0B\0", 4), 2},
        {"Short", "[S", java_array<jshortArray>(env, {0x0201, -1}), "\x01\x02\xFF\xFF", 2},
        {"Double", "[D", java_array<jdoubleArray>(env, {1.5, -2.0, 0.0}),
         std::string("\0\0\0\0\0\0\xF8\x3F\0\0\0\0\0\0\0\xC0\0\0\0\0\0\0\0\0", 24), 3},
        {"Float", "[F", java_array<jfloatArray>(env, {1.5f}), std::string("\0\0\xC0\x3F", 4), 1},
        {"Byte", "[B", java_array<jbyteArray>(env, {1, 2, -3}), "\x01\x02\xFD", 3},
    };
    std::size_t before = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.type);
        visa_sim::clear_call_log();
        EXPECT_EQ(visa->WriteBinary(r.type, r.signature, s.vi, r.array), r.elements);
        const std::string all = received(gpib_name);
        ASSERT_EQ(all.size(), before + r.sent.size());
        EXPECT_EQ(all.substr(before), r.sent);
        before = all.size();
        EXPECT_EQ(visa_sim::call_log(), log_lines{"viWrite(" + n(s.vi) + ",&," + n(r.sent.size()) + ",&)"});
    }
}

TEST_F(Natives, WriteBinaryCountsWholeElementsAndReportsErrors) {
    const session s = open(gpib_name);
    // 10 of 12 bytes delivered, and no error: 2 whole ints.
    visa_sim::break_next_write(gpib_name, 10, VI_SUCCESS);
    EXPECT_EQ(visa->WriteBinary("Int", "[I", s.vi, env->NewIntArray(3)), 2);
    EXPECT_EQ(visa->WriteBinary("Double", "[D", s.vi, env->NewDoubleArray(0)), 0);
    EXPECT_EQ(visa_sim::call_log().back(), "viWrite(" + n(s.vi) + ",&,0,&)");
    visa_sim::fail_next("viWrite", VI_ERROR_TMO);
    EXPECT_EQ(visa->WriteBinary("Short", "[S", s.vi, env->NewShortArray(4)), VI_ERROR_TMO);
    EXPECT_EQ(last_status(), VI_ERROR_TMO);
    visa_sim::clear_call_log();
    for (const auto& [type, signature] : {std::pair{"Byte", "[B"}, {"Char", "[C"}, {"Double", "[D"}, {"Float", "[F"},
                                          {"Int", "[I"}, {"Short", "[S"}, {"ByteAsync", "[B"}}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(visa->WriteBinary(type, signature, s.vi, nullptr), VI_ERROR_USER_BUF);
    }
    EXPECT_TRUE(visa_sim::call_log().empty());
}

TEST_F(Natives, ACountReportedBeyondWhatWasAskedIsCutToIt) {
    // A library that reports more than it was given room for: no text, array
    // element or count goes beyond what was asked.
    const session s = open(gpib_name);
    visa_sim::queue_output(gpib_name, "ABCDEFGHIJKLMN", false);
    visa_sim::count_next("viRead", 1000);
    EXPECT_EQ(show(env, visa->Read(s.vi, 4)), "[\"ABCD\",0]");
    visa_sim::count_next("viRead", 1000);
    EXPECT_EQ(show(env, visa->ReadBinary(s.vi, 2, 1)), "[short[2],2,0]");
    visa_sim::count_next("viRead", 0xFFFFFFFF);
    EXPECT_EQ(show(env, visa->ReadBinary(s.vi, 1, 2)), "[int[1],1,0]");
    visa_sim::count_next("viWrite", 1000);
    EXPECT_EQ(visa->Write(s.vi, jstr("abc"), 3), 3);
    visa_sim::count_next("viWrite", 1000);
    EXPECT_EQ(visa->WriteBinary("Int", "[I", s.vi, java_array<jintArray>(env, {1, 2})), 2);
    visa_sim::count_next("viWrite", 0xFFFFFFFF);
    EXPECT_EQ(visa->WriteBinary("Byte", "[B", s.vi, java_array<jbyteArray>(env, {1})), 1);
}

// ---- asynchronous writes ----

TEST_F(Natives, WriteBinaryByteAsyncSendsTheBytesOfTheMomentOfTheCall) {
    const session s = open(gpib_name);
    const jbyte bytes[] = {'d', 'a', 't', 'a'};
    const jbyteArray data = env->NewByteArray(4);
    env->SetByteArrayRegion(data, 0, 4, bytes);
    visa_sim::hold_async(true);
    const jint job = visa->WriteBinary("ByteAsync", "[B", s.vi, data);
    EXPECT_GT(job, 0);
    EXPECT_EQ(visa_sim::call_log(), log_lines{"viWriteAsync(" + n(s.vi) + ",&,4,&)"});
    EXPECT_EQ(visa_sim::pending_jobs(), 1);
    // The array is the caller's again at once.
    const jbyte other[] = {'X', 'X', 'X', 'X'};
    env->SetByteArrayRegion(data, 0, 4, other);
    visa_sim::hold_async(false);
    visa_sim::wait_jobs_done();
    EXPECT_EQ(received(gpib_name), "data");
    // The job has ended: the library no longer knows it.
    EXPECT_EQ(visa->StopAsync(s.vi, job), VI_ERROR_INV_JOB_ID);
}

TEST_F(Natives, StopAsyncAbortsAJobAndRecordsNothing) {
    const session s = open(gpib_name);
    visa_sim::hold_async(true);
    const jint job = visa->WriteBinary("ByteAsync", "[B", s.vi, env->NewByteArray(16));
    ASSERT_GT(job, 0);
    leave_status(s.vi, VI_ERROR_TMO);
    EXPECT_EQ(visa->StopAsync(s.vi, job), VI_SUCCESS);
    EXPECT_EQ(visa_sim::call_log(), log_lines{"viTerminate(" + n(s.vi) + ",0," + n(job) + ")"});
    EXPECT_EQ(visa_sim::pending_jobs(), 0);
    EXPECT_EQ(last_status(), VI_ERROR_TMO);
    visa_sim::hold_async(false);
    visa_sim::wait_jobs_done();
    EXPECT_EQ(received(gpib_name), "");
}

TEST_F(Natives, WriteBinaryByteAsyncThatCannotStart) {
    const session s = open(gpib_name);
    visa_sim::fail_next("viWriteAsync", VI_ERROR_QUEUE_OVERFLOW);
    EXPECT_EQ(visa->WriteBinary("ByteAsync", "[B", s.vi, env->NewByteArray(2)), VI_ERROR_QUEUE_OVERFLOW);
    EXPECT_EQ(last_status(), VI_ERROR_QUEUE_OVERFLOW);
    EXPECT_EQ(visa->WriteBinary("ByteAsync", "[B", 777, env->NewByteArray(2)), VI_ERROR_INV_OBJECT);
    // An empty array starts a write of nothing.
    const jint job = visa->WriteBinary("ByteAsync", "[B", s.vi, env->NewByteArray(0));
    EXPECT_GT(job, 0);
    visa_sim::wait_jobs_done();
}

TEST_F(Natives, CloseEndsTheJobsOfItsSession) {
    const session s = open(gpib_name);
    visa_sim::hold_async(true);
    ASSERT_GT(visa->WriteBinary("ByteAsync", "[B", s.vi, env->NewByteArray(8)), 0);
    ASSERT_GT(visa->WriteBinary("ByteAsync", "[B", s.vi, env->NewByteArray(8)), 0);
    EXPECT_EQ(visa->Close(s.vi, s.rm), 1);
    EXPECT_EQ(visa_sim::pending_jobs(), 0);
    visa_sim::hold_async(false);
}

// ---- polls, trigger, fixed answers ----

TEST_F(Natives, SPollReturnsTheStatusByteOnlyAfterPlainSuccess) {
    const session s = open({.name = gpib_name, .status_byte = 0xC1});
    EXPECT_EQ(visa->SPoll(s.vi), 0xC1);
    EXPECT_EQ(visa_sim::call_log(), log_lines{"viReadSTB(" + n(s.vi) + ",&)"});
    // The whole 16-bit word, zero-extended.
    visa_sim::set_status_byte(gpib_name, 0xFFFF);
    EXPECT_EQ(visa->SPoll(s.vi), 65535);
    visa_sim::status_next("viReadSTB", VI_WARN_NSUP_ATTR_STATE);
    EXPECT_EQ(visa->SPoll(s.vi), VI_WARN_NSUP_ATTR_STATE);
    visa_sim::fail_next("viReadSTB", VI_ERROR_TMO);
    EXPECT_EQ(visa->SPoll(s.vi), VI_ERROR_TMO);
    EXPECT_EQ(last_status(), VI_ERROR_TMO);
}

TEST_F(Natives, TriggerAssertsTheDefaultProtocol) {
    const session s = open(gpib_name);
    EXPECT_EQ(visa->Trigger(s.vi), 1);
    EXPECT_EQ(visa_sim::call_log(), log_lines{"viAssertTrigger(" + n(s.vi) + ",0)"});
    EXPECT_EQ(visa_sim::resource(gpib_name)->triggers, 1);
    visa_sim::fail_next("viAssertTrigger", VI_ERROR_INV_PROT);
    EXPECT_EQ(visa->Trigger(s.vi), VI_ERROR_INV_PROT);
    EXPECT_EQ(last_status(), VI_ERROR_INV_PROT);
}

TEST_F(Natives, TheEventNativesAnswerWithoutAVisaCall) {
    const session s = open(gpib_name);
    EXPECT_EQ(visa->EnableAction(nullptr, s.vi, 204, 1), 1);
    EXPECT_EQ(visa->ReadBinaryByteAsync(s.vi, 16), 1);
    EXPECT_EQ(visa->GetAsyncReadData(s.vi, 16), nullptr);
    EXPECT_TRUE(visa_sim::call_log().empty());
}

// ---- error texts ----

TEST_F(Natives, TranslateErrorCodeDropsTheNameBeforeTheColon) {
    const session s = open(gpib_name);
    const std::string long_text = std::string(1021, 'x') + ":y";  // the colon at byte 1021 of 1023
    // Texts that fill all 1024 bytes, with no zero after them.
    const std::string full_colon_last = std::string(1023, 'x') + ":";
    const std::string full_colon_next_to_last = std::string(1022, 'x') + ":y";
    const std::string full_colon_early = "VI_ERROR_X: " + std::string(1012, 'z');
    struct row {
        const char* what;
        std::optional<std::string> text;  // scripted, or the library's own
        ViStatus status;
        std::string expected;
    };
    const row rows[] = {
        {"the library's own", std::nullopt, VI_ERROR_TMO, ""},
        {"no colon", "Nothing to separate", static_cast<ViStatus>(0xBFFF0123), "Nothing to separate"},
        {"the colon last", "VI_ERROR_X:", static_cast<ViStatus>(0xBFFF0124), ""},
        {"one character after the colon", "VI_ERROR_X:.", static_cast<ViStatus>(0xBFFF0125), ""},
        {"the first colon counts", "A: b: c", static_cast<ViStatus>(0xBFFF0126), "b: c"},
        {"empty", "", static_cast<ViStatus>(0xBFFF0127), ""},
        {"two bytes after a colon near the end", long_text, static_cast<ViStatus>(0xBFFF0128), ""},
        {"the whole buffer, its last byte a colon", full_colon_last, static_cast<ViStatus>(0xBFFF0129), ""},
        {"the whole buffer, a colon next to its end", full_colon_next_to_last, static_cast<ViStatus>(0xBFFF012A), ""},
        {"the whole buffer, as far as it goes", full_colon_early, static_cast<ViStatus>(0xBFFF012B),
         std::string(1012, 'z')},
    };
    visa_sim::set_desc_probe(1024);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.text) visa_sim::set_status_text(r.status, *r.text);
        visa_sim::clear_call_log();
        const jstring text = visa->TranslateErrorCode(s.vi, r.status);
        ASSERT_NE(text, nullptr);
        if (r.text) {
            EXPECT_EQ(kelvane::testing::utf8(env, text), r.expected);
        } else {
            EXPECT_THAT(kelvane::testing::utf8(env, text), ::testing::Not(::testing::HasSubstr("VI_ERROR_TMO")));
            EXPECT_FALSE(kelvane::testing::utf8(env, text).empty());
        }
        // A zeroed buffer of 1024 bytes.
        EXPECT_EQ(visa_sim::call_log(), log_lines{"viStatusDesc(" + n(s.vi) + "," + hex(r.status) + ",&zero:1024)"});
    }
    // A status the library does not know: its text as it is.
    const jstring unknown = visa->TranslateErrorCode(s.vi, 0x12345);
    EXPECT_EQ(kelvane::testing::utf8(env, unknown), "Unknown status code 0x00012345.");
    // Neither status is recorded.
    EXPECT_EQ(last_status(), VI_SUCCESS);
}

TEST_F(Natives, TranslateErrorCodeLosesNoByte) {
    const ViStatus status = static_cast<ViStatus>(0xBFFF0130);
    visa_sim::set_status_text(status, "VI_ERROR_X: caf\xE9 \xC3\xA9");
    EXPECT_EQ(utf16(visa->TranslateErrorCode(0, status)), u"caf\u00E9 \u00E9");
}

// ---- attributes ----

TEST_F(Natives, GetReadsTheAttributeOfEachCode) {
    struct row {
        jint code;
        const char* attribute;  // as the log shows it
        const char* resource;
        ViAttr set;
        std::uint64_t stored;
        jint expected;
    };
    const char* asrl = serial_name;
    const char* vxi = "VXI0::3::INSTR";
    const char* gpib_vxi = "GPIB-VXI0::8::INSTR";
    const row rows[] = {
        {0, "0x3FFF0021", asrl, VI_ATTR_ASRL_BAUD, 19200, 19200},
        {1, "0x3FFF0022", asrl, VI_ATTR_ASRL_DATA_BITS, 8, 8},
        {2, "0x3FFF0023", asrl, VI_ATTR_ASRL_PARITY, 2, 2},
        {3, "0x3FFF0024", asrl, VI_ATTR_ASRL_STOP_BITS, 20, 20},
        {4, "0x3FFF0025", asrl, VI_ATTR_ASRL_FLOW_CNTRL, 2, 2},
        {6, "0x3FFF00B2", asrl, VI_ATTR_ASRL_DTR_STATE, 0xFFFF, 65535},  // ViInt16 -1
        {7, "0x3FFF00C0", asrl, VI_ATTR_ASRL_RTS_STATE, 1, 1},
        {8, "0x3FFF001A", asrl, VI_ATTR_TMO_VALUE, 2500, 2500},
        {104, "0x3FFF001A", asrl, VI_ATTR_TMO_VALUE, 2500, 2500},
        {203, "0x3FFF001A", asrl, VI_ATTR_TMO_VALUE, 2500, 2500},
        {310, "0x3FFF001A", asrl, VI_ATTR_TMO_VALUE, 0xFFFFFFFF, -1},
        {9, "0x3FFF00AF", asrl, VI_ATTR_ASRL_DCD_STATE, 0, 0},
        {10, "0x3FFF00AE", asrl, VI_ATTR_ASRL_CTS_STATE, 1, 1},
        {11, "0x3FFF00B1", asrl, VI_ATTR_ASRL_DSR_STATE, 1, 1},
        {12, "0x3FFF00BF", asrl, VI_ATTR_ASRL_RI_STATE, 0, 0},
        {13, "0x3FFF00AC", asrl, 0, 0, 42},  // the bytes queued below
        {206, "0x3FFF00AD", vxi, VI_ATTR_MEM_BASE_32, 0x80000000, static_cast<jint>(0x80000000)},
        {207, "0x3FFF00DD", vxi, VI_ATTR_MEM_SIZE_32, 0x10000, 0x10000},
        {208, "0x3FFF00DE", vxi, VI_ATTR_MEM_SPACE, 2, 2},
        {209, "0x3FFF00E8", vxi, VI_ATTR_SLOT, 0xFFFF, 65535},  // ViInt16 -1
        {210, "0x3FFF0101", gpib_vxi, VI_ATTR_INTF_PARENT_NUM, 2, 2},
        {211, "0x3FFF0172", gpib_name, VI_ATTR_GPIB_PRIMARY_ADDR, 5, 5},
        {212, "0x3FFF0173", gpib_name, VI_ATTR_GPIB_SECONDARY_ADDR, 0xFFFF, 65535},
    };
    for (const char* name : {asrl, vxi, gpib_vxi, gpib_name}) visa_sim::add_resource({.name = name});
    visa_sim::queue_output(asrl, std::string(42, 'x'));
    for (const row& r : rows) {
        SCOPED_TRACE("code " + n(r.code));
        if (r.set != 0) visa_sim::set_resource_attribute(r.resource, r.set, r.stored);
        const jintArray handles = visa->Create(nullptr, jstr(r.resource));
        ASSERT_NE(handles, nullptr);
        jint vi = 0, rm = 0;
        env->GetIntArrayRegion(handles, 0, 1, &vi);
        env->GetIntArrayRegion(handles, 1, 1, &rm);
        visa_sim::clear_call_log();
        EXPECT_EQ(visa->Get(vi, r.code), r.expected);
        EXPECT_EQ(visa_sim::call_log(), log_lines{"viGetAttribute(" + n(vi) + "," + r.attribute + ",&)"});
        visa->Close(vi, rm);
    }
}

TEST_F(Natives, GetOfACodeWithoutAttribute) {
    const session s = open(gpib_name);
    for (jint code : {5, 14, 99, 105, 213, 311, -1}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(visa->Get(s.vi, code), 0);
    }
    EXPECT_TRUE(visa_sim::call_log().empty());
    leave_status(s.vi, VI_ERROR_TMO);
    EXPECT_EQ(visa->Get(s.vi, 5), VI_ERROR_TMO);
    EXPECT_EQ(visa->Get(s.vi, 400), VI_ERROR_TMO);
    // A failing read is its own answer and stays in last_status.
    visa_sim::fail_next("viGetAttribute", VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(visa->Get(s.vi, 8), VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(last_status(), VI_ERROR_NSUP_ATTR);
    // A warning still gives the value.
    visa_sim::status_next("viGetAttribute", VI_WARN_NSUP_ATTR_STATE);
    EXPECT_EQ(visa->Get(s.vi, 211), 5);
}

TEST_F(Natives, SetMakesTheCallsOfEachCode) {
    const session s = open(serial_name);
    const std::string v = n(s.vi);
    const auto set = [&](const char* attribute, const std::string& value) {
        return "viSetAttribute(" + v + "," + attribute + "," + value + ")";
    };
    struct row {
        jint code;
        jint value;
        log_lines calls;
    };
    const row rows[] = {
        {0, 9600, {set("0x3FFF0021", "9600")}},
        {0, -1, {set("0x3FFF0021", "4294967295")}},
        {1, 7, {set("0x3FFF0022", "7")}},
        {2, 1, {set("0x3FFF0023", "1")}},
        {3, 10, {set("0x3FFF0024", "10")}},
        {4, 1, {set("0x3FFF0025", "1")}},
        {5, -1, {set("0x3FFF0038", "0"), set("0x3FFF00B3", "0")}},
        {5, 10, {set("0x3FFF0038", "1"), set("0x3FFF0018", "10")}},
        {6, 1, {set("0x3FFF00B2", "1")}},
        {7, 0, {set("0x3FFF00C0", "0")}},
        {8, 2000, {set("0x3FFF001A", "2000")}},
        {104, 2000, {set("0x3FFF001A", "2000")}},
        {203, 2000, {set("0x3FFF001A", "2000")}},
        {100, 0, {set("0x3FFF0016", "0")}},
        {200, 1, {set("0x3FFF0016", "1")}},
        {100, 2, {}},
        {200, -1, {}},
        {101, -1, {set("0x3FFF0038", "0")}},
        {102, 13, {set("0x3FFF0038", "1"), set("0x3FFF0018", "13")}},
        {201, 10, {set("0x3FFF0038", "1"), set("0x3FFF0018", "10")}},
        {205, 10, {set("0x3FFF0177", "4294967295")}},
        {205, 3, {set("0x3FFF0177", "3")}},
        {310, 1000, {}},
        {206, 1, {}},
        {213, 1, {}},
        {9, 1, {}},
        {99, 1, {}},
        {103, 1, {}},
        {202, 1, {}},
        {204, 1, {}},
        {-5, 1, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("code " + n(r.code) + " value " + n(r.value));
        ASSERT_EQ(visa->Get(s.vi, 8), 2000);  // a recorded success
        visa_sim::clear_call_log();
        const jint result = visa->Set(s.vi, r.code, r.value);
        EXPECT_EQ(visa_sim::call_log(), r.calls);
        // Whatever the library makes of the value, the result follows the last call.
        if (r.calls.empty()) {
            EXPECT_EQ(result, 1);
        }
    }
}

TEST_F(Natives, SetStoresValuesInTheAttributesOwnWidth) {
    const session s = open(serial_name);
    EXPECT_EQ(visa->Set(s.vi, 5, 10), 1);
    EXPECT_EQ(std::get<std::uint64_t>(*visa_sim::session_attribute(s.vi, VI_ATTR_TERMCHAR)), 10u);
    EXPECT_EQ(std::get<std::uint64_t>(*visa_sim::session_attribute(s.vi, VI_ATTR_TERMCHAR_EN)), 1u);
    // Code 5 off: serial reads no longer end on the character; 101 off leaves the end mode.
    ASSERT_EQ(visa->Set(s.vi, 1, 7), 1);
    visa_sim::set_resource_attribute(serial_name, VI_ATTR_ASRL_END_IN, std::uint64_t{VI_ASRL_END_TERMCHAR});
    const session t = open("ASRL2::INSTR");
    EXPECT_EQ(visa->Set(t.vi, 101, -1), 1);
    EXPECT_EQ(std::get<std::uint64_t>(*visa_sim::session_attribute(t.vi, VI_ATTR_ASRL_END_IN)), VI_ASRL_END_TERMCHAR);
    EXPECT_EQ(visa->Set(t.vi, 5, -1), 1);
    EXPECT_EQ(std::get<std::uint64_t>(*visa_sim::session_attribute(t.vi, VI_ATTR_ASRL_END_IN)), VI_ASRL_END_NONE);
    EXPECT_EQ(visa->Get(s.vi, 1), 7);
    // The trigger id VI_TRIG_SW, -1 in 16 bits.
    const session g = open(gpib_name);
    EXPECT_EQ(visa->Set(g.vi, 205, 10), 1);
    EXPECT_EQ(std::get<std::uint64_t>(*visa_sim::session_attribute(g.vi, VI_ATTR_TRIG_ID)), 0xFFFFu);
}

TEST_F(Natives, SetAnswersByItsLastCall) {
    const session s = open(serial_name);
    // The first of two calls fails and the second succeeds: 1, and the
    // second status in last_status.
    visa_sim::fail_next("viSetAttribute", VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(visa->Set(s.vi, 5, 10), 1);
    EXPECT_EQ(last_status(), VI_SUCCESS);
    visa_sim::fail_next("viSetAttribute", VI_ERROR_NSUP_ATTR_STATE, 1);
    EXPECT_EQ(visa->Set(s.vi, 5, 10), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(last_status(), VI_ERROR_NSUP_ATTR_STATE);
    // A code without calls answers with that failure, then 1 after a success.
    EXPECT_EQ(visa->Set(s.vi, 100, 2), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(visa->Set(s.vi, 8, 500), 1);
    EXPECT_EQ(visa->Set(s.vi, 100, 2), 1);
}

TEST_F(Natives, GetVendorAsksTheResourceManager) {
    EXPECT_EQ(visa->GetVendor(), 1);  // the simulation reports 0x0FFD
    EXPECT_EQ(visa_sim::call_log(), (log_lines{"viOpenDefaultRM(&)", "viGetAttribute(1,0x3FFF0175,&)", "viClose(1)"}));
    EXPECT_EQ(visa_sim::open_sessions(), 0);
    visa_sim::set_implementation(0x1FFD, 0x00100000);
    EXPECT_EQ(visa->GetVendor(), 0);
    visa_sim::set_implementation(0x0FFD, 0x00100000);
    visa_sim::fail_next("viGetAttribute", VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(visa->GetVendor(), 0);
    EXPECT_EQ(last_status(), VI_ERROR_NSUP_ATTR);
    visa_sim::fail_next("viOpenDefaultRM", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(visa->GetVendor(), 0);
    EXPECT_EQ(last_status(), VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(visa_sim::open_sessions(), 0);
}

TEST_F(Natives, GetVendorReadsTheManufacturerIntoAWholeWord) {
    // A library that writes the 16-bit id as 32 bits writes within the word.
    visa_sim::widen_next(VI_ATTR_RSRC_MANF_ID, 4);
    EXPECT_EQ(visa->GetVendor(), 1);
    EXPECT_EQ(visa_sim::call_log(), (log_lines{"viOpenDefaultRM(&)", "viGetAttribute(1,0x3FFF0175,&)", "viClose(1)"}));
    EXPECT_EQ(visa_sim::open_sessions(), 0);
}

TEST_F(Natives, HardwareInfo) {
    visa_sim::set_implementation(0x0FFD, 0x00500200);
    for (jint which : {0, 4, 7, -1}) {
        SCOPED_TRACE(which);
        EXPECT_EQ(show(env, visa->HardwareInfo(0, which)), "\"Tektronix VISA Driver\"");
    }
    EXPECT_EQ(show(env, visa->HardwareInfo(0, 3)), "\"visa32.dll\"");
    EXPECT_TRUE(visa_sim::call_log().empty());
    EXPECT_EQ(show(env, visa->HardwareInfo(0, 5)), n(0x00500200));
    EXPECT_EQ(visa_sim::call_log(), (log_lines{"viOpenDefaultRM(&)", "viGetAttribute(1,0x3FFF0003,&)", "viClose(1)"}));
    EXPECT_EQ(visa_sim::open_sessions(), 0);
    // 0 when the version cannot be had; nothing is recorded.
    visa_sim::fail_next("viGetAttribute", VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(show(env, visa->HardwareInfo(0, 5)), "0");
    visa_sim::fail_next("viOpenDefaultRM", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(show(env, visa->HardwareInfo(0, 5)), "0");
    EXPECT_EQ(last_status(), VI_SUCCESS);
    EXPECT_EQ(visa_sim::open_sessions(), 0);
}

// ---- last_status ----

TEST_F(Natives, LastStatusHoldsTheRecordedCallsOnly) {
    const session s = open(gpib_name);
    constexpr ViStatus earlier = VI_ERROR_SYSTEM_ERROR;
    constexpr ViStatus failure = VI_ERROR_INV_SETUP;
    struct row {
        const char* what;
        const char* function;  // made to fail
        int skip;
        std::function<void()> call;
        bool recorded;
        // Otherwise: what the native's recorded calls before it left.
        ViStatus otherwise = earlier;
    };
    const row rows[] = {
        {"viOpen in Create", "viOpen", 0, [&] { visa->Create(nullptr, jstr(gpib_name)); }, true},
        {"viFindRsrc", "viFindRsrc", 0, [&] { visa->Find(jstr("?*")); }, true},
        {"viClose of a find list", "viClose", 0, [&] { visa->Find(jstr("?*")); }, false, VI_SUCCESS},
        {"viRead", "viRead", 0, [&] { visa->Read(s.vi, 4); }, true},
        {"viWrite", "viWrite", 0, [&] { visa->Write(s.vi, jstr("x"), 1); }, true},
        {"viReadSTB", "viReadSTB", 0, [&] { visa->SPoll(s.vi); }, true},
        {"viAssertTrigger", "viAssertTrigger", 0, [&] { visa->Trigger(s.vi); }, true},
        {"viTerminate", "viTerminate", 0, [&] { visa->StopAsync(s.vi, 1); }, false},
        {"viStatusDesc", "viStatusDesc", 0, [&] { visa->TranslateErrorCode(s.vi, 0); }, false},
        {"viGetAttribute of the interface type in ReadBinary", "viGetAttribute", 0,
         [&] { visa->ReadBinary(s.vi, 4, 9); }, false},
        {"viSetAttribute in Set", "viSetAttribute", 0, [&] { visa->Set(s.vi, 8, 100); }, true},
        {"viGetAttribute in Get", "viGetAttribute", 0, [&] { visa->Get(s.vi, 8); }, true},
        {"viGetAttribute in HardwareInfo", "viGetAttribute", 0, [&] { visa->HardwareInfo(0, 5); }, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        leave_status(s.vi, earlier);
        visa_sim::fail_next(r.function, failure, r.skip);
        r.call();
        EXPECT_EQ(last_status(), r.recorded ? failure : r.otherwise);
    }
}

}  // namespace
