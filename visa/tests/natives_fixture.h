// The fixture of the natives' tests: VisaTEK in a real JVM with -Xcheck:jni,
// against the simulated VISA library, and what the tests share. last_status
// is read back through Get with property code 5, which makes no VISA call and
// answers last_status when it is negative, else 0.
#pragma once

#include "visa_java.h"

#include "jni_support.h"
#include "visa_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace visa_testing {

using log_lines = std::vector<std::string>;

inline constexpr const char* gpib_name = "GPIB0::5::INSTR";
inline constexpr const char* serial_name = "ASRL1::INSTR";

inline std::string n(long long v) { return std::to_string(v); }
// Statuses and attribute identifiers as the call log shows them.
inline std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

struct session {
    jint vi = 0;
    jint rm = 0;
};

// A new Java array of the values.
template <typename Array>
Array java_array(JNIEnv* env, std::initializer_list<typename kelvane::jni::primitive_array<Array>::element> values) {
    const Array array = kelvane::jni::primitive_array<Array>::make(env, static_cast<jsize>(values.size()));
    const kelvane::jni::array_elements<Array> elements(env, array);
    std::copy(values.begin(), values.end(), elements.data());
    return array;
}

class Natives : public kelvane::testing::jni_test {
protected:
    void SetUp() override {
        jni_test::SetUp();
        visa_sim::reset();
        visa = std::make_unique<visa_testing::visa_java>(env);
        ASSERT_TRUE(visa->usable());
        // last_status is the process's; start each test from a success.
        ASSERT_EQ(visa->GetVendor(), 1);
        ASSERT_EQ(last_status(), VI_SUCCESS);
        visa_sim::reset();
    }
    void TearDown() override {
        visa.reset();
        jni_test::TearDown();
    }

    // A resource opened with Create; the log starts empty.
    session open(visa_sim::resource_setup setup) {
        const std::string name = setup.name;
        visa_sim::add_resource(setup);
        session s;
        const jintArray handles = visa->Create(nullptr, jstr(name));
        EXPECT_NE(handles, nullptr) << name;
        if (handles == nullptr) return s;
        env->GetIntArrayRegion(handles, 0, 1, &s.vi);
        env->GetIntArrayRegion(handles, 1, 1, &s.rm);
        visa_sim::clear_call_log();
        return s;
    }
    session open(const char* name) { return open(visa_sim::resource_setup{.name = name}); }

    ViStatus last_status() { return visa->Get(0, 5); }
    // Leaves status in last_status through a Clear that fails with it.
    void leave_status(jint vi, ViStatus status) {
        visa_sim::fail_next("viClear", status);
        ASSERT_EQ(visa->Clear(vi), status);
        visa_sim::clear_call_log();
    }

    jstring jstr(const std::string& ascii) { return env->NewStringUTF(ascii.c_str()); }
    jstring jstr(const std::u16string& units) {
        return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    }
    std::string received(const char* name) { return visa_sim::resource(name)->received; }
    // The UTF-16 code units of a Java string, as they are.
    std::u16string utf16(jobject s) {
        const auto text = static_cast<jstring>(s);
        if (text == nullptr) return u"<null>";
        std::u16string units(static_cast<std::size_t>(env->GetStringLength(text)), u'\0');
        env->GetStringRegion(text, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
        return units;
    }

    std::unique_ptr<visa_testing::visa_java> visa;
};

}  // namespace visa_testing
