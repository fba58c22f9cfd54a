// The real Win32 calls; this layer only gives them the namespace and the
// types of win32_loader.h, so callers are the same on every platform.
#include "win32_loader.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>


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

// Nothing can run at a DLL's unload but its entry point (see the header).
int register_module_exit_handler(void (*)(void*), void*) { return -1; }

}  // namespace win32
