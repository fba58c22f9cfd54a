// The one-step operations on a session, and the texts of statuses.
#include "process_state.h"
#include "routines.h"

#include "bytes_text.h"

#include <algorithm>
#include <cstring>

namespace visa {

jint visa_serial_poll(JNIEnv*, jobject, jint vi) {
    ViUInt16 status_byte = 0;
    const ViStatus status = record(viReadSTB(static_cast<ViSession>(vi), &status_byte));
    // Only plain success gives the byte; a warning is passed on as it is.
    return status == VI_SUCCESS ? static_cast<jint>(status_byte) : status;
}

jint visa_trigger(JNIEnv*, jobject, jint vi) {
    return one_or_status(record(viAssertTrigger(static_cast<ViSession>(vi), VI_TRIG_PROT_DEFAULT)));
}

jstring status_description(JNIEnv* env, jobject, jint vi, jint status) {
    char text[1024] = {};
    // Its own status tells nothing the text does not: an unknown status leaves
    // whatever the library wrote, or nothing.
    viStatusDesc(static_cast<ViSession>(vi), status, text);
    const void* end = std::memchr(text, '\0', sizeof text);
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : sizeof text;
    // "NAME: explanation" gives the explanation. The text after the colon and
    // its blank is taken only as far as the text goes, so a colon at the very
    // end gives the empty string rather than a read past it.
    std::size_t begin = 0;
    if (const void* colon = std::memchr(text, ':', length); colon != nullptr) {
        begin = std::min(static_cast<std::size_t>(static_cast<const char*>(colon) - text) + 2, length);
    }
    return kelvane::jni::bytes_to_jstring(env, text + begin, length - begin);
}

}  // namespace visa
