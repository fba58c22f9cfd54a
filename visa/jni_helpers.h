// A JNI holder of the VISA natives beyond those in common/: a String[]
// filled from text of the library. Like those in common/, it clears any
// exception it meets, so the native can give its error form at once.
#pragma once

#include "bytes_text.h"
#include "jni_support.h"

#include <jni.h>

#include <cstddef>

namespace visa {

// A new String[n] (elements null) whose elements are set from library text.
class string_array {
public:
    string_array(JNIEnv* env, jsize n)
        : env_(env),
          string_class_(env, env->FindClass("java/lang/String")),
          array_(env, string_class_ ? env->NewObjectArray(n, string_class_.get(), nullptr) : nullptr) {
        if (!array_) kelvane::jni::clear_exception(env);
    }

    bool ok() const { return static_cast<bool>(array_); }

    // Element i := the text of bytes[0, size), up to its first zero byte,
    // made without loss (bytes_text.h). False if it could not be made.
    bool set(jsize i, const char* bytes, std::size_t size) {
        const kelvane::jni::local_ref<jstring> text(env_, kelvane::jni::bytes_to_jstring(env_, bytes, size));
        if (!text) return false;
        env_->SetObjectArrayElement(array_.get(), i, text.get());
        return !kelvane::jni::clear_exception(env_);
    }

    // Element i := a Java string as it is (a text from Java given back
    // without a round trip through bytes). False if it could not be set.
    bool set(jsize i, jstring text) {
        env_->SetObjectArrayElement(array_.get(), i, text);
        return !kelvane::jni::clear_exception(env_);
    }

    // The array, handed to the caller.
    jobjectArray release() { return array_.release(); }

private:
    JNIEnv* env_;
    kelvane::jni::local_ref<jclass> string_class_;
    kelvane::jni::local_ref<jobjectArray> array_;
};

}  // namespace visa
