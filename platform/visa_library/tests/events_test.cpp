// Events and asynchronous transfers: handlers called on the library's own
// thread, event contexts, job completion, abort. Also run under ThreadSanitizer.
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "sim_fixture.h"

namespace {

using namespace std::chrono_literals;

// What a handler saw of one event.
struct seen_event {
    ViSession session;
    ViEventType type;
    ViEvent context;
    std::thread::id thread;
    unsigned long long status = 0, job = 0, count32 = 0, count64 = 0, buffer = 0, event_type = 0;
    unsigned long long trigger_id = 0, signal_id = 0;
    std::string operation{};
};

struct recorder {
    std::mutex m;
    std::vector<seen_event> events;
    std::vector<std::string> order;  // handler names in the order called

    std::vector<seen_event> take() {
        visa_sim::wait_jobs_done();
        visa_sim::wait_events_delivered();
        std::lock_guard lock(m);
        return events;
    }
};

unsigned long long event_attribute(ViEvent context, ViAttr id) {
    unsigned long long word = 0;
    return viGetAttribute(context, id, &word) == VI_SUCCESS ? word : ~0ull;
}

ViStatus _VI_FUNCH record(ViSession vi, ViEventType type, ViEvent context, ViAddr user) {
    auto* r = static_cast<recorder*>(user);
    seen_event e{vi, type, context, std::this_thread::get_id()};
    e.event_type = event_attribute(context, VI_ATTR_EVENT_TYPE);
    if (type == VI_EVENT_IO_COMPLETION) {
        e.status = event_attribute(context, VI_ATTR_STATUS);
        e.job = event_attribute(context, VI_ATTR_JOB_ID);
        e.count32 = event_attribute(context, VI_ATTR_RET_COUNT_32);
        e.count64 = event_attribute(context, VI_ATTR_RET_COUNT_64);
        e.buffer = event_attribute(context, VI_ATTR_BUFFER);
        char name[256] = {};
        if (viGetAttribute(context, VI_ATTR_OPER_NAME, name) == VI_SUCCESS) e.operation = name;
    }
    if (type == VI_EVENT_TRIG) e.trigger_id = event_attribute(context, VI_ATTR_RECV_TRIG_ID);
    if (type == VI_EVENT_VXI_SIGP) e.signal_id = event_attribute(context, VI_ATTR_SIGP_STATUS_ID);
    std::lock_guard lock(r->m);
    r->events.push_back(e);
    r->order.push_back("record");
    return VI_SUCCESS;
}

class Events : public SimTest {
protected:
    ViSession listen(ViSession vi, ViEventType type, ViHndlr handler = record) {
        EXPECT_EQ(viInstallHandler(vi, type, handler, &rec), VI_SUCCESS);
        EXPECT_EQ(viEnableEvent(vi, type, VI_HNDLR, VI_NULL), VI_SUCCESS);
        return vi;
    }
    recorder rec;
};

TEST_F(Events, AsyncWriteCompletesOnTheLibrarysThread) {
    ViSession vi = listen(open("GPIB0::5::INSTR"), VI_EVENT_IO_COMPLETION);
    const std::string data = "*TRG\n";
    ViJobId job = 0;
    ASSERT_EQ(viWriteAsync(vi, reinterpret_cast<const ViByte*>(data.data()), 5, &job), VI_SUCCESS);
    const auto events = rec.take();
    ASSERT_EQ(events.size(), 1u);
    const seen_event& e = events[0];
    EXPECT_EQ(e.session, vi);
    EXPECT_EQ(e.type, VI_EVENT_IO_COMPLETION);
    EXPECT_NE(e.thread, std::this_thread::get_id());
    EXPECT_EQ(e.event_type, VI_EVENT_IO_COMPLETION);
    EXPECT_EQ(e.status, 0u);
    EXPECT_EQ(e.job, job);
    EXPECT_EQ(e.count32, 5u);
    EXPECT_EQ(e.count64, 5u);
    EXPECT_EQ(e.buffer, reinterpret_cast<std::uintptr_t>(data.data()));
    EXPECT_EQ(e.operation, "viWriteAsync");
    EXPECT_EQ(visa_sim::resource("GPIB0::5::INSTR")->received, "*TRG\n");
    // The context is closed once the handlers have returned.
    unsigned word = 0;
    EXPECT_EQ(viGetAttribute(e.context, VI_ATTR_STATUS, &word), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(visa_sim::events_delivered(), 1);
    viClose(vi);
}

TEST_F(Events, AsyncReadEndsAsReadsDo) {
    ViSession vi = listen(open("GPIB0::5::INSTR"), VI_EVENT_IO_COMPLETION);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
    visa_sim::queue_output("GPIB0::5::INSTR", "twelve bytes\nmore", true);
    ViByte buf[64] = {};
    ViJobId job = 0;
    ASSERT_EQ(viReadAsync(vi, buf, 64, &job), VI_SUCCESS);
    const auto events = rec.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(static_cast<ViStatus>(events[0].status), VI_SUCCESS_TERM_CHAR);
    EXPECT_EQ(events[0].count32, 13u);
    EXPECT_EQ(events[0].operation, "viReadAsync");
    EXPECT_EQ(events[0].buffer, reinterpret_cast<std::uintptr_t>(buf));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), "twelve bytes\n");
    viClose(vi);
}

