// The framework's side of a converter plug-in: load it by name, bind its
// factory by its plain symbol name, and release every object it hands out
// through that object's destroy().
//
// The plug-in stays loaded while the ConverterPlugin or any object obtained
// through it lives, so no object outlives the code of its class.
#pragma once

#include "vintrelo/interfaces/converter/IConverter.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vintrelo::host {

class PluginLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class Releaser {
public:
    Releaser() = default;
    explicit Releaser(std::shared_ptr<void> library) noexcept : library_(std::move(library)) {}
    void operator()(T* object) const noexcept { object->destroy(); }

private:
    std::shared_ptr<void> library_;
};

// A plug-in object, released through its destroy().
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

class ConverterPlugin {
public:
    // Loads the plug-in `name` (the file fileName(name)) from `directory`, or
    // through the loader's own search when `directory` is empty, and binds
    // createConverter. Throws PluginLoadError naming the file and the reason.
    static ConverterPlugin load(std::string_view name, const std::filesystem::path& directory = {});

    // The file name the loader is given for a plug-in name: libNAME.so,
    // NAME.dll on Windows.
    static std::string fileName(std::string_view name);

    // A new converter from the plug-in's factory; PluginLoadError when the
    // factory declines or stores nothing.
    Owned<interfaces::converter::IConverter> createConverter() const;

    // Takes over an object that one of the plug-in's operations returned;
    // null stays null.
    template <class T>
    Owned<T> adopt(T* object) const
    {
        return Owned<T>(object, Releaser<T>(library_));
    }

    // A zero-terminated text the plug-in exports under `symbol`, or null.
    const char* exportedText(const char* symbol) const;

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    ConverterPlugin(std::shared_ptr<void> library, interfaces::converter::CreateConverterFunction factory,
                    std::filesystem::path path);

    std::shared_ptr<void> library_;
    interfaces::converter::CreateConverterFunction factory_;
    std::filesystem::path path_;
};

}  // namespace vintrelo::host
