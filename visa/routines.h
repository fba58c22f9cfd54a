// The routines behind the natives of VisaTEK. Each takes the arguments of the
// native it stands for (environment, receiver, then the Java arguments), so a
// native only passes them on; the receiver plays no part. Nothing is thrown
// to Java and no exception is left pending: a JNI failure gives the routine's
// error form (null, {Integer VI_ERROR_ALLOC}, or VI_ERROR_ALLOC).
#pragma once

#include <jni.h>

namespace visa {

// ---- sessions and resource search ----

// int[2] {instrument session, resource-manager session}, or null (also for a
// null name, with no VISA call). The listener is not used.
jintArray visa_create(JNIEnv* env, jobject self, jobject listener, jstring name);
jint visa_close(JNIEnv* env, jobject self, jint vi, jint resource_manager);
// The status of viClear as it comes, so success is 0.
jint visa_clear(JNIEnv* env, jobject self, jint vi);

// String[] of the resources that match, in the library's order; null when
// nothing matches (VI_ERROR_RSRC_NFOUND in last_status), when the resource
// manager cannot be opened, or for a null expression (no VISA call).
jobjectArray visa_find_resources(JNIEnv* env, jobject self, jstring expression);
jobjectArray visa_find_by_pattern(JNIEnv* env, jobject self, const char* expression);
jobjectArray visa_find_gpib(JNIEnv* env, jobject self);
jobjectArray visa_find_gpib_vxi(JNIEnv* env, jobject self);
jobjectArray visa_find_serial(JNIEnv* env, jobject self);
jobjectArray visa_find_vxi(JNIEnv* env, jobject self);
// No native calls these two.
jobjectArray visa_find_pxi(JNIEnv* env, jobject self);
jobjectArray visa_find_pxi_backplanes(JNIEnv* env, jobject self);

// ---- transfers ----

// {String text, Integer done} when a byte arrived, else {Integer status}.
// A negative count makes no VISA call: {Integer VI_ERROR_USER_BUF}.
jobjectArray visa_read_text(JNIEnv* env, jobject self, jint vi, jint count);
// {array or null, Integer elements read, Integer done} for a status of 0 or
// more, else {Integer status}. Type codes 0 to 5: byte, short, int, float,
// double, char. A negative count makes no VISA call: {Integer VI_ERROR_USER_BUF}.
jobjectArray visa_read_binary(JNIEnv* env, jobject self, jint vi, jint count, jint type);
// Bytes written, or the negative status. A null string, a negative count or
// one beyond the string's length makes no VISA call: VI_ERROR_USER_BUF.
jint visa_write_text(JNIEnv* env, jobject self, jint vi, jstring data, jint count);
// Whole elements written, or the negative status; VI_ERROR_USER_BUF for a null array.
jint visa_write_binary(JNIEnv* env, jobject self, jint vi, jbyteArray data);
jint visa_write_binary(JNIEnv* env, jobject self, jint vi, jcharArray data);
jint visa_write_binary(JNIEnv* env, jobject self, jint vi, jdoubleArray data);
jint visa_write_binary(JNIEnv* env, jobject self, jint vi, jfloatArray data);
jint visa_write_binary(JNIEnv* env, jobject self, jint vi, jintArray data);
jint visa_write_binary(JNIEnv* env, jobject self, jint vi, jshortArray data);
// The job id, or the negative status; VI_ERROR_USER_BUF for a null array.
// The bytes are copied first; the copy lives until StopAsync of the job or
// Close of the session (async_writes.h).
jint visa_write_binary_async(JNIEnv* env, jobject self, jint vi, jbyteArray data);
// The status of viTerminate as it comes; nothing recorded.
jint visa_stop_async(JNIEnv* env, jobject self, jint vi, jint job);

// ---- one-step operations and error texts ----

// The status byte (0 to 65535) after VI_SUCCESS, else the status.
jint visa_serial_poll(JNIEnv* env, jobject self, jint vi);
jint visa_trigger(JNIEnv* env, jobject self, jint vi);
// The library's description of status without the name before its colon.
jstring status_description(JNIEnv* env, jobject self, jint vi, jint status);

// ---- attributes, vendor and hardware information ----

// The attribute value, zero-extended from its width, or the negative status.
jint visa_get_property(JNIEnv* env, jobject self, jint vi, jint code);
jint visa_set_property(JNIEnv* env, jobject self, jint vi, jint code, jint value);
// No native calls it: Set with the timeout code 310, the increment code 213,
// and the end suppression set beside send-end for 100 and 200.
jint visa_set_property_full(JNIEnv* env, jobject self, jint vi, jint code, jint value);
// 1 when the implementation reports the manufacturer id 0xFFD, else 0.
jint visa_get_vendor(JNIEnv* env, jobject self);
// A String, or for which = 5 an Integer of the implementation version.
jobject visa_hardware_info(JNIEnv* env, jobject self, jint unused, jint which);

// ---- alias resolution (alias_resolution.h has the steps) ----

// String[3] {"INSTR", first name, second name} by the roads of
// resolve_alias_info, or null: for a null name (no VISA call), when the
// resource manager cannot be opened, or when the name resolves to nothing
// (the status in last_status). Texts from the library and the registry keep
// every byte; the name from Java comes back as the string it was.
jobjectArray visa_get_alias_info(JNIEnv* env, jobject self, jstring name);
// No native calls it: String[3] {resource class, expanded unaliased name,
// alias} as viParseRsrcEx reports them (recorded), or null as above.
jobjectArray get_alias_info_ex(JNIEnv* env, jobject self, jstring name);

// ---- register and memory access ----
// The space goes to the library as its low 16 bits; offsets and sizes as
// their 32 bits unsigned. Widths: 0 for 8 bits (byte[]), 1 for 16 (short[]),
// 2 for 32 (int[]). Mapped addresses are used as Java gives them: the
// adaptor records no window and checks nothing.

// The mapped address, or -1 with the status in last_status.
jlong visa_map_address(JNIEnv* env, jobject self, jint vi, jint space, jint offset, jint size);
jint visa_unmap_address(JNIEnv* env, jobject self, jint vi);
// {array, null} after a read of count values (viIn* for one, viMoveIn* for
// any other count), or {"error", Integer status}. Another width makes no VISA
// call and gives {null, null}, or {"error", Integer last_status} when that is
// negative. A negative count makes no array and no VISA call: {"error",
// Integer VI_ERROR_USER_BUF}.
jobjectArray memory_read(JNIEnv* env, jobject self, jint vi, jint space, jint offset, jint count, jint width);
// The status as it comes (0 after success): viOut* for one value, viMoveOut*
// for any other length, 0 included. VI_ERROR_USER_BUF for a null array, with
// no VISA call.
jint memory_write8(JNIEnv* env, jobject self, jint vi, jint space, jbyteArray data, jint offset);
jint memory_write16(JNIEnv* env, jobject self, jint vi, jint space, jshortArray data, jint offset);
jint memory_write32(JNIEnv* env, jobject self, jint vi, jint space, jintArray data, jint offset);
// A one-element array of the width read at address + index × its size; null
// for another width, with no VISA call. Nothing is recorded: the library
// reports no status, and an element it does not fill stays 0.
jobject memory_peek(JNIEnv* env, jobject self, jint vi, jint width, jlong address, jlong index);
// The value's low bits written at address + index × its size; nothing is
// recorded or reported.
void memory_poke8(JNIEnv* env, jobject self, jint vi, jlong address, jlong index, jbyte value);
void memory_poke16(JNIEnv* env, jobject self, jint vi, jlong address, jlong index, jshort value);
void memory_poke32(JNIEnv* env, jobject self, jint vi, jlong address, jlong index, jint value);
// No native calls these: the same at address + index, whatever the width.
void memory_poke8_unscaled(JNIEnv* env, jobject self, jint vi, jlong address, jlong index, jbyte value);
void memory_poke16_unscaled(JNIEnv* env, jobject self, jint vi, jlong address, jlong index, jshort value);
void memory_poke32_unscaled(JNIEnv* env, jobject self, jint vi, jlong address, jlong index, jint value);

// ---- the instrument-event path: forms of Create, Close, EnableAction,
// ReadBinaryByteAsync and GetAsyncReadData that no native calls (events.h) ----

// Create's sessions, with the results and statuses of Create; then, given a
// listener, visa_event_handler installed for VI_EVENT_IO_COMPLETION and
// VI_EVENT_VXI_SIGP with a global reference to it and both enabled (statuses
// not recorded). java_vm is saved first. Null for a null name (no VISA call)
// or when the sessions cannot be opened; with a null listener no handler.
jintArray create_with_events(JNIEnv* env, jobject self, jobject listener, jstring name);
// Disables every event of the session, removes the handlers it installed
// (those of enable_trigger_action too) with their reference, closes both
// sessions as Close does and answers as Close; then lets the reference and
// the read buffers go as events.h says.
jint close_with_events(JNIEnv* env, jobject self, jint vi, jint resource_manager);
// Action 204 with on = 1 installs the handler for VI_EVENT_TRIG with the
// session's listener and enables it; on = 0 disables it and removes any
// handler of it with that listener. Each status recorded; 1, or the first
// negative one. Another action or on: 1 with no VISA call. A session without
// a listener (none registered, or closing): VI_ERROR_INV_HNDLR_REF, no call.
jint enable_trigger_action(JNIEnv* env, jobject self, jobject unused, jint vi, jint action, jint on);
// Starts viReadAsync of count bytes into the session's read buffer (made to
// hold count + 1 bytes at least), recorded: the job id, or the negative
// status. A job id of 0 is terminated at once and 0 answered. A negative
// count makes no VISA call: VI_ERROR_USER_BUF.
jint visa_read_async(JNIEnv* env, jobject self, jint vi, jint count);
// byte[count] holding the first bytes of the session's read buffer, as many
// as it holds; the rest, or all without a buffer, zero. Null for a negative count.
jbyteArray visa_get_async_read_data(JNIEnv* env, jobject self, jint vi, jint count);

}  // namespace visa
