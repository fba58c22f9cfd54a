// The fixture that the JVM tests of the natives share, and the helpers that
// spell the bus's call log.
#pragma once

#include "bus_entries.h"
#include "gpib_java.h"
#include "gpib_sim.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gpib_testing {

using log_lines = std::vector<std::string>;

inline constexpr int ERR = 0x8000, END = 0x2000, CMPL = 0x0100;
inline constexpr int pad = 5;  // where open_device puts its instrument

// "name(a,b,...)" as the bus logs a call.
template <typename... A>
std::string logged(const char* name, A... args) {
    std::string line = std::string(name) + "(";
    bool first = true;
    ((line += (first ? "" : ","), line += args, first = false), ...);
    return line + ")";
}
inline std::string n(long long v) { return std::to_string(v); }

// The UTF-16 text of a Java string, every char as it is.
inline std::u16string java_text(JNIEnv* env, jstring s) {
    if (s == nullptr) return u"<null>";
    std::u16string text(static_cast<size_t>(env->GetStringLength(s)), u'\0');
    env->GetStringRegion(s, 0, static_cast<jsize>(text.size()), reinterpret_cast<jchar*>(text.data()));
    return text;
}

// A test of both builds' natives over a freshly reset bus, through an
// instance of the build's Java class.
class adaptor_test : public kelvane::testing::jni_test_with_param<build_case> {
protected:
    void SetUp() override {
        jni_test::SetUp();
        gpib_sim::reset();
        gpib = std::make_unique<gpib_java>(env, GetParam());
        ASSERT_TRUE(gpib->usable());
    }
    void TearDown() override {
        gpib.reset();
        jni_test::TearDown();
    }
    bool ni() const { return GetParam().ni; }

    // An instrument at board 0, address pad, opened with Create; the log starts empty.
    int open_device(gpib_sim::instrument_setup setup = {.pad = pad}) {
        gpib_sim::add_instrument(setup);
        const int ud = gpib->Create(0, setup.pad, setup.sad, 1, 0x0A);
        EXPECT_GT(ud, 0);
        gpib_sim::clear_call_log();
        return ud;
    }
    // A descriptor opened on the bus directly, for cases Create would not give.
    int open_directly(int device_pad) {
        const int ud = gpib_bus_ibdev(0, device_pad, 0, 0, 1, 0);
        EXPECT_GT(ud, 0);
        gpib_sim::clear_call_log();
        return ud;
    }
    void set_eos_word(int ud, int word) {
        ASSERT_EQ(gpib_bus_ibconfig(ud, 37, word) & ERR, 0);
        gpib_sim::clear_call_log();
    }
    jstring java_string(const std::u16string& units) {
        return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    }

    std::unique_ptr<gpib_java> gpib;
};

}  // namespace gpib_testing
