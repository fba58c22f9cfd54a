// Sessions: Create, Close and Clear.
#include "sessions.h"

#include "async_writes.h"
#include "process_state.h"
#include "routines.h"

#include "jni_support.h"

namespace visa {

using kelvane::jni::clear_exception;

std::optional<session_pair> open_sessions(const char* name) {
    ViSession resource_manager = 0;
    if (record(viOpenDefaultRM(&resource_manager)) < 0) return std::nullopt;
    ViSession instrument = 0;
    if (record(viOpen(resource_manager, name, VI_NO_LOCK, 0, &instrument)) < 0) {
        viClose(resource_manager);
        return std::nullopt;
    }
    return session_pair{instrument, resource_manager};
}

int close_sessions(ViSession instrument, ViSession resource_manager, bool* instrument_closed) {
    const ViStatus first = record(viClose(instrument));
    if (instrument_closed != nullptr) *instrument_closed = first >= 0;
    if (first < 0) {
        viClose(resource_manager);
        return first;
    }
    // Closing a session ends its jobs, so their bytes are free to go.
    async_writes::session_closed(instrument);
    return one_or_status(record(viClose(resource_manager)));
}

jintArray visa_create(JNIEnv* env, jobject, jobject, jstring name) {
    const kelvane::jni::utf_chars chars(env, name);
    if (chars.data() == nullptr) return nullptr;
    const std::optional<session_pair> sessions = open_sessions(chars.data());
    if (!sessions) return nullptr;
    const jint handles[2] = {static_cast<jint>(sessions->instrument), static_cast<jint>(sessions->resource_manager)};
    jintArray result = env->NewIntArray(2);
    if (result != nullptr) env->SetIntArrayRegion(result, 0, 2, handles);
    if (result == nullptr || clear_exception(env)) {
        // Java never learns these sessions, so nobody else could close them.
        clear_exception(env);
        if (result != nullptr) env->DeleteLocalRef(result);
        viClose(sessions->instrument);
        viClose(sessions->resource_manager);
        return nullptr;
    }
    return result;
}

jint visa_close(JNIEnv*, jobject, jint vi, jint resource_manager) {
    return close_sessions(static_cast<ViSession>(vi), static_cast<ViSession>(resource_manager));
}

jint visa_clear(JNIEnv*, jobject, jint vi) { return record(viClear(static_cast<ViSession>(vi))); }

}  // namespace visa
