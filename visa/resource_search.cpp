// Resource search: Find with the caller's expression and the fixed searches.
// Everything a search uses (its resource manager, find list, count and match
// buffer) belongs to the call.
#include "jni_helpers.h"
#include "process_state.h"
#include "routines.h"

#include <cstdint>

namespace visa {
namespace {

// Find's match buffer; the fixed searches use VI_FIND_BUFLEN.
constexpr std::size_t find_buffer_size = 500;

template <std::size_t buffer_size>
jobjectArray find_resources(JNIEnv* env, const char* expression) {
    ViSession resource_manager = 0;
    if (record(viOpenDefaultRM(&resource_manager)) < 0) return nullptr;
    ViFindList list = 0;
    ViUInt32 count = 0;
    // Zeroed, so that a name is never read past the buffer.
    ViChar match[buffer_size] = {};
    if (record(viFindRsrc(resource_manager, expression, &list, &count, match)) < 0) {
        viClose(resource_manager);
        return nullptr;
    }
    jobjectArray result = nullptr;
    // A success with no match would be an empty array, which a search never gives.
    if (count >= 1 && count <= static_cast<ViUInt32>(INT32_MAX)) {
        string_array names(env, static_cast<jsize>(count));
        bool made = names.ok() && names.set(0, match, sizeof match);
        for (jsize i = 1; made && i < static_cast<jsize>(count); ++i) {
            // Not examined: a failed call that leaves the buffer as it was repeats the name before.
            viFindNext(list, match);
            made = names.set(i, match, sizeof match);
        }
        if (made) result = names.release();
    }
    viClose(list);
    viClose(resource_manager);
    return result;
}

}  // namespace

jobjectArray visa_find_resources(JNIEnv* env, jobject, jstring expression) {
    const kelvane::jni::utf_chars chars(env, expression);
    if (chars.data() == nullptr) return nullptr;
    return find_resources<find_buffer_size>(env, chars.data());
}

jobjectArray visa_find_by_pattern(JNIEnv* env, jobject, const char* expression) {
    return find_resources<VI_FIND_BUFLEN>(env, expression);
}

jobjectArray visa_find_gpib(JNIEnv* env, jobject self) {
    return visa_find_by_pattern(env, self, "GPIB[0-9]*::?*INSTR");
}
jobjectArray visa_find_gpib_vxi(JNIEnv* env, jobject self) {
    return visa_find_by_pattern(env, self, "GPIB-VXI?*INSTR");
}
jobjectArray visa_find_serial(JNIEnv* env, jobject self) {
    return visa_find_by_pattern(env, self, "ASRL[0-9]*::?*INSTR");
}
jobjectArray visa_find_vxi(JNIEnv* env, jobject self) { return visa_find_by_pattern(env, self, "VXI?*INSTR"); }
jobjectArray visa_find_pxi(JNIEnv* env, jobject self) { return visa_find_by_pattern(env, self, "PXI?*INSTR"); }
jobjectArray visa_find_pxi_backplanes(JNIEnv* env, jobject self) {
    return visa_find_by_pattern(env, self, "PXI?*BACKPLANE");
}

}  // namespace visa
