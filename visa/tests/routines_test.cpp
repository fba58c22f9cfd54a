// Routines that no native reaches (the PXI searches, the fuller Set) and the
// lifetime of the asynchronous writes' copies, called directly in C++ with
// a JNI environment of a real JVM, against the simulated VISA library.
#include "async_writes.h"
#include "process_state.h"
#include "routines.h"
#include "sessions.h"

#include "jvm_harness.h"
#include "visa_sim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using log_lines = std::vector<std::string>;

std::string n(long long v) { return std::to_string(v); }

class Routines : public kelvane::testing::jni_test {
protected:
    void SetUp() override {
        jni_test::SetUp();
        visa_sim::reset();
    }
    visa::session_pair open(const char* name) {
        visa_sim::add_resource({.name = name});
        const auto sessions = visa::open_sessions(name);
        EXPECT_TRUE(sessions) << name;
        visa_sim::clear_call_log();
        return sessions.value_or(visa::session_pair{});
    }
    std::vector<std::string> names(jobjectArray array) {
        std::vector<std::string> texts;
        for (jobject item : kelvane::testing::elements(env, array)) {
            texts.push_back(kelvane::testing::utf8(env, static_cast<jstring>(item)));
        }
        return texts;
    }
    jint start_write(ViSession vi, jsize size) {
        return visa::visa_write_binary_async(env, nullptr, static_cast<jint>(vi), env->NewByteArray(size));
    }
};

