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
