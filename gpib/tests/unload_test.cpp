// The adaptor library loaded and unloaded the way a host lets it go: its
// driver is released exactly once, and only if it was loaded. No JVM here;
// Trigger is called with no environment, which it never uses, and
// JNI_OnUnload as the JVM calls it before it unloads the library.
#include "gpib_sim.h"
#include "win32_loader.h"

#include <jni.h>

#include <gtest/gtest.h>

#include <latch>
#include <regex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

struct adaptor {
    const char* library;
    const char* path;
    const char* file_name;
    const char* java_class;
    const char* driver;
};

const adaptor adaptors[] = {
    {"drammock", KELVANE_DRAMMOCK_PATH, KELVANE_DRAMMOCK_FILE, "GpibNI", "ni4882"},
    {"quilfen", KELVANE_QUILFEN_PATH, KELVANE_QUILFEN_FILE, "GpibMCC", "gpib488"},
};

using library_handle = win32::HMODULE;

#if defined(_WIN32)
// Nothing runs at a DLL's detach (no FreeLibrary under the loader lock), so
// the driver goes only in JNI_OnUnload.
constexpr bool unload_alone_releases_the_driver = false;
#else
// The adaptor's exit-time handler releases the driver at dlclose as well.
constexpr bool unload_alone_releases_the_driver = true;
#endif

library_handle open_adaptor(const char* path) { return win32::LoadLibraryA(path); }
bool close_adaptor(library_handle library) { return win32::FreeLibrary(library) != 0; }

class Unload : public ::testing::TestWithParam<adaptor> {
protected:
    void SetUp() override {
        gpib_sim::reset();
        loads_before = gpib_sim::loads(GetParam().driver);
        releases_before = gpib_sim::releases(GetParam().driver);
    }
    int loads() const { return gpib_sim::loads(GetParam().driver) - loads_before; }
    int releases() const { return gpib_sim::releases(GetParam().driver) - releases_before; }
    template <typename T>
    T symbol(library_handle library, const std::string& name) {
        const win32::FARPROC address = win32::GetProcAddress(library, name.c_str());
        EXPECT_NE(address, nullptr) << name;
        if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
            return reinterpret_cast<T>(reinterpret_cast<void (*)()>(address));
        } else {
            return reinterpret_cast<T>(address);
        }
    }
    using trigger_native = jint(JNICALL*)(JNIEnv*, jobject, jint);
    trigger_native trigger_of(library_handle library) {
        return symbol<trigger_native>(
            library, std::string("Java_com_brindoval_kelvane_instrument_") + GetParam().java_class + "_Trigger");
    }
    using on_unload = void(JNICALL*)(JavaVM*, void*);
    // As the JVM lets a native library go: JNI_OnUnload, then the unload.
    bool let_go(library_handle library) {
        const on_unload unload = symbol<on_unload>(library, "JNI_OnUnload");
        if (unload != nullptr) unload(nullptr, nullptr);
        return close_adaptor(library);
    }
    int loads_before = 0;
    int releases_before = 0;
};

TEST_P(Unload, ReleasesTheDriverExactlyOnceAfterItWasLoaded) {
    const library_handle library = open_adaptor(GetParam().path);
    ASSERT_NE(library, nullptr) << win32::GetLastError();
    const trigger_native trigger = trigger_of(library);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger(nullptr, nullptr, 42), 0);  // no such descriptor: EDVR
    EXPECT_EQ(trigger(nullptr, nullptr, 42), 0);
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(releases(), 0);
    ASSERT_TRUE(let_go(library));
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(releases(), 1);
}

TEST_P(Unload, ConcurrentFirstCallsLoadOnceAndReleaseOnce) {
    const library_handle library = open_adaptor(GetParam().path);
    ASSERT_NE(library, nullptr) << win32::GetLastError();
    const trigger_native trigger = trigger_of(library);
    ASSERT_NE(trigger, nullptr);
    constexpr int threads = 16;
    std::latch start(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            start.arrive_and_wait();
            EXPECT_EQ(trigger(nullptr, nullptr, 42), 0);
        });
    }
    for (std::thread& thread : pool) thread.join();
    EXPECT_EQ(loads(), 1);
    ASSERT_TRUE(let_go(library));
    // A second reference taken by a racing load would keep the driver loaded.
    EXPECT_EQ(releases(), 1);
}

// As the JVM unloads a native library: JNI_OnUnload first, then the
// library. The driver goes in the first step, outside the loader lock, and
// the second releases nothing more.
TEST_P(Unload, JniOnUnloadReleasesTheDriverOnce) {
    const library_handle library = open_adaptor(GetParam().path);
    ASSERT_NE(library, nullptr) << win32::GetLastError();
    const trigger_native trigger = trigger_of(library);
    const on_unload unload = symbol<on_unload>(library, "JNI_OnUnload");
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(unload, nullptr);
    EXPECT_EQ(trigger(nullptr, nullptr, 42), 0);
    EXPECT_EQ(loads(), 1);
    unload(nullptr, nullptr);
    EXPECT_EQ(releases(), 1);
    ASSERT_TRUE(close_adaptor(library));
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(releases(), 1);
}

TEST_P(Unload, ReleasesNothingWithoutADriverCall) {
    const library_handle library = open_adaptor(GetParam().path);
    ASSERT_NE(library, nullptr) << win32::GetLastError();
    ASSERT_TRUE(close_adaptor(library));
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(releases(), 0);
}

TEST_P(Unload, ExportsItsVersionTexts) {
    const library_handle library = open_adaptor(GetParam().path);
    ASSERT_NE(library, nullptr) << win32::GetLastError();
    const std::string name = GetParam().library;
    EXPECT_STREQ(symbol<const char*>(library, name + "_version"), KELVANE_EXPECTED_VERSION);
    // std::regex: GoogleTest's own regular expressions on Windows know no alternation.
    const char* build_date = symbol<const char*>(library, name + "_build_date");
    ASSERT_NE(build_date, nullptr);
    EXPECT_TRUE(std::regex_match(build_date,
                                 std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4}")))
        << build_date;
    EXPECT_EQ(std::string(symbol<const char*>(library, name + "_relative_path")),
              std::string(KELVANE_JNI_DIR) + "/" + GetParam().file_name);
    close_adaptor(library);
}

INSTANTIATE_TEST_SUITE_P(Adaptors, Unload, ::testing::ValuesIn(adaptors),
                         [](const auto& info) { return std::string(info.param.library); });

// A host that unloads the adaptor without JNI_OnUnload. On Windows the
// driver then stays in the process until it ends, so this suite runs in a
// process of its own.
using UnloadWithoutJniOnUnload = Unload;

TEST_P(UnloadWithoutJniOnUnload, ReleasesTheDriverOnlyWhereTheDetachMayDoIt) {
    const library_handle library = open_adaptor(GetParam().path);
    ASSERT_NE(library, nullptr) << win32::GetLastError();
    const trigger_native trigger = trigger_of(library);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger(nullptr, nullptr, 42), 0);
    EXPECT_EQ(loads(), 1);
    ASSERT_TRUE(close_adaptor(library));
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(releases(), unload_alone_releases_the_driver ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Adaptors, UnloadWithoutJniOnUnload, ::testing::ValuesIn(adaptors),
                         [](const auto& info) { return std::string(info.param.library); });

}  // namespace
