#include "vintrelo/host/converter_plugin.h"

#include <dlfcn.h>

#include <utility>

namespace vintrelo::host {
namespace {

std::string loaderError()
{
    const char* reason = dlerror();
    return reason != nullptr ? reason : "unknown reason";
}

}  // namespace

std::string ConverterPlugin::fileName(std::string_view name)
{
#if defined(__APPLE__)
    return "lib" + std::string(name) + ".dylib";
#else
    return "lib" + std::string(name) + ".so";
#endif
}

ConverterPlugin ConverterPlugin::load(std::string_view name, const std::filesystem::path& directory)
{
    std::filesystem::path path = fileName(name);
    if (!directory.empty()) path = directory / path;

    // RTLD_LOCAL: one plug-in's symbols never satisfy another's.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw PluginLoadError("cannot load converter plug-in " + path.string() + ": " + loaderError());
    std::shared_ptr<void> library(handle, [](void* h) { dlclose(h); });

    dlerror();
    void* entry = dlsym(handle, "createConverter");
    if (entry == nullptr)
        throw PluginLoadError("converter plug-in " + path.string() + " has no createConverter entry");
    auto factory = reinterpret_cast<interfaces::converter::CreateConverterFunction>(entry);
    return ConverterPlugin(std::move(library), factory, std::move(path));
}

ConverterPlugin::ConverterPlugin(std::shared_ptr<void> library,
                                 interfaces::converter::CreateConverterFunction factory, std::filesystem::path path)
    : library_(std::move(library)), factory_(factory), path_(std::move(path))
{
}

Owned<interfaces::converter::IConverter> ConverterPlugin::createConverter() const
{
    interfaces::converter::IConverter* converter = nullptr;
    const bool made = factory_(&converter);
    Owned<interfaces::converter::IConverter> owned = adopt(converter);
    if (!made || !owned)
        throw PluginLoadError("converter plug-in " + path_.string() + " made no converter");
    return owned;
}

const char* ConverterPlugin::exportedText(const char* symbol) const
{
    return static_cast<const char*>(dlsym(library_.get(), symbol));
}

}  // namespace vintrelo::host
