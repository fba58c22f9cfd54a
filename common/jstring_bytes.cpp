#include "jstring_bytes.h"

#include "jni_support.h"

#include <cstdlib>

namespace kelvane::jni {

char* jstring_to_bytes(JNIEnv* env, jstring s, jint count) {
    if (s == nullptr || count < 0 || count > env->GetStringLength(s)) return nullptr;
    const string_chars chars(env, s);
    if (chars.data() == nullptr) return nullptr;
    auto* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(count) + 1));
    if (bytes == nullptr) return nullptr;
    for (jint i = 0; i < count; ++i) bytes[i] = static_cast<char>(chars.data()[i] & 0xFF);
    bytes[count] = '\0';
    return bytes;
}

}  // namespace kelvane::jni