TEST_F(Routines, PxiSearches) {
    for (const char* name : {"PXI0::14::INSTR", "PXI0::BACKPLANE", "PXI1::3-2.1::INSTR", "GPIB0::5::INSTR"}) {
        visa_sim::add_resource({.name = name});
    }
    visa_sim::clear_call_log();
    EXPECT_EQ(names(visa::visa_find_pxi(env, nullptr)), (std::vector<std::string>{"PXI0::14::INSTR", "PXI1::3-2.1::INSTR"}));
    EXPECT_EQ(visa_sim::call_log()[1], "viFindRsrc(1,\"PXI?*INSTR\",&,&,&)");
    EXPECT_EQ(names(visa::visa_find_pxi_backplanes(env, nullptr)), (std::vector<std::string>{"PXI0::BACKPLANE"}));
    visa_sim::remove_resource("PXI0::BACKPLANE");
    EXPECT_EQ(visa::visa_find_pxi_backplanes(env, nullptr), nullptr);
    EXPECT_EQ(visa::last_status.load(), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(visa_sim::open_sessions(), 0);
}

TEST_F(Routines, TheFullerSetDiffersInThreeCodes) {
    // A VXI session has the increment attributes.
    const visa::session_pair s = open("VXI0::3::INSTR");
    const std::string v = n(s.instrument);
    const auto set = [&](const char* attribute, const char* value) {
        return "viSetAttribute(" + v + "," + attribute + "," + value + ")";
    };
    struct row {
        jint code;
        jint value;
        log_lines full;    // visa_set_property_full
        log_lines native;  // visa_set_property, as Set makes them
    };
    const row rows[] = {
        {310, 1500, {set("0x3FFF001A", "1500")}, {}},
        {213, 0, {set("0x3FFF0040", "0"), set("0x3FFF0041", "0")}, {}},
        {100, 0, {set("0x3FFF0036", "1"), set("0x3FFF0016", "0")}, {set("0x3FFF0016", "0")}},
        {200, 1, {set("0x3FFF0036", "0"), set("0x3FFF0016", "1")}, {set("0x3FFF0016", "1")}},
        {100, 2, {}, {}},
        {5, -1, {set("0x3FFF0038", "0"), set("0x3FFF00B3", "0")}, {set("0x3FFF0038", "0"), set("0x3FFF00B3", "0")}},
        {205, 10, {set("0x3FFF0177", "4294967295")}, {set("0x3FFF0177", "4294967295")}},
        {206, 1, {}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("code " + n(r.code) + " value " + n(r.value));
        visa_sim::clear_call_log();
        visa::visa_set_property_full(env, nullptr, static_cast<jint>(s.instrument), r.code, r.value);
        EXPECT_EQ(visa_sim::call_log(), r.full);
        visa_sim::clear_call_log();
        visa::visa_set_property(env, nullptr, static_cast<jint>(s.instrument), r.code, r.value);
        EXPECT_EQ(visa_sim::call_log(), r.native);
    }
    // The same rule for the answer: the last call's status.
    visa_sim::fail_next("viSetAttribute", VI_ERROR_NSUP_ATTR, 1);
    EXPECT_EQ(visa::visa_set_property_full(env, nullptr, static_cast<jint>(s.instrument), 213, 1), VI_ERROR_NSUP_ATTR);
    visa_sim::fail_next("viSetAttribute", VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(visa::visa_set_property_full(env, nullptr, static_cast<jint>(s.instrument), 213, 1), 1);
}

TEST_F(Routines, TheAliasFormOverParseRsrcEx) {
    visa_sim::add_resource({.name = "GPIB0::5::INSTR", .aliases = {"scope1", "scope2"}});
    struct row {
        const char* name;
        std::vector<std::string> texts;
    };
    const row rows[] = {
        {"scope2", {"INSTR", "GPIB0::5::INSTR", "scope2"}},
        {"gpib0::5", {"INSTR", "GPIB0::5::INSTR", "scope1"}},
        // Parsed, whether present or not.
        {"GPIB0::6::INSTR", {"INSTR", "GPIB0::6::INSTR", ""}},
        {"GPIB0::INTFC", {"INTFC", "GPIB0::INTFC", ""}},
    };
    long resource_manager = 0;  // each row opens the next object
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        visa_sim::clear_call_log();
        EXPECT_EQ(names(visa::get_alias_info_ex(env, nullptr, env->NewStringUTF(r.name))), r.texts);
        const std::string rm = n(++resource_manager);
        EXPECT_EQ(visa_sim::call_log(), (log_lines{"viOpenDefaultRM(&)",
                                                   "viParseRsrcEx(" + rm + ",\"" + r.name + "\",&,&,&,&,&)",
                                                   "viClose(" + rm + ")"}));
    }
    EXPECT_EQ(visa::get_alias_info_ex(env, nullptr, env->NewStringUTF("no name")), nullptr);
    EXPECT_EQ(visa::last_status.load(), VI_ERROR_INV_RSRC_NAME);
    visa_sim::fail_next("viOpenDefaultRM", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(visa::get_alias_info_ex(env, nullptr, env->NewStringUTF("scope1")), nullptr);
    EXPECT_EQ(visa::last_status.load(), VI_ERROR_SYSTEM_ERROR);
    visa_sim::clear_call_log();
    EXPECT_EQ(visa::get_alias_info_ex(env, nullptr, nullptr), nullptr);
    EXPECT_TRUE(visa_sim::call_log().empty());
    EXPECT_EQ(visa_sim::open_sessions(), 0);
}

TEST_F(Routines, TheUnscaledPokesAddTheIndexAsItIs) {
    const visa::session_pair s = open("VXI0::1::INSTR");
    visa_sim::add_register_space("VXI0::1::INSTR", VI_A16_SPACE, 32);
    const auto vi = static_cast<jint>(s.instrument);
    const jlong mapped = visa::visa_map_address(env, nullptr, vi, VI_A16_SPACE, 0, 32);
    ASSERT_NE(mapped, -1);
    visa_sim::clear_call_log();
    visa::memory_poke8_unscaled(env, nullptr, vi, mapped, 1, 0x11);
    visa::memory_poke16_unscaled(env, nullptr, vi, mapped, 2, 0x3322);
    visa::memory_poke32_unscaled(env, nullptr, vi, mapped, 4, 0x77665544);
    const auto at = [&](int delta) {
        char text[32];
        std::snprintf(text, sizeof text, "%#llx", static_cast<unsigned long long>(mapped + delta));
        return std::string(text);
    };
    const std::string v = n(vi);
    EXPECT_EQ(visa_sim::call_log(), (log_lines{"viPoke8(" + v + "," + at(1) + ",17)",
                                               "viPoke16(" + v + "," + at(2) + ",13090)",
                                               "viPoke32(" + v + "," + at(4) + ",2003195204)"}));
    const std::vector<std::uint8_t> registers = visa_sim::register_bytes("VXI0::1::INSTR", VI_A16_SPACE);
    EXPECT_EQ(std::vector<std::uint8_t>(registers.begin(), registers.begin() + 8),
              (std::vector<std::uint8_t>{0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
    visa::close_sessions(s.instrument, s.resource_manager);
}

class AsyncCopies : public Routines {
protected:
    void SetUp() override {
        Routines::SetUp();
        held_before = visa::async_writes::copies_held();
    }
    void TearDown() override {
        visa_sim::hold_async(false);
        visa_sim::wait_jobs_done();
        Routines::TearDown();
    }
    std::size_t held() const { return visa::async_writes::copies_held() - held_before; }
    std::size_t held_before = 0;
};

TEST_F(AsyncCopies, AStoppedJobLetsItsCopyGo) {
    const visa::session_pair s = open("GPIB0::5::INSTR");
    visa_sim::hold_async(true);
    const jint job = start_write(s.instrument, 64);
    ASSERT_GT(job, 0);
    EXPECT_EQ(held(), 1u);
    EXPECT_EQ(visa::visa_stop_async(env, nullptr, static_cast<jint>(s.instrument), job), VI_SUCCESS);
    EXPECT_EQ(held(), 0u);
    visa::close_sessions(s.instrument, s.resource_manager);
}

TEST_F(AsyncCopies, AJobThatEndedLetsItsCopyGoWhenStopped) {
    const visa::session_pair s = open("GPIB0::5::INSTR");
    const jint job = start_write(s.instrument, 8);
    ASSERT_GT(job, 0);
    visa_sim::wait_jobs_done();
    // No completion reaches the adaptor: the copy waits for StopAsync.
    EXPECT_EQ(held(), 1u);
    EXPECT_EQ(visa::visa_stop_async(env, nullptr, static_cast<jint>(s.instrument), job), VI_ERROR_INV_JOB_ID);
    EXPECT_EQ(held(), 0u);
    visa::close_sessions(s.instrument, s.resource_manager);
}

TEST_F(AsyncCopies, AStopThatFailsOtherwiseKeepsTheCopyUntilClose) {
    const visa::session_pair s = open("GPIB0::5::INSTR");
    visa_sim::hold_async(true);
    const jint job = start_write(s.instrument, 8);
    ASSERT_GT(job, 0);
    visa_sim::fail_next("viTerminate", VI_ERROR_RSRC_LOCKED);
    EXPECT_EQ(visa::visa_stop_async(env, nullptr, static_cast<jint>(s.instrument), job), VI_ERROR_RSRC_LOCKED);
    EXPECT_EQ(held(), 1u);
    // Another session's job of the same id is not this one.
    EXPECT_EQ(visa::visa_stop_async(env, nullptr, static_cast<jint>(s.instrument) + 100, job), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(held(), 1u);
    EXPECT_EQ(visa::close_sessions(s.instrument, s.resource_manager), 1);
    EXPECT_EQ(held(), 0u);
}

TEST_F(AsyncCopies, CloseLetsTheCopiesGoOnlyWhenTheSessionClosed) {
    const visa::session_pair s = open("GPIB0::5::INSTR");
    const visa::session_pair t = open("GPIB0::6::INSTR");
    visa_sim::hold_async(true);
    ASSERT_GT(start_write(s.instrument, 8), 0);
    ASSERT_GT(start_write(s.instrument, 8), 0);
    ASSERT_GT(start_write(t.instrument, 8), 0);
    EXPECT_EQ(held(), 3u);
    // The instrument session stays open as far as the adaptor can tell.
    visa_sim::fail_next("viClose", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(visa::close_sessions(s.instrument, s.resource_manager), VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(held(), 3u);
    EXPECT_EQ(visa::close_sessions(t.instrument, t.resource_manager), 1);
    EXPECT_EQ(held(), 2u);
    // The library closed it with its resource manager; later tests reuse its number.
    visa::async_writes::session_closed(s.instrument);
}

TEST_F(AsyncCopies, AWriteThatCannotStartKeepsNothing) {
    const visa::session_pair s = open("GPIB0::5::INSTR");
    visa_sim::fail_next("viWriteAsync", VI_ERROR_QUEUE_OVERFLOW);
    EXPECT_EQ(start_write(s.instrument, 8), VI_ERROR_QUEUE_OVERFLOW);
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(visa::visa_write_binary_async(env, nullptr, static_cast<jint>(s.instrument), nullptr), VI_ERROR_USER_BUF);
    EXPECT_EQ(held(), 0u);
    visa::close_sessions(s.instrument, s.resource_manager);
}

TEST_F(AsyncCopies, AJobIdGivenAgainReplacesTheCopyOfTheEndedJob) {
    const visa::session_pair s = open("GPIB0::5::INSTR");
    visa_sim::set_next_job_id(40);
    ASSERT_EQ(start_write(s.instrument, 8), 40);
    visa_sim::wait_jobs_done();
    visa_sim::set_next_job_id(40);
    ASSERT_EQ(start_write(s.instrument, 8), 40);
    EXPECT_EQ(held(), 1u);
    visa_sim::wait_jobs_done();
    visa::close_sessions(s.instrument, s.resource_manager);
    EXPECT_EQ(held(), 0u);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kelvane::testing::start_jvm({KELVANE_HOST_JAR_PATH, ""});
    return RUN_ALL_TESTS();
}
