// One JVM for the natives' tests, with tovanish on its library path, and the
// registry as a file of a folder of this process's own: KELVANE_REGISTRY is
// set before the machine's threads start, and the tests write the file.
#include "jvm_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string folder = (std::filesystem::temp_directory_path() / "tovanish-natives-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    setenv("KELVANE_REGISTRY", (std::filesystem::path(folder) / "registry.reg").c_str(), 1);
    kelvane::testing::start_jvm({KELVANE_HOST_JAR_PATH, KELVANE_TOVANISH_DIR});
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