TEST_F(Events, TerminateAJobNotStarted) {
    ViSession vi = listen(open("GPIB0::5::INSTR"), VI_EVENT_IO_COMPLETION);
    visa_sim::hold_async(true);
    visa_sim::set_next_job_id(0);
    ViByte data[3] = {'a', 'b', 'c'};
    ViJobId job = 99;
    ASSERT_EQ(viWriteAsync(vi, data, 3, &job), VI_SUCCESS);
    EXPECT_EQ(job, 0u);
    EXPECT_EQ(visa_sim::pending_jobs(), 1);
    EXPECT_EQ(viTerminate(vi, 1, job), VI_ERROR_INV_DEGREE);
    EXPECT_EQ(viTerminate(vi, VI_NULL, 5), VI_ERROR_INV_JOB_ID);
    EXPECT_EQ(viTerminate(vi, VI_NULL, job), VI_SUCCESS);
    EXPECT_EQ(visa_sim::pending_jobs(), 0);
    EXPECT_EQ(viTerminate(vi, VI_NULL, job), VI_ERROR_INV_JOB_ID);
    visa_sim::hold_async(false);
    const auto events = rec.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(static_cast<ViStatus>(events[0].status), VI_ERROR_ABORT);
    EXPECT_EQ(events[0].count32, 0u);
    EXPECT_EQ(events[0].job, 0u);
    EXPECT_EQ(visa_sim::resource("GPIB0::5::INSTR")->received, "");
    viClose(vi);
}

TEST_F(Events, TerminateARunningRead) {
    ViSession vi = listen(open("GPIB0::5::INSTR"), VI_EVENT_IO_COMPLETION);
    visa_sim::queue_output("GPIB0::5::INSTR", "ab", false);
    ViByte buf[16] = {};
    ViJobId job = 0;
    ASSERT_EQ(viReadAsync(vi, buf, 16, &job), VI_SUCCESS);
    // Running once it has taken what was there; it then waits for more.
    for (int i = 0; i < 5000 && visa_sim::resource("GPIB0::5::INSTR")->output_pending; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(visa_sim::resource("GPIB0::5::INSTR")->output_pending, 0u);
    EXPECT_EQ(viTerminate(vi, VI_NULL, job), VI_SUCCESS);
    EXPECT_EQ(visa_sim::pending_jobs(), 0);
    const auto events = rec.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(static_cast<ViStatus>(events[0].status), VI_ERROR_ABORT);
    EXPECT_EQ(events[0].count32, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), "ab");
    viClose(vi);
}

