// The adaptor library loaded and unloaded with dlopen/dlclose, the way a
// host lets it go: its driver is released exactly once, and only if it was
// loaded. No JVM here; Trigger is called with no environment, which it never uses.
#include "gpib_sim.h"

#include <jni.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

struct adaptor {
    const char* library;
    const char* path;
    const char* java_class;
    const char* driver;
};

const adaptor adaptors[] = {
    {"drammock", KELVANE_DRAMMOCK_PATH, "GpibNI", "ni4882"},
    {"quilfen", KELVANE_QUILFEN_PATH, "GpibMCC", "gpib488"},
};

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
    T symbol(void* library, const std::string& name) {
        void* address = dlsym(library, name.c_str());
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<T>(address);
    }
    using trigger_native = jint (*)(JNIEnv*, jobject, jint);
    trigger_native trigger_of(void* library) {
        return symbol<trigger_native>(
            library, std::string("Java_com_brindoval_kelvane_instrument_") + GetParam().java_class + "_Trigger");
    }
    int loads_before = 0;
    int releases_before = 0;
};

TEST_P(Unload, ReleasesTheDriverExactlyOnceAfterItWasLoaded) {
    void* library = dlopen(GetParam().path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const trigger_native trigger = trigger_of(library);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger(nullptr, nullptr, 42), 0);  // no such descriptor: EDVR
    EXPECT_EQ(trigger(nullptr, nullptr, 42), 0);
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(releases(), 0);
    ASSERT_EQ(dlclose(library), 0);
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(releases(), 1);
}

TEST_P(Unload, ConcurrentFirstCallsLoadOnceAndReleaseOnce) {
    void* library = dlopen(GetParam().path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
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
    ASSERT_EQ(dlclose(library), 0);
    // A second reference taken by a racing load would keep the driver loaded.
    EXPECT_EQ(releases(), 1);
}

TEST_P(Unload, ReleasesNothingWithoutADriverCall) {
    void* library = dlopen(GetParam().path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    ASSERT_EQ(dlclose(library), 0);
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(releases(), 0);
}

TEST_P(Unload, ExportsItsVersionTexts) {
    void* library = dlopen(GetParam().path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const std::string name = GetParam().library;
    EXPECT_STREQ(symbol<const char*>(library, name + "_version"), KELVANE_EXPECTED_VERSION);
    EXPECT_THAT(symbol<const char*>(library, name + "_build_date"),
                ::testing::MatchesRegex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4}"));
    EXPECT_EQ(std::string(symbol<const char*>(library, name + "_relative_path")),
              std::string(KELVANE_JNI_DIR) + "/lib" + name + ".so");
    dlclose(library);
}

INSTANTIATE_TEST_SUITE_P(Adaptors, Unload, ::testing::ValuesIn(adaptors),
                         [](const auto& info) { return std::string(info.param.library); });

}  // namespace
