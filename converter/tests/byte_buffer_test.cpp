/*
 * Pins down who owns the memory behind a ByteBuffer, using the class directly and no converter.
 * Buffers are built by count, by handing over a block, by copying and by assignment, then read
 * back as vectors so that contents can be compared whole. Objects live on the heap and are
 * released through destroy, either by hand or by the holder that own returns.
 */
#include "instrument/ByteBuffer.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

namespace {

using instrument::ByteBuffer;
using test::own;

std::vector<unsigned char> bytesOf(ByteBuffer& buffer)
{
    return std::vector<unsigned char>(buffer.getData(), buffer.getData() + buffer.getCount());
}

// Returns an object the caller must release, so each use wraps the result in own straight away.
ByteBuffer* bufferHolding(const std::vector<unsigned char>& bytes)
{
    auto* buffer = new ByteBuffer(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer->getData());
    return buffer;
}

TEST(ByteBuffer, EndsOnlyThroughDestroy)
{
    static_assert(!std::is_destructible_v<ByteBuffer>);
    static_assert(!std::is_destructible_v<vintrelo::interfaces::IDataBuffer>);
    static_assert(!std::is_convertible_v<std::size_t, ByteBuffer>, "the counting constructor is explicit");

    vintrelo::interfaces::IDataBuffer* buffer = new ByteBuffer(3);
    EXPECT_EQ(buffer->getCount(), 3u);
    buffer->destroy();  // through the interface: the leak check would see a miss
}

TEST(ByteBuffer, CountingConstructorGivesABlockToFill)
{
    auto buffer = own(new ByteBuffer(4));
    EXPECT_EQ(buffer->getCount(), 4u);
    ASSERT_NE(buffer->getData(), nullptr);
    std::fill_n(buffer->getData(), 4, 0xA5);
    EXPECT_EQ(bytesOf(*buffer), std::vector<unsigned char>(4, 0xA5));
}

TEST(ByteBuffer, AdoptingConstructorTakesOverTheBlockWithoutCopying)
{
    auto* block = new unsigned char[3]{7, 8, 9};
    auto buffer = own(new ByteBuffer(block, 3));
    EXPECT_EQ(buffer->getData(), block);
    EXPECT_EQ(buffer->getCount(), 3u);
    EXPECT_EQ(bytesOf(*buffer), (std::vector<unsigned char>{7, 8, 9}));

    // The empty buffer here has a null block as well as a zero count.
    auto empty = own(new ByteBuffer(nullptr, 0));
    EXPECT_EQ(empty->getCount(), 0u);
}

TEST(ByteBuffer, CopiesOwnTheirBlocks)
{
    auto original = own(bufferHolding({1, 2, 3, 4, 5}));
    auto copy = own(new ByteBuffer(*original));
    EXPECT_NE(copy->getData(), original->getData());
    EXPECT_EQ(bytesOf(*copy), bytesOf(*original));

    // Each side is changed at a different index, 0 in the copy and 4 in the original, so a shared
    // block would show up in both comparisons.
    copy->getData()[0] = 99;
    original->getData()[4] = 42;
    EXPECT_EQ(bytesOf(*original), (std::vector<unsigned char>{1, 2, 3, 4, 42}));
    EXPECT_EQ(bytesOf(*copy), (std::vector<unsigned char>{99, 2, 3, 4, 5}));

    auto nothing = own(new ByteBuffer(nullptr, 0));
    auto copyOfNothing = own(new ByteBuffer(*nothing));
    EXPECT_EQ(copyOfNothing->getCount(), 0u);
}

TEST(ByteBuffer, AssignmentCopiesIntoANewBlockOfTheSourceSize)
{
    auto target = own(bufferHolding({1, 2}));
    // Four bytes go into a two-byte target, so reusing the old block would overrun it.
    auto source = own(bufferHolding({5, 6, 7, 8}));
    ByteBuffer& result = (*target = *source);
    EXPECT_EQ(&result, target.get());
    EXPECT_NE(target->getData(), source->getData());
    EXPECT_EQ(bytesOf(*target), (std::vector<unsigned char>{5, 6, 7, 8}));

    source->getData()[0] = 0;
    EXPECT_EQ(target->getData()[0], 5);

    auto empty = own(new ByteBuffer(nullptr, 0));
    *target = *empty;
    EXPECT_EQ(target->getCount(), 0u);
}

TEST(ByteBuffer, SelfAssignmentChangesNothing)
{
    auto buffer = own(bufferHolding({3, 1, 4}));
    unsigned char* block = buffer->getData();
    ByteBuffer& self = *buffer;
    ByteBuffer& result = (self = self);
    EXPECT_EQ(&result, buffer.get());
    // An unchanged block address shows that nothing was freed and reallocated; releasing the old
    // block before copying would read freed memory here.
    EXPECT_EQ(buffer->getData(), block);
    EXPECT_EQ(bytesOf(*buffer), (std::vector<unsigned char>{3, 1, 4}));
}

}  // namespace
