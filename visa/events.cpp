// The instrument-event path; events.h gives what is held and for how long.
#include "events.h"

#include "process_state.h"
#include "routines.h"
#include "sessions.h"

#include "async_listener.h"
#include "jni_support.h"
#include "malloc_ptr.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace visa {
namespace {

using kelvane::jni::clear_exception;
using kelvane::jni::local_ref;

constexpr jint trigger_action = 204;

// The event types the path installs its handler for, as bits of a set.
constexpr ViEventType handled_types[] = {VI_EVENT_IO_COMPLETION, VI_EVENT_VXI_SIGP, VI_EVENT_TRIG};
constexpr unsigned bit_of(ViEventType type) {
    unsigned bit = 1;
    for (ViEventType t : handled_types) {
        if (t == type) return bit;
        bit <<= 1;
    }
    return 0;
}

// What the path holds for one instrument session.
struct session_events {
    jobject listener = nullptr;  // global reference, the user handle of its handlers
    // The types whose handler may be installed with the listener: marked
    // before an install that others could see, cleared after it failed or
    // after a removal.
    unsigned installed = 0;
    bool closing = false;  // close_with_events is under way
    // The read buffer is the last; those before it are what it grew out of,
    // which a read started earlier may still be filling.
    std::vector<kelvane::malloc_ptr<unsigned char[]>> read_buffers;
    std::size_t read_buffer_size = 0;
};

using entry = std::shared_ptr<session_events>;

struct event_table {
    std::mutex lock;
    std::map<ViSession, entry> sessions;
};

// Never destroyed, so that a call made while the process ends still finds it.
event_table& table() {
    static event_table* const instance = new event_table;
    return *instance;
}

entry new_entry() {
    try {
        return std::make_shared<session_events>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

entry find_entry(ViSession vi) {
    const auto found = table().sessions.find(vi);
    return found != table().sessions.end() ? found->second : nullptr;
}

// The session's read buffer made to hold at least `needed` bytes, zeroed when
// new; null when the memory cannot be had. An outgrown buffer is kept, since
// the library may still be writing into it. Called under the table's lock.
unsigned char* read_buffer(session_events& e, std::size_t needed) {
    if (e.read_buffer_size >= needed) return e.read_buffers.back().get();
    // Growing at least twofold keeps what the outgrown buffers hold below
    // what the current one does.
    const std::size_t size = std::max(needed, 2 * e.read_buffer_size);
    try {
        e.read_buffers.reserve(e.read_buffers.size() + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    auto* grown = static_cast<unsigned char*>(std::calloc(size, 1));
    if (grown == nullptr) return nullptr;
    e.read_buffers.emplace_back(grown);
    e.read_buffer_size = size;
    return grown;
}

struct close_outcome {
    int result;          // Close's answer
    bool closed;         // the instrument session is closed
    bool handlers_gone;  // every handler installed with the listener is removed
};

// Disables every event of the session, removes the handlers of the installed
// types with the listener they were installed with (neither status examined
// nor recorded), then closes both sessions as Close does.
close_outcome remove_handlers_and_close(ViSession vi, ViSession resource_manager, jobject listener,
                                        unsigned installed) {
    viDisableEvent(vi, VI_ALL_ENABLED_EVENTS, VI_HNDLR);
    bool handlers_gone = true;
    for (ViEventType type : handled_types) {
        if ((installed & bit_of(type)) == 0) continue;
        if (viUninstallHandler(vi, type, visa_event_handler, listener) < 0) handlers_gone = false;
    }
    bool closed = false;
    const int result = close_sessions(vi, resource_manager, &closed);
    return {result, closed, handlers_gone};
}

}  // namespace

ViStatus _VI_FUNCH visa_event_handler(ViSession, ViEventType event_type, ViEvent context, ViAddr user_handle) {
    jint code = 0;
    jint value = 0;
    switch (event_type) {
        case VI_EVENT_IO_COMPLETION: {
            ViStatus status = VI_SUCCESS;
            const bool known = viGetAttribute(context, VI_ATTR_STATUS, &status) >= 0;
            // A status that cannot be read is no success.
            code = known && (status == VI_SUCCESS || status == VI_SUCCESS_TERM_CHAR) ? 0 : 1;
            ViUInt32 count = 0;
            if (viGetAttribute(context, VI_ATTR_RET_COUNT_32, &count) < 0) count = 0;
            value = static_cast<jint>(count);
            break;
        }
        case VI_EVENT_VXI_SIGP: code = 3; break;
        case VI_EVENT_TRIG: {
            // The signed 16-bit id, read into a zeroed 32-bit word that a
            // library writing it wider still writes within.
            std::uint32_t id = 0;
            if (viGetAttribute(context, VI_ATTR_RECV_TRIG_ID, &id) < 0) id = 0;
            code = static_cast<ViInt16>(static_cast<ViUInt16>(id)) + 10;
            break;
        }
        default: return VI_SUCCESS;
    }
    if (user_handle == nullptr) return VI_SUCCESS;
    const kelvane::jni::attached_thread thread(java_vm.load());
    if (thread.env() != nullptr) {
        kelvane::jni::report_to_listener(thread.env(), static_cast<jobject>(user_handle), code, value);
    }
    return VI_SUCCESS;
}

std::size_t event_sessions_held() {
    const std::lock_guard<std::mutex> guard(table().lock);
    return table().sessions.size();
}

jintArray create_with_events(JNIEnv* env, jobject, jobject listener, jstring name) {
    const kelvane::jni::utf_chars chars(env, name);
    if (chars.data() == nullptr) return nullptr;
    const std::optional<session_pair> sessions = open_sessions(chars.data());
    if (!sessions) return nullptr;
    const ViSession vi = sessions->instrument;
    // Saved before any handler is installed, so that the first event finds it.
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) == JNI_OK) java_vm.store(vm);

    entry events = new_entry();
    jobject reference = events != nullptr && listener != nullptr ? env->NewGlobalRef(listener) : nullptr;
    if (events == nullptr || (listener != nullptr && reference == nullptr)) {
        // Java never learns these sessions, so nobody else could close them.
        clear_exception(env);
        viClose(vi);
        viClose(sessions->resource_manager);
        return nullptr;
    }
    // Without a listener there is nobody to report to: no handler at all.
    if (reference != nullptr) {
        events->listener = reference;
        for (ViEventType type : {VI_EVENT_IO_COMPLETION, VI_EVENT_VXI_SIGP}) {
            if (viInstallHandler(vi, type, visa_event_handler, reference) >= 0) events->installed |= bit_of(type);
        }
        viEnableEvent(vi, VI_EVENT_IO_COMPLETION, VI_HNDLR, VI_NULL);
        viEnableEvent(vi, VI_EVENT_VXI_SIGP, VI_HNDLR, VI_NULL);
    }

    const jint handles[2] = {static_cast<jint>(vi), static_cast<jint>(sessions->resource_manager)};
    local_ref<jintArray> result(env, env->NewIntArray(2));
    if (result) env->SetIntArrayRegion(result.get(), 0, 2, handles);
    entry replaced;
    bool stored = false;
    if (result && !clear_exception(env)) {
        const std::lock_guard<std::mutex> guard(table().lock);
        try {
            entry& slot = table().sessions[vi];
            replaced = std::exchange(slot, events);
            stored = true;
        } catch (const std::bad_alloc&) {
        }
    }
    if (!stored) {
        clear_exception(env);
        const close_outcome undone =
            remove_handlers_and_close(vi, sessions->resource_manager, reference, events->installed);
        // A handler that may still run keeps its reference, for the life of the process.
        if (reference != nullptr && (undone.closed || undone.handlers_gone)) env->DeleteGlobalRef(reference);
        return nullptr;
    }
    // What an earlier session of this number left: that session is closed,
    // as the library gives its number again only then.
    if (replaced != nullptr) {
        jobject earlier = nullptr;
        {
            const std::lock_guard<std::mutex> guard(table().lock);
            earlier = std::exchange(replaced->listener, nullptr);
        }
        if (earlier != nullptr) env->DeleteGlobalRef(earlier);
    }
    return result.release();
}

jint close_with_events(JNIEnv* env, jobject, jint vi, jint resource_manager) {
    const auto session = static_cast<ViSession>(vi);
    entry events;
    jobject listener = nullptr;
    unsigned installed = 0;
    {
        const std::lock_guard<std::mutex> guard(table().lock);
        events = find_entry(session);
        if (events != nullptr) {
            events->closing = true;
            listener = events->listener;
            installed = events->installed;
        }
    }
    const close_outcome outcome =
        remove_handlers_and_close(session, static_cast<ViSession>(resource_manager), listener, installed);
    if (events == nullptr) return outcome.result;
    jobject released = nullptr;
    {
        const std::lock_guard<std::mutex> guard(table().lock);
        events->closing = false;
        // No handler can run with the reference once all are removed or the
        // session is closed; the library writes into the read buffers only
        // until the session is closed.
        if (outcome.closed || outcome.handlers_gone) {
            released = std::exchange(events->listener, nullptr);
            events->installed = 0;
        }
        if (outcome.closed) {
            const auto found = table().sessions.find(session);
            if (found != table().sessions.end() && found->second == events) table().sessions.erase(found);
        }
    }
    if (released != nullptr) env->DeleteGlobalRef(released);
    return outcome.result;
}

jint enable_trigger_action(JNIEnv*, jobject, jobject, jint vi, jint action, jint on) {
    if (action != trigger_action || (on != 0 && on != 1)) return 1;
    const auto session = static_cast<ViSession>(vi);
    constexpr unsigned trigger_bit = bit_of(VI_EVENT_TRIG);
    entry events;
    jobject listener = nullptr;
    bool newly_marked = false;
    {
        const std::lock_guard<std::mutex> guard(table().lock);
        events = find_entry(session);
        // A session without a listener has nobody to report to; a handler is
        // never installed without one.
        if (events == nullptr || events->listener == nullptr || events->closing) return VI_ERROR_INV_HNDLR_REF;
        listener = events->listener;
        if (on == 1) {
            newly_marked = (events->installed & trigger_bit) == 0;
            events->installed |= trigger_bit;
        }
    }
    if (on == 1) {
        const ViStatus installed = record(viInstallHandler(session, VI_EVENT_TRIG, visa_event_handler, listener));
        if (installed < 0) {
            if (newly_marked) {
                const std::lock_guard<std::mutex> guard(table().lock);
                events->installed &= ~trigger_bit;
            }
            return installed;
        }
        return one_or_status(record(viEnableEvent(session, VI_EVENT_TRIG, VI_HNDLR, VI_NULL)));
    }
    const ViStatus disabled = record(viDisableEvent(session, VI_EVENT_TRIG, VI_HNDLR));
    if (disabled < 0) return disabled;
    const ViStatus removed = record(viUninstallHandler(session, VI_EVENT_TRIG, VI_ANY_HNDLR, listener));
    if (removed >= 0) {
        const std::lock_guard<std::mutex> guard(table().lock);
        events->installed &= ~trigger_bit;
    }
    return one_or_status(removed);
}

jint visa_read_async(JNIEnv*, jobject, jint vi, jint count) {
    if (count < 0) return VI_ERROR_USER_BUF;
    const auto session = static_cast<ViSession>(vi);
    ViJobId job = 0;
    ViStatus status;
    {
        // Held while the read starts, so that no close frees the buffer
        // before the library has it; the handler never takes this lock.
        const std::lock_guard<std::mutex> guard(table().lock);
        entry events = find_entry(session);
        if (events == nullptr) {
            events = new_entry();
            if (events == nullptr) return VI_ERROR_ALLOC;
            try {
                table().sessions.emplace(session, events);
            } catch (const std::bad_alloc&) {
                return VI_ERROR_ALLOC;
            }
        }
        unsigned char* buffer = read_buffer(*events, static_cast<std::size_t>(count) + 1);
        if (buffer == nullptr) return VI_ERROR_ALLOC;
        status = record(viReadAsync(session, buffer, static_cast<ViUInt32>(count), &job));
    }
    if (status < 0) return status;
    if (job != 0) return static_cast<jint>(job);
    // A job id of 0 cannot be told from none: that read is not left running.
    viTerminate(session, VI_NULL, 0);
    return 0;
}

jbyteArray visa_get_async_read_data(JNIEnv* env, jobject, jint vi, jint count) {
    if (count < 0) return nullptr;
    local_ref<jbyteArray> data(env, env->NewByteArray(count));
    if (!data) {
        clear_exception(env);
        return nullptr;
    }
    {
        const std::lock_guard<std::mutex> guard(table().lock);
        const entry events = find_entry(static_cast<ViSession>(vi));
        // At most what the buffer holds; the rest stays zero.
        if (events != nullptr && !events->read_buffers.empty()) {
            const auto n = static_cast<jsize>(std::min(static_cast<std::size_t>(count), events->read_buffer_size));
            env->SetByteArrayRegion(data.get(), 0, n, reinterpret_cast<const jbyte*>(events->read_buffers.back().get()));
        }
    }
    return data.release();
}

}  // namespace visa
