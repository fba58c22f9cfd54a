// Dynamic loading of shared libraries by name, in the shape of the Win32 calls
// LoadLibraryA, GetProcAddress, FreeLibrary and GetLastError.
//
// One implementation file per platform, chosen by the build:
//   win32_loader_windows.cpp  forwards to the real Win32 calls;
//   win32_loader_posix.cpp    maps them onto dlopen/dlsym/dlclose.
//
// POSIX naming: a file name "NAME.dll" (any case of ".dll") is looked up as
// "libNAME.so", and a name without any extension gets one the same way, as
// Windows appends ".dll" there. Any other name is used as given. A name without
// a directory goes through the platform's library search (LD_LIBRARY_PATH,
// the run paths, the system directories); the directory part of a path is
// kept as it is. On Windows the name goes to the system as given, which
// appends ".dll" to a name without an extension and compares file names
// case-blind.
//
// Errors: every failing call leaves an error code for the calling thread that
// GetLastError returns; a successful call leaves it unchanged, as on Windows.
// The codes are the Windows ones: error_mod_not_found (126) when a library
// cannot be loaded, error_proc_not_found (127) when a library lacks the entry,
// error_invalid_handle (6) for a null handle (on POSIX for an unknown one too;
// Windows reports its own code there), error_invalid_parameter (87) for a
// null or empty name.
//
// Thread rules: all four may be called from any thread at any time; the
// loader counts references, so each successful LoadLibraryA needs one
// FreeLibrary.
#pragma once

#include <cstdint>

namespace win32 {

struct module_tag;
using HMODULE = module_tag*;
// Generic entry address; callers cast it to the entry's real type.
using FARPROC = std::intptr_t (*)();
using DWORD = std::uint32_t;
using BOOL = int;

inline constexpr DWORD error_invalid_handle = 6;
inline constexpr DWORD error_invalid_parameter = 87;
inline constexpr DWORD error_mod_not_found = 126;
inline constexpr DWORD error_proc_not_found = 127;

// Loads the library (or takes one more reference to it); null on failure.
HMODULE LoadLibraryA(const char* file_name);
// The address of the exported entry with exactly this name; null on failure.
FARPROC GetProcAddress(HMODULE module, const char* name);
// Drops one reference; the library is unloaded with its last one. Non-zero on success.
BOOL FreeLibrary(HMODULE module);
// The error code of the calling thread's most recent failed call, 0 if none failed.
DWORD GetLastError();

// Registers handler(argument) to run when the module that this layer is
// linked into is unloaded (FreeLibrary/dlclose of a library) or, for a
// program, when the process ends; handlers run in reverse order of
// registration. 0 on success. Plain std::atexit would do the same, but
// under ThreadSanitizer its hook loses which library registered the handler,
// which then runs at process exit, after the library's code is unmapped.
int register_module_exit_handler(void (*handler)(void*), void* argument);

}  // namespace win32
