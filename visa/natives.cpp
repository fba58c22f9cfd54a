// The JNI natives of VisaTEK. Each one passes its arguments on to the
// routine that does the work, except the three that answer with a fixed
// result in this adaptor; the receiver plays no part.
#include "routines.h"

#include <jni.h>

#define VISA_NATIVE(result, method) \
    extern "C" JNIEXPORT result JNICALL Java_com_brindoval_kelvane_instrument_VisaTEK_##method

using namespace visa;

// ---- sessions and resource search ----

VISA_NATIVE(jintArray, Create)(JNIEnv* env, jobject self, jobject listener, jstring name) {
    return visa_create(env, self, listener, name);
}
VISA_NATIVE(jint, Close)(JNIEnv* env, jobject self, jint vi, jint resource_manager) {
    return visa_close(env, self, vi, resource_manager);
}
VISA_NATIVE(jint, Clear)(JNIEnv* env, jobject self, jint vi) { return visa_clear(env, self, vi); }
VISA_NATIVE(jobjectArray, Find)(JNIEnv* env, jobject self, jstring expression) {
    return visa_find_resources(env, self, expression);
}
VISA_NATIVE(jobjectArray, FindGPIB)(JNIEnv* env, jobject self) { return visa_find_gpib(env, self); }
VISA_NATIVE(jobjectArray, FindGPIBVXI)(JNIEnv* env, jobject self) { return visa_find_gpib_vxi(env, self); }
VISA_NATIVE(jobjectArray, FindSerial)(JNIEnv* env, jobject self) { return visa_find_serial(env, self); }
VISA_NATIVE(jobjectArray, FindVXI)(JNIEnv* env, jobject self) { return visa_find_vxi(env, self); }

// ---- transfers ----

VISA_NATIVE(jobjectArray, Read)(JNIEnv* env, jobject self, jint vi, jint count) {
    return visa_read_text(env, self, vi, count);
}
VISA_NATIVE(jobjectArray, ReadBinary)(JNIEnv* env, jobject self, jint vi, jint count, jint type) {
    return visa_read_binary(env, self, vi, count, type);
}
VISA_NATIVE(jint, Write)(JNIEnv* env, jobject self, jint vi, jstring data, jint count) {
    return visa_write_text(env, self, vi, data, count);
}
VISA_NATIVE(jint, WriteBinaryByte)(JNIEnv* env, jobject self, jint vi, jbyteArray data) {
    return visa_write_binary(env, self, vi, data);
}
VISA_NATIVE(jint, WriteBinaryChar)(JNIEnv* env, jobject self, jint vi, jcharArray data) {
    return visa_write_binary(env, self, vi, data);
}
VISA_NATIVE(jint, WriteBinaryDouble)(JNIEnv* env, jobject self, jint vi, jdoubleArray data) {
    return visa_write_binary(env, self, vi, data);
}
VISA_NATIVE(jint, WriteBinaryFloat)(JNIEnv* env, jobject self, jint vi, jfloatArray data) {
    return visa_write_binary(env, self, vi, data);
}
VISA_NATIVE(jint, WriteBinaryInt)(JNIEnv* env, jobject self, jint vi, jintArray data) {
    return visa_write_binary(env, self, vi, data);
}
VISA_NATIVE(jint, WriteBinaryShort)(JNIEnv* env, jobject self, jint vi, jshortArray data) {
    return visa_write_binary(env, self, vi, data);
}
VISA_NATIVE(jint, WriteBinaryByteAsync)(JNIEnv* env, jobject self, jint vi, jbyteArray data) {
    return visa_write_binary_async(env, self, vi, data);
}
VISA_NATIVE(jint, StopAsync)(JNIEnv* env, jobject self, jint vi, jint job) {
    return visa_stop_async(env, self, vi, job);
}

// ---- one-step operations and error texts ----

VISA_NATIVE(jint, SPoll)(JNIEnv* env, jobject self, jint vi) { return visa_serial_poll(env, self, vi); }
VISA_NATIVE(jint, Trigger)(JNIEnv* env, jobject self, jint vi) { return visa_trigger(env, self, vi); }
VISA_NATIVE(jstring, TranslateErrorCode)(JNIEnv* env, jobject self, jint vi, jint status) {
    return status_description(env, self, vi, status);
}

// The event path is not reached from Java: these answer without a VISA call.
VISA_NATIVE(jint, EnableAction)(JNIEnv*, jobject, jobject, jint, jint, jint) { return 1; }
VISA_NATIVE(jint, ReadBinaryByteAsync)(JNIEnv*, jobject, jint, jint) { return 1; }
VISA_NATIVE(jbyteArray, GetAsyncReadData)(JNIEnv*, jobject, jint, jint) { return nullptr; }

// ---- attributes, vendor and hardware information ----

VISA_NATIVE(jint, Get)(JNIEnv* env, jobject self, jint vi, jint code) {
    return visa_get_property(env, self, vi, code);
}
VISA_NATIVE(jint, Set)(JNIEnv* env, jobject self, jint vi, jint code, jint value) {
    return visa_set_property(env, self, vi, code, value);
}
VISA_NATIVE(jint, GetVendor)(JNIEnv* env, jobject self) { return visa_get_vendor(env, self); }
VISA_NATIVE(jobject, HardwareInfo)(JNIEnv* env, jobject self, jint unused, jint which) {
    return visa_hardware_info(env, self, unused, which);
}

// ---- alias resolution ----

VISA_NATIVE(jobjectArray, GetAliasInfo)(JNIEnv* env, jobject self, jstring name) {
    return visa_get_alias_info(env, self, name);
}

// ---- register and memory access ----

VISA_NATIVE(jlong, MapAddress)(JNIEnv* env, jobject self, jint vi, jint space, jint offset, jint size) {
    return visa_map_address(env, self, vi, space, offset, size);
}
VISA_NATIVE(jint, UnMapAddress)(JNIEnv* env, jobject self, jint vi) { return visa_unmap_address(env, self, vi); }
VISA_NATIVE(jobjectArray, MemRead)(JNIEnv* env, jobject self, jint vi, jint space, jint offset, jint count,
                                   jint width) {
    return memory_read(env, self, vi, space, offset, count, width);
}
VISA_NATIVE(jint, MemWriteByte)(JNIEnv* env, jobject self, jint vi, jint space, jbyteArray data, jint offset) {
    return memory_write8(env, self, vi, space, data, offset);
}
VISA_NATIVE(jint, MemWriteShort)(JNIEnv* env, jobject self, jint vi, jint space, jshortArray data, jint offset) {
    return memory_write16(env, self, vi, space, data, offset);
}
VISA_NATIVE(jint, MemWriteInt)(JNIEnv* env, jobject self, jint vi, jint space, jintArray data, jint offset) {
    return memory_write32(env, self, vi, space, data, offset);
}
VISA_NATIVE(jobject, MemoryPeek)(JNIEnv* env, jobject self, jint vi, jint width, jlong address, jlong index) {
    return memory_peek(env, self, vi, width, address, index);
}
VISA_NATIVE(void, MemoryPokeByte)(JNIEnv* env, jobject self, jint vi, jlong address, jlong index, jbyte value) {
    memory_poke8(env, self, vi, address, index, value);
}
VISA_NATIVE(void, MemoryPokeShort)(JNIEnv* env, jobject self, jint vi, jlong address, jlong index, jshort value) {
    memory_poke16(env, self, vi, address, index, value);
}
VISA_NATIVE(void, MemoryPokeInt)(JNIEnv* env, jobject self, jint vi, jlong address, jlong index, jint value) {
    memory_poke32(env, self, vi, address, index, value);
}
