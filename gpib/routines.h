// The routines behind the natives: each native passes its arguments
// unchanged to one of these, which does the work.
#pragma once

#include <jni.h>

namespace gpib {

// Device natives.
jint gpib_create(JNIEnv* env, jint board, jint pad, jint sad, jint unused, jint eot, jint eos);
jint gpib_close(jint ud);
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

// Configuration.
jint gpib_set_property(jint ud, jint property, jint value);
jint gpib_set_timeout(jint ud, jint property, jdouble value);
jdouble gpib_get_timeout(jint ud, jint property);

}  // namespace gpib
