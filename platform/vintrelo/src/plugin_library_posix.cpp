#include "plugin_library.h"

#include <dlfcn.h>

namespace vintrelo::host::detail {

std::string plugin_file_name(std::string_view name)
{
#if defined(__APPLE__)
    return "lib" + std::string(name) + ".dylib";
#else
    return "lib" + std::string(name) + ".so";
#endif
}

void* open_library(const std::filesystem::path& path, std::string& reason)
{
    // RTLD_LOCAL: one plug-in's symbols never satisfy another's.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        reason = why != nullptr ? why : "unknown reason";
    }
    return handle;
}

void close_library(void* library) noexcept { dlclose(library); }

void* library_symbol(void* library, const char* name) noexcept
{
    dlerror();
    return dlsym(library, name);
}

}  // namespace vintrelo::host::detail
