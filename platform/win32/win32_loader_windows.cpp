// The real Win32 calls; this layer only gives them the namespace and the
// types of win32_loader.h, so callers are the same on every platform.
#include "win32_loader.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace win32 {

HMODULE LoadLibraryA(const char* file_name) {
    return reinterpret_cast<HMODULE>(::LoadLibraryA(file_name));
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    return reinterpret_cast<FARPROC>(::GetProcAddress(reinterpret_cast<::HMODULE>(module), name));
}

BOOL FreeLibrary(HMODULE module) { return ::FreeLibrary(reinterpret_cast<::HMODULE>(module)); }

DWORD GetLastError() { return ::GetLastError(); }

}  // namespace win32
