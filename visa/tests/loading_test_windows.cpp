// How tovanish.dll finds its VISA library on Windows: it imports VISA64.dll
// by the functions' standard ordinals, and the system's DLL search finds the
// library when the adaptor loads. Here the program's own folder and the
// system folders hold no VISA64.dll, so PATH decides: none on it, and the
// adaptor does not load; the first folder on it that has one, and that one
// answers every call.
//
// Each suite runs in a process of its own with its own PATH (CMakeLists.txt).
// No JVM: the natives called here take only numbers and never use their
// environment; the sessions they work on are opened through the library's
// own exports.
#include "visa.h"
#include "visa_sim.h"
#include "win32_loader.h"

#include <jni.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr const char* native_prefix = "Java_com_brindoval_kelvane_instrument_VisaTEK_";

// A library loaded for the test, let go at the end.
class loaded_library {
public:
    explicit loaded_library(const char* name) : module_(win32::LoadLibraryA(name)), error_(win32::GetLastError()) {}
    ~loaded_library() {
        if (module_ != nullptr) win32::FreeLibrary(module_);
    }
    loaded_library(const loaded_library&) = delete;
    loaded_library& operator=(const loaded_library&) = delete;

    bool loaded() const { return module_ != nullptr; }
    win32::DWORD error() const { return error_; }
    template <typename T>
    T symbol(const std::string& name) const {
        const win32::FARPROC address = win32::GetProcAddress(module_, name.c_str());
        if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
            return reinterpret_cast<T>(reinterpret_cast<void (*)()>(address));
        } else {
            return reinterpret_cast<T>(address);
        }
    }
    template <typename T>
    T native(const char* method) const {
        return symbol<T>(std::string(native_prefix) + method);
    }
    // Lets the library go before the end of the test.
    bool release() {
        const bool released = win32::FreeLibrary(module_) != 0;
        module_ = nullptr;
        return released;
    }

private:
    win32::HMODULE module_;
    win32::DWORD error_;
};

std::string expected_front() {
    const char* front = std::getenv("KELVANE_EXPECTED_FRONT");
    return front != nullptr ? front : "";
}

// The names of the VISA functions called since the log was cleared.
std::vector<std::string> functions_called() {
    std::vector<std::string> names;
    for (const std::string& line : visa_sim::call_log()) names.push_back(line.substr(0, line.find('(')));
    visa_sim::clear_call_log();
    return names;
}

using vector = std::vector<std::string>;

TEST(WithoutVisaLibrary, TheAdaptorDoesNotLoad) {
    const loaded_library adaptor(KELVANE_TOVANISH_PATH);
    EXPECT_FALSE(adaptor.loaded());
    EXPECT_EQ(adaptor.error(), 126u) << "ERROR_MOD_NOT_FOUND: a library it needs is missing";
    EXPECT_TRUE(visa_sim::loaded_fronts().empty());
}

TEST(OnPath, TheFirstVisaLibraryOnPathAnswers) {
    const std::string expected = expected_front();
    ASSERT_FALSE(expected.empty());
    const std::string other = expected == "visa" ? "visa-alt" : "visa";
    {
        const loaded_library adaptor(KELVANE_TOVANISH_PATH);
        ASSERT_TRUE(adaptor.loaded()) << adaptor.error();
        EXPECT_EQ(visa_sim::loaded_fronts(), vector{expected});
        using trigger_native = jint(JNICALL*)(JNIEnv*, jobject, jint);
        const auto trigger = adaptor.native<trigger_native>("Trigger");
        ASSERT_NE(trigger, nullptr);
        const long before = visa_sim::front_calls(expected);
        EXPECT_EQ(trigger(nullptr, nullptr, 42), VI_ERROR_INV_OBJECT);
        EXPECT_EQ(visa_sim::front_calls(expected), before + 1);
        EXPECT_EQ(visa_sim::front_calls(other), 0);
    }
    // The library goes with the adaptor.
    EXPECT_TRUE(visa_sim::loaded_fronts().empty());
}

TEST(OnPath, TheVersionTextsNameTheDll) {
    const loaded_library adaptor(KELVANE_TOVANISH_PATH);
    ASSERT_TRUE(adaptor.loaded()) << adaptor.error();
    const auto text = [&](const char* name) {
        const auto* value = adaptor.symbol<const char*>(name);
        return value != nullptr ? std::string(value) : std::string("<missing>");
    };
    EXPECT_EQ(text("tovanish_version"), KELVANE_EXPECTED_VERSION);
    EXPECT_EQ(text("tovanish_relative_path"), std::string(KELVANE_JNI_DIR) + "/tovanish.dll");
    EXPECT_NE(text("tovanish_build_date"), "<missing>");
}

