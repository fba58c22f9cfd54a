#include "vintrelo/host/converter_plugin.h"

#include "plugin_library.h"

#include <utility>

namespace vintrelo::host {

std::string ConverterPlugin::fileName(std::string_view name) { return detail::plugin_file_name(name); }

ConverterPlugin ConverterPlugin::load(std::string_view name, const std::filesystem::path& directory)
{
    std::filesystem::path path = fileName(name);
    if (!directory.empty()) path = directory / path;

    std::string reason;
    void* handle = detail::open_library(path, reason);
    if (handle == nullptr)
        throw PluginLoadError("cannot load converter plug-in " + path.string() + ": " + reason);
    std::shared_ptr<void> library(handle, [](void* h) { detail::close_library(h); });

    void* entry = detail::library_symbol(handle, "createConverter");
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
    return static_cast<const char*>(detail::library_symbol(library_.get(), symbol));
}

}  // namespace vintrelo::host
