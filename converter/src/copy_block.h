#pragma once

#include <cstddef>
#include <cstring>

namespace instrument {

// One block copy. An empty block may have no address at all, which memcpy
// must not be given even for zero bytes.
inline void copyBlock(void* target, const void* source, std::size_t size) noexcept
{
    if (size != 0) std::memcpy(target, source, size);
}

}  // namespace instrument
