// The driver binding without JNI. Each suite runs in a process of its own,
// with the library search path its CTest entry gives it: no driver, the
// simulated driver, or a defective one.
#include "driver_binding.h"

#include "gpib_sim.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace gpib;

// "ni4882.dll" -> "ni4882", the name the bus counts loads under.
const std::string driver_name = [] {
    std::string name = build::driver_file_name;
    return name.substr(0, name.size() - 4);
}();

constexpr int CMPL = 0x0100;
constexpr int ENEB = 7;
constexpr int ECAP = 11;

void expect_failure_status(std::int32_t code) {
    EXPECT_EQ(last_status.ibsta.load(), ERR);
    EXPECT_EQ(last_status.iberr.load(), EDVR);
    EXPECT_EQ(last_status.ibcnt.load(), code);
    EXPECT_EQ(last_status.ibcntl.load(), code);
    EXPECT_TRUE(binding_failed());
}

TEST(Absent, EveryKindOfStubAnswersItsUnboundValue) {
    EXPECT_EQ(driver::ibdev(0, 5, 0, 0, 1, 0), -1);
    expect_failure_status(126);
    EXPECT_EQ(driver::ibfindA("gpib0"), -1);
    EXPECT_EQ(driver::ibfindW(L"gpib0"), -1);
    EXPECT_EQ(driver::ibexpert(0, 0, nullptr, nullptr), -1);
    EXPECT_EQ(driver::ibclr(1), ERR);
    int value = 0;
    EXPECT_EQ(driver::ibask(1, 3, &value), ERR);
    EXPECT_EQ(driver::ibwrt(1, "x", 1), ERR);
    driver::SendIFC(0);
    expect_failure_status(126);
    EXPECT_EQ(driver::ThreadIbsta(), ERR);
    EXPECT_EQ(driver::ThreadIberr(), EDVR);
    EXPECT_EQ(driver::ThreadIbcnt(), 126);
    EXPECT_EQ(gpib_sim::loads(driver_name), 0);
    EXPECT_TRUE(gpib_sim::call_log().empty());
}

TEST(Bound, LoadsOnceAndRefreshesLastStatusAfterEveryCall) {
    gpib_sim::reset();
    gpib_sim::add_instrument({.pad = 5});
    gpib_sim::add_reply(0, 5, "ID?", "SIM,1");

    const int ud = driver::ibdev(0, 5, 0, 13, 1, 0);
    ASSERT_GT(ud, 0);
    EXPECT_EQ(gpib_sim::loads(driver_name), 1);
    EXPECT_FALSE(binding_failed());
    EXPECT_EQ(last_status.ibsta.load(), CMPL);

    EXPECT_EQ(driver::ibdev(3, 5, 0, 13, 1, 0), -1);  // no board 3
    EXPECT_EQ(last_status.ibsta.load(), ERR);
    EXPECT_EQ(last_status.iberr.load(), ENEB);

    EXPECT_EQ(driver::ibwrt(ud, "ID?", 3), CMPL);
    EXPECT_EQ(last_status.ibcnt.load(), 3);
    char reply[16] = {};
    driver::ibrd(ud, reply, sizeof reply);
    EXPECT_STREQ(reply, "SIM,1");
    EXPECT_EQ(last_status.ibcnt.load(), 5);
    EXPECT_EQ(last_status.ibcntl.load(), 5);

    // Entries that no native uses reach the driver all the same.
    driver::SendLLO(0);
    EXPECT_EQ(last_status.iberr.load(), ECAP);

    EXPECT_EQ(driver::ibonl(ud, 0), CMPL);
    EXPECT_EQ(gpib_sim::loads(driver_name), 1);
    EXPECT_EQ(gpib_sim::releases(driver_name), 0);
    EXPECT_EQ(gpib_sim::call_log(),
              (std::vector<std::string>{"ibdev(0,5,0,13,1,0)", "ibdev(3,5,0,13,1,0)", "ibwrt(1,&,3)", "ibrd(1,&,16)",
                                        "SendLLO()", "ibonl(1,0)"}));
}

TEST(Bound, ThreadStatusStubsGiveTheCallingThreadsStatus) {
    if (!build::thread_status_source) GTEST_SKIP() << "this build's driver has no per-thread status";
    gpib_sim::reset();
    const int ud = driver::ibdev(0, 5, 0, 13, 1, 0);
    ASSERT_GT(ud, 0);
    std::thread([] { EXPECT_EQ(driver::ibdev(6, 5, 0, 13, 1, 0), -1); }).join();
    // The other thread's failure is the process's latest status, not this thread's.
    EXPECT_EQ(last_status.ibsta.load(), ERR);
    EXPECT_EQ(driver::ThreadIbsta(), CMPL);
    driver::ibonl(ud, 0);
}

