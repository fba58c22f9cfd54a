// One real Java virtual machine inside a test process, for tests that call
// JNI natives through their Java classes.
//
// The machine runs with -Xcheck:jni, so it checks every JNI call the natives
// make; whatever it prints goes through a hook that keeps it for the tests
// (and still shows it on standard error). A test fails on any -Xcheck:jni
// warning through expect_no_jni_warnings(), which jni_test calls after each test.
#pragma once

#include <jni.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace kelvane::testing {

struct jvm_options {
    std::string class_path;    // the jar(s) of the classes under test
    std::string library_path;  // java.library.path, where System.loadLibrary looks
};

// Starts the process's machine on the first call; later calls return it,
// whatever their options. A machine that cannot start ends the program.
JavaVM* start_jvm(const jvm_options& options);

// The calling thread's JNI environment, attaching the thread if it needs it.
JNIEnv* jni_env();

// Detaches the calling thread if jni_env() attached it.
void detach_current_thread();

// What the machine has printed since the last call.
std::string take_jvm_output();

// Adds a test failure for every -Xcheck:jni warning printed since the last call.
void expect_no_jni_warnings();

// If a Java exception is pending: clears it, adds a test failure naming
// what was called, and returns true.
bool fail_on_exception(JNIEnv* env, const char* what);

// Java values as test data.
std::string utf8(JNIEnv* env, jstring s);
jint int_value(JNIEnv* env, jobject integer);  // of a java.lang.Integer
std::vector<jobject> elements(JNIEnv* env, jobjectArray array);  // local references

// A new java.lang.ref.WeakReference to target (a local reference), or null
// with a test failure.
jobject weak_reference(JNIEnv* env, jobject target);
// Whether the weak reference's target is collected within `collections`
// full collections (System.gc(), 10 ms apart): for tests that an object is
// held by nobody but the code under test, or no longer by it either.
bool collected_within(JNIEnv* env, jobject weak, int collections);

// A new instance of a Java class (no-argument constructor) whose methods a
// test calls by name and JNI signature. A lookup or call that throws adds a
// test failure and gives R's zero value; usable() is false when the instance
// could not be made.
class java_instance {
public:
    java_instance(JNIEnv* env, const char* class_name) : env_(env) {
        cls_ = env->FindClass(class_name);
        if (fail_on_exception(env, class_name) || cls_ == nullptr) return;
        const jmethodID init = env->GetMethodID(cls_, "<init>", "()V");
        if (fail_on_exception(env, class_name) || init == nullptr) return;
        object_ = env->NewObject(cls_, init);
        fail_on_exception(env, class_name);
    }

    bool usable() const { return object_ != nullptr; }

    template <typename R, typename... A>
    R call(const char* name, const char* signature, A... args) {
        const jmethodID method = env_->GetMethodID(cls_, name, signature);
        if (fail_on_exception(env_, name) || method == nullptr) return R();
        if constexpr (std::is_void_v<R>) {
            env_->CallVoidMethod(object_, method, args...);
            fail_on_exception(env_, name);
        } else {
            R result{};
            if constexpr (std::is_same_v<R, jint>) {
                result = env_->CallIntMethod(object_, method, args...);
            } else if constexpr (std::is_same_v<R, jlong>) {
                result = env_->CallLongMethod(object_, method, args...);
            } else if constexpr (std::is_same_v<R, jdouble>) {
                result = env_->CallDoubleMethod(object_, method, args...);
            } else {
                result = env_->CallObjectMethod(object_, method, args...);
            }
            fail_on_exception(env_, name);
            return result;
        }
    }

protected:
    JNIEnv* env_;

private:
    jclass cls_ = nullptr;
    jobject object_ = nullptr;
};

// A fixture that gives each test its own local frame, so references made by
// the test are dropped with it, and that fails the test on a JNI warning.
class jni_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    JNIEnv* env = nullptr;
};

// The same for parameterised tests.
template <typename Param>
class jni_test_with_param : public jni_test, public ::testing::WithParamInterface<Param> {};

}  // namespace kelvane::testing
