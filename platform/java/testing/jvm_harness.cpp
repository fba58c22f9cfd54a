#include "jvm_harness.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace kelvane::testing {
namespace {

std::mutex output_mutex;
std::string output;  // guarded by output_mutex
JavaVM* vm = nullptr;
std::once_flag started;

jint JNICALL capture_output(FILE* stream, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return n;
    std::string text(static_cast<size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    std::fputs(text.c_str(), stream == stdout ? stdout : stderr);
    const std::lock_guard<std::mutex> lock(output_mutex);
    output += text;
    return n;
}

void create(const jvm_options& options) {
    std::string class_path = "-Djava.class.path=" + options.class_path;
    std::string library_path = "-Djava.library.path=" + options.library_path;
    JavaVMOption vm_options[] = {
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {class_path.data(), nullptr},
        {library_path.data(), nullptr},
        // Leave the process's signals alone and keep the machine small.
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-XX:-UsePerfData"), nullptr},
        {const_cast<char*>("-Xmx256m"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&capture_output)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(std::size(vm_options));
    args.options = vm_options;
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        std::fprintf(stderr, "cannot start the Java virtual machine\n");
        std::exit(2);
    }
}

}  // namespace

JavaVM* start_jvm(const jvm_options& options) {
    std::call_once(started, [&] { create(options); });
    return vm;
}

JNIEnv* jni_env() {
    JNIEnv* env = nullptr;
    if (vm == nullptr) return nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_10) == JNI_EDETACHED) {
        vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    }
    return env;
}

void detach_current_thread() {
    if (vm != nullptr) vm->DetachCurrentThread();
}

std::string take_jvm_output() {
    const std::lock_guard<std::mutex> lock(output_mutex);
    return std::exchange(output, std::string());
}

void expect_no_jni_warnings() {
    const std::string text = take_jvm_output();
    size_t at = 0;
    while ((at = text.find("WARNING", at)) != std::string::npos) {
        const size_t end = text.find('\n', at);
        ADD_FAILURE() << "-Xcheck:jni: " << text.substr(at, end == std::string::npos ? end : end - at);
        at = end;
    }
}

bool fail_on_exception(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string description = "(no description)";
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID to_string = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    if (to_string != nullptr) {
        auto text = static_cast<jstring>(env->CallObjectMethod(thrown, to_string));
        if (!env->ExceptionCheck() && text != nullptr) description = utf8(env, text);
        env->ExceptionClear();
        if (text != nullptr) env->DeleteLocalRef(text);
    }
    env->ExceptionClear();
    if (throwable != nullptr) env->DeleteLocalRef(throwable);
    env->DeleteLocalRef(thrown);
    ADD_FAILURE() << what << " threw " << description;
    return true;
}

std::string utf8(JNIEnv* env, jstring s) {
    if (s == nullptr) return "<null>";
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (chars == nullptr) {
        env->ExceptionClear();
        return "<no characters>";
    }
    std::string text(chars);
    env->ReleaseStringUTFChars(s, chars);
    return text;
}

jint int_value(JNIEnv* env, jobject integer) {
    jclass integer_class = env->FindClass("java/lang/Integer");
    if (integer_class == nullptr || integer == nullptr || !env->IsInstanceOf(integer, integer_class)) {
        env->ExceptionClear();
        if (integer_class != nullptr) env->DeleteLocalRef(integer_class);
        ADD_FAILURE() << "not a java.lang.Integer";
        return -999999;
    }
    const jmethodID int_value_method = env->GetMethodID(integer_class, "intValue", "()I");
    const jint value = env->CallIntMethod(integer, int_value_method);
    fail_on_exception(env, "Integer.intValue");
    env->DeleteLocalRef(integer_class);
    return value;
}

std::vector<jobject> elements(JNIEnv* env, jobjectArray array) {
    std::vector<jobject> items;
    if (array == nullptr) return items;
    const jsize n = env->GetArrayLength(array);
    for (jsize i = 0; i < n; ++i) {
        items.push_back(env->GetObjectArrayElement(array, i));
        if (fail_on_exception(env, "GetObjectArrayElement")) break;
    }
    return items;
}

jobject weak_reference(JNIEnv* env, jobject target) {
    jclass weak_class = env->FindClass("java/lang/ref/WeakReference");
    if (fail_on_exception(env, "FindClass WeakReference")) return nullptr;
    const jmethodID init = env->GetMethodID(weak_class, "<init>", "(Ljava/lang/Object;)V");
    jobject weak = init != nullptr ? env->NewObject(weak_class, init, target) : nullptr;
    fail_on_exception(env, "new WeakReference");
    env->DeleteLocalRef(weak_class);
    return weak;
}

bool collected_within(JNIEnv* env, jobject weak, int collections) {
    jclass system_class = env->FindClass("java/lang/System");
    jclass weak_class = env->FindClass("java/lang/ref/WeakReference");
    if (fail_on_exception(env, "FindClass System, WeakReference")) return false;
    const jmethodID gc = env->GetStaticMethodID(system_class, "gc", "()V");
    const jmethodID get = env->GetMethodID(weak_class, "get", "()Ljava/lang/Object;");
    bool collected = false;
    for (int i = 0; i < collections && !collected; ++i) {
        env->CallStaticVoidMethod(system_class, gc);
        if (fail_on_exception(env, "System.gc")) break;
        jobject target = env->CallObjectMethod(weak, get);
        if (fail_on_exception(env, "WeakReference.get")) break;
        collected = target == nullptr;
        if (target != nullptr) env->DeleteLocalRef(target);
        if (!collected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    env->DeleteLocalRef(system_class);
    env->DeleteLocalRef(weak_class);
    return collected;
}

void jni_test::SetUp() {
    env = jni_env();
    ASSERT_NE(env, nullptr) << "start_jvm() has not run";
    ASSERT_EQ(env->PushLocalFrame(512), 0);
    take_jvm_output();
}

void jni_test::TearDown() {
    if (env == nullptr) return;
    fail_on_exception(env, "the test");
    env->PopLocalFrame(nullptr);
    expect_no_jni_warnings();
}

}  // namespace kelvane::testing
