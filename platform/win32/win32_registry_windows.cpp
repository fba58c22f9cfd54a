// The real advapi32 calls; this layer only gives them the namespace and the
// types of win32_registry.h, so callers are the same on every platform.
#include "win32_registry.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace win32 {

static_assert(sizeof(HKEY) == sizeof(::HKEY));
static_assert(sizeof(LONG) == sizeof(::LONG) && sizeof(DWORD) == sizeof(::DWORD));
static_assert(key_query_value == KEY_QUERY_VALUE && key_enumerate_sub_keys == KEY_ENUMERATE_SUB_KEYS &&
              key_read == KEY_READ);
static_assert(reg_none == REG_NONE && reg_sz == REG_SZ && reg_expand_sz == REG_EXPAND_SZ &&
              reg_binary == REG_BINARY && reg_dword == REG_DWORD && reg_multi_sz == REG_MULTI_SZ &&
              reg_qword == REG_QWORD);
static_assert(error_success == ERROR_SUCCESS && error_file_not_found == ERROR_FILE_NOT_FOUND &&
              error_access_denied == ERROR_ACCESS_DENIED &&
              error_not_enough_memory == ERROR_NOT_ENOUGH_MEMORY && error_invalid_handle == ERROR_INVALID_HANDLE &&
              error_bad_pathname == ERROR_BAD_PATHNAME && error_invalid_parameter == ERROR_INVALID_PARAMETER &&
              error_more_data == ERROR_MORE_DATA && error_key_deleted == ERROR_KEY_DELETED);

namespace {
::HKEY native(HKEY key) { return reinterpret_cast<::HKEY>(key); }
}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* sub_key, DWORD options, REGSAM sam_desired, HKEY* result) {
    ::HKEY opened = nullptr;
    const ::LONG status = ::RegOpenKeyExA(native(key), sub_key, options, sam_desired,
                                          result == nullptr ? nullptr : &opened);
    if (result != nullptr) *result = reinterpret_cast<HKEY>(opened);
    return status;
}

// DWORD here and ::DWORD are distinct types of one size; the values pass
// through copies so that neither is read through the other's pointer.
LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD* reserved, DWORD* type, unsigned char* data,
                      DWORD* data_size) {
    ::DWORD native_reserved = reserved == nullptr ? 0 : *reserved;
    ::DWORD native_type = type == nullptr ? 0 : *type;
    ::DWORD native_size = data_size == nullptr ? 0 : *data_size;
    const ::LONG status = ::RegQueryValueExA(native(key), value_name, reserved == nullptr ? nullptr : &native_reserved,
                                             type == nullptr ? nullptr : &native_type, data,
                                             data_size == nullptr ? nullptr : &native_size);
    if (type != nullptr) *type = native_type;
    if (data_size != nullptr) *data_size = native_size;
    return status;
}

LONG RegCloseKey(HKEY key) { return ::RegCloseKey(native(key)); }

}  // namespace win32
