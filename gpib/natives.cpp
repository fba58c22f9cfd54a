// The JNI natives of this build's Java class (GpibNI in drammock, GpibMCC in
// quilfen). Each one passes its arguments on to the routine that does the
// work; the receiver plays no part.
#include "gpib_build.h"
#include "driver_binding.h"
#include "routines.h"

#include <jni.h>

#define GPIB_JNI_NAME_OF(cls, method) Java_com_brindoval_kelvane_instrument_##cls##_##method
#define GPIB_JNI_NAME(cls, method) GPIB_JNI_NAME_OF(cls, method)
#define GPIB_NATIVE(result, method) \
    extern "C" JNIEXPORT result JNICALL GPIB_JNI_NAME(GPIB_BUILD_JAVA_CLASS, method)

using namespace gpib;

GPIB_NATIVE(jint, Create)(JNIEnv* env, jobject, jint board, jint pad, jint sad, jint unused, jint eot, jint eos) {
    return gpib_create(env, board, pad, sad, unused, eot, eos);
}
GPIB_NATIVE(jint, Close)(JNIEnv* env, jobject, jint ud) { return gpib_close(env, ud); }
GPIB_NATIVE(jint, Clear)(JNIEnv*, jobject, jint ud) { return gpib_clear(ud); }
GPIB_NATIVE(jint, Trigger)(JNIEnv*, jobject, jint ud) { return gpib_trigger(ud); }
GPIB_NATIVE(jint, SPoll)(JNIEnv*, jobject, jint ud) { return gpib_serial_poll(ud); }
GPIB_NATIVE(jint, PPoll)(JNIEnv*, jobject, jint unused, jint ud) { return gpib_parallel_poll(unused, ud); }
GPIB_NATIVE(jint, PPollConfig)(JNIEnv*, jobject, jint ud, jint line, jint sense, jint board) {
    return gpib_parallel_poll_config(ud, line, sense, board);
}
GPIB_NATIVE(jint, Lines)(JNIEnv*, jobject, jint unused, jint ud, jint line) {
    return gpib_line_state(unused, ud, line);
}
GPIB_NATIVE(jstring, HwInfo)(JNIEnv* env, jobject, jint which) { return gpib_hardware_info(env, which); }
GPIB_NATIVE(jint, Find)(JNIEnv*, jobject) { return 0; }

GPIB_NATIVE(jobjectArray, Read)(JNIEnv* env, jobject, jint ud, jint count) {
    return gpib_read_text(env, ud, count);
}
GPIB_NATIVE(jobjectArray, ReadBinary)(JNIEnv* env, jobject, jint ud, jint count, jint type) {
    return gpib_read_binary(env, ud, count, type);
}
GPIB_NATIVE(jint, Write)(JNIEnv* env, jobject, jint ud, jstring data, jint count) {
    return gpib_write_text(env, ud, data, count);
}
GPIB_NATIVE(jint, WriteBinaryByte)(JNIEnv* env, jobject, jint ud, jbyteArray data) {
    return gpib_write_binary(env, ud, data);
}
GPIB_NATIVE(jint, WriteBinaryChar)(JNIEnv* env, jobject, jint ud, jcharArray data) {
    return gpib_write_binary(env, ud, data);
}
GPIB_NATIVE(jint, WriteBinaryDouble)(JNIEnv* env, jobject, jint ud, jdoubleArray data) {
    return gpib_write_binary(env, ud, data);
}
GPIB_NATIVE(jint, WriteBinaryFloat)(JNIEnv* env, jobject, jint ud, jfloatArray data) {
    return gpib_write_binary(env, ud, data);
}
GPIB_NATIVE(jint, WriteBinaryInt)(JNIEnv* env, jobject, jint ud, jintArray data) {
    return gpib_write_binary(env, ud, data);
}
GPIB_NATIVE(jint, WriteBinaryShort)(JNIEnv* env, jobject, jint ud, jshortArray data) {
    return gpib_write_binary(env, ud, data);
}

GPIB_NATIVE(jstring, TranslateErrorCode)(JNIEnv* env, jobject, jint unused, jint code) {
    return gpib_translate_error_code(env, unused, code);
}

GPIB_NATIVE(jint, Set)(JNIEnv*, jobject, jint ud, jint property, jint value) {
    return gpib_set_property(ud, property, value);
}
GPIB_NATIVE(jint, SetDouble)(JNIEnv*, jobject, jint ud, jint property, jdouble value) {
    return gpib_set_timeout(ud, property, value);
}
GPIB_NATIVE(jdouble, GetDouble)(JNIEnv*, jobject, jint ud, jint property) {
    return gpib_get_timeout(ud, property);
}

GPIB_NATIVE(jintArray, FindBoards)(JNIEnv* env, jobject) { return gpib_find_boards(env); }
GPIB_NATIVE(jobjectArray, FindInstruments)(JNIEnv* env, jobject, jintArray boards, jobjectArray queries) {
    return gpib_find_instruments(env, boards, queries);
}

// A build without asynchronous transfers compiles only their unsupported forms.
GPIB_NATIVE(jint, ReadBinaryByteAsync)(JNIEnv* env, jobject, jobject listener, jint ud, jint count) {
    if constexpr (build::async_transfers) {
        return gpib_read_async(env, listener, ud, count);
    } else {
        return gpib_read_async_unsupported(listener, ud, count);
    }
}
GPIB_NATIVE(jint, WriteBinaryByteAsync)(JNIEnv* env, jobject, jobject listener, jint ud, jbyteArray data) {
    if constexpr (build::async_transfers) {
        return gpib_write_async(env, listener, ud, data);
    } else {
        return gpib_write_async_unsupported(listener, ud, data);
    }
}
GPIB_NATIVE(jbyteArray, GetAsyncReadData)(JNIEnv* env, jobject, jint unused, jint count) {
    if constexpr (build::async_transfers) {
        return gpib_async_read_data(env, unused, count);
    } else {
        return gpib_async_read_data_unsupported(env, unused, count);
    }
}
GPIB_NATIVE(jint, StopAsync)(JNIEnv*, jobject, jint ud) {
    if constexpr (build::async_transfers) {
        return gpib_stop_async(ud);
    } else {
        return gpib_stop_async_unsupported(ud);
    }
}

// The JVM calls this before it unloads the library, outside the system's
// loader lock: the one place where the driver can be released on Windows.
extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) { unload_driver(); }