TEST_F(Events, CloseEndsJobsWithoutEvents) {
    ViSession vi = listen(open("GPIB0::5::INSTR"), VI_EVENT_IO_COMPLETION);
    visa_sim::hold_async(true);
    auto data = std::make_unique<ViByte[]>(4);
    ViJobId job = 0;
    ASSERT_EQ(viWriteAsync(vi, data.get(), 4, &job), VI_SUCCESS);
    ASSERT_EQ(viReadAsync(vi, data.get(), 4, &job), VI_SUCCESS);
    EXPECT_EQ(viClose(vi), VI_SUCCESS);
    data.reset();  // the library must not touch it any more
    visa_sim::hold_async(false);
    EXPECT_EQ(visa_sim::pending_jobs(), 0);
    EXPECT_TRUE(rec.take().empty());
    EXPECT_EQ(viReadAsync(vi, nullptr, 0, &job), VI_ERROR_INV_OBJECT);
}

TEST_F(Events, CompletionsRaisedByTheTest) {
    ViSession vi = listen(open("GPIB0::5::INSTR"), VI_EVENT_IO_COMPLETION);
    char buffer[4];
    visa_sim::raise_io_completion(vi, VI_SUCCESS_TERM_CHAR, 12, 9, buffer);
    visa_sim::raise_io_completion(vi, VI_ERROR_TMO, 3);
    const auto events = rec.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(static_cast<ViStatus>(events[0].status), VI_SUCCESS_TERM_CHAR);
    EXPECT_EQ(events[0].count32, 12u);
    EXPECT_EQ(events[0].count64, 12u);
    EXPECT_EQ(events[0].job, 9u);
    EXPECT_EQ(events[0].buffer, reinterpret_cast<std::uintptr_t>(buffer));
    EXPECT_EQ(static_cast<ViStatus>(events[1].status), VI_ERROR_TMO);
    EXPECT_EQ(events[1].count32, 3u);
    EXPECT_THROW(visa_sim::raise_io_completion(rm, VI_SUCCESS, 0), std::invalid_argument);
    viClose(vi);
}

TEST_F(Events, TriggersSignalsAndServiceRequests) {
    ViSession vxi = open("VXI0::3::INSTR");
    listen(vxi, VI_EVENT_TRIG);
    listen(vxi, VI_EVENT_VXI_SIGP);
    ViSession gpib = listen(open("GPIB0::5::INSTR"), VI_EVENT_SERVICE_REQ);
    visa_sim::raise_trigger("VXI0::3::INSTR", 3);
    visa_sim::raise_trigger("VXI0::3::INSTR", VI_TRIG_SW);
    visa_sim::raise_vxi_signal("VXI0::3::INSTR", 0x1234);
    visa_sim::raise_service_request("GPIB0::5::INSTR");
    const auto events = rec.take();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, VI_EVENT_TRIG);
    EXPECT_EQ(events[0].trigger_id, 3u);
    EXPECT_EQ(events[1].trigger_id, 0xFFFFu);  // a 16-bit -1 in a zeroed word
    EXPECT_EQ(events[2].type, VI_EVENT_VXI_SIGP);
    EXPECT_EQ(events[2].signal_id, 0x1234u);
    EXPECT_EQ(events[3].type, VI_EVENT_SERVICE_REQ);
    EXPECT_EQ(events[3].session, gpib);
    for (const auto& e : events) {
        EXPECT_EQ(e.thread, events[0].thread);
        EXPECT_NE(e.thread, std::this_thread::get_id());
    }
    viClose(vxi);
    viClose(gpib);
}

