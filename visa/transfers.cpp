// Text and typed binary transfers. Typed transfers hand the library the
// array's element memory as the virtual machine lays it out, with no copy of
// their own; only the asynchronous write copies, because its bytes must
// outlive the call.
#include "async_writes.h"
#include "process_state.h"
#include "routines.h"

#include "bytes_text.h"
#include "jni_support.h"
#include "jstring_bytes.h"
#include "malloc_ptr.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace visa {
namespace {

using kelvane::jni::array_elements;
using kelvane::jni::boxing;
using kelvane::jni::clear_exception;
using kelvane::jni::local_ref;
using kelvane::jni::element_shift;
using kelvane::jni::primitive_array;

using malloc_text = kelvane::malloc_ptr<char[]>;


// The byte count of one viRead or viWrite of n elements. It is a ViUInt32, so
// beyond 4 GiB only the whole elements that fit are asked for, never a count
// cut to its low 32 bits.
constexpr ViUInt32 transfer_bytes(std::uint64_t elements, int shift) {
    const std::uint64_t limit = (std::uint64_t{UINT32_MAX} >> shift) << shift;
    return static_cast<ViUInt32>(std::min(elements << shift, limit));
}
static_assert(transfer_bytes(3, 3) == 24);
static_assert(transfer_bytes(std::uint64_t{1} << 29, 3) == 0xFFFFFFF8u);
static_assert(transfer_bytes(INT32_MAX, 0) == 0x7FFFFFFFu);

// The count the library reports, never more than it was given room for.
ViUInt32 bytes_moved(ViUInt32 returned, ViUInt32 asked) { return std::min(returned, asked); }

jint done_flag(ViStatus status) { return status == VI_SUCCESS || status == VI_SUCCESS_TERM_CHAR ? 1 : 0; }

// {Integer status}, the read natives' answer when no data is returned; null
// only when not even that can be made.
jobjectArray status_array(const boxing& box, ViStatus status) { return box.object_array(box.integer(status)); }

// The serial termination that ReadBinary switches off for one read: the
// termination character and the end mode for reads. Restored when the guard
// goes, after an error as after success. None of these statuses is recorded.
class serial_termination_off {
public:
    explicit serial_termination_off(ViSession vi) : vi_(vi) {
        // Both 16-bit attributes are read into zeroed 32-bit words, which a
        // library that writes them wider still writes within.
        std::uint32_t type = 0;
        serial_ = viGetAttribute(vi, VI_ATTR_INTF_TYPE, &type) >= 0 && type == VI_INTF_ASRL;
        if (!serial_) return;
        if (viGetAttribute(vi, VI_ATTR_TERMCHAR_EN, &saved_) < 0) saved_ = VI_FALSE;
        viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_FALSE);
        viSetAttribute(vi, VI_ATTR_ASRL_END_IN, VI_ASRL_END_NONE);
    }
    ~serial_termination_off() {
        if (!serial_) return;
        viSetAttribute(vi_, VI_ATTR_TERMCHAR_EN, saved_);
        // Not the mode from before the read: reads end on the character afterwards.
        viSetAttribute(vi_, VI_ATTR_ASRL_END_IN, VI_ASRL_END_TERMCHAR);
    }
    serial_termination_off(const serial_termination_off&) = delete;
    serial_termination_off& operator=(const serial_termination_off&) = delete;

private:
    ViSession vi_;
    bool serial_ = false;
    std::uint32_t saved_ = VI_FALSE;
};

template <typename Array>
jobjectArray read_typed(JNIEnv* env, const boxing& box, ViSession vi, jint count) {
    local_ref<Array> array(env, primitive_array<Array>::make(env, count));
    if (!array) {
        clear_exception(env);
        return status_array(box, VI_ERROR_ALLOC);
    }
    ViStatus status;
    ViUInt32 elements_read;
    {
        const array_elements<Array> elements(env, array.get());
        if (elements.data() == nullptr) return status_array(box, VI_ERROR_ALLOC);
        const ViUInt32 bytes = transfer_bytes(static_cast<std::uint64_t>(count), element_shift<Array>);
        ViUInt32 returned = 0;
        status = record(viRead(vi, reinterpret_cast<ViPBuf>(elements.data()), bytes, &returned));
        elements_read = bytes_moved(returned, bytes) >> element_shift<Array>;
    }
    if (status < 0) return status_array(box, status);
    const jobjectArray result =
        box.object_array(array, box.integer(static_cast<jint>(elements_read)), box.integer(done_flag(status)));
    return result != nullptr ? result : status_array(box, VI_ERROR_ALLOC);
}

// A type code without an array: no read, and the answer comes from the
// status that the previous recorded call left.
jobjectArray read_nothing(const boxing& box) {
    const ViStatus status = recorded_status();
    if (status < 0) return status_array(box, status);
    const local_ref<jobject> elements = box.integer(0);
    const local_ref<jobject> done = box.integer(done_flag(status));
    if (!elements || !done) return status_array(box, VI_ERROR_ALLOC);
    const jobject refs[] = {nullptr, elements.get(), done.get()};
    const jobjectArray result = box.filled_array(refs, 3);
    return result != nullptr ? result : status_array(box, VI_ERROR_ALLOC);
}

