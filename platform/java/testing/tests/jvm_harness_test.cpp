#include "jvm_harness.h"

#include <gtest/gtest-spi.h>

namespace {

using kelvane::testing::jni_test;

class JvmHarness : public jni_test {};

// Calls a Java method and then makes a JNI call without checking for an
// exception first, which -Xcheck:jni reports as a warning.
void skip_exception_check(JNIEnv* env) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID nano_time = env->GetStaticMethodID(system, "nanoTime", "()J");
    env->CallStaticLongMethod(system, nano_time);
    jclass again = env->FindClass("java/lang/System");
    env->ExceptionCheck();
    env->DeleteLocalRef(again);
    env->DeleteLocalRef(system);
}

TEST_F(JvmHarness, CapturesCheckJniWarnings) {
    skip_exception_check(env);
    EXPECT_NONFATAL_FAILURE(kelvane::testing::expect_no_jni_warnings(), "JNI call made without checking exceptions");
}

TEST_F(JvmHarness, CleanJniUseLeavesNoWarning) {
    jclass system = env->FindClass("java/lang/System");
    ASSERT_NE(system, nullptr);
    jmethodID nano_time = env->GetStaticMethodID(system, "nanoTime", "()J");
    env->CallStaticLongMethod(system, nano_time);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(kelvane::testing::take_jvm_output().find("WARNING"), std::string::npos);
}

TEST_F(JvmHarness, ReportsAndClearsAPendingException) {
    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), "boom");
    EXPECT_NONFATAL_FAILURE(kelvane::testing::fail_on_exception(env, "ThrowNew"), "IllegalStateException: boom");
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JvmHarness, ReadsJavaValues) {
    jstring text = env->NewStringUTF("caf\xc3\xa9");
    EXPECT_EQ(kelvane::testing::utf8(env, text), "caf\xc3\xa9");
    jclass integer = env->FindClass("java/lang/Integer");
    jobject boxed = env->NewObject(integer, env->GetMethodID(integer, "<init>", "(I)V"), -17);
    EXPECT_EQ(kelvane::testing::int_value(env, boxed), -17);
    jobjectArray array = env->NewObjectArray(2, integer, boxed);
    const auto items = kelvane::testing::elements(env, array);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(env->IsSameObject(items[1], boxed));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kelvane::testing::start_jvm({KELVANE_HOST_JAR_PATH, ""});
    return RUN_ALL_TESTS();
}
