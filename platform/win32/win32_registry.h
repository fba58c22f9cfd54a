// Read-only registry access in the shape of the Win32 calls RegOpenKeyExA,
// RegQueryValueExA and RegCloseKey, with their return codes.
//
// One implementation file per platform, chosen by the build:
//   win32_registry_windows.cpp  forwards to the real advapi32 calls;
//   win32_registry_posix.cpp    reads a registry export file.
//
// POSIX: the registry is the file named by the environment variable
// KELVANE_REGISTRY, in the text form the Windows registry editor exports
// (reg_file.h gives the syntax). The variable unset or empty, a file that is
// absent or cannot be read, and a file that cannot be parsed as a whole all
// give an empty registry: every key below a root is then missing. The file is
// read afresh by each RegOpenKeyExA, and by each RegQueryValueExA on a
// predefined root; an open key handle keeps the values its key had when it
// was opened, as if nobody changed the registry while it was open. The five
// roots are separate trees, filled from their own sections of the file;
// hkey_classes_root is not a merged view here.
//
// Text: the A functions speak the 8-bit ANSI code page, which this layer takes
// to be Latin-1. Names passed in map each byte to the char of that value;
// string data (reg_sz, reg_expand_sz, reg_multi_sz) come back with each char
// up to U+00FF as that byte and every other char as '?', as Windows replaces
// a char that its code page lacks. Key paths and value names compare without
// regard to the case of ASCII letters.
//
// Both platforms follow Windows:
//   RegOpenKeyExA: sub_key may name several levels ("A\\B\\C"); repeated and
//     trailing backslashes are passed over, a leading one gives
//     error_bad_pathname. A key that exists only as the parent of deeper
//     keys opens. A null or empty sub_key (or a lone backslash) gives back a
//     predefined root itself, or a new handle to the key of an opened handle. A missing key
//     gives error_file_not_found, a null result error_invalid_parameter, a
//     null or unknown key error_invalid_handle; on POSIX, a key handle whose
//     key has gone from the file since it was opened gives error_key_deleted.
//     *result is null after every failure.
//   RegQueryValueExA: a null or empty value_name names the key's default
//     value. The key must have been opened with key_query_value (key_read
//     holds it); otherwise error_access_denied. reserved must be null, and
//     data_size may be null only when data is; otherwise
//     error_invalid_parameter. A missing value gives error_file_not_found.
//     On success *type and *data_size (when given) hold the type and the
//     size in bytes of what was copied; with a null data only the size is
//     reported. When *data_size is smaller than the data, error_more_data
//     with the size needed in *data_size and the type in *type, and data is
//     left as it was. String data include their terminating zero when
//     stored with one (a "name"="text" value always is); the call never adds
//     one.
//   RegCloseKey: closes a handle that RegOpenKeyExA gave; a predefined root
//     closes without effect; a null or unknown key (one already closed too)
//     gives error_invalid_handle.
//
// On POSIX a call that runs out of memory returns error_not_enough_memory.
//
// Thread rules: all three may be called from any thread at any time, handles
// opened on one thread may be used and closed on another; changing
// KELVANE_REGISTRY while a call runs is the caller's race, as with any
// environment variable.
#pragma once

#include "win32_loader.h"  // DWORD and the error codes both layers return

#include <cstdint>

namespace win32 {

struct key_tag;
using HKEY = key_tag*;
using LONG = std::int32_t;
using REGSAM = DWORD;

// The predefined roots, with the values Windows gives them (sign-extended on
// 64-bit Windows, as there).
namespace detail {
inline HKEY predefined_key(std::uint32_t value) {
    return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
}
}  // namespace detail
inline const HKEY hkey_classes_root = detail::predefined_key(0x80000000u);
inline const HKEY hkey_current_user = detail::predefined_key(0x80000001u);
inline const HKEY hkey_local_machine = detail::predefined_key(0x80000002u);
inline const HKEY hkey_users = detail::predefined_key(0x80000003u);
inline const HKEY hkey_current_config = detail::predefined_key(0x80000005u);

// Access rights.
inline constexpr REGSAM key_query_value = 0x0001;
inline constexpr REGSAM key_enumerate_sub_keys = 0x0008;
inline constexpr REGSAM key_read = 0x20019;

// Value types.
inline constexpr DWORD reg_none = 0;
inline constexpr DWORD reg_sz = 1;
inline constexpr DWORD reg_expand_sz = 2;
inline constexpr DWORD reg_binary = 3;
inline constexpr DWORD reg_dword = 4;
inline constexpr DWORD reg_multi_sz = 7;
inline constexpr DWORD reg_qword = 11;

// Return codes beside error_invalid_handle (6) and error_invalid_parameter
// (87) of win32_loader.h.
inline constexpr DWORD error_success = 0;
inline constexpr DWORD error_file_not_found = 2;
inline constexpr DWORD error_access_denied = 5;
inline constexpr DWORD error_not_enough_memory = 8;
inline constexpr DWORD error_bad_pathname = 161;
inline constexpr DWORD error_more_data = 234;
inline constexpr DWORD error_key_deleted = 1018;

// Opens key\sub_key; on success *result holds a handle for RegCloseKey.
LONG RegOpenKeyExA(HKEY key, const char* sub_key, DWORD options, REGSAM sam_desired, HKEY* result);
// Type and data of the named value of an open key (contract above).
LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD* reserved, DWORD* type,
                      unsigned char* data, DWORD* data_size);
// Closes a handle that RegOpenKeyExA gave.
LONG RegCloseKey(HKEY key);

}  // namespace win32
