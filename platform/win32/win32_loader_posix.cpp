#include "win32_loader.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

// The handle the C++ runtime uses to tell this module's exit handlers from
// those of other modules; the linker gives each module its own.
extern "C" void* __dso_handle;

namespace win32 {
namespace {

thread_local DWORD last_error = 0;

bool ends_with_dll(const std::string& name) {
    if (name.size() < 4) return false;
    const char* tail = name.c_str() + name.size() - 4;
    return tail[0] == '.' && (tail[1] | 0x20) == 'd' && (tail[2] | 0x20) == 'l' &&
           (tail[3] | 0x20) == 'l';
}

// "dir/NAME.dll" -> "dir/libNAME.so", as Java's System.mapLibraryName would name it.
std::string posix_file_name(const char* file_name) {
    const std::string name(file_name);
    const auto slash = name.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (ends_with_dll(base)) return dir + "lib" + base.substr(0, base.size() - 4) + ".so";
    if (base.find('.') == std::string::npos) return dir + "lib" + base + ".so";
    return name;
}

}  // namespace

HMODULE LoadLibraryA(const char* file_name) {
    if (file_name == nullptr || *file_name == '\0') {
        last_error = error_invalid_parameter;
        return nullptr;
    }
    void* handle = dlopen(posix_file_name(file_name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror() has the reason, but callers speak Windows codes; a file
        // that is missing and one that cannot be loaded both read as 126, as
        // Windows reports a missing dependency.
        (void)dlerror();
        last_error = error_mod_not_found;
        return nullptr;
    }
    return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr) {
        last_error = error_invalid_handle;
        return nullptr;
    }
    if (name == nullptr) {
        last_error = error_invalid_parameter;
        return nullptr;
    }
    (void)dlerror();
    void* address = dlsym(static_cast<void*>(module), name);
    if (address == nullptr || dlerror() != nullptr) {
        last_error = error_proc_not_found;
        return nullptr;
    }
    FARPROC entry;
    static_assert(sizeof entry == sizeof address);
    std::memcpy(&entry, &address, sizeof entry);
    return entry;
}

BOOL FreeLibrary(HMODULE module) {
    if (module == nullptr || dlclose(static_cast<void*>(module)) != 0) {
        (void)dlerror();
        last_error = error_invalid_handle;
        return 0;
    }
    return 1;
}

DWORD GetLastError() { return last_error; }

int register_module_exit_handler(void (*handler)(void*), void* argument) {
    return abi::__cxa_atexit(handler, argument, &__dso_handle);
}

}  // namespace win32
