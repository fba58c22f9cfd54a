// libFuzzer entry for the registry file parser: any bytes, no read outside
// them. Built with -DKELVANE_FUZZ=ON by clang (see CMakeLists.txt); not a test.
#include "reg_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)win32::reg_file::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
