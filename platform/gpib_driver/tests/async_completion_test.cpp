// The simulated bus's asynchronous transfers and notifications, called as a
// driver client calls them (no adaptor, no JVM).
#include "bus_entries.h"
#include "gpib_sim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using gpib_sim::CMPL;
using gpib_sim::END;
using gpib_sim::ERR;

struct report {
    int ud, ibsta, iberr;
    long count;
    void* ref;
    std::thread::id thread;
};

// What the callback was told; it answers the masks queued in `answers`, then 0.
struct recorder {
    std::mutex m;
    std::vector<report> reports;
    std::vector<int> answers;

    static int callback(int ud, int ibsta, int iberr, long count, void* ref) {
        auto* self = static_cast<recorder*>(ref);
        const std::lock_guard<std::mutex> lock(self->m);
        self->reports.push_back({ud, ibsta, iberr, count, ref, std::this_thread::get_id()});
        if (self->answers.empty()) return 0;
        const int next = self->answers.front();
        self->answers.erase(self->answers.begin());
        return next;
    }
    std::vector<report> taken() {
        const std::lock_guard<std::mutex> lock(m);
        return reports;
    }
};

class BusAsync : public ::testing::Test {
protected:
    void SetUp() override {
        gpib_sim::reset();
        gpib_sim::add_instrument({.pad = 5});
        ud = gpib_bus_ibdev(0, 5, 0, 11, 1, 0);  // T1s
        ASSERT_GT(ud, 0);
    }
    void TearDown() override {
        gpib_sim::reset();
        ASSERT_TRUE(gpib_sim::wait_until_idle(5s));
    }
    int ud = 0;
    recorder rec;
    char buffer[64] = {};
};

TEST_F(BusAsync, AReadCompletesOnABusThreadAndReportsOnce) {
    gpib_sim::queue_output(0, 5, "hello", true);
    EXPECT_EQ(gpib_bus_ibrda(ud, buffer, sizeof buffer) & ERR, 0);
    EXPECT_EQ(gpib_bus_ibnotify(ud, CMPL, &recorder::callback, &rec) & ERR, 0);
    ASSERT_TRUE(gpib_sim::wait_until_idle(5s));
    const auto reports = rec.taken();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].ud, ud);
    EXPECT_EQ(reports[0].ibsta & (END | CMPL), END | CMPL);
    EXPECT_EQ(reports[0].count, 5);
    EXPECT_EQ(reports[0].ref, &rec);
    EXPECT_NE(reports[0].thread, std::this_thread::get_id());
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(gpib_sim::descriptor(ud)->notify_mask, 0);
}

TEST_F(BusAsync, ANonZeroReturnArmsTheNotificationAgain) {
    // CMPL holds while no transfer is in progress, so re-arming it reports again at once.
    rec.answers = {CMPL, CMPL};
    EXPECT_EQ(gpib_bus_ibwrta(ud, "x", 1) & ERR, 0);
    EXPECT_EQ(gpib_bus_ibnotify(ud, CMPL, &recorder::callback, &rec) & ERR, 0);
    ASSERT_TRUE(gpib_sim::wait_until_idle(5s));
    const auto reports = rec.taken();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].count, 1);  // the write
    EXPECT_EQ(reports[1].ibsta, CMPL);
    EXPECT_EQ(reports[1].count, 0);  // the idle descriptor
    EXPECT_EQ(gpib_sim::descriptor(ud)->notify_mask, 0);
    EXPECT_EQ(gpib_sim::instrument(0, 5)->received, "x");
}

TEST_F(BusAsync, HeldTransfersWaitUntilReleasedAndStopAbortsThem) {
    gpib_sim::hold_transfers();
    gpib_sim::queue_output(0, 5, "late", true);
    EXPECT_EQ(gpib_bus_ibrda(ud, buffer, sizeof buffer), 0);  // in progress: no CMPL yet
    EXPECT_EQ(gpib_bus_ibnotify(ud, CMPL, &recorder::callback, &rec) & ERR, 0);
    EXPECT_EQ(gpib_bus_ibrd(ud, buffer, 1) & ERR, ERR);  // EOIP while it is outstanding
    EXPECT_EQ(gpib_bus_ThreadIberr(), gpib_sim::EOIP);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(gpib_sim::transfers_in_progress(), 1);
    EXPECT_TRUE(rec.taken().empty());
    EXPECT_EQ(gpib_bus_ibstop(ud) & ERR, ERR);
    EXPECT_EQ(gpib_bus_ThreadIberr(), gpib_sim::EABO);
    ASSERT_TRUE(gpib_sim::wait_until_idle(5s));
    const auto reports = rec.taken();
    ASSERT_EQ(reports.size(), 1u);
    // Aborted, and still the completion that CMPL announces.
    EXPECT_EQ(reports[0].ibsta & (ERR | CMPL), ERR | CMPL);
    EXPECT_EQ(reports[0].iberr, gpib_sim::EABO);
    EXPECT_EQ(reports[0].count, 0);
    // Released, the next transfer runs at once.
    gpib_sim::release_transfers();
    EXPECT_EQ(gpib_bus_ibrda(ud, buffer, sizeof buffer) & ERR, 0);
    ASSERT_TRUE(gpib_sim::wait_until_idle(5s));
    EXPECT_EQ(std::string(buffer, 4), "late");
}

TEST_F(BusAsync, InlineNotificationCallsBackBeforeIbnotifyReturns) {
    gpib_sim::set_inline_notification(true);
    gpib_sim::queue_output(0, 5, "now", true);
    EXPECT_EQ(gpib_bus_ibrda(ud, buffer, sizeof buffer) & CMPL, CMPL);  // already done
    EXPECT_TRUE(rec.taken().empty());
    EXPECT_EQ(gpib_bus_ibnotify(ud, CMPL, &recorder::callback, &rec) & ERR, 0);
    const auto reports = rec.taken();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].thread, std::this_thread::get_id());
    EXPECT_EQ(reports[0].count, 3);
}

TEST_F(BusAsync, TakingTheDescriptorOfflineAbortsWithoutAReportOnceDisarmed) {
    gpib_sim::hold_transfers();
    EXPECT_EQ(gpib_bus_ibwrta(ud, "never", 5), 0);
    EXPECT_EQ(gpib_bus_ibnotify(ud, CMPL, &recorder::callback, &rec) & ERR, 0);
    EXPECT_EQ(gpib_bus_ibnotify(ud, 0, nullptr, nullptr) & ERR, 0);
    EXPECT_EQ(gpib_bus_ibonl(ud, 0) & ERR, 0);
    ASSERT_TRUE(gpib_sim::wait_until_idle(5s));
    EXPECT_TRUE(rec.taken().empty());
    EXPECT_EQ(gpib_sim::instrument(0, 5)->received, "");
    EXPECT_EQ(gpib_sim::transfers_in_progress(), 0);
}

}  // namespace
