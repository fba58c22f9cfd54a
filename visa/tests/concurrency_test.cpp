// The adaptor's process-wide state under threads, for ThreadSanitizer:
// asynchronous writes started, stopped and closed on many threads while the
// library's transfer thread reads their copies, and last_status written by
// all of them. No JVM: these parts of the adaptor are plain C++.
#include "async_writes.h"
#include "process_state.h"
#include "sessions.h"

#include "visa_sim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Concurrency, AsynchronousWritesOnManyThreads) {
    visa_sim::reset();
    visa_sim::set_call_log_enabled(false);
    constexpr int threads = 8;
    constexpr int writes = 40;
    constexpr std::size_t size = 256;
    for (int t = 0; t < threads; ++t) visa_sim::add_resource({.name = "GPIB0::" + std::to_string(t + 1) + "::INSTR"});
    const std::size_t held_before = visa::async_writes::copies_held();
    std::atomic<long> started{0};
    std::latch go(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            const std::string name = "GPIB0::" + std::to_string(t + 1) + "::INSTR";
            go.arrive_and_wait();
            const auto sessions = visa::open_sessions(name.c_str());
            ASSERT_TRUE(sessions);
            for (int i = 0; i < writes; ++i) {
                visa::async_writes::owned_bytes copy = visa::async_writes::allocate(size);
                ASSERT_NE(copy, nullptr);
                std::memset(copy.get(), 'a' + t, size);
                ViJobId job = 0;
                if (visa::async_writes::start(sessions->instrument, std::move(copy), size, &job) < 0) continue;
                started.fetch_add(1);
                // Every third job is stopped, running or done; the rest end with the session.
                if (i % 3 == 0) visa::async_writes::stop(sessions->instrument, job);
                (void)visa::recorded_status();
            }
            EXPECT_EQ(visa::close_sessions(sessions->instrument, sessions->resource_manager), 1);
        });
    }
    for (std::thread& thread : pool) thread.join();
    visa_sim::wait_jobs_done();
    EXPECT_EQ(started.load(), threads * writes);
    EXPECT_EQ(visa::async_writes::copies_held(), held_before);
    EXPECT_EQ(visa_sim::open_sessions(), 0);
    for (int t = 0; t < threads; ++t) {
        // Whatever was sent came from this thread's copies.
        const std::string got = visa_sim::resource("GPIB0::" + std::to_string(t + 1) + "::INSTR")->received;
        EXPECT_EQ(got.find_first_not_of(static_cast<char>('a' + t)), std::string::npos);
    }
}

}  // namespace