TEST_F(Events, EachSessionGetsItsOwn) {
    visa_sim::add_resource({.name = "VXI0::3::INSTR"});
    ViSession a = 0, b = 0, quiet = 0;
    visa_sim::set_next_object_number(7);
    ASSERT_EQ(viOpen(rm, "VXI0::3::INSTR", VI_NO_LOCK, 0, &a), VI_SUCCESS);
    visa_sim::set_next_object_number(107);
    ASSERT_EQ(viOpen(rm, "VXI0::3::INSTR", VI_NO_LOCK, 0, &b), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, "VXI0::3::INSTR", VI_NO_LOCK, 0, &quiet), VI_SUCCESS);
    ASSERT_EQ(a, 7u);
    ASSERT_EQ(b, 107u);
    listen(a, VI_EVENT_TRIG);
    listen(b, VI_EVENT_TRIG);
    ASSERT_EQ(viInstallHandler(quiet, VI_EVENT_TRIG, record, &rec), VI_SUCCESS);  // not enabled
    visa_sim::raise_trigger("VXI0::3::INSTR", 1);
    const auto events = rec.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].session, 7u);
    EXPECT_EQ(events[1].session, 107u);
    for (ViSession vi : {a, b, quiet}) viClose(vi);
}

ViStatus _VI_FUNCH first(ViSession, ViEventType, ViEvent, ViAddr user) {
    auto* r = static_cast<recorder*>(user);
    std::lock_guard lock(r->m);
    r->order.push_back("first");
    return VI_SUCCESS;
}

ViStatus _VI_FUNCH last_chain(ViSession, ViEventType, ViEvent, ViAddr user) {
    auto* r = static_cast<recorder*>(user);
    std::lock_guard lock(r->m);
    r->order.push_back("last");
    return VI_SUCCESS_NCHAIN;
}

TEST_F(Events, NewestHandlerFirstAndTheChainCanEnd) {
    ViSession vi = open("VXI0::3::INSTR");
    ASSERT_EQ(viInstallHandler(vi, VI_EVENT_TRIG, first, &rec), VI_SUCCESS);
    ASSERT_EQ(viInstallHandler(vi, VI_EVENT_TRIG, record, &rec), VI_SUCCESS);
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_TRIG, VI_HNDLR, VI_NULL), VI_SUCCESS);
    visa_sim::raise_trigger("VXI0::3::INSTR", 0);
    rec.take();
    EXPECT_EQ(rec.order, (std::vector<std::string>{"record", "first"}));
    rec.order.clear();
    ASSERT_EQ(viInstallHandler(vi, VI_EVENT_TRIG, last_chain, &rec), VI_SUCCESS);
    visa_sim::raise_trigger("VXI0::3::INSTR", 0);
    rec.take();
    EXPECT_EQ(rec.order, (std::vector<std::string>{"last"}));
    viClose(vi);
}

