// Loads each library named on the command line from where it was installed
// and checks that the relative path it exports (<name>_relative_path, the
// name being the file's stem) leads from the install prefix to that very
// file. Prints one line per library; exits 1 at the first that fails.
//   relative_path_probe PREFIX LIBRARY...
#include "win32_loader.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: relative_path_probe PREFIX LIBRARY...\n");
        return 2;
    }
    const fs::path prefix = argv[1];
    for (int i = 2; i < argc; ++i) {
        const fs::path library = argv[i];
        const win32::HMODULE module = win32::LoadLibraryA(library.string().c_str());
        if (module == nullptr) {
            std::printf("%s: cannot be loaded (error %u)\n", library.string().c_str(),
                        static_cast<unsigned>(win32::GetLastError()));
            return 1;
        }
        const std::string symbol = library.stem().string() + "_relative_path";
        const auto* relative = reinterpret_cast<const char*>(win32::GetProcAddress(module, symbol.c_str()));
        const bool same = relative != nullptr && fs::exists(prefix / relative) &&
                          fs::equivalent(prefix / relative, library);
        std::printf("%s: %s %s\n", library.string().c_str(), symbol.c_str(),
                    relative != nullptr ? relative : "(not exported)");
        win32::FreeLibrary(module);
        if (!same) {
            std::printf("the relative path does not lead from %s to the library\n", prefix.string().c_str());
            return 1;
        }
    }
    return 0;
}
