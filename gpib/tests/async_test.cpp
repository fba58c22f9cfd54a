// The asynchronous natives: drammock's transfers with their completion
// reports from the bus's own threads, and quilfen's unsupported forms.
#include "natives_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace gpib_testing;
using namespace std::chrono_literals;
using values = std::vector<int>;

constexpr long wait_ms = 5000;

// Listeners, their logs and weak references, made through the JVM.
class java_objects {
public:
    explicit java_objects(JNIEnv* env) : env_(env) {
        log_class_ = env->FindClass("com/brindoval/kelvane/testing/ActionLog");
        listener_class_ = env->FindClass("com/brindoval/kelvane/testing/RecordingListener");
        weak_class_ = env->FindClass("java/lang/ref/WeakReference");
        system_class_ = env->FindClass("java/lang/System");
        thread_class_ = env->FindClass("java/lang/Thread");
        kelvane::testing::fail_on_exception(env, "test classes");
    }

    jobject log() { return make(log_class_, "()V"); }
    jobject listener(jobject log, bool throwing = false) {
        return make(listener_class_, "(Lcom/brindoval/kelvane/testing/ActionLog;Z)V", log,
                    static_cast<jboolean>(throwing));
    }
    // The values the log was told, once there are n or the wait is over.
    values await(jobject log, int n, long ms = wait_ms) {
        const jmethodID await = env_->GetMethodID(log_class_, "await", "(IJ)[I");
        auto array = static_cast<jintArray>(env_->CallObjectMethod(log, await, n, static_cast<jlong>(ms)));
        if (kelvane::testing::fail_on_exception(env_, "await") || array == nullptr) return {};
        values told(static_cast<size_t>(env_->GetArrayLength(array)));
        env_->GetIntArrayRegion(array, 0, static_cast<jsize>(told.size()), told.data());
        env_->DeleteLocalRef(array);
        return told;
    }
    bool told_only_on_this_thread(jobject log) {
        const jmethodID current = env_->GetStaticMethodID(thread_class_, "currentThread", "()Ljava/lang/Thread;");
        jobject me = env_->CallStaticObjectMethod(thread_class_, current);
        if (kelvane::testing::fail_on_exception(env_, "currentThread")) return false;
        const jmethodID method = env_->GetMethodID(log_class_, "toldOnlyOn", "(Ljava/lang/Thread;)Z");
        const bool only = env_->CallBooleanMethod(log, method, me);
        env_->DeleteLocalRef(me);
        return only && !kelvane::testing::fail_on_exception(env_, "toldOnlyOn");
    }
    bool told_on_ended_threads(jobject log) {
        const jmethodID method = env_->GetMethodID(log_class_, "toldOnEndedThreads", "(J)Z");
        const bool ended = env_->CallBooleanMethod(log, method, static_cast<jlong>(wait_ms));
        return ended && !kelvane::testing::fail_on_exception(env_, "toldOnEndedThreads");
    }