TEST_F(Events, HandlerAndEnableRules) {
    ViSession gpib = open("GPIB0::5::INSTR");
    ViSession vxi = open("VXI0::3::INSTR");
    recorder other;
    EXPECT_EQ(viInstallHandler(gpib, VI_EVENT_TRIG, record, &rec), VI_ERROR_INV_EVENT);
    EXPECT_EQ(viInstallHandler(gpib, VI_EVENT_VXI_SIGP, record, &rec), VI_ERROR_INV_EVENT);
    EXPECT_EQ(viInstallHandler(gpib, VI_EVENT_IO_COMPLETION, nullptr, &rec), VI_ERROR_INV_HNDLR_REF);
    EXPECT_EQ(viInstallHandler(rm, VI_EVENT_IO_COMPLETION, record, &rec), VI_ERROR_INV_EVENT);
    EXPECT_EQ(viInstallHandler(4242, VI_EVENT_IO_COMPLETION, record, &rec), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viEnableEvent(vxi, VI_EVENT_TRIG, VI_HNDLR, VI_NULL), VI_ERROR_HNDLR_NINSTALLED);
    ASSERT_EQ(viInstallHandler(vxi, VI_EVENT_TRIG, record, &rec), VI_SUCCESS);
    ASSERT_EQ(viInstallHandler(vxi, VI_EVENT_TRIG, first, &other), VI_SUCCESS);
    EXPECT_EQ(viEnableEvent(vxi, VI_EVENT_TRIG, VI_QUEUE, VI_NULL), VI_ERROR_NSUP_MECH);
    EXPECT_EQ(viEnableEvent(vxi, VI_EVENT_TRIG, 8, VI_NULL), VI_ERROR_INV_MECH);
    EXPECT_EQ(viEnableEvent(vxi, VI_EVENT_TRIG, VI_HNDLR, 1), VI_ERROR_INV_CONTEXT);
    EXPECT_EQ(viEnableEvent(vxi, VI_ALL_ENABLED_EVENTS, VI_HNDLR, VI_NULL), VI_ERROR_INV_EVENT);
    EXPECT_EQ(viEnableEvent(vxi, VI_EVENT_TRIG, VI_HNDLR, VI_NULL), VI_SUCCESS);
    EXPECT_EQ(viEnableEvent(vxi, VI_EVENT_TRIG, VI_HNDLR, VI_NULL), VI_SUCCESS_EVENT_EN);
    EXPECT_EQ(viDisableEvent(vxi, VI_EVENT_VXI_SIGP, VI_HNDLR), VI_SUCCESS_EVENT_DIS);
    EXPECT_EQ(viDisableEvent(vxi, VI_EVENT_TRIG, 0), VI_ERROR_INV_MECH);
    // VI_ANY_HNDLR takes every handler of that user handle, and only those.
    EXPECT_EQ(viUninstallHandler(vxi, VI_EVENT_TRIG, VI_ANY_HNDLR, &rec), VI_SUCCESS);
    EXPECT_EQ(viUninstallHandler(vxi, VI_EVENT_TRIG, record, &rec), VI_ERROR_INV_HNDLR_REF);
    visa_sim::raise_trigger("VXI0::3::INSTR", 0);
    rec.take();
    EXPECT_TRUE(rec.order.empty());
    EXPECT_EQ(other.order, (std::vector<std::string>{"first"}));
    EXPECT_EQ(viUninstallHandler(vxi, VI_EVENT_TRIG, first, &other), VI_SUCCESS);
    EXPECT_EQ(viDisableEvent(vxi, VI_ALL_ENABLED_EVENTS, VI_HNDLR), VI_SUCCESS);
    EXPECT_EQ(viDisableEvent(vxi, VI_ALL_ENABLED_EVENTS, VI_ALL_MECH), VI_SUCCESS_EVENT_DIS);
    viClose(gpib);
    viClose(vxi);
}

TEST_F(Events, DisabledEventsAreNotDelivered) {
    ViSession vi = listen(open("VXI0::3::INSTR"), VI_EVENT_TRIG);
    EXPECT_EQ(viDisableEvent(vi, VI_EVENT_TRIG, VI_HNDLR), VI_SUCCESS);
    visa_sim::raise_trigger("VXI0::3::INSTR", 1);
    EXPECT_TRUE(rec.take().empty());
    EXPECT_EQ(viEnableEvent(vi, VI_EVENT_TRIG, VI_HNDLR, VI_NULL), VI_SUCCESS);
    visa_sim::raise_trigger("VXI0::3::INSTR", 2);
    EXPECT_EQ(rec.take().size(), 1u);
    viClose(vi);
}

struct slow_handler {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
};

ViStatus _VI_FUNCH slow(ViSession, ViEventType, ViEvent, ViAddr user) {
    auto* h = static_cast<slow_handler*>(user);
    h->started = true;
    std::this_thread::sleep_for(50ms);
    h->finished = true;
    return VI_SUCCESS;
}

