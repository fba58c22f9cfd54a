// The instrument-event path, which no native reaches, called as a test host
// would call natives: its routines in C++ with the environment of a real JVM
// (-Xcheck:jni), listeners made in Java, and events raised by the simulated
// library and delivered on its event thread. Also run under ThreadSanitizer.
#include "events.h"
#include "process_state.h"
#include "routines.h"

#include "jvm_harness.h"
#include "visa_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using log_lines = std::vector<std::string>;
using values = std::vector<int>;

constexpr const char* vxi_name = "VXI0::1::INSTR";
constexpr const char* gpib_name = "GPIB0::5::INSTR";
constexpr long wait_ms = 5000;

std::string n(long long v) { return std::to_string(v); }

// The call log without the handler's reads of event contexts, which the
// library's event thread makes whenever an event arrives.
log_lines calls_but_event_reads() {
    log_lines calls = visa_sim::call_log();
    std::erase_if(calls, [](const std::string& call) {
        constexpr std::string_view read = "viGetAttribute(";
        return call.starts_with(read) && std::stoull(call.substr(read.size())) >= 0x40000001u;
    });
    return calls;
}

// Recorders (com.brindoval.kelvane.testing.EventRecorder) through the JVM.
class java_objects {
public:
    explicit java_objects(JNIEnv* env) : env_(env) {
        recorder_class_ = env->FindClass("com/brindoval/kelvane/testing/EventRecorder");
        thread_class_ = env->FindClass("java/lang/Thread");
        kelvane::testing::fail_on_exception(env, "test classes");
    }

    jobject recorder(bool refusing = false) {
        return make(recorder_class_, "(Z)V", static_cast<jboolean>(refusing));
    }
    // The values told, once there are n or the wait is over.
    values told(jobject recorder, int n, long ms = wait_ms) {
        const jmethodID method = env_->GetMethodID(recorder_class_, "values", "(IJ)[I");
        auto array = static_cast<jintArray>(env_->CallObjectMethod(recorder, method, n, static_cast<jlong>(ms)));
        if (kelvane::testing::fail_on_exception(env_, "values") || array == nullptr) return {};
        values got(static_cast<std::size_t>(env_->GetArrayLength(array)));
        env_->GetIntArrayRegion(array, 0, static_cast<jsize>(got.size()), got.data());
        env_->DeleteLocalRef(array);
        return got;
    }
    // Told on a library thread that was attached for it and detached again.
    bool told_on_threads_that_left(jobject recorder) {
        const jmethodID method = env_->GetMethodID(recorder_class_, "toldOnThreadsThatLeft", "(J)Z");
        const bool left = env_->CallBooleanMethod(recorder, method, static_cast<jlong>(wait_ms));
        return !kelvane::testing::fail_on_exception(env_, "toldOnThreadsThatLeft") && left;
    }
    bool told_on_this_thread(jobject recorder) {
        const jmethodID current = env_->GetStaticMethodID(thread_class_, "currentThread", "()Ljava/lang/Thread;");
        const jobject me = env_->CallStaticObjectMethod(thread_class_, current);
        if (kelvane::testing::fail_on_exception(env_, "currentThread")) return false;
        const jmethodID method = env_->GetMethodID(recorder_class_, "toldOn", "(Ljava/lang/Thread;)Z");
        const bool on = env_->CallBooleanMethod(recorder, method, me);
        env_->DeleteLocalRef(me);
        return !kelvane::testing::fail_on_exception(env_, "toldOn") && on;
    }

private:
    template <typename... A>
    jobject make(jclass cls, const char* signature, A... args) {
        const jmethodID init = env_->GetMethodID(cls, "<init>", signature);
        const jobject made = env_->NewObject(cls, init, args...);
        kelvane::testing::fail_on_exception(env_, signature);
        return made;
    }

    JNIEnv* env_;
    jclass recorder_class_ = nullptr;
    jclass thread_class_ = nullptr;
};

struct session {
    jint vi = 0;
    jint rm = 0;
    std::string v() const { return n(vi); }
};

