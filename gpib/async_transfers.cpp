// Asynchronous reads and writes of drammock and the report of their
// completion from the driver's thread; see async_transfers.h.
#include "async_transfers.h"

#include "process_state.h"
#include "routines.h"
#include "status_source.h"

#include "async_listener.h"
#include "jni_support.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace gpib {
namespace {

using kelvane::jni::clear_exception;
using kelvane::jni::local_ref;

constexpr std::int32_t EOIP = 10;  // I/O operation in progress
constexpr jint io_in_progress = -EOIP;

// What one transfer holds until its completion has been reported.
struct outstanding {
    bool read = false;
    jobject listener = nullptr;  // global reference
    jbyteArray data = nullptr;   // a write's array, global reference
    jbyte* elements = nullptr;   // a write's elements, the driver's source
};

struct async_state {
    std::mutex m;
    std::map<jint, outstanding> by_descriptor;
    // Transfers whose completion came on a thread that could not attach:
    // given back by the next of these natives on a Java thread.
    std::vector<outstanding> unreleased;
    unsigned char* read_buffer = nullptr;
    std::size_t read_buffer_size = 0;
};

// Never destroyed: a driver thread may report after static destruction began.
async_state& state() {
    static async_state* s = new async_state;
    return *s;
}

void release(JNIEnv* env, const outstanding& o) {
    if (o.elements != nullptr) env->ReleaseByteArrayElements(o.data, o.elements, JNI_ABORT);
    if (o.data != nullptr) env->DeleteGlobalRef(o.data);
    if (o.listener != nullptr) env->DeleteGlobalRef(o.listener);
}

bool read_outstanding(const async_state& s) {
    return std::any_of(s.by_descriptor.begin(), s.by_descriptor.end(), [](const auto& e) { return e.second.read; });
}

// Takes the transfer of ud out of the table, if its listener is `listener`
// (any listener when null), so that exactly one caller gives it back.
std::optional<outstanding> claim(jint ud, jobject listener) {
    const std::lock_guard<std::mutex> lock(state().m);
    const auto found = state().by_descriptor.find(ud);
    if (found == state().by_descriptor.end()) return std::nullopt;
    if (listener != nullptr && found->second.listener != listener) return std::nullopt;
    const outstanding o = found->second;
    state().by_descriptor.erase(found);
    return o;
}

void release_unreleased(JNIEnv* env) {
    std::vector<outstanding> list;
    {
        const std::lock_guard<std::mutex> lock(state().m);
        list.swap(state().unreleased);
    }
    for (const outstanding& o : list) release(env, o);
}

// The result of a start from the status of its ibnotify. Without a
// notification nothing will report the transfer: if it did not start either,
// what it held goes back now; if it did, the driver may still be using it,
// and Close gives it back once the descriptor is offline.
jint armed(JNIEnv* env, jint ud, jobject listener, bool started) {
    if (!failed(status_word())) return 1;
    const jint result = error_result();
    if (!started) {
        if (const auto o = claim(ud, listener)) release(env, *o);
    }
    return result;
}

}  // namespace

int notify_callback(int ud, int ibsta, int, long ibcntl, void* ref) {
    const std::optional<outstanding> o = claim(ud, static_cast<jobject>(ref));
    if (!o) return 0;
    const kelvane::jni::attached_thread thread(java_vm.load());
    JNIEnv* env = thread.env();
    if (env == nullptr) {
        // No report without an environment; a later native gives it back.
        try {
            const std::lock_guard<std::mutex> lock(state().m);
            state().unreleased.push_back(*o);
        } catch (const std::bad_alloc&) {
            // Nothing can give it back then: kept for the life of the process.
        }
        return 0;
    }
    kelvane::jni::report_to_listener(env, o->listener, (ibsta & END) != 0 ? 0 : 1, static_cast<jint>(ibcntl));
    release(env, *o);
    return 0;
}