    jobject weak(jobject target) { return make(weak_class_, "(Ljava/lang/Object;)V", target); }
    // Whether the weak reference is cleared within `collections` full collections.
    bool cleared(jobject weak, int collections) {
        const jmethodID gc = env_->GetStaticMethodID(system_class_, "gc", "()V");
        const jmethodID get = env_->GetMethodID(weak_class_, "get", "()Ljava/lang/Object;");
        for (int i = 0; i < collections; ++i) {
            env_->CallStaticVoidMethod(system_class_, gc);
            if (kelvane::testing::fail_on_exception(env_, "System.gc")) return false;
            jobject target = env_->CallObjectMethod(weak, get);
            if (kelvane::testing::fail_on_exception(env_, "WeakReference.get")) return false;
            if (target == nullptr) return true;
            env_->DeleteLocalRef(target);
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

private:
    template <typename... A>
    jobject make(jclass cls, const char* signature, A... args) {
        const jmethodID init = env_->GetMethodID(cls, "<init>", signature);
        jobject made = env_->NewObject(cls, init, args...);
        kelvane::testing::fail_on_exception(env_, signature);
        return made;
    }

    JNIEnv* env_;
    jclass log_class_ = nullptr;
    jclass listener_class_ = nullptr;
    jclass weak_class_ = nullptr;
    jclass system_class_ = nullptr;
    jclass thread_class_ = nullptr;
};

class async_test : public adaptor_test {
protected:
    void SetUp() override {
        adaptor_test::SetUp();
        java = std::make_unique<java_objects>(env);
    }
    void TearDown() override {
        gpib_sim::release_transfers();
        EXPECT_TRUE(gpib_sim::wait_until_idle(std::chrono::milliseconds(wait_ms)));
        for (jobject ref : weak_refs) env->DeleteGlobalRef(ref);
        java.reset();
        adaptor_test::TearDown();
    }
    // A weak reference to target that outlives local frames.
    jobject weakly(jobject target) {
        jobject weak = env->NewGlobalRef(java->weak(target));
        weak_refs.push_back(weak);
        return weak;
    }
    jbyteArray bytes(const std::string& data) {
        jbyteArray array = env->NewByteArray(static_cast<jsize>(data.size()));
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(data.size()), reinterpret_cast<const jbyte*>(data.data()));
        return array;
    }
    std::string read_data(int ud, int count) {
        const jbyteArray array = gpib->GetAsyncReadData(ud, count);
        if (array == nullptr) return "<null>";
        std::string data(static_cast<size_t>(env->GetArrayLength(array)), '\0');
        env->GetByteArrayRegion(array, 0, static_cast<jsize>(data.size()), reinterpret_cast<jbyte*>(data.data()));
        return data;
    }
    bool idle() { return gpib_sim::wait_until_idle(std::chrono::milliseconds(wait_ms)); }

    // Starts a transfer in a local frame of its own and answers a weak
    // reference to its listener, so that only the adaptor holds the listener.
    jobject start_weakly(jobject log, const std::function<jint(jobject)>& start, jint expected) {
        EXPECT_EQ(env->PushLocalFrame(16), 0);
        jobject listener = java->listener(log);
        jobject weak = weakly(listener);
        EXPECT_EQ(start(listener), expected);
        env->PopLocalFrame(nullptr);
        return weak;
    }

    std::unique_ptr<java_objects> java;
    std::vector<jobject> weak_refs;
};

// ---- drammock ----

class Async : public async_test {};
INSTANTIATE_TEST_SUITE_P(Builds, Async, ::testing::Values(gpib_testing::drammock), gpib_testing::case_name);

struct completion_case {
    const char* name;
    gpib_sim::instrument_setup setup;
    std::string output;  // what the instrument has ready, with EOI as the setup says
    int count;
    values reported;
};

const completion_case completion_cases[] = {
    {"ReadEndedByEoi", {.pad = pad}, "ABCDEFGHIJKL", 100, {0, 12}},
    {"ReadEndedByTheCount", {.pad = pad, .reply_eoi = false}, "0123456789", 4, {1, 4}},
    {"ReadOfNothing", {.pad = pad}, "", 0, {1, 0}},
};

class AsyncCompletions : public async_test {};
INSTANTIATE_TEST_SUITE_P(Builds, AsyncCompletions, ::testing::Values(gpib_testing::drammock),
                         gpib_testing::case_name);

TEST_P(AsyncCompletions, ReportedAsCodeAndCountOnADriverThread) {
    for (const completion_case& c : completion_cases) {
        SCOPED_TRACE(c.name);
        const int ud = open_device(c.setup);
        if (!c.output.empty()) gpib_sim::queue_output(0, c.setup.pad, c.output, c.setup.reply_eoi);
        jobject log = java->log();
        EXPECT_EQ(gpib->ReadBinaryByteAsync(java->listener(log), ud, c.count), 1);
        EXPECT_EQ(java->await(log, 2), c.reported);
        ASSERT_TRUE(idle());
        // A thread of the bus, attached for the report and detached again.
        EXPECT_TRUE(java->told_on_ended_threads(log));
        EXPECT_EQ(gpib_sim::descriptor(ud)->notify_mask, 0);  // not armed again
        EXPECT_EQ(gpib->Close(ud), 1);
    }
}

TEST_P(Async, ReadStartsThenArmsTheNotificationAndLeavesTheBytesInTheBuffer) {
    const int ud = open_device();
    gpib_sim::queue_output(0, pad, "ABCDEFGHIJKL", true);
    jobject log = java->log();
    EXPECT_EQ(gpib->ReadBinaryByteAsync(java->listener(log), ud, 100), 1);
    EXPECT_EQ(java->await(log, 2), (values{0, 12}));
    const std::string u = n(ud);
    EXPECT_EQ(gpib_sim::call_log(), (log_lines{logged("ibrda", u, "&", "100"), logged("ibnotify", u, "256", "&", "&")}));
    EXPECT_EQ(read_data(ud, 12), "ABCDEFGHIJKL");
    EXPECT_EQ(read_data(ud + 7, 3), "ABC");  // whatever the descriptor
    EXPECT_EQ(read_data(ud, 0), "");
    EXPECT_EQ(gpib->Close(ud), 1);
}

TEST_P(Async, WriteSendsTheArrayAndReportsItsCount) {
    const int ud = open_device();
    jobject log = java->log();
    EXPECT_EQ(gpib->WriteBinaryByteAsync(java->listener(log), ud, bytes(std::string("W\0\xFFz", 4))), 1);
    EXPECT_EQ(java->await(log, 2), (values{1, 4}));
    EXPECT_EQ(gpib_sim::instrument(0, pad)->received, std::string("W\0\xFFz", 4));
    const std::string u = n(ud);
    EXPECT_EQ(gpib_sim::call_log(), (log_lines{logged("ibwrta", u, "&", "4"), logged("ibnotify", u, "256", "&", "&")}));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(java->told_on_ended_threads(log));
    EXPECT_EQ(gpib->Close(ud), 1);
}

TEST_P(Async, ATimedOutReadIsReportedLikeAnyOther) {
    const int ud = open_device();
    ASSERT_EQ(gpib->SetDouble(ud, 5, 0.01), 1);
    jobject log = java->log();
    EXPECT_EQ(gpib->ReadBinaryByteAsync(java->listener(log), ud, 10), 1);
    EXPECT_EQ(java->await(log, 2), (values{1, 0}));
    EXPECT_EQ(gpib->Close(ud), 1);
}

TEST_P(Async, StopAsyncAbortsTheTransferInProgress) {
    const int ud = open_device();
    gpib_sim::hold_transfers();
    jobject log = java->log();
    EXPECT_EQ(gpib->ReadBinaryByteAsync(java->listener(log), ud, 10), 1);
    EXPECT_EQ(gpib_sim::transfers_in_progress(), 1);
    // The driver answers ERR with EABO: the abort asked for.
    EXPECT_EQ(gpib->StopAsync(ud), 1);
    EXPECT_EQ(gpib_sim::call_log().back(), logged("ibstop", n(ud)));
    EXPECT_EQ(java->await(log, 2), (values{1, 0}));
    EXPECT_EQ(gpib_sim::transfers_in_progress(), 0);
    // Nothing in progress, and another error.
    EXPECT_EQ(gpib->StopAsync(ud), 1);
    gpib_sim::fail_next("ibstop", 4);
    EXPECT_EQ(gpib->StopAsync(ud), -4);
    gpib_sim::fail_next("ibstop", 0);
    EXPECT_EQ(gpib->StopAsync(ud), 0);
    EXPECT_EQ(gpib->Close(ud), 1);
}

TEST_P(Async, ACompletionReportedFromInsideIbnotifyUsesTheCallersThread) {
    // The report runs inside the native, on this Java thread, which must stay
    // attached: every JNI call after it would fail otherwise.
    gpib_sim::set_inline_notification(true);
    const int ud = open_device();
    gpib_sim::queue_output(0, pad, "ok", true);
    jobject log = java->log();
    EXPECT_EQ(gpib->ReadBinaryByteAsync(java->listener(log), ud, 10), 1);
    EXPECT_EQ(java->await(log, 0), (values{0, 2}));
    EXPECT_TRUE(java->told_only_on_this_thread(log));
    EXPECT_EQ(read_data(ud, 2), "ok");
    jobject write_log = java->log();
    EXPECT_EQ(gpib->WriteBinaryByteAsync(java->listener(write_log), ud, bytes("abc")), 1);
    EXPECT_EQ(java->await(write_log, 0), (values{1, 3}));
    EXPECT_EQ(gpib->Close(ud), 1);
}

TEST_P(Async, TheListenerIsHeldUntilItsCompletionIsReported) {
    const int ud = open_device();
    gpib_sim::hold_transfers();
    jobject log = java->log();
    jobject weak_listener =
        start_weakly(log, [&](jobject l) { return gpib->ReadBinaryByteAsync(l, ud, 10); }, 1);
    EXPECT_FALSE(java->cleared(weak_listener, 3));
    gpib_sim::queue_output(0, pad, "done", true);
    gpib_sim::release_transfers();
    EXPECT_EQ(java->await(log, 2), (values{0, 4}));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(java->cleared(weak_listener, 20));
    EXPECT_EQ(gpib->Close(ud), 1);
}

TEST_P(Async, AWritesArrayIsHeldUntilItsCompletionIsReported) {
    const int ud = open_device();
    gpib_sim::hold_transfers();
    jobject log = java->log();
    ASSERT_EQ(env->PushLocalFrame(16), 0);
    jbyteArray data = bytes("held bytes");
    jobject listener = java->listener(log);
    jobject weak_data = weakly(data);
    jobject weak_listener = weakly(listener);
    EXPECT_EQ(gpib->WriteBinaryByteAsync(listener, ud, data), 1);
    env->PopLocalFrame(nullptr);
    EXPECT_FALSE(java->cleared(weak_data, 3));
    EXPECT_FALSE(java->cleared(weak_listener, 1));
    EXPECT_EQ(gpib_sim::instrument(0, pad)->received, "");
    // The driver reads the elements only now, long after the native returned.
    gpib_sim::release_transfers();
    EXPECT_EQ(java->await(log, 2), (values{1, 10}));
    EXPECT_EQ(gpib_sim::instrument(0, pad)->received, "held bytes");
    ASSERT_TRUE(idle());
    EXPECT_TRUE(java->cleared(weak_data, 20));
    EXPECT_TRUE(java->cleared(weak_listener, 20));
    EXPECT_EQ(gpib->Close(ud), 1);
}

TEST_P(Async, CloseBeforeTheCompletionGivesTheListenerBack) {
    const int ud = open_device();
    gpib_sim::hold_transfers();
    jobject log = java->log();
    jobject weak_read = start_weakly(log, [&](jobject l) { return gpib->ReadBinaryByteAsync(l, ud, 10); }, 1);
    gpib_sim::clear_call_log();
    EXPECT_EQ(gpib->Close(ud), 1);
    const std::string u = n(ud);
    EXPECT_EQ(gpib_sim::call_log(),
              (log_lines{logged("ibloc", u), logged("ibnotify", u, "0", "0", "0"), logged("ibonl", u, "0")}));
    EXPECT_EQ(gpib_sim::transfers_in_progress(), 0);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(java->cleared(weak_read, 20));

    const int other = open_device({.pad = 6});
    jobject weak_write =
        start_weakly(log, [&](jobject l) { return gpib->WriteBinaryByteAsync(l, other, bytes("never")); }, 1);
    EXPECT_EQ(gpib->Close(other), 1);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(java->cleared(weak_write, 20));
    EXPECT_EQ(gpib_sim::instrument(0, 6)->received, "");
    EXPECT_EQ(java->await(log, 1, 50), values{});  // neither was reported
}

TEST_P(Async, OneReadAtATimeInTheProcess) {
    const int first = open_device();
    const int second = open_device({.pad = 6});
    gpib_sim::queue_output(0, pad, "0123456789", true);
    jobject log = java->log();
    ASSERT_EQ(gpib->ReadBinaryByteAsync(java->listener(log), first, 10), 1);
    ASSERT_EQ(java->await(log, 2), (values{0, 10}));
    ASSERT_TRUE(idle());

    gpib_sim::hold_transfers();
    jobject held = java->log();
    ASSERT_EQ(gpib->ReadBinaryByteAsync(java->listener(held), first, 10), 1);
    gpib_sim::clear_call_log();
    jobject refused = java->log();
    // Another descriptor's read would grow the buffer under the driver.
    EXPECT_EQ(gpib->ReadBinaryByteAsync(java->listener(refused), second, 1000), -10);
    // The descriptor with the read outstanding takes no write either.
    EXPECT_EQ(gpib->WriteBinaryByteAsync(java->listener(refused), first, bytes("w")), -10);
    EXPECT_TRUE(gpib_sim::call_log().empty());
    EXPECT_EQ(read_data(first, 10), "0123456789");  // the buffer is as it was
    // A write elsewhere is no read.
    jobject write_log = java->log();
    EXPECT_EQ(gpib->WriteBinaryByteAsync(java->listener(write_log), second, bytes("w")), 1);

    gpib_sim::queue_output(0, pad, "abc", true);
    gpib_sim::release_transfers();
    EXPECT_EQ(java->await(held, 2), (values{0, 3}));
    EXPECT_EQ(java->await(write_log, 2), (values{1, 1}));
    ASSERT_TRUE(idle());
    EXPECT_EQ(java->await(refused, 1, 50), values{});
    EXPECT_EQ(read_data(first, 4), std::string("abc3"));
    // Once the read has been reported, the next one may start.
    gpib_sim::queue_output(0, 6, "x", true);
    jobject next = java->log();
    EXPECT_EQ(gpib->ReadBinaryByteAsync(java->listener(next), second, 5), 1);
    EXPECT_EQ(java->await(next, 2), (values{0, 1}));
    EXPECT_EQ(gpib->Close(first), 1);
    EXPECT_EQ(gpib->Close(second), 1);
}

TEST_P(Async, TheReadBufferOnlyGrowsUntilAClose) {
    const int ud = open_device();
    const int other = open_device({.pad = 6});
    auto read = [&](const std::string& output, int count) {
        gpib_sim::queue_output(0, pad, output, true);
        jobject log = java->log();
        ASSERT_EQ(gpib->ReadBinaryByteAsync(java->listener(log), ud, count), 1);
        ASSERT_EQ(java->await(log, 2), (values{0, static_cast<int>(output.size())}));
        ASSERT_TRUE(idle());
    };
    const std::string zeros(200, '\0');
    read(std::string(100, 'a'), 100);
    EXPECT_EQ(read_data(ud, 200), std::string(100, 'a') + zeros.substr(0, 100));
    // 10 after 100: the same buffer, its other bytes as the first read left them.
    read(std::string(10, 'b'), 10);
    EXPECT_EQ(read_data(ud, 200), std::string(10, 'b') + std::string(90, 'a') + zeros.substr(0, 100));
    // Close of any descriptor frees it: no buffer, no bytes.
    EXPECT_EQ(gpib->Close(other), 1);
    EXPECT_EQ(read_data(ud, 20), zeros.substr(0, 20));
    // A new buffer of 10 + 1 bytes, then grown for 100: every byte written by
    // the driver lands inside it, which the sanitizer build checks.
    read(std::string(10, 'c'), 10);
    EXPECT_EQ(read_data(ud, 200), std::string(10, 'c') + zeros.substr(0, 190));
    read(std::string(100, 'd'), 100);
    EXPECT_EQ(read_data(ud, 200), std::string(100, 'd') + zeros.substr(0, 100));
    EXPECT_EQ(gpib->Close(ud), 1);
}

TEST_P(Async, CloseOfAnotherDescriptorLeavesAnOutstandingReadsBuffer) {
    const int ud = open_device();
    const int other = open_device({.pad = 6});
    gpib_sim::hold_transfers();
    jobject log = java->log();
    ASSERT_EQ(gpib->ReadBinaryByteAsync(java->listener(log), ud, 10), 1);
    EXPECT_EQ(gpib->Close(other), 1);
    gpib_sim::queue_output(0, pad, "ABCDEFGHIJ", true);
    gpib_sim::release_transfers();
    EXPECT_EQ(java->await(log, 2), (values{0, 10}));
    ASSERT_TRUE(idle());
    EXPECT_EQ(read_data(ud, 10), "ABCDEFGHIJ");
    // The first Close after the read has ended frees it.
    EXPECT_EQ(gpib->Close(ud), 1);
    EXPECT_EQ(read_data(ud, 10), std::string(10, '\0'));
}

TEST_P(Async, AListenerWithoutQueueActionIsGivenBackUnreported) {
    const int ud = open_device();
    gpib_sim::queue_output(0, pad, "x", true);
    ASSERT_EQ(env->PushLocalFrame(8), 0);
    jobject plain = env->AllocObject(env->FindClass("java/lang/Object"));
    jobject weak = weakly(plain);
    EXPECT_EQ(gpib->ReadBinaryByteAsync(plain, ud, 5), 1);
    env->PopLocalFrame(nullptr);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(java->cleared(weak, 20));
    EXPECT_EQ(read_data(ud, 1), "x");
    EXPECT_EQ(gpib->Close(ud), 1);
}

TEST_P(Async, AListenerThatThrowsIsStillToldBothValues) {
    const int ud = open_device();
    gpib_sim::queue_output(0, pad, "xyz", true);
    jobject log = java->log();
    EXPECT_EQ(gpib->ReadBinaryByteAsync(java->listener(log, true), ud, 5), 1);
    EXPECT_EQ(java->await(log, 2), (values{0, 3}));
    ASSERT_TRUE(idle());
    // Inline on this thread, the exceptions must not reach the caller either.
    gpib_sim::set_inline_notification(true);
    gpib_sim::queue_output(0, pad, "ab", false);
    jobject inline_log = java->log();
    EXPECT_EQ(gpib->ReadBinaryByteAsync(java->listener(inline_log, true), ud, 2), 1);
    EXPECT_EQ(java->await(inline_log, 0), (values{1, 2}));
    EXPECT_EQ(gpib->Close(ud), 1);
}

TEST_P(Async, AStartWithoutANotificationGivesBackWhatDidNotStart) {
    const int ud = open_device();
    const int other = open_device({.pad = 6});
    jobject log = java->log();
    // Neither the read nor its notification: nothing is held.
    gpib_sim::fail_next("ibrda", 3);
    gpib_sim::fail_next("ibnotify", 4);
    jobject weak = start_weakly(log, [&](jobject l) { return gpib->ReadBinaryByteAsync(l, ud, 10); }, -4);
    EXPECT_TRUE(java->cleared(weak, 20));
    gpib_sim::fail_next("ibwrta", 3);
    gpib_sim::fail_next("ibnotify", 4);
    weak = start_weakly(log, [&](jobject l) { return gpib->WriteBinaryByteAsync(l, ud, bytes("w")); }, -4);
    EXPECT_TRUE(java->cleared(weak, 20));

    // A read that started without a notification keeps its buffer and its
    // listener until Close takes the descriptor offline.
    gpib_sim::hold_transfers();
    gpib_sim::fail_next("ibnotify", 4);
    weak = start_weakly(log, [&](jobject l) { return gpib->ReadBinaryByteAsync(l, ud, 10); }, -4);
    EXPECT_FALSE(java->cleared(weak, 3));
    EXPECT_EQ(gpib->ReadBinaryByteAsync(java->listener(log), other, 10), -10);
    EXPECT_EQ(gpib->Close(ud), 1);
    EXPECT_TRUE(java->cleared(weak, 20));
    gpib_sim::release_transfers();
    EXPECT_EQ(java->await(log, 1, 50), values{});

    // A read the driver refused, with the notification armed: the driver
    // reports the idle descriptor at once.
    gpib_sim::fail_next("ibrda", 10);
    jobject refused_log = java->log();
    EXPECT_EQ(gpib->ReadBinaryByteAsync(java->listener(refused_log), other, 10), 1);
    EXPECT_EQ(java->await(refused_log, 2), (values{1, 0}));
    EXPECT_EQ(gpib->Close(other), 1);
}

// ---- both builds: the arguments they refuse and the forms without a transfer ----

class AsyncForms : public async_test {};
INSTANTIATE_TEST_SUITE_P(Builds, AsyncForms, ::testing::Values(gpib_testing::drammock, gpib_testing::quilfen),
                         gpib_testing::case_name);

TEST_P(AsyncForms, EachBuildsAnswerWithoutATransfer) {
    const int ud = open_device();
    jobject log = java->log();
    jobject listener = java->listener(log);
    struct row {
        const char* name;
        std::function<std::string()> call;
        std::string drammock;
        std::string quilfen;
    };
    auto number = [](jint v) { return std::to_string(v); };
    const row rows[] = {
        {"ReadWithoutListener", [&] { return number(gpib->ReadBinaryByteAsync(nullptr, ud, 10)); }, "-4", "-1000"},
        {"ReadOfANegativeCount", [&] { return number(gpib->ReadBinaryByteAsync(listener, ud, -1)); }, "-4", "-1000"},
        {"WriteWithoutListener", [&] { return number(gpib->WriteBinaryByteAsync(nullptr, ud, bytes("a"))); }, "-4",
         "-1000"},
        {"WriteOfNoArray", [&] { return number(gpib->WriteBinaryByteAsync(listener, ud, nullptr)); }, "-4", "-1000"},
        {"DataOfANegativeCount", [&] { return read_data(ud, -1); }, "<null>", ""},
        {"DataWithoutABuffer", [&] { return read_data(ud, 3); }, std::string(3, '\0'), ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gpib_sim::clear_call_log();
        EXPECT_EQ(r.call(), ni() ? r.drammock : r.quilfen);
        EXPECT_TRUE(gpib_sim::call_log().empty());
    }
    EXPECT_EQ(java->await(log, 1, 50), values{});
    EXPECT_EQ(gpib->Close(ud), 1);
}

class AsyncUnsupported : public async_test {};
INSTANTIATE_TEST_SUITE_P(Builds, AsyncUnsupported, ::testing::Values(gpib_testing::quilfen), gpib_testing::case_name);

TEST_P(AsyncUnsupported, NoDriverCallAndNoReferenceKept) {
    const int ud = open_device();
    gpib_sim::queue_output(0, pad, "data", true);
    jobject log = java->log();
    jobject weak = start_weakly(log, [&](jobject l) { return gpib->ReadBinaryByteAsync(l, ud, 4); }, -1000);
    EXPECT_TRUE(java->cleared(weak, 20));
    weak = start_weakly(log, [&](jobject l) { return gpib->WriteBinaryByteAsync(l, ud, bytes("x")); }, -1000);
    EXPECT_TRUE(java->cleared(weak, 20));
    EXPECT_EQ(read_data(ud, 10), "");
    EXPECT_EQ(gpib->StopAsync(ud), 1);
    EXPECT_TRUE(gpib_sim::call_log().empty());
    EXPECT_EQ(gpib_sim::instrument(0, pad)->received, "");
    EXPECT_EQ(java->await(log, 1, 50), values{});
    EXPECT_EQ(gpib_sim::transfers_in_progress(), 0);
    EXPECT_EQ(gpib->Close(ud), 1);
}

// ---- drammock in processes of their own ----

// No Create has run in this process, so there is no machine to attach the
// driver's thread to: nothing is reported, and the next native on a Java
// thread gives back what the completion held.
class AsyncWithoutJavaVm : public async_test {};
INSTANTIATE_TEST_SUITE_P(Builds, AsyncWithoutJavaVm, ::testing::Values(gpib_testing::drammock),
                         gpib_testing::case_name);

TEST_P(AsyncWithoutJavaVm, TheCompletionIsNotReportedAndItsListenerIsGivenBack) {
    gpib_sim::add_instrument({.pad = pad});
    const int ud = open_directly(pad);
    gpib_sim::queue_output(0, pad, "abc", true);
    jobject log = java->log();
    jobject weak = start_weakly(log, [&](jobject l) { return gpib->ReadBinaryByteAsync(l, ud, 10); }, 1);
    ASSERT_TRUE(idle());
    EXPECT_EQ(read_data(ud, 3), "abc");
    EXPECT_EQ(gpib->Close(ud), 1);
    EXPECT_TRUE(java->cleared(weak, 20));
    EXPECT_EQ(java->await(log, 1, 50), values{});
}

class AsyncWithoutIbnotify : public async_test {};
INSTANTIATE_TEST_SUITE_P(Builds, AsyncWithoutIbnotify, ::testing::Values(gpib_testing::drammock),
                         gpib_testing::case_name);

TEST_P(AsyncWithoutIbnotify, TheTransferRunsUnreportedUntilClose) {
    const int ud = open_device();
    gpib_sim::hold_transfers();
    jobject log = java->log();
    jobject weak = start_weakly(log, [&](jobject l) { return gpib->WriteBinaryByteAsync(l, ud, bytes("abc")); }, 0);
    EXPECT_FALSE(java->cleared(weak, 3));
    EXPECT_EQ(gpib->Close(ud), 1);
    EXPECT_TRUE(java->cleared(weak, 20));
    EXPECT_EQ(gpib_sim::transfers_in_progress(), 0);
    EXPECT_EQ(java->await(log, 1, 50), values{});
}

}  // namespace
