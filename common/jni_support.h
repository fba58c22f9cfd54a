// Small JNI holders for natives that must never throw to Java and never leak a
// reference: every holder gives its resource back on every path, and every
// lookup that can fail clears the exception it leaves, so the native can
// return its error result at once.
#pragma once

#include <jni.h>

#include <bit>
#include <utility>

// The widths that JNI fixes for its platform-dependent types; the
// jni_md.h of each target (our own one for Windows) must keep to them.
static_assert(sizeof(jbyte) == 1 && sizeof(jint) == 4 && sizeof(jlong) == 8,
              "jni_md.h does not give jbyte, jint and jlong 8, 32 and 64 bits");

namespace kelvane::jni {

// Clears a pending exception; true if there was one.
inline bool clear_exception(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// A local reference, deleted when the holder goes.
template <typename T = jobject>
class local_ref {
public:
    local_ref(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    ~local_ref() {
        if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
    }
    local_ref(local_ref&& other) noexcept : env_(other.env_), ref_(std::exchange(other.ref_, nullptr)) {}
    local_ref(const local_ref&) = delete;
    local_ref& operator=(const local_ref&) = delete;
    local_ref& operator=(local_ref&&) = delete;

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    // Hands the reference to the caller, e.g. as a native's result.
    T release() { return std::exchange(ref_, nullptr); }

private:
    JNIEnv* env_;
    T ref_;
};

// The JNI calls of one primitive array type.
template <typename Array>
struct primitive_array;

#define KELVANE_JNI_PRIMITIVE_ARRAY(JArray, JElement, Name)                                          \
    template <>                                                                                    \
    struct primitive_array<JArray> {                                                                \
        using element = JElement;                                                                   \
        static JArray make(JNIEnv* env, jsize n) { return env->New##Name##Array(n); }               \
        static JElement* get(JNIEnv* env, JArray a) { return env->Get##Name##ArrayElements(a, nullptr); } \
        static void release(JNIEnv* env, JArray a, JElement* e, jint mode) {                         \
            env->Release##Name##ArrayElements(a, e, mode);                                         \
        }                                                                                          \
    };
KELVANE_JNI_PRIMITIVE_ARRAY(jbyteArray, jbyte, Byte)
KELVANE_JNI_PRIMITIVE_ARRAY(jshortArray, jshort, Short)
KELVANE_JNI_PRIMITIVE_ARRAY(jintArray, jint, Int)
KELVANE_JNI_PRIMITIVE_ARRAY(jfloatArray, jfloat, Float)
KELVANE_JNI_PRIMITIVE_ARRAY(jdoubleArray, jdouble, Double)
KELVANE_JNI_PRIMITIVE_ARRAY(jcharArray, jchar, Char)
#undef KELVANE_JNI_PRIMITIVE_ARRAY

// log2 of the element size: element counts become byte counts by this shift,
// and byte counts element counts, so an incomplete trailing element is not counted.
template <typename Array>
inline constexpr int element_shift = std::countr_zero(sizeof(typename primitive_array<Array>::element));

// The elements of a primitive array, given back when the holder goes: with
// mode 0 (contents copied back into the array) unless another release mode
// is named (JNI_ABORT: nothing is copied back). data() is null if they could
// not be had; the exception that left is cleared.
template <typename Array>
class array_elements {
public:
    using element = typename primitive_array<Array>::element;

    array_elements(JNIEnv* env, Array array, jint release_mode = 0)
        : env_(env),
          array_(array),
          data_(array ? primitive_array<Array>::get(env, array) : nullptr),
          release_mode_(release_mode) {
        if (data_ == nullptr) clear_exception(env);
    }
    ~array_elements() {
        if (data_ != nullptr) primitive_array<Array>::release(env_, array_, data_, release_mode_);
    }
    array_elements(const array_elements&) = delete;
    array_elements& operator=(const array_elements&) = delete;

    element* data() const { return data_; }

private:
    JNIEnv* env_;
    Array array_;
    element* data_;
    jint release_mode_;
};

// The UTF-16 code units of a string; null if they could not be had.
class string_chars {
public:
    string_chars(JNIEnv* env, jstring s) : env_(env), s_(s), chars_(s ? env->GetStringChars(s, nullptr) : nullptr) {
        if (chars_ == nullptr) clear_exception(env);
    }
    ~string_chars() {
        if (chars_ != nullptr) env_->ReleaseStringChars(s_, chars_);
    }
    string_chars(const string_chars&) = delete;
    string_chars& operator=(const string_chars&) = delete;

    const jchar* data() const { return chars_; }

private:
    JNIEnv* env_;
    jstring s_;
    const jchar* chars_;
};

// The modified UTF-8 characters of a string, given back when the holder
// goes; data() is null for a null string or when they cannot be had.
class utf_chars {
public:
    utf_chars(JNIEnv* env, jstring s) : env_(env), s_(s), chars_(s ? env->GetStringUTFChars(s, nullptr) : nullptr) {
        if (chars_ == nullptr) clear_exception(env);
    }
    ~utf_chars() {
        if (chars_ != nullptr) env_->ReleaseStringUTFChars(s_, chars_);
    }
    utf_chars(const utf_chars&) = delete;
    utf_chars& operator=(const utf_chars&) = delete;

    const char* data() const { return chars_; }

private:
    JNIEnv* env_;
    jstring s_;
    const char* chars_;
};

// java.lang.Object and java.lang.Integer with Integer(int), for natives that
// answer with Object[] of boxed values. ok() is false if a lookup failed.
class boxing {
public:
    explicit boxing(JNIEnv* env)
        : env_(env),
          object_class_(env, env->FindClass("java/lang/Object")),
          integer_class_(env, object_class_ ? env->FindClass("java/lang/Integer") : nullptr),
          integer_init_(integer_class_ ? env->GetMethodID(integer_class_.get(), "<init>", "(I)V") : nullptr) {
        if (integer_init_ == nullptr) clear_exception(env);
    }

    bool ok() const { return integer_init_ != nullptr; }

    // A new Integer, or null (exception cleared) if it could not be made.
    local_ref<jobject> integer(jint value) const {
        jobject boxed = env_->NewObject(integer_class_.get(), integer_init_, value);
        if (boxed == nullptr) clear_exception(env_);
        return {env_, boxed};
    }

    // A new Object[] holding the given references (which stay the caller's),
    // or null if any of them is null or the array could not be made.
    template <typename... Refs>
    jobjectArray object_array(const Refs&... elements) const {
        const jobject refs[] = {elements.get()...};
        for (jobject ref : refs) {
            if (ref == nullptr) return nullptr;
        }
        return filled_array(refs, sizeof...(Refs));
    }

    // A new Object[] of n elements from refs, where null elements stay null.
    jobjectArray filled_array(const jobject* refs, jsize n) const {
        jobjectArray array = env_->NewObjectArray(n, object_class_.get(), nullptr);
        if (array == nullptr) {
            clear_exception(env_);
            return nullptr;
        }
        for (jsize i = 0; i < n; ++i) {
            if (refs[i] == nullptr) continue;
            env_->SetObjectArrayElement(array, i, refs[i]);
            if (clear_exception(env_)) {
                env_->DeleteLocalRef(array);
                return nullptr;
            }
        }
        return array;
    }

private:
    JNIEnv* env_;
    local_ref<jclass> object_class_;
    local_ref<jclass> integer_class_;
    jmethodID integer_init_;
};

}  // namespace kelvane::jni