// Each native reaches the VISA function it means: the import by ordinal
// lands on the function of that number in the library.
TEST(OnPath, NativesReachTheirFunctionsByOrdinal) {
    visa_sim::reset();
    visa_sim::add_resource({.name = "GPIB0::5::INSTR", .status_byte = 0x41});
    visa_sim::add_resource({.name = "VXI0::2::INSTR"});
    visa_sim::add_register_space("VXI0::2::INSTR", VI_A16_SPACE, 64);

    const loaded_library adaptor(KELVANE_TOVANISH_PATH);
    ASSERT_TRUE(adaptor.loaded()) << adaptor.error();
    // The sessions, through the library's exports by name.
    const loaded_library library("VISA64.dll");
    ASSERT_TRUE(library.loaded());
    using open_default_rm = ViStatus(_VI_FUNC*)(ViPSession);
    using open = ViStatus(_VI_FUNC*)(ViSession, ViConstRsrc, ViAccessMode, ViUInt32, ViPSession);
    const auto open_rm = library.symbol<open_default_rm>("viOpenDefaultRM");
    const auto open_session = library.symbol<open>("viOpen");
    ASSERT_NE(open_rm, nullptr);
    ASSERT_NE(open_session, nullptr);
    ViSession rm = 0;
    ViSession gpib = 0;
    ViSession vxi = 0;
    ASSERT_EQ(open_rm(&rm), VI_SUCCESS);
    ASSERT_EQ(open_session(rm, "GPIB0::5::INSTR", VI_NO_LOCK, 0, &gpib), VI_SUCCESS);
    ASSERT_EQ(open_session(rm, "VXI0::2::INSTR", VI_NO_LOCK, 0, &vxi), VI_SUCCESS);
    visa_sim::clear_call_log();

    using session_native = jint(JNICALL*)(JNIEnv*, jobject, jint);
    using get_native = jint(JNICALL*)(JNIEnv*, jobject, jint, jint);
    using set_native = jint(JNICALL*)(JNIEnv*, jobject, jint, jint, jint);
    using vendor_native = jint(JNICALL*)(JNIEnv*, jobject);
    using map_native = jlong(JNICALL*)(JNIEnv*, jobject, jint, jint, jint, jint);
    using poke8_native = void(JNICALL*)(JNIEnv*, jobject, jint, jlong, jlong, jbyte);
    using poke16_native = void(JNICALL*)(JNIEnv*, jobject, jint, jlong, jlong, jshort);
    using poke32_native = void(JNICALL*)(JNIEnv*, jobject, jint, jlong, jlong, jint);
    using close_native = jint(JNICALL*)(JNIEnv*, jobject, jint, jint);
    const jint g = static_cast<jint>(gpib);
    const jint v = static_cast<jint>(vxi);

    EXPECT_EQ(adaptor.native<session_native>("Clear")(nullptr, nullptr, g), VI_SUCCESS);  // passed on as it is
    EXPECT_EQ(functions_called(), vector{"viClear"});
    EXPECT_EQ(visa_sim::resource("GPIB0::5::INSTR")->clears, 1);
    EXPECT_EQ(adaptor.native<session_native>("Trigger")(nullptr, nullptr, g), 1);
    EXPECT_EQ(functions_called(), vector{"viAssertTrigger"});
    EXPECT_EQ(adaptor.native<session_native>("SPoll")(nullptr, nullptr, g), 0x41);
    EXPECT_EQ(functions_called(), vector{"viReadSTB"});
    EXPECT_EQ(adaptor.native<set_native>("Set")(nullptr, nullptr, g, 8, 5000), 1);  // 8: the timeout
    EXPECT_EQ(functions_called(), vector{"viSetAttribute"});
    EXPECT_EQ(adaptor.native<get_native>("Get")(nullptr, nullptr, g, 8), 5000);
    EXPECT_EQ(functions_called(), vector{"viGetAttribute"});
    EXPECT_EQ(adaptor.native<vendor_native>("GetVendor")(nullptr, nullptr), 1);
    EXPECT_EQ(functions_called(), (vector{"viOpenDefaultRM", "viGetAttribute", "viClose"}));
    EXPECT_EQ(adaptor.native<get_native>("StopAsync")(nullptr, nullptr, g, 7), VI_ERROR_INV_JOB_ID);
    EXPECT_EQ(functions_called(), vector{"viTerminate"});

    const jlong address = adaptor.native<map_native>("MapAddress")(nullptr, nullptr, v, VI_A16_SPACE, 0, 16);
    ASSERT_NE(address, -1);
    EXPECT_EQ(functions_called(), vector{"viMapAddress"});
    adaptor.native<poke8_native>("MemoryPokeByte")(nullptr, nullptr, v, address, 0, 0x11);
    adaptor.native<poke16_native>("MemoryPokeShort")(nullptr, nullptr, v, address, 1, 0x2233);
    adaptor.native<poke32_native>("MemoryPokeInt")(nullptr, nullptr, v, address, 1, 0x44556677);
    EXPECT_EQ(functions_called(), (vector{"viPoke8", "viPoke16", "viPoke32"}));
    const std::vector<std::uint8_t> registers = visa_sim::register_bytes("VXI0::2::INSTR", VI_A16_SPACE);
    EXPECT_EQ(std::vector<std::uint8_t>(registers.begin(), registers.begin() + 8),
              (std::vector<std::uint8_t>{0x11, 0, 0x33, 0x22, 0x77, 0x66, 0x55, 0x44}));
    EXPECT_EQ(adaptor.native<session_native>("UnMapAddress")(nullptr, nullptr, v), 1);
    EXPECT_EQ(functions_called(), vector{"viUnmapAddress"});

    EXPECT_EQ(adaptor.native<close_native>("Close")(nullptr, nullptr, g, static_cast<jint>(rm)), 1);
    EXPECT_EQ(functions_called(), (vector{"viClose", "viClose"}));
    EXPECT_EQ(visa_sim::open_sessions(), 0) << "closing the resource manager closed the VXI session too";
}

}  // namespace
