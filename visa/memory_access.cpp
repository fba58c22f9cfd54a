// Register and memory access: by address space and offset, and through a
// window the library mapped. Values travel in the host's byte order through
// the Java arrays' element memory, with no conversion.
#include "process_state.h"
#include "routines.h"

#include "jni_support.h"

#include <cstdint>

namespace visa {
namespace {

using kelvane::jni::array_elements;
using kelvane::jni::boxing;
using kelvane::jni::clear_exception;
using kelvane::jni::local_ref;
using kelvane::jni::primitive_array;

// The library's functions of one value width, by the Java array that holds it.
template <typename Array>
struct width;

#define VISA_REGISTER_WIDTH(JArray, bits)            \
    template <>                                       \
    struct width<JArray> {                            \
        using value = ViUInt##bits;                   \
        static constexpr auto in = &viIn##bits;       \
        static constexpr auto move_in = &viMoveIn##bits; \
        static constexpr auto out = &viOut##bits;     \
        static constexpr auto move_out = &viMoveOut##bits; \
        static constexpr auto peek = &viPeek##bits;   \
        static constexpr auto poke = &viPoke##bits;   \
    };
VISA_REGISTER_WIDTH(jbyteArray, 8)
VISA_REGISTER_WIDTH(jshortArray, 16)
VISA_REGISTER_WIDTH(jintArray, 32)
#undef VISA_REGISTER_WIDTH

template <typename Array>
using value_of = typename width<Array>::value;

static_assert(sizeof(value_of<jbyteArray>) == sizeof(jbyte) && sizeof(value_of<jshortArray>) == sizeof(jshort) &&
              sizeof(value_of<jintArray>) == sizeof(jint));

// Java's int holds the space in its low 16 bits, offsets and sizes in all 32
// bits unsigned, so they reach up to 4 GiB.
ViUInt16 space_of(jint space) { return static_cast<ViUInt16>(space); }
ViBusAddress bus_offset(jint offset) { return static_cast<ViBusAddress>(static_cast<std::uint32_t>(offset)); }

// address + index × element size in 64 bits, wrapping as the bus would
// rather than overflowing a signed number.
ViAddr element_address(jlong address, jlong index, std::uint64_t element_size) {
    const std::uint64_t at = static_cast<std::uint64_t>(address) + static_cast<std::uint64_t>(index) * element_size;
    return reinterpret_cast<ViAddr>(static_cast<std::uintptr_t>(at));
}

// MemRead's answer to a failure: {"error", Integer status}, or null when not
// even that can be made.
jobjectArray error_result(JNIEnv* env, const boxing& box, ViStatus status) {
    const local_ref<jstring> error(env, env->NewStringUTF("error"));
    if (!error) {
        clear_exception(env);
        return nullptr;
    }
    return box.object_array(error, box.integer(status));
}

// {array, null}, the answer after a read of 0 or more; the array may be null.
jobjectArray data_result(const boxing& box, jobject array) {
    const jobject refs[] = {array, nullptr};
    return box.filled_array(refs, 2);
}

template <typename Array>
jobjectArray read_registers(JNIEnv* env, const boxing& box, jint vi, jint space, jint offset, jint count) {
    const local_ref<Array> array(env, primitive_array<Array>::make(env, count));
    if (!array) {
        clear_exception(env);
        return error_result(env, box, VI_ERROR_ALLOC);
    }
    ViStatus status;
    {
        const array_elements<Array> elements(env, array.get());
        if (elements.data() == nullptr) return error_result(env, box, VI_ERROR_ALLOC);
        auto* values = reinterpret_cast<value_of<Array>*>(elements.data());
        const auto session = static_cast<ViSession>(vi);
        status = count == 1 ? record(width<Array>::in(session, space_of(space), bus_offset(offset), values))
                            : record(width<Array>::move_in(session, space_of(space), bus_offset(offset),
                                                           static_cast<ViBusSize>(count), values));
    }
    if (status < 0) return error_result(env, box, status);
    const jobjectArray result = data_result(box, array.get());
    return result != nullptr ? result : error_result(env, box, VI_ERROR_ALLOC);
}

template <typename Array>
jint write_registers(JNIEnv* env, jint vi, jint space, Array data, jint offset) {
    if (data == nullptr) return VI_ERROR_USER_BUF;
    const local_ref<Array> owned(env, data);
    const array_elements<Array> elements(env, data);
    if (elements.data() == nullptr) return VI_ERROR_ALLOC;
    const jsize n = env->GetArrayLength(data);
    auto* values = reinterpret_cast<value_of<Array>*>(elements.data());
    const auto session = static_cast<ViSession>(vi);
    // Any other length, 0 included, is a block transfer.
    if (n == 1) return record(width<Array>::out(session, space_of(space), bus_offset(offset), values[0]));
    return record(width<Array>::move_out(session, space_of(space), bus_offset(offset), static_cast<ViBusSize>(n),
                                         values));
}

template <typename Array>
jobject peek(JNIEnv* env, jint vi, jlong address, jlong index) {
    local_ref<Array> array(env, primitive_array<Array>::make(env, 1));
    if (!array) {
        clear_exception(env);
        return nullptr;
    }
    {
        const array_elements<Array> elements(env, array.get());
        if (elements.data() == nullptr) return nullptr;
        // No status: an address outside every window leaves the element at 0.
        width<Array>::peek(static_cast<ViSession>(vi), element_address(address, index, sizeof(value_of<Array>)),
                           reinterpret_cast<value_of<Array>*>(elements.data()));
    }
    return array.release();
}

// The value's low bits at address + index × scale.
template <typename Array>
void poke(jint vi, jlong address, jlong index, std::uint64_t scale, jint value) {
    width<Array>::poke(static_cast<ViSession>(vi), element_address(address, index, scale),
                       static_cast<value_of<Array>>(value));
}

}  // namespace

jlong visa_map_address(JNIEnv*, jobject, jint vi, jint space, jint offset, jint size) {
    ViAddr address = nullptr;
    const ViStatus status = record(viMapAddress(static_cast<ViSession>(vi), space_of(space), bus_offset(offset),
                                                static_cast<ViBusSize>(static_cast<std::uint32_t>(size)), VI_FALSE,
                                                nullptr, &address));
    if (status < 0) return -1;
    return static_cast<jlong>(reinterpret_cast<std::uintptr_t>(address));
}

jint visa_unmap_address(JNIEnv*, jobject, jint vi) {
    return one_or_status(record(viUnmapAddress(static_cast<ViSession>(vi))));
}

jobjectArray memory_read(JNIEnv* env, jobject, jint vi, jint space, jint offset, jint count, jint width_code) {
    const boxing box(env);
    if (!box.ok()) return nullptr;
    if (count < 0) return error_result(env, box, VI_ERROR_USER_BUF);
    switch (width_code) {
        case 0: return read_registers<jbyteArray>(env, box, vi, space, offset, count);
        case 1: return read_registers<jshortArray>(env, box, vi, space, offset, count);
        case 2: return read_registers<jintArray>(env, box, vi, space, offset, count);
        default: break;
    }
    // No read: the answer comes from what the previous recorded call left.
    const ViStatus status = recorded_status();
    if (status < 0) return error_result(env, box, status);
    const jobjectArray result = data_result(box, nullptr);
    return result != nullptr ? result : error_result(env, box, VI_ERROR_ALLOC);
}

jint memory_write8(JNIEnv* env, jobject, jint vi, jint space, jbyteArray data, jint offset) {
    return write_registers(env, vi, space, data, offset);
}
jint memory_write16(JNIEnv* env, jobject, jint vi, jint space, jshortArray data, jint offset) {
    return write_registers(env, vi, space, data, offset);
}
jint memory_write32(JNIEnv* env, jobject, jint vi, jint space, jintArray data, jint offset) {
    return write_registers(env, vi, space, data, offset);
}

jobject memory_peek(JNIEnv* env, jobject, jint vi, jint width_code, jlong address, jlong index) {
    switch (width_code) {
        case 0: return peek<jbyteArray>(env, vi, address, index);
        case 1: return peek<jshortArray>(env, vi, address, index);
        case 2: return peek<jintArray>(env, vi, address, index);
        default: return nullptr;
    }
}

void memory_poke8(JNIEnv*, jobject, jint vi, jlong address, jlong index, jbyte value) {
    poke<jbyteArray>(vi, address, index, 1, value);
}
void memory_poke16(JNIEnv*, jobject, jint vi, jlong address, jlong index, jshort value) {
    poke<jshortArray>(vi, address, index, 2, value);
}
void memory_poke32(JNIEnv*, jobject, jint vi, jlong address, jlong index, jint value) {
    poke<jintArray>(vi, address, index, 4, value);
}

void memory_poke8_unscaled(JNIEnv*, jobject, jint vi, jlong address, jlong index, jbyte value) {
    poke<jbyteArray>(vi, address, index, 1, value);
}
void memory_poke16_unscaled(JNIEnv*, jobject, jint vi, jlong address, jlong index, jshort value) {
    poke<jshortArray>(vi, address, index, 1, value);
}
void memory_poke32_unscaled(JNIEnv*, jobject, jint vi, jlong address, jlong index, jint value) {
    poke<jintArray>(vi, address, index, 1, value);
}

}  // namespace visa
