// The plug-in's byte buffer, the only IDataBuffer whose bytes a converter
// reads. Exported whole, so other modules of the host make buffers too.
//
// A buffer lives only on the free store and ends only through destroy(),
// which frees its block; the destructor is private. Each buffer owns its
// block alone: copying and assigning copy the bytes. The plug-in and every
// module that makes or adopts blocks share one run-time allocator.
//
// Not synchronised: while one thread writes a buffer's block or assigns to
// the buffer, no other thread may use it.
#pragma once

#include "velcorine/export.h"
#include "vintrelo/interfaces/IDataBuffer.h"

#include <cstddef>

namespace instrument {

class VELCORINE_API ByteBuffer : public vintrelo::interfaces::IDataBuffer {
public:
    // Takes over `block` of `size` bytes, which must come from new[] and which
    // the caller gives up: it neither frees it nor hands it to another buffer.
    ByteBuffer(unsigned char* const block, std::size_t size);
    // A block of `size` bytes, not set: the maker fills it through getData().
    explicit ByteBuffer(std::size_t size);
    ByteBuffer(const ByteBuffer& other);
    // Copies the other's bytes into a new block, then frees the old one; when
    // allocation fails the target keeps its block and count. Assigning a
    // buffer to itself changes nothing.
    ByteBuffer& operator=(const ByteBuffer& other);

    void destroy() override;
    std::size_t getCount() const override;
    // The block: getCount() bytes to read and write until the buffer is
    // destroyed or assigned to.
    unsigned char* getData();

private:
    ~ByteBuffer() override;

    unsigned char* data;
    std::size_t count;
};

}  // namespace instrument