TEST_F(Events, RemovingAHandlerWaitsForItsCall) {
    for (int removal = 0; removal < 3; ++removal) {
        visa_sim::reset();
        ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
        ViSession vi = open("VXI0::3::INSTR");
        slow_handler h;
        ASSERT_EQ(viInstallHandler(vi, VI_EVENT_TRIG, slow, &h), VI_SUCCESS);
        ASSERT_EQ(viEnableEvent(vi, VI_EVENT_TRIG, VI_HNDLR, VI_NULL), VI_SUCCESS);
        visa_sim::raise_trigger("VXI0::3::INSTR", 0);
        for (int i = 0; i < 5000 && !h.started; ++i) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(h.started);
        ViStatus removed = VI_ERROR_SYSTEM_ERROR;
        switch (removal) {
        case 0: removed = viUninstallHandler(vi, VI_EVENT_TRIG, slow, &h); break;
        case 1: removed = viDisableEvent(vi, VI_EVENT_TRIG, VI_HNDLR); break;
        default: removed = viClose(vi); break;
        }
        EXPECT_EQ(removed, VI_SUCCESS) << "removal " << removal;
        EXPECT_TRUE(h.finished) << "removal " << removal;
        if (removal != 2) viClose(vi);
        viClose(rm);
        rm = 0;
    }
}

ViStatus _VI_FUNCH close_own(ViSession vi, ViEventType, ViEvent, ViAddr user) {
    *static_cast<ViStatus*>(user) = viClose(vi);
    return VI_SUCCESS;
}

TEST_F(Events, AHandlerMayCloseItsSession) {
    ViSession vi = open("VXI0::3::INSTR");
    ViStatus closed = 1;
    ASSERT_EQ(viInstallHandler(vi, VI_EVENT_TRIG, close_own, &closed), VI_SUCCESS);
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_TRIG, VI_HNDLR, VI_NULL), VI_SUCCESS);
    visa_sim::raise_trigger("VXI0::3::INSTR", 0);
    visa_sim::wait_events_delivered();
    EXPECT_EQ(closed, VI_SUCCESS);
    EXPECT_FALSE(visa_sim::session(vi));
}

struct counter {
    std::atomic<long> calls{0};
};

ViStatus _VI_FUNCH count_call(ViSession vi, ViEventType, ViEvent context, ViAddr user) {
    unsigned word = 0;
    viGetAttribute(context, VI_ATTR_RECV_TRIG_ID, &word);
    viGetAttribute(vi, VI_ATTR_TMO_VALUE, &word);
    static_cast<counter*>(user)->calls++;
    return VI_SUCCESS;
}

TEST_F(Events, ManyThreadsAtOnce) {
    ViSession vi = open("VXI0::3::INSTR");
    visa_sim::set_call_log_enabled(false);
    counter c;
    ASSERT_EQ(viInstallHandler(vi, VI_EVENT_TRIG, count_call, &c), VI_SUCCESS);
    ASSERT_EQ(viInstallHandler(vi, VI_EVENT_IO_COMPLETION, count_call, &c), VI_SUCCESS);
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_TRIG, VI_HNDLR, VI_NULL), VI_SUCCESS);
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_IO_COMPLETION, VI_HNDLR, VI_NULL), VI_SUCCESS);
    constexpr int rounds = 100;
    std::vector<std::thread> threads;
    threads.emplace_back([] {
        for (int i = 0; i < rounds; ++i) visa_sim::raise_trigger("VXI0::3::INSTR", 1);
    });
    threads.emplace_back([vi] {
        static const ViByte data[2] = {'o', 'k'};
        for (int i = 0; i < rounds; ++i) {
            ViJobId job = 0;
            viWriteAsync(vi, data, 2, &job);
        }
    });
    threads.emplace_back([this] {
        for (int i = 0; i < rounds; ++i) {
            ViSession other = 0;
            viOpen(rm, "VXI0::3::INSTR", VI_NO_LOCK, 0, &other);
            viSetAttribute(other, VI_ATTR_TMO_VALUE, 5);
            viClose(other);
        }
    });
    for (auto& t : threads) t.join();
    visa_sim::wait_jobs_done();
    visa_sim::wait_events_delivered();
    EXPECT_EQ(c.calls, 2 * rounds);
    EXPECT_EQ(visa_sim::resource("VXI0::3::INSTR")->received.size(), 2u * rounds);
    viClose(vi);
}

}  // namespace