template <typename Array>
jint write_typed(JNIEnv* env, jint vi, Array data) {
    if (data == nullptr) return VI_ERROR_USER_BUF;
    const local_ref<Array> owned(env, data);
    const array_elements<Array> elements(env, data);
    if (elements.data() == nullptr) return VI_ERROR_ALLOC;
    const ViUInt32 bytes =
        transfer_bytes(static_cast<std::uint64_t>(env->GetArrayLength(data)), element_shift<Array>);
    ViUInt32 returned = 0;
    const ViStatus status =
        record(viWrite(static_cast<ViSession>(vi), reinterpret_cast<ViConstBuf>(elements.data()), bytes, &returned));
    return value_or_status(status, static_cast<jint>(bytes_moved(returned, bytes) >> element_shift<Array>));
}

}  // namespace

jobjectArray visa_read_text(JNIEnv* env, jobject, jint vi, jint count) {
    const boxing box(env);
    if (!box.ok()) return nullptr;
    if (count < 0) return status_array(box, VI_ERROR_USER_BUF);
    const auto asked = static_cast<ViUInt32>(count);
    const malloc_text buffer(static_cast<char*>(std::malloc(std::size_t{asked} + 1)));
    if (!buffer) return status_array(box, VI_ERROR_ALLOC);
    ViUInt32 returned = 0;
    const ViStatus status = record(viRead(static_cast<ViSession>(vi), reinterpret_cast<ViPBuf>(buffer.get()), asked, &returned));
    const ViUInt32 received = bytes_moved(returned, asked);
    if (received == 0) return status_array(box, status);
    // The text ends at the first zero byte, as a C string of the reply would.
    const local_ref<jstring> text(env, kelvane::jni::bytes_to_jstring(env, buffer.get(), received));
    if (!text) return status_array(box, VI_ERROR_ALLOC);
    const jobjectArray result = box.object_array(text, box.integer(done_flag(status)));
    return result != nullptr ? result : status_array(box, VI_ERROR_ALLOC);
}

jobjectArray visa_read_binary(JNIEnv* env, jobject, jint vi, jint count, jint type) {
    const boxing box(env);
    if (!box.ok()) return nullptr;
    if (count < 0) return status_array(box, VI_ERROR_USER_BUF);
    const auto session = static_cast<ViSession>(vi);
    const serial_termination_off serial(session);
    switch (type) {
        case 0: return read_typed<jbyteArray>(env, box, session, count);
        case 1: return read_typed<jshortArray>(env, box, session, count);
        case 2: return read_typed<jintArray>(env, box, session, count);
        case 3: return read_typed<jfloatArray>(env, box, session, count);
        case 4: return read_typed<jdoubleArray>(env, box, session, count);
        case 5: return read_typed<jcharArray>(env, box, session, count);
        default: return read_nothing(box);
    }
}

jint visa_write_text(JNIEnv* env, jobject, jint vi, jstring data, jint count) {
    if (data == nullptr) return VI_ERROR_USER_BUF;
    const local_ref<jstring> owned(env, data);
    if (count < 0 || count > env->GetStringLength(data)) return VI_ERROR_USER_BUF;
    const malloc_text bytes(kelvane::jni::jstring_to_bytes(env, data, count));
    if (!bytes) return VI_ERROR_ALLOC;
    const auto asked = static_cast<ViUInt32>(count);
    ViUInt32 returned = 0;
    const ViStatus status =
        record(viWrite(static_cast<ViSession>(vi), reinterpret_cast<ViConstBuf>(bytes.get()), asked, &returned));
    return value_or_status(status, static_cast<jint>(bytes_moved(returned, asked)));
}

jint visa_write_binary(JNIEnv* env, jobject, jint vi, jbyteArray data) { return write_typed(env, vi, data); }
jint visa_write_binary(JNIEnv* env, jobject, jint vi, jcharArray data) { return write_typed(env, vi, data); }
jint visa_write_binary(JNIEnv* env, jobject, jint vi, jdoubleArray data) { return write_typed(env, vi, data); }
jint visa_write_binary(JNIEnv* env, jobject, jint vi, jfloatArray data) { return write_typed(env, vi, data); }
jint visa_write_binary(JNIEnv* env, jobject, jint vi, jintArray data) { return write_typed(env, vi, data); }
jint visa_write_binary(JNIEnv* env, jobject, jint vi, jshortArray data) { return write_typed(env, vi, data); }

jint visa_write_binary_async(JNIEnv* env, jobject, jint vi, jbyteArray data) {
    if (data == nullptr) return VI_ERROR_USER_BUF;
    const local_ref<jbyteArray> owned(env, data);
    const auto size = static_cast<std::size_t>(env->GetArrayLength(data));
    async_writes::owned_bytes copy = async_writes::allocate(size);
    if (!copy) return VI_ERROR_ALLOC;
    {
        // The Java elements go back at once, unchanged; the library gets the copy.
        const array_elements<jbyteArray> elements(env, data, JNI_ABORT);
        if (elements.data() == nullptr) return VI_ERROR_ALLOC;
        std::memcpy(copy.get(), elements.data(), size);
    }
    ViJobId job = 0;
    const ViStatus status = async_writes::start(static_cast<ViSession>(vi), std::move(copy), size, &job);
    return value_or_status(status, static_cast<jint>(job));
}

jint visa_stop_async(JNIEnv*, jobject, jint vi, jint job) {
    return async_writes::stop(static_cast<ViSession>(vi), static_cast<ViJobId>(job));
}

}  // namespace visa
