// Synchronous text and typed binary transfers. Typed transfers hand the
// driver the array's element memory as the virtual machine lays it out, with
// no copy of their own.
#include "routines.h"
#include "status_source.h"

#include "bytes_text.h"
#include "jni_support.h"
#include "jstring_bytes.h"
#include "malloc_ptr.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

namespace gpib {
namespace {

using kelvane::jni::array_elements;
using kelvane::jni::boxing;
using kelvane::jni::clear_exception;
using kelvane::jni::local_ref;
using kelvane::jni::element_shift;
using kelvane::jni::primitive_array;
using kelvane::malloc_ptr;

jint end_flag(std::int32_t status) { return (status & (END | CMPL)) != 0 ? 1 : 0; }

// {Integer code}, the read natives' answer to a failure.
jobjectArray error_array(const boxing& box, jint code) { return box.object_array(box.integer(code)); }

// The bytes the driver reports, never more than it was given room for.
std::uint64_t bytes_moved(std::uint64_t asked) { return std::min<std::uint64_t>(byte_count(), asked); }


template <typename Array>
jobjectArray read_typed(JNIEnv* env, const boxing& box, jint ud, jint count) {
    local_ref<Array> array(env, primitive_array<Array>::make(env, count));
    if (!array) {
        clear_exception(env);
        return error_array(box, invalid_argument);
    }
    std::int32_t status;
    std::uint64_t elements_read;
    {
        const array_elements<Array> elements(env, array.get());
        if (elements.data() == nullptr) return error_array(box, invalid_argument);
        const std::uint64_t bytes = static_cast<std::uint64_t>(count) << element_shift<Array>;
        driver::ibrd(ud, elements.data(), bytes);
        status = status_word();
        elements_read = failed(status) ? 0 : bytes_moved(bytes) >> element_shift<Array>;
    }
    if (failed(status)) return error_array(box, error_result());
    const jobjectArray result = box.object_array(array, box.integer(static_cast<jint>(elements_read)),
                                                 box.integer(end_flag(status)));
    return result != nullptr ? result : error_array(box, invalid_argument);
}

template <typename Array>
jint write_typed(JNIEnv* env, jint ud, Array data) {
    if (data == nullptr) return invalid_argument;
    const local_ref<Array> owned(env, data);
    const array_elements<Array> elements(env, data);
    if (elements.data() == nullptr) return invalid_argument;
    const std::uint64_t bytes = static_cast<std::uint64_t>(env->GetArrayLength(data)) << element_shift<Array>;
    driver::ibwrt(ud, elements.data(), bytes);
    if (failed(status_word())) return error_result();
    return static_cast<jint>(bytes_moved(bytes) >> element_shift<Array>);
}

}  // namespace

jobjectArray gpib_read_text(JNIEnv* env, jint ud, jint count) {
    const boxing box(env);
    if (!box.ok()) return nullptr;
    if (count < 0) return error_array(box, invalid_argument);
    // Zeroed: in quilfen the count may come from another thread's call and
    // tell of more than this read placed; those bytes must not reach the text.
    const malloc_ptr<char> buffer(static_cast<char*>(std::calloc(static_cast<std::size_t>(count) + 1, 1)));
    if (!buffer) return error_array(box, invalid_argument);
    driver::ibrd(ud, buffer.get(), static_cast<std::size_t>(count));
    const std::int32_t status = status_word();
    if (failed(status)) return error_array(box, error_result());
    const auto n = static_cast<std::size_t>(bytes_moved(static_cast<std::uint64_t>(count)));
    buffer.get()[n] = '\0';
    // Every byte before the first zero byte, as UTF-8 where it is and as its own char where not.
    const local_ref<jstring> text(env, kelvane::jni::bytes_to_jstring(env, buffer.get(), n));
    if (!text) {
        clear_exception(env);
        return error_array(box, invalid_argument);
    }
    const jobjectArray result = box.object_array(text, box.integer(end_flag(status)));
    return result != nullptr ? result : error_array(box, invalid_argument);
}

jobjectArray gpib_read_binary(JNIEnv* env, jint ud, jint count, jint type) {
    const boxing box(env);
    if (!box.ok()) return nullptr;
    if (count < 0) return error_array(box, invalid_argument);
    switch (type) {
        case 0: return read_typed<jbyteArray>(env, box, ud, count);
        case 1: return read_typed<jshortArray>(env, box, ud, count);
        case 2: return read_typed<jintArray>(env, box, ud, count);
        case 3: return read_typed<jfloatArray>(env, box, ud, count);
        case 4: return read_typed<jdoubleArray>(env, box, ud, count);
        case 5: return read_typed<jcharArray>(env, box, ud, count);
        default: break;
    }
    // No array and no driver call: the answer comes from the previous call's status.
    const std::int32_t status = status_word();
    if (failed(status)) return error_array(box, error_result());
    const local_ref<jobject> elements = box.integer(0);
    const local_ref<jobject> end = box.integer(end_flag(status));
    if (!elements || !end) return error_array(box, invalid_argument);
    const jobject refs[] = {nullptr, elements.get(), end.get()};
    const jobjectArray result = box.filled_array(refs, 3);
    return result != nullptr ? result : error_array(box, invalid_argument);
}

jint gpib_write_text(JNIEnv* env, jint ud, jstring data, jint count) {
    const local_ref<jstring> owned(env, data);
    const malloc_ptr<char> text(kelvane::jni::jstring_to_bytes(env, data, count));
    if (!text) return invalid_argument;
    driver::ibwrt(ud, text.get(), static_cast<std::size_t>(count));
    if (failed(status_word())) return error_result();
    return static_cast<jint>(bytes_moved(static_cast<std::uint64_t>(count)));
}

jint gpib_write_binary(JNIEnv* env, jint ud, jbyteArray data) { return write_typed(env, ud, data); }
jint gpib_write_binary(JNIEnv* env, jint ud, jcharArray data) { return write_typed(env, ud, data); }
jint gpib_write_binary(JNIEnv* env, jint ud, jdoubleArray data) { return write_typed(env, ud, data); }
jint gpib_write_binary(JNIEnv* env, jint ud, jfloatArray data) { return write_typed(env, ud, data); }
jint gpib_write_binary(JNIEnv* env, jint ud, jintArray data) { return write_typed(env, ud, data); }
jint gpib_write_binary(JNIEnv* env, jint ud, jshortArray data) { return write_typed(env, ud, data); }

}  // namespace gpib
