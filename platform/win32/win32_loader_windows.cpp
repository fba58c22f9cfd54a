// The real Win32 calls; this layer only gives them the namespace and the
// types of win32_loader.h, so callers are the same on every platform.
#include "win32_loader.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>

namespace win32 {

// Null arguments get the codes of win32_loader.h: Windows itself reports a
// null name as a missing module, and reads a null module as the program.
HMODULE LoadLibraryA(const char* file_name) {
    if (file_name == nullptr || *file_name == '\0') {
        ::SetLastError(error_invalid_parameter);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(::LoadLibraryA(file_name));
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr) {
        ::SetLastError(error_invalid_handle);
        return nullptr;
    }
    if (name == nullptr) {
        ::SetLastError(error_invalid_parameter);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(::GetProcAddress(reinterpret_cast<::HMODULE>(module), name));
}

BOOL FreeLibrary(HMODULE module) { return ::FreeLibrary(reinterpret_cast<::HMODULE>(module)); }

DWORD GetLastError() { return ::GetLastError(); }

namespace {
// A DLL's C runtime runs its own atexit table when the DLL is unloaded; the
// handlers with their arguments wait in this table, run last-in first-out
// by the one atexit entry taken on first use.
struct exit_handler {
    void (*handler)(void*);
    void* argument;
};
exit_handler exit_handlers[8];
int exit_handler_count = 0;

void run_exit_handlers() {
    while (exit_handler_count > 0) {
        const exit_handler& h = exit_handlers[--exit_handler_count];
        h.handler(h.argument);
    }
}
}  // namespace

int register_module_exit_handler(void (*handler)(void*), void* argument) {
    constexpr int capacity = static_cast<int>(sizeof exit_handlers / sizeof exit_handlers[0]);
    if (exit_handler_count == capacity) return -1;
    if (exit_handler_count == 0 && std::atexit(run_exit_handlers) != 0) return -1;
    exit_handlers[exit_handler_count++] = {handler, argument};
    return 0;
}

}  // namespace win32
