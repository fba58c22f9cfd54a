// Ownership of memory from malloc, such as the buffer of jstring_to_bytes.
#pragma once

#include <cstdlib>
#include <memory>

namespace kelvane {

struct free_deleter {
    void operator()(void* p) const { std::free(p); }
};

// Frees with free what it holds.
template <typename T>
using malloc_ptr = std::unique_ptr<T, free_deleter>;

}  // namespace kelvane
