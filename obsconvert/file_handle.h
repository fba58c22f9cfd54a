// Ownership of a C stdio file.
#pragma once

#include <cstdio>
#include <memory>

namespace obsconvert {

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

}  // namespace obsconvert