// An entry the loaded library lacks fails alone: ibnotify in a drammock
// driver without it, and ThreadIbsta in the Measurement Computing driver,
// which has no per-thread status at all.
TEST(MissingEntry, FailsAloneAndKeepsTheLibrary) {
    gpib_sim::reset();
    const int ud = driver::ibdev(0, 5, 0, 13, 1, 0);
    ASSERT_GT(ud, 0);
    EXPECT_FALSE(driver::last_call_unbound());
#if GPIB_BUILD_BINDS_NI_ONLY_ENTRIES
    EXPECT_EQ(driver::ibnotify(ud, 0, nullptr, nullptr), ERR);
    // The thread's own status still tells of the ibdev; the flag tells it was not the ibnotify's.
    EXPECT_TRUE(driver::last_call_unbound());
    EXPECT_EQ(driver::ThreadIbsta(), CMPL);
    EXPECT_TRUE(driver::last_call_unbound());
#else
    EXPECT_EQ(driver::ThreadIbsta(), ERR);
    EXPECT_FALSE(driver::last_call_unbound());
#endif
    expect_failure_status(127);
    EXPECT_EQ(driver::ibclr(ud), ERR);  // no instrument: ENOL, from the driver
    EXPECT_FALSE(driver::last_call_unbound());
    EXPECT_FALSE(binding_failed());
    EXPECT_EQ(last_status.iberr.load(), 2);
    EXPECT_EQ(driver::ibonl(ud, 0), CMPL);
    EXPECT_EQ(gpib_sim::loads(driver_name), 1);
    EXPECT_EQ(gpib_sim::releases(driver_name), 0);
}

TEST(NoIbcnt, LoadsAndReleasesTheLibraryOnEveryCall) {
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(driver::ibclr(1), ERR);
        expect_failure_status(127);
        EXPECT_EQ(gpib_sim::loads(driver_name), call);
        EXPECT_EQ(gpib_sim::releases(driver_name), call);
    }
    EXPECT_TRUE(gpib_sim::call_log().empty());
}

// The search path leads to an empty folder; the driver is put into it while
// the process runs, and the next call finds it without a restart.
TEST(InstalledLater, IsBoundByTheNextCall) {
    namespace fs = std::filesystem;
    const fs::path installed = fs::path(KELVANE_LATE_DRIVER_DIR) / fs::path(KELVANE_SIM_DRIVER_FILE).filename();
    fs::remove(installed);
    gpib_sim::reset();
    gpib_sim::add_instrument({.pad = 5});
    EXPECT_EQ(driver::ibdev(0, 5, 0, 13, 1, 0), -1);
    expect_failure_status(126);
    EXPECT_EQ(gpib_sim::loads(driver_name), 0);

    fs::copy_file(KELVANE_SIM_DRIVER_FILE, installed);
    const int ud = driver::ibdev(0, 5, 0, 13, 1, 0);
    EXPECT_GT(ud, 0);
    EXPECT_FALSE(binding_failed());
    EXPECT_EQ(gpib_sim::loads(driver_name), 1);
    EXPECT_EQ(driver::ibonl(ud, 0), CMPL);
}

TEST(FirstCall, ConcurrentThreadsBindOneLibrary) {
    gpib_sim::reset();
    gpib_sim::add_instrument({.pad = 7});
    constexpr int threads = 16;
    std::latch start(threads);
    std::vector<int> descriptors(threads, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            start.arrive_and_wait();
            // Different entries, so lookups race with each other and with the load.
            if (t % 2 == 0) driver::ibclr(100);
            descriptors[t] = driver::ibdev(0, 7, 0, 13, 1, 0);
            if (descriptors[t] > 0) driver::ibtrg(descriptors[t]);
            (void)driver::ThreadIbsta();
        });
    }
    for (std::thread& thread : pool) thread.join();
    for (int ud : descriptors) {
        EXPECT_GT(ud, 0);
        EXPECT_EQ(driver::ibonl(ud, 0), CMPL);
    }
    EXPECT_EQ(gpib_sim::loads(driver_name), 1);
    EXPECT_EQ(gpib_sim::releases(driver_name), 0);
    EXPECT_EQ(gpib_sim::instrument(0, 7)->triggers, threads);
}

}  // namespace
