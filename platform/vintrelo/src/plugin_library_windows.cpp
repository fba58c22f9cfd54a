#include "plugin_library.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>

namespace vintrelo::host::detail {
namespace {

std::string error_text(DWORD code)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = "error " + std::to_string(code);
    if (length > 0 && text != nullptr) {
        std::string message(text, length);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
        reason += ": " + message;
    }
    LocalFree(text);
    return reason;
}

}  // namespace

std::string plugin_file_name(std::string_view name) { return std::string(name) + ".dll"; }

void* open_library(const std::filesystem::path& path, std::string& reason)
{
    // With a folder, the altered search order looks for the plug-in's own
    // dependencies beside it first; it takes a full path.
    HMODULE module = path.has_parent_path()
        ? LoadLibraryExW(std::filesystem::absolute(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
        : LoadLibraryW(path.c_str());
    if (module == nullptr) reason = error_text(GetLastError());
    return module;
}

void close_library(void* library) noexcept { FreeLibrary(static_cast<HMODULE>(library)); }

void* library_symbol(void* library, const char* name) noexcept
{
    const FARPROC entry = GetProcAddress(static_cast<HMODULE>(library), name);
    void* address = nullptr;
    static_assert(sizeof address == sizeof entry);
    std::memcpy(&address, &entry, sizeof address);
    return address;
}

}  // namespace vintrelo::host::detail
