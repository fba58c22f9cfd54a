#include "instrument/ByteBuffer.h"

#include "copy_block.h"

namespace instrument {

ByteBuffer::ByteBuffer(unsigned char* const block, std::size_t size) : data(block), count(size) {}

ByteBuffer::ByteBuffer(std::size_t size) : data(new unsigned char[size]), count(size) {}

ByteBuffer::ByteBuffer(const ByteBuffer& other)
    : IDataBuffer(other), data(new unsigned char[other.count]), count(other.count)
{
    copyBlock(data, other.data, count);
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this == &other) return *this;
    unsigned char* block = new unsigned char[other.count];
    copyBlock(block, other.data, other.count);
    delete[] data;
    data = block;
    count = other.count;
    return *this;
}

ByteBuffer::~ByteBuffer()
{
    delete[] data;
}

void ByteBuffer::destroy()
{
    delete this;
}

std::size_t ByteBuffer::getCount() const
{
    return count;
}

unsigned char* ByteBuffer::getData()
{
    return data;
}

}  // namespace instrument