void release_after_close(JNIEnv* env, jint ud, bool offline) {
    release_unreleased(env);
    if (offline) {
        if (const auto o = claim(ud, nullptr)) release(env, *o);
    }
    const std::lock_guard<std::mutex> lock(state().m);
    if (read_outstanding(state())) return;
    std::free(state().read_buffer);
    state().read_buffer = nullptr;
    state().read_buffer_size = 0;
}

jint gpib_read_async(JNIEnv* env, jobject listener, jint ud, jint count) {
    release_unreleased(env);
    if (listener == nullptr || count < 0) return invalid_argument;
    outstanding o;
    o.read = true;
    o.listener = env->NewGlobalRef(listener);
    if (o.listener == nullptr) {
        clear_exception(env);
        return invalid_argument;
    }
    unsigned char* buffer = nullptr;
    jint refused = 0;
    {
        const std::lock_guard<std::mutex> lock(state().m);
        async_state& s = state();
        const std::size_t needed = static_cast<std::size_t>(count) + 1;
        if (read_outstanding(s) || s.by_descriptor.contains(ud)) {
            refused = io_in_progress;
        } else if (s.read_buffer_size < needed) {
            // Zeroed, so that no byte the driver did not write reaches Java.
            auto* grown = static_cast<unsigned char*>(std::calloc(needed, 1));
            if (grown == nullptr) {
                refused = invalid_argument;
            } else {
                std::free(s.read_buffer);
                s.read_buffer = grown;
                s.read_buffer_size = needed;
            }
        }
        if (refused == 0) {
            try {
                s.by_descriptor.emplace(ud, o);
                buffer = s.read_buffer;
            } catch (const std::bad_alloc&) {
                refused = invalid_argument;
            }
        }
    }
    if (refused != 0) {
        release(env, o);
        return refused;
    }
    driver::ibrda(ud, buffer, static_cast<std::size_t>(count));
    const bool started = !failed(status_word());
    driver::ibnotify(ud, CMPL, notify_callback, o.listener);
    return armed(env, ud, o.listener, started);
}

jint gpib_write_async(JNIEnv* env, jobject listener, jint ud, jbyteArray data) {
    release_unreleased(env);
    if (listener == nullptr || data == nullptr) return invalid_argument;
    outstanding o;
    o.listener = env->NewGlobalRef(listener);
    o.data = o.listener != nullptr ? static_cast<jbyteArray>(env->NewGlobalRef(data)) : nullptr;
    o.elements = o.data != nullptr ? env->GetByteArrayElements(o.data, nullptr) : nullptr;
    if (o.elements == nullptr) {
        clear_exception(env);
        release(env, o);
        return invalid_argument;
    }
    const jsize n = env->GetArrayLength(o.data);
    jint refused = 0;
    {
        const std::lock_guard<std::mutex> lock(state().m);
        try {
            if (!state().by_descriptor.emplace(ud, o).second) refused = io_in_progress;
        } catch (const std::bad_alloc&) {
            refused = invalid_argument;
        }
    }
    if (refused != 0) {
        release(env, o);
        return refused;
    }
    driver::ibwrta(ud, o.elements, static_cast<std::size_t>(n));
    const bool started = !failed(status_word());
    driver::ibnotify(ud, CMPL, notify_callback, o.listener);
    return armed(env, ud, o.listener, started);
}

jbyteArray gpib_async_read_data(JNIEnv* env, jint, jint count) {
    if (count < 0) return nullptr;
    local_ref<jbyteArray> array(env, env->NewByteArray(count));
    if (!array) {
        clear_exception(env);
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(state().m);
    const auto n = static_cast<jsize>(std::min(static_cast<std::size_t>(count), state().read_buffer_size));
    if (n > 0) env->SetByteArrayRegion(array.get(), 0, n, reinterpret_cast<const jbyte*>(state().read_buffer));
    return array.release();
}

jint gpib_stop_async(jint ud) {
    driver::ibstop(ud);
    if (!failed(status_word())) return 1;
    const std::int32_t error = error_number();
    // Aborting a transfer in progress is what was asked for.
    return error == EABO ? 1 : -error;
}

}  // namespace gpib
