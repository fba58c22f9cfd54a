#include "bytes_text.h"

#include "jni_support.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace kelvane::jni {
namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at p (with n bytes left), its code point
// in *code; 0 if none starts there. The second byte's range excludes the
// overlong forms, the encoded surrogates and values past U+10FFFF.
std::size_t valid_sequence(const unsigned char* p, std::size_t n, char32_t* code) {
    const unsigned char lead = p[0];
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (n < length || p[1] < low || p[1] > high) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!is_continuation(p[i])) return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    *code = value;
    return length;
}

}  // namespace

std::u16string decode_bytes(const char* bytes, std::size_t length) {
    std::u16string text;
    if (bytes == nullptr) return text;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const void* zero = std::memchr(p, 0, length);
    const std::size_t n = zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - p) : length;
    // No byte gives more than one char (a 4-byte sequence gives two), so the
    // text is written in place and cut to its length at the end.
    text.resize(n);
    char16_t* out = text.data();
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            *out++ = p[i++];
            continue;
        }
        char32_t code = 0;
        const std::size_t used = valid_sequence(p + i, n - i, &code);
        if (used == 0) {
            *out++ = p[i++];
        } else if (code < 0x10000) {
            *out++ = static_cast<char16_t>(code);
            i += used;
        } else {
            code -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
            i += used;
        }
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

jstring bytes_to_jstring(JNIEnv* env, const char* bytes, std::size_t length) {
    std::u16string text;
    try {
        text = decode_bytes(bytes, length);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Every byte gives at most one char, so only a length past jsize can fail here.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<jsize>::max())) return nullptr;
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
    if (s == nullptr) clear_exception(env);
    return s;
}

jstring bytes_to_jstring(JNIEnv* env, const char* text) {
    return bytes_to_jstring(env, text, text != nullptr ? std::strlen(text) : 0);
}

}  // namespace kelvane::jni