class Events : public kelvane::testing::jni_test {
protected:
    void SetUp() override {
        jni_test::SetUp();
        visa_sim::reset();
        java = std::make_unique<java_objects>(env);
        held_before = visa::event_sessions_held();
    }
    void TearDown() override {
        visa_sim::hold_async(false);
        visa_sim::wait_jobs_done();
        visa_sim::wait_events_delivered();
        for (jobject ref : global_refs) env->DeleteGlobalRef(ref);
        java.reset();
        jni_test::TearDown();
    }

    // The resource and its session pair through create_with_events; the log starts empty.
    session create(jobject listener, const char* name, bool add = true) {
        if (add) visa_sim::add_resource({.name = name});
        session s;
        const jintArray handles = visa::create_with_events(env, nullptr, listener, env->NewStringUTF(name));
        EXPECT_NE(handles, nullptr) << name;
        if (handles != nullptr) {
            env->GetIntArrayRegion(handles, 0, 1, &s.vi);
            env->GetIntArrayRegion(handles, 1, 1, &s.rm);
        }
        visa_sim::clear_call_log();
        return s;
    }
    jint close(const session& s) { return visa::close_with_events(env, nullptr, s.vi, s.rm); }
    jint trigger_action(const session& s, jint on, jint action = 204) {
        return visa::enable_trigger_action(env, nullptr, nullptr, s.vi, action, on);
    }
    std::string async_data(const session& s, jint count) {
        const jbyteArray data = visa::visa_get_async_read_data(env, nullptr, s.vi, count);
        if (data == nullptr) return "<null>";
        std::string bytes(static_cast<std::size_t>(env->GetArrayLength(data)), '\0');
        env->GetByteArrayRegion(data, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
        return bytes;
    }
    // A global reference that the test gives back at its end.
    jobject kept(jobject ref) {
        jobject global = env->NewGlobalRef(ref);
        global_refs.push_back(global);
        return global;
    }
    // A listener that only the adaptor holds once the call is made, with a
    // weak reference to it.
    jobject weakly_held(const std::function<void(jobject)>& hand_over) {
        EXPECT_EQ(env->PushLocalFrame(16), 0);
        const jobject listener = java->recorder();
        const jobject weak = kept(kelvane::testing::weak_reference(env, listener));
        hand_over(listener);
        env->PopLocalFrame(nullptr);
        return weak;
    }
    std::size_t held() const { return visa::event_sessions_held() - held_before; }
    bool cleared(jobject weak, int collections) { return kelvane::testing::collected_within(env, weak, collections); }

    std::unique_ptr<java_objects> java;
    std::vector<jobject> global_refs;
    std::size_t held_before = 0;
};

// ---- installing and removing ----

TEST_F(Events, CreateInstallsTheHandlerForCompletionsAndSignalsAndCloseRemovesIt) {
    visa_sim::add_resource({.name = vxi_name});
    visa_sim::clear_call_log();
    const jintArray handles = visa::create_with_events(env, nullptr, java->recorder(), env->NewStringUTF(vxi_name));
    ASSERT_NE(handles, nullptr);
    EXPECT_NE(visa::java_vm.load(), nullptr);
    jint pair[2];
    env->GetIntArrayRegion(handles, 0, 2, pair);
    const std::string v = n(pair[0]);
    EXPECT_EQ(visa_sim::call_log(),
              (log_lines{"viOpenDefaultRM(&)", "viOpen(" + n(pair[1]) + ",\"VXI0::1::INSTR\",0,0,&)",
                         "viInstallHandler(" + v + ",0x3FFF2009,&,&)", "viInstallHandler(" + v + ",0x3FFF2020,&,&)",
                         "viEnableEvent(" + v + ",0x3FFF2009,2,0)", "viEnableEvent(" + v + ",0x3FFF2020,2,0)"}));
    EXPECT_EQ(held(), 1u);
    visa_sim::clear_call_log();
    EXPECT_EQ(visa::close_with_events(env, nullptr, pair[0], pair[1]), 1);
    EXPECT_EQ(visa_sim::call_log(),
              (log_lines{"viDisableEvent(" + v + ",0x3FFF7FFF,2)", "viUninstallHandler(" + v + ",0x3FFF2009,&,&)",
                         "viUninstallHandler(" + v + ",0x3FFF2020,&,&)", "viClose(" + v + ")",
                         "viClose(" + n(pair[1]) + ")"}));
    EXPECT_EQ(visa_sim::open_sessions(), 0);
    EXPECT_EQ(held(), 0u);
}

TEST_F(Events, CloseRemovesExactlyWhatWasInstalled) {
    struct row {
        const char* what;
        const char* name;
        std::vector<jint> trigger_actions;  // enable_trigger_action's on, in order
        std::vector<std::string> removed;   // event types of viUninstallHandler at close
    };
    const row rows[] = {
        {"VXI", vxi_name, {}, {"0x3FFF2009", "0x3FFF2020"}},
        {"VXI with triggers", vxi_name, {1}, {"0x3FFF2009", "0x3FFF2020", "0xBFFF200A"}},
        {"VXI with triggers on and off again", vxi_name, {1, 0}, {"0x3FFF2009", "0x3FFF2020"}},
        // GPIB has neither VXI signals nor triggers: their installs fail.
        {"GPIB", gpib_name, {1}, {"0x3FFF2009"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        visa_sim::reset();
        const session s = create(java->recorder(), r.name);
        for (jint on : r.trigger_actions) trigger_action(s, on);
        visa_sim::clear_call_log();
        EXPECT_EQ(close(s), 1);
        log_lines expected{"viDisableEvent(" + s.v() + ",0x3FFF7FFF,2)"};
        for (const std::string& type : r.removed) expected.push_back("viUninstallHandler(" + s.v() + "," + type + ",&,&)");
        expected.push_back("viClose(" + s.v() + ")");
        expected.push_back("viClose(" + n(s.rm) + ")");
        EXPECT_EQ(visa_sim::call_log(), expected);
        EXPECT_EQ(held(), 0u);
    }
}

TEST_F(Events, CreateThatCannotOpenOrHasNoListener) {
    // No such resource: Create's result and status, and nothing installed.
    EXPECT_EQ(visa::create_with_events(env, nullptr, java->recorder(), env->NewStringUTF(vxi_name)), nullptr);
    EXPECT_EQ(visa::last_status.load(), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(visa_sim::call_log(), (log_lines{"viOpenDefaultRM(&)", "viOpen(1,\"VXI0::1::INSTR\",0,0,&)", "viClose(1)"}));
    visa_sim::clear_call_log();
    EXPECT_EQ(visa::create_with_events(env, nullptr, java->recorder(), nullptr), nullptr);
    EXPECT_TRUE(visa_sim::call_log().empty());
    // Without a listener nobody could be told: the sessions alone.
    const session s = create(nullptr, vxi_name);
    ASSERT_NE(s.vi, 0);
    EXPECT_EQ(trigger_action(s, 1), VI_ERROR_INV_HNDLR_REF);
    EXPECT_EQ(trigger_action(s, 0), VI_ERROR_INV_HNDLR_REF);
    EXPECT_TRUE(visa_sim::call_log().empty());
    EXPECT_EQ(close(s), 1);
    EXPECT_EQ(visa_sim::call_log(),
              (log_lines{"viDisableEvent(" + s.v() + ",0x3FFF7FFF,2)", "viClose(" + s.v() + ")", "viClose(" + n(s.rm) + ")"}));
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(visa_sim::open_sessions(), 0);
}

// ---- the listener codes ----

TEST_F(Events, EachEventIsToldAsCodeAndValueOnTheLibrarysThread) {
    struct row {
        const char* what;
        std::function<void(const session&)> raise;
        values told;
    };
    const row rows[] = {
        {"a read ended on the termination character",
         [](const session& s) { visa_sim::raise_io_completion(s.vi, VI_SUCCESS_TERM_CHAR, 12); }, {0, 12}},
        {"a transfer that succeeded", [](const session& s) { visa_sim::raise_io_completion(s.vi, VI_SUCCESS, 5); },
         {0, 5}},
        {"a read ended by its count",
         [](const session& s) { visa_sim::raise_io_completion(s.vi, VI_SUCCESS_MAX_CNT, 7); }, {1, 7}},
        {"a transfer that failed", [](const session& s) { visa_sim::raise_io_completion(s.vi, VI_ERROR_TMO, 3); },
         {1, 3}},
        {"a VXI signal", [](const session&) { visa_sim::raise_vxi_signal(vxi_name, 0x1234); }, {3, 0}},
        {"trigger 0", [](const session&) { visa_sim::raise_trigger(vxi_name, VI_TRIG_TTL0); }, {10, 0}},
        {"trigger 7", [](const session&) { visa_sim::raise_trigger(vxi_name, VI_TRIG_TTL7); }, {17, 0}},
        {"the software trigger", [](const session&) { visa_sim::raise_trigger(vxi_name, VI_TRIG_SW); }, {9, 0}},
        {"a trigger id the library writes as 32 bits",
         [](const session&) {
             visa_sim::widen_next(VI_ATTR_RECV_TRIG_ID, 4);
             visa_sim::raise_trigger(vxi_name, VI_TRIG_SW);
         },
         {9, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        visa_sim::reset();
        const jobject recorder = java->recorder();
        const session s = create(recorder, vxi_name);
        ASSERT_EQ(trigger_action(s, 1), 1);
        r.raise(s);
        EXPECT_EQ(java->told(recorder, 2), r.told);
        EXPECT_TRUE(java->told_on_threads_that_left(recorder));
        visa_sim::wait_events_delivered();
        EXPECT_EQ(java->told(recorder, 3, 0), r.told);
        EXPECT_EQ(close(s), 1);
    }
}

TEST_F(Events, TheHandlerOnAThreadThatIsAttachedAlready) {
    // A registration saves the machine the handler attaches to.
    EXPECT_EQ(close(create(java->recorder(), vxi_name)), 1);
    const jobject recorder = kept(java->recorder());
    // The test's own thread: told here, and still attached afterwards.
    EXPECT_EQ(visa::visa_event_handler(1, VI_EVENT_VXI_SIGP, 0, recorder), VI_SUCCESS);
    EXPECT_EQ(java->told(recorder, 2), (values{3, 0}));
    EXPECT_TRUE(java->told_on_this_thread(recorder));
    JNIEnv* still = nullptr;
    EXPECT_EQ(visa::java_vm.load()->GetEnv(reinterpret_cast<void**>(&still), JNI_VERSION_1_6), JNI_OK);
    // A completion whose attributes cannot be read (no event context) is no success.
    EXPECT_EQ(visa::visa_event_handler(1, VI_EVENT_IO_COMPLETION, 0, recorder), VI_SUCCESS);
    EXPECT_EQ(java->told(recorder, 4), (values{3, 0, 1, 0}));
    // Events of other types, or no listener: nothing.
    EXPECT_EQ(visa::visa_event_handler(1, VI_EVENT_SERVICE_REQ, 0, recorder), VI_SUCCESS);
    EXPECT_EQ(visa::visa_event_handler(1, VI_EVENT_VXI_SIGP, 0, nullptr), VI_SUCCESS);
    EXPECT_EQ(java->told(recorder, 5, 0).size(), 4u);
}

TEST_F(Events, ListenersThatThrowOrLackTheMethod) {
    const jobject thrower = java->recorder(true);
    const session s = create(thrower, vxi_name);
    // A refusing listener hears both calls, and nothing is left pending.
    const jobject refusing = kept(java->recorder(true));
    EXPECT_EQ(visa::visa_event_handler(1, VI_EVENT_VXI_SIGP, 0, refusing), VI_SUCCESS);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(java->told(refusing, 2), (values{3, 0}));
    // An object without queueAction is told nothing.
    const jclass object_class = env->FindClass("java/lang/Object");
    const jobject plain = kept(env->AllocObject(object_class));
    EXPECT_EQ(visa::visa_event_handler(1, VI_EVENT_VXI_SIGP, 0, plain), VI_SUCCESS);
    EXPECT_FALSE(env->ExceptionCheck());
    // And on the library's thread: both calls of each event arrive.
    visa_sim::raise_vxi_signal(vxi_name, 1);
    visa_sim::raise_io_completion(static_cast<ViSession>(s.vi), VI_SUCCESS, 4);
    EXPECT_EQ(java->told(thrower, 4), (values{3, 0, 0, 4}));
    EXPECT_TRUE(java->told_on_threads_that_left(thrower));
    EXPECT_EQ(close(s), 1);
}

// ---- triggers ----

TEST_F(Events, TriggerActionsInstallAndRemoveTheTriggerHandler) {
    const jobject recorder = java->recorder();
    const session s = create(recorder, vxi_name);
    const std::string v = s.v();
    // Another action, or another on: 1 and no call.
    EXPECT_EQ(trigger_action(s, 1, 203), 1);
    EXPECT_EQ(trigger_action(s, 2), 1);
    EXPECT_EQ(trigger_action(s, -1), 1);
    EXPECT_TRUE(visa_sim::call_log().empty());

    EXPECT_EQ(trigger_action(s, 1), 1);
    EXPECT_EQ(visa_sim::call_log(),
              (log_lines{"viInstallHandler(" + v + ",0xBFFF200A,&,&)", "viEnableEvent(" + v + ",0xBFFF200A,2,0)"}));
    visa_sim::raise_trigger(vxi_name, 2);
    EXPECT_EQ(java->told(recorder, 2), (values{12, 0}));
    visa_sim::clear_call_log();
    EXPECT_EQ(trigger_action(s, 0), 1);
    EXPECT_EQ(visa_sim::call_log(),
              (log_lines{"viDisableEvent(" + v + ",0xBFFF200A,2)", "viUninstallHandler(" + v + ",0xBFFF200A,0,&)"}));
    visa_sim::raise_trigger(vxi_name, 3);
    visa_sim::wait_events_delivered();
    EXPECT_EQ(java->told(recorder, 3, 0), (values{12, 0}));

    // Failures are recorded and answered.
    visa_sim::clear_call_log();
    EXPECT_EQ(trigger_action(s, 0), VI_ERROR_INV_HNDLR_REF);  // nothing left to remove
    EXPECT_EQ(visa::last_status.load(), VI_ERROR_INV_HNDLR_REF);
    visa_sim::fail_next("viDisableEvent", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(trigger_action(s, 0), VI_ERROR_SYSTEM_ERROR);
    visa_sim::fail_next("viEnableEvent", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(trigger_action(s, 1), VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(visa::last_status.load(), VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(close(s), 1);

    // A GPIB session has no triggers; a session of no registration no listener.
    const jobject other = java->recorder();
    const session g = create(other, gpib_name);
    EXPECT_EQ(trigger_action(g, 1), VI_ERROR_INV_EVENT);
    EXPECT_EQ(visa::last_status.load(), VI_ERROR_INV_EVENT);
    visa_sim::clear_call_log();
    EXPECT_EQ(visa::enable_trigger_action(env, nullptr, nullptr, g.vi + 1000, 204, 1), VI_ERROR_INV_HNDLR_REF);
    EXPECT_TRUE(visa_sim::call_log().empty());
    EXPECT_EQ(close(g), 1);
    EXPECT_EQ(held(), 0u);
}

// ---- asynchronous reads ----

TEST_F(Events, AReadIsToldAndItsBytesAreInTheSessionsBuffer) {
    const jobject recorder = java->recorder();
    const session s = create(recorder, gpib_name);
    visa_sim::queue_output(gpib_name, "ABCDEFGHIJKL");
    const jint job = visa::visa_read_async(env, nullptr, s.vi, 100);
    EXPECT_GT(job, 0);
    EXPECT_EQ(calls_but_event_reads(), log_lines{"viReadAsync(" + s.v() + ",&,100,&)"});
    EXPECT_EQ(java->told(recorder, 2), (values{0, 12}));
    EXPECT_TRUE(java->told_on_threads_that_left(recorder));
    EXPECT_EQ(async_data(s, 12), "ABCDEFGHIJKL");
    EXPECT_EQ(async_data(s, 14), std::string("ABCDEFGHIJKL\0\0", 14));
    // Beyond the buffer's 101 bytes: zeros.
    const std::string all = async_data(s, 5000);
    EXPECT_EQ(all.size(), 5000u);
    EXPECT_EQ(all.substr(0, 12), "ABCDEFGHIJKL");
    EXPECT_EQ(all.find_first_not_of('\0', 12), std::string::npos);
    EXPECT_EQ(async_data(s, 0), "");
    EXPECT_EQ(async_data(s, -1), "<null>");
    // Another session has no buffer: zeros.
    EXPECT_EQ(async_data(session{s.vi + 1000, 0}, 3), std::string(3, '\0'));
    EXPECT_EQ(close(s), 1);
    EXPECT_EQ(held(), 0u);
}

TEST_F(Events, AReadWithANegativeCountOrThatCannotStart) {
    const jobject recorder = java->recorder();
    const session s = create(recorder, gpib_name);
    EXPECT_EQ(visa::visa_read_async(env, nullptr, s.vi, -1), VI_ERROR_USER_BUF);
    EXPECT_TRUE(visa_sim::call_log().empty());
    visa_sim::fail_next("viReadAsync", VI_ERROR_QUEUE_OVERFLOW);
    EXPECT_EQ(visa::visa_read_async(env, nullptr, s.vi, 8), VI_ERROR_QUEUE_OVERFLOW);
    EXPECT_EQ(visa::last_status.load(), VI_ERROR_QUEUE_OVERFLOW);
    EXPECT_EQ(close(s), 1);
}

TEST_F(Events, AJobIdOf0IsTerminatedAtOnce) {
    const jobject recorder = java->recorder();
    const session s = create(recorder, gpib_name);
    visa_sim::hold_async(true);
    visa_sim::set_next_job_id(0);
    EXPECT_EQ(visa::visa_read_async(env, nullptr, s.vi, 16), 0);
    EXPECT_EQ(calls_but_event_reads(),
              (log_lines{"viReadAsync(" + s.v() + ",&,16,&)", "viTerminate(" + s.v() + ",0,0)"}));
    EXPECT_EQ(visa_sim::pending_jobs(), 0);
    // The aborted read is told like any other.
    EXPECT_EQ(java->told(recorder, 2), (values{1, 0}));
    EXPECT_EQ(close(s), 1);
}

TEST_F(Events, AnOutgrownBufferStaysForTheReadFillingIt) {
    const jobject recorder = java->recorder();
    const session s = create(recorder, gpib_name);
    visa_sim::queue_output(gpib_name, "0123456789");
    visa_sim::hold_async(true);
    // The first read's buffer of 5 bytes is outgrown while the read waits.
    ASSERT_GT(visa::visa_read_async(env, nullptr, s.vi, 4), 0);
    ASSERT_GT(visa::visa_read_async(env, nullptr, s.vi, 100), 0);
    visa_sim::hold_async(false);
    EXPECT_EQ(java->told(recorder, 4), (values{1, 4, 0, 6}));
    EXPECT_EQ(async_data(s, 6), "456789");
    EXPECT_EQ(close(s), 1);
}

TEST_F(Events, CloseEndsAReadInProgressBeforeItsBufferGoes) {
    const jobject recorder = java->recorder();
    const session s = create(recorder, gpib_name);
    visa_sim::hold_async(true);
    ASSERT_GT(visa::visa_read_async(env, nullptr, s.vi, 64), 0);
    EXPECT_EQ(close(s), 1);
    EXPECT_EQ(visa_sim::pending_jobs(), 0);
    EXPECT_EQ(held(), 0u);
    visa_sim::hold_async(false);
    visa_sim::wait_events_delivered();
    EXPECT_TRUE(java->told(recorder, 1, 0).empty());
}

// ---- listener references ----

TEST_F(Events, TheListenerStaysUntilItsSessionIsClosed) {
    visa_sim::add_resource({.name = vxi_name});
    session s;
    const jobject weak = weakly_held([&](jobject listener) {
        const jintArray handles = visa::create_with_events(env, nullptr, listener, env->NewStringUTF(vxi_name));
        ASSERT_NE(handles, nullptr);
        env->GetIntArrayRegion(handles, 0, 1, &s.vi);
        env->GetIntArrayRegion(handles, 1, 1, &s.rm);
    });
    EXPECT_FALSE(cleared(weak, 5));
    visa_sim::raise_vxi_signal(vxi_name, 1);
    visa_sim::wait_events_delivered();
    EXPECT_FALSE(cleared(weak, 5));
    EXPECT_EQ(close(s), 1);
    EXPECT_TRUE(cleared(weak, 100));
}

TEST_F(Events, Sessions7And107KeepTheirOwnListeners) {
    visa_sim::add_resource({.name = "VXI0::1::INSTR"});
    visa_sim::add_resource({.name = "VXI0::2::INSTR"});
    const auto open_numbered = [&](ViObject rm_number, const char* name) {
        session s;
        const jobject weak = weakly_held([&](jobject listener) {
            visa_sim::set_next_object_number(rm_number);
            const jintArray handles = visa::create_with_events(env, nullptr, listener, env->NewStringUTF(name));
            ASSERT_NE(handles, nullptr);
            env->GetIntArrayRegion(handles, 0, 1, &s.vi);
            env->GetIntArrayRegion(handles, 1, 1, &s.rm);
            EXPECT_EQ(trigger_action(s, 1), 1);
        });
        return std::pair{s, weak};
    };
    const auto [s7, weak7] = open_numbered(6, "VXI0::1::INSTR");
    const auto [s107, weak107] = open_numbered(106, "VXI0::2::INSTR");
    ASSERT_EQ(s7.vi, 7);
    ASSERT_EQ(s107.vi, 107);
    // Each listener is told its own session's events: a recorder made here
    // would be a strong reference, so the weak ones are read back instead.
    const auto told = [&](jobject weak, int count) {
        const jclass weak_class = env->GetObjectClass(weak);
        const jobject listener = env->CallObjectMethod(weak, env->GetMethodID(weak_class, "get", "()Ljava/lang/Object;"));
        if (kelvane::testing::fail_on_exception(env, "WeakReference.get")) return values{};
        values got = listener != nullptr ? java->told(listener, count) : values{};
        env->DeleteLocalRef(listener);
        env->DeleteLocalRef(weak_class);
        return got;
    };
    visa_sim::raise_trigger("VXI0::1::INSTR", 1);
    visa_sim::raise_trigger("VXI0::2::INSTR", 2);
    EXPECT_EQ(told(weak7, 2), (values{11, 0}));
    EXPECT_EQ(told(weak107, 2), (values{12, 0}));
    // Closing 107 lets its listener go and leaves 7's in place.
    EXPECT_EQ(close(s107), 1);
    EXPECT_TRUE(cleared(weak107, 100));
    EXPECT_FALSE(cleared(weak7, 5));
    visa_sim::raise_vxi_signal("VXI0::1::INSTR", 1);
    EXPECT_EQ(told(weak7, 4), (values{11, 0, 3, 0}));
    EXPECT_EQ(close(s7), 1);
    EXPECT_TRUE(cleared(weak7, 100));
    EXPECT_EQ(held(), 0u);
}

TEST_F(Events, ACloseThatFailsKeepsWhatTheLibraryMayStillUse) {
    const session s = create(java->recorder(), gpib_name);
    visa_sim::hold_async(true);
    ASSERT_GT(visa::visa_read_async(env, nullptr, s.vi, 8), 0);
    // The handler's removal fails and the session stays open: everything stays.
    visa_sim::fail_next("viUninstallHandler", VI_ERROR_SYSTEM_ERROR);
    visa_sim::fail_next("viClose", VI_ERROR_SYSTEM_ERROR);
    visa_sim::fail_next("viClose", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(close(s), VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(held(), 1u);
    EXPECT_EQ(visa_sim::pending_jobs(), 1);
    // Closed at last, it all goes.
    EXPECT_EQ(close(s), 1);
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(visa_sim::pending_jobs(), 0);
}

TEST_F(Events, ARegistrationOfASessionNumberAgainReplacesWhatTheClosedOneLeft) {
    visa_sim::add_resource({.name = gpib_name});
    session first;
    const jobject weak = weakly_held([&](jobject listener) {
        visa_sim::set_next_object_number(20);
        const jintArray handles = visa::create_with_events(env, nullptr, listener, env->NewStringUTF(gpib_name));
        ASSERT_NE(handles, nullptr);
        env->GetIntArrayRegion(handles, 0, 1, &first.vi);
        env->GetIntArrayRegion(handles, 1, 1, &first.rm);
    });
    ASSERT_EQ(first.vi, 21);
    // The session is closed with its resource manager, though neither the
    // handler's removal nor the session's own close succeeded as far as the
    // adaptor can tell: what the registration holds stays.
    visa_sim::fail_next("viUninstallHandler", VI_ERROR_SYSTEM_ERROR);
    visa_sim::fail_next("viClose", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(close(first), VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(visa_sim::open_sessions(), 0);
    EXPECT_EQ(held(), 1u);
    EXPECT_FALSE(cleared(weak, 5));
    // The library gives 21 again; the new registration replaces the old one.
    visa_sim::set_next_object_number(20);
    const jobject recorder = java->recorder();
    const session again = create(recorder, gpib_name, false);
    ASSERT_EQ(again.vi, 21);
    EXPECT_EQ(held(), 1u);
    EXPECT_TRUE(cleared(weak, 100));
    visa_sim::raise_io_completion(21, VI_SUCCESS, 2);
    EXPECT_EQ(java->told(recorder, 2), (values{0, 2}));
    EXPECT_EQ(close(again), 1);
    EXPECT_EQ(held(), 0u);
}

TEST_F(Events, SessionsOnManyThreadsEachHearTheirOwnEvents) {
    constexpr int threads = 4;
    constexpr int rounds = 8;
    for (int t = 0; t < threads; ++t) visa_sim::add_resource({.name = "VXI0::" + n(t + 1) + "::INSTR"});
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([t] {
            JNIEnv* env = kelvane::testing::jni_env();
            ASSERT_NE(env, nullptr);
            java_objects java(env);
            const std::string name = "VXI0::" + n(t + 1) + "::INSTR";
            for (int round = 0; round < rounds; ++round) {
                ASSERT_EQ(env->PushLocalFrame(32), 0);
                const jobject recorder = java.recorder();
                const jintArray handles = visa::create_with_events(env, nullptr, recorder, env->NewStringUTF(name.c_str()));
                ASSERT_NE(handles, nullptr);
                session s;
                env->GetIntArrayRegion(handles, 0, 1, &s.vi);
                env->GetIntArrayRegion(handles, 1, 1, &s.rm);
                EXPECT_EQ(visa::enable_trigger_action(env, nullptr, nullptr, s.vi, 204, 1), 1);
                visa_sim::raise_vxi_signal(name, 1);
                visa_sim::raise_trigger(name, static_cast<ViInt16>(t));
                visa_sim::queue_output(name, "abc" + n(t));
                EXPECT_GT(visa::visa_read_async(env, nullptr, s.vi, 4), 0);
                EXPECT_EQ(java.told(recorder, 6), (values{3, 0, 10 + t, 0, 0, 4}));
                const jbyteArray data = visa::visa_get_async_read_data(env, nullptr, s.vi, 4);
                ASSERT_NE(data, nullptr);
                std::string bytes(4, '\0');
                env->GetByteArrayRegion(data, 0, 4, reinterpret_cast<jbyte*>(bytes.data()));
                EXPECT_EQ(bytes, "abc" + n(t));
                EXPECT_EQ(visa::close_with_events(env, nullptr, s.vi, s.rm), 1);
                env->PopLocalFrame(nullptr);
            }
            kelvane::testing::detach_current_thread();
        });
    }
    for (std::thread& thread : pool) thread.join();
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(visa_sim::open_sessions(), 0);
}

// ---- without a machine saved ----

TEST(EventsWithoutJavaVm, TheHandlerReportsNothing) {
    ASSERT_EQ(visa::java_vm.load(), nullptr) << "run this suite in a process of its own";
    JNIEnv* env = kelvane::testing::jni_env();
    const jclass recorder_class = env->FindClass("com/brindoval/kelvane/testing/EventRecorder");
    ASSERT_NE(recorder_class, nullptr);
    const jobject recorder = env->NewGlobalRef(
        env->NewObject(recorder_class, env->GetMethodID(recorder_class, "<init>", "(Z)V"), JNI_FALSE));
    ViStatus status = VI_ERROR_SYSTEM_ERROR;
    std::thread library_thread([&] { status = visa::visa_event_handler(1, VI_EVENT_VXI_SIGP, 0, recorder); });
    library_thread.join();
    EXPECT_EQ(status, VI_SUCCESS);
    java_objects java(env);
    EXPECT_TRUE(java.told(recorder, 1, 0).empty());
    env->DeleteGlobalRef(recorder);
    kelvane::testing::expect_no_jni_warnings();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kelvane::testing::start_jvm({KELVANE_TEST_CLASS_PATH, ""});
    return RUN_ALL_TESTS();
}
