// Outside bytes (an instrument's reply, a driver's or library's text) to Java
// text without loss.
//
// The bytes before the first zero byte decode as UTF-8 wherever they form a
// complete, valid sequence (shortest form, no encoded surrogates, at most
// U+10FFFF; a 4-byte sequence gives a surrogate pair). Every other byte, a
// lone continuation byte, a cut-off or overlong sequence, C0, C1, F5 to FF,
// becomes the char of the same value (U+0080 to U+00FF). So ASCII stays as it
// is, and no byte is dropped or merged into its neighbour, as NewStringUTF
// does with bytes that are not modified UTF-8.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>

namespace kelvane::jni {

// The UTF-16 text of bytes[0, length), ending at the first zero byte.
std::u16string decode_bytes(const char* bytes, std::size_t length);

// The same as a new Java string (a local reference), or null with no
// exception left pending when it cannot be made. A null bytes pointer is
// read as no bytes.
jstring bytes_to_jstring(JNIEnv* env, const char* bytes, std::size_t length);

// For a zero-terminated text.
jstring bytes_to_jstring(JNIEnv* env, const char* text);

}  // namespace kelvane::jni
