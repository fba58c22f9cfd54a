// The routines behind the natives: each native passes its arguments
// unchanged to one of these, which does the work.
#pragma once

#include <jni.h>

namespace gpib {

// Device natives.
jint gpib_create(JNIEnv* env, jint board, jint pad, jint sad, jint unused, jint eot, jint eos);
jint gpib_close(JNIEnv* env, jint ud);
jint gpib_clear(jint ud);
jint gpib_trigger(jint ud);
jint gpib_serial_poll(jint ud);
jint gpib_parallel_poll(jint unused, jint ud);
jint gpib_parallel_poll_config(jint ud, jint line, jint sense, jint board);
jint gpib_line_state(jint unused, jint ud, jint line);
jstring gpib_hardware_info(JNIEnv* env, jint which);

// Transfers. The reads answer Object[]: {String text, Integer end} or
// {array, Integer elements, Integer end} after success, {Integer -error}
// after a failure; a negative count, or a Write count beyond the string,
// makes no driver call and answers -EARG.
jobjectArray gpib_read_text(JNIEnv* env, jint ud, jint count);
jobjectArray gpib_read_binary(JNIEnv* env, jint ud, jint count, jint type);
jint gpib_write_text(JNIEnv* env, jint ud, jstring data, jint count);
jint gpib_write_binary(JNIEnv* env, jint ud, jbyteArray data);
jint gpib_write_binary(JNIEnv* env, jint ud, jcharArray data);
jint gpib_write_binary(JNIEnv* env, jint ud, jdoubleArray data);
jint gpib_write_binary(JNIEnv* env, jint ud, jfloatArray data);
jint gpib_write_binary(JNIEnv* env, jint ud, jintArray data);
jint gpib_write_binary(JNIEnv* env, jint ud, jshortArray data);

// Error texts.
jstring gpib_translate_error_code(JNIEnv* env, jint unused, jint code);

// Search. Null when nothing is found; also for a null boards or queries
// array (no driver call) and after a JNI or memory failure.
jintArray gpib_find_boards(JNIEnv* env);
jobjectArray gpib_find_instruments(JNIEnv* env, jintArray boards, jobjectArray queries);

// Asynchronous transfers (drammock): 1 or the negated error number of the
// ibnotify that arms the completion report; -EARG for a null listener or
// array, a negative count or a JNI failure, and -EOIP for a read while any
// read is outstanding or a start on a descriptor with a transfer outstanding,
// all without a driver call. GetAsyncReadData gives byte[count] with as many
// bytes of the read buffer as it holds and zeros after them; null for a
// negative count.
jint gpib_read_async(JNIEnv* env, jobject listener, jint ud, jint count);
jint gpib_write_async(JNIEnv* env, jobject listener, jint ud, jbyteArray data);
jbyteArray gpib_async_read_data(JNIEnv* env, jint unused, jint count);
jint gpib_stop_async(jint ud);

// The same natives where the driver has none (quilfen): both starts -1000,
// byte[0], and StopAsync 1, with no driver call.
jint gpib_read_async_unsupported(jobject listener, jint ud, jint count);
jint gpib_write_async_unsupported(jobject listener, jint ud, jbyteArray data);
jbyteArray gpib_async_read_data_unsupported(JNIEnv* env, jint unused, jint count);
jint gpib_stop_async_unsupported(jint ud);

// Configuration.
jint gpib_set_property(jint ud, jint property, jint value);
jint gpib_set_timeout(jint ud, jint property, jdouble value);
jdouble gpib_get_timeout(jint ud, jint property);

}  // namespace gpib
