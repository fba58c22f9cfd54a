#include "win32_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace win32;

const std::string probe_dir = KELVANE_LOADER_PROBE_DIR;

#if defined(_WIN32)
// Windows file names are case-blind, and the system appends .dll itself.
constexpr bool names_are_case_blind = true;
#else
// Only the extension is case-blind; the base name is a POSIX file name.
constexpr bool names_are_case_blind = false;
#endif

int call_answer(HMODULE module) {
    auto entry = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "loader_probe_answer")));
    return entry == nullptr ? -1 : entry();
}

TEST(Win32Loader, FindsDllNameOnTheSearchPath) {
    // The CTest entry puts the probe's folder on the library search path
    // (LD_LIBRARY_PATH; PATH on Windows).
    for (const char* name : {"loader_probe.dll", "LOADER_PROBE.DLL", "loader_probe.Dll", "loader_probe"}) {
        SCOPED_TRACE(name);
        HMODULE module = LoadLibraryA(name);
        if (std::string(name) == "LOADER_PROBE.DLL" && !names_are_case_blind) {
            EXPECT_EQ(module, nullptr);
            EXPECT_EQ(GetLastError(), error_mod_not_found);
            continue;
        }
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(call_answer(module), 42);
        EXPECT_NE(FreeLibrary(module), 0);
    }
}

TEST(Win32Loader, KeepsTheDirectoryOfAPath) {
    HMODULE module = LoadLibraryA((probe_dir + "/loader_probe.dll").c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(call_answer(module), 42);
    EXPECT_NE(FreeLibrary(module), 0);
}

TEST(Win32Loader, ReportsWindowsErrorCodes) {
    EXPECT_EQ(LoadLibraryA("no_such_library_anywhere.dll"), nullptr);
    EXPECT_EQ(GetLastError(), error_mod_not_found);
    // Found, but its own dependency is on no search path.
    EXPECT_EQ(LoadLibraryA("loader_probe_needy.dll"), nullptr);
    EXPECT_EQ(GetLastError(), error_mod_not_found);

    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), error_invalid_parameter);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_EQ(GetLastError(), error_invalid_parameter);

    HMODULE module = LoadLibraryA("loader_probe.dll");
    ASSERT_NE(module, nullptr);
    // Success leaves the previous code in place, as Windows does.
    EXPECT_EQ(GetLastError(), error_invalid_parameter);
    EXPECT_EQ(GetProcAddress(module, "no_such_entry"), nullptr);
    EXPECT_EQ(GetLastError(), error_proc_not_found);
    // Entry names are exact.
    EXPECT_EQ(GetProcAddress(module, "LOADER_PROBE_ANSWER"), nullptr);
    EXPECT_EQ(GetLastError(), error_proc_not_found);
    EXPECT_NE(GetProcAddress(module, "loader_probe_answer"), nullptr);
    EXPECT_EQ(GetLastError(), error_proc_not_found);
    EXPECT_NE(FreeLibrary(module), 0);

    EXPECT_EQ(GetProcAddress(nullptr, "loader_probe_answer"), nullptr);
    EXPECT_EQ(GetLastError(), error_invalid_handle);
    EXPECT_EQ(FreeLibrary(nullptr), 0);
    EXPECT_EQ(GetLastError(), error_invalid_handle);
}

TEST(Win32Loader, CountsReferences) {
    HMODULE first = LoadLibraryA("loader_probe.dll");
    HMODULE second = LoadLibraryA("loader_probe.dll");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_NE(FreeLibrary(first), 0);
    // One reference is left, so the library is still there to call.
    EXPECT_EQ(call_answer(second), 42);
    EXPECT_NE(FreeLibrary(second), 0);
}

TEST(Win32Loader, ErrorCodeBelongsToTheCallingThread) {
    EXPECT_EQ(LoadLibraryA("no_such_library_anywhere.dll"), nullptr);
    // Read at once: on Windows, starting and joining a thread may set it.
    const DWORD mine = GetLastError();
    DWORD other = 1;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(mine, error_mod_not_found);
}

}  // namespace
