// Java text to 8-bit bytes, for natives that send a Java string to a device.
#pragma once

#include <jni.h>

namespace kelvane::jni {

// A new buffer of count + 1 bytes from malloc: the low 8 bits of each of the
// first count UTF-16 code units of s, then a zero byte (U+00E9 gives 0xE9,
// U+20AC 0xAC, U+0100 a zero byte inside the data, so count is the length,
// not the terminator). The caller frees it with free.
//
// Null, with no exception left pending, when s is null, count is negative or
// beyond the string's length, or the characters or the memory cannot be had.
char* jstring_to_bytes(JNIEnv* env, jstring s, jint count);

}  // namespace kelvane::jni
