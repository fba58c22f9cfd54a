// The platform's dynamic loader, as far as the host needs it. One source per
// platform: plugin_library_posix.cpp (dlopen) and plugin_library_windows.cpp
// (LoadLibraryExW).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vintrelo::host::detail {

// The file a plug-in of that name is: libNAME.so, libNAME.dylib, NAME.dll.
std::string plugin_file_name(std::string_view name);

// Loads the library; null on failure, with the loader's reason in `reason`.
// A library given with a folder finds its own dependencies beside it first.
void* open_library(const std::filesystem::path& path, std::string& reason);

void close_library(void* library) noexcept;

// The address of the exported symbol, function or data; null when absent.
void* library_symbol(void* library, const char* name) noexcept;

}  // namespace vintrelo::host::detail
