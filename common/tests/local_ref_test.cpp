// local_ref gives its reference back when it goes. A native that makes
// holders in a loop, or a driver thread that stays attached for a whole
// report, relies on that: the references would otherwise pile up in the
// frame until it ends.
#include "jni_support.h"

#include "jvm_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using kelvane::jni::local_ref;

class LocalRef : public kelvane::testing::jni_test {};

constexpr jint small_frame = 4;

TEST_F(LocalRef, HoldersMadeOneAfterAnotherStayWithinASmallFrame) {
    ASSERT_EQ(env->PushLocalFrame(small_frame), 0);
    for (int i = 0; i < 1000; ++i) {
        local_ref<jstring> text(env, env->NewStringUTF("reply"));
        ASSERT_TRUE(text);
        // Moved on, the reference is given back once, by its last holder.
        local_ref<jstring> moved(std::move(text));
        ASSERT_TRUE(moved);
        ASSERT_FALSE(text);
    }
    env->PopLocalFrame(nullptr);
    // The fixture fails the test on any -Xcheck:jni warning.
}

// The check above can fail: the same loop with the references kept is reported.
TEST_F(LocalRef, TheMachineReportsReferencesBeyondTheFrame) {
    ASSERT_EQ(env->PushLocalFrame(small_frame), 0);
    for (int i = 0; i < 64; ++i) ASSERT_NE(env->NewStringUTF("reply"), nullptr);
    env->PopLocalFrame(nullptr);
    EXPECT_NE(kelvane::testing::take_jvm_output().find("JNI local refs"), std::string::npos);
}

TEST_F(LocalRef, ReleaseHandsTheReferenceOverWithoutDeletingIt) {
    ASSERT_EQ(env->PushLocalFrame(small_frame), 0);
    jstring kept = nullptr;
    {
        local_ref<jstring> text(env, env->NewStringUTF("result"));
        kept = text.release();
        EXPECT_FALSE(text);
    }
    EXPECT_EQ(kelvane::testing::utf8(env, kept), "result");
    env->PopLocalFrame(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kelvane::testing::start_jvm({"", ""});
    return RUN_ALL_TESTS();
}
