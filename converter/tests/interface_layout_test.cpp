// The framework calls converters, buffers and properties by virtual table
// position, so the order of the interfaces' operations is pinned here.
#include "KorvexConverter.h"
#include "instrument/ByteBuffer.h"
#include "property_templates.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

using vintrelo::interfaces::IDataBuffer;
using vintrelo::interfaces::IPropertyInfo;
using vintrelo::interfaces::converter::IConverter;

#if defined(__x86_64__) || defined(__i386__)
// In the Itanium C++ ABI on x86 a pointer to a virtual member function holds
// 1 + the byte offset of its slot in the virtual table.
template <class Member>
std::ptrdiff_t slotOf(Member member)
{
    struct Representation {
        std::ptrdiff_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(Member) == sizeof(Representation));
    Representation r;
    std::memcpy(&r, &member, sizeof r);
    EXPECT_EQ(r.pointer & 1, 1) << "not a virtual function";
    EXPECT_EQ(r.adjustment, 0);
    return (r.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(InterfaceLayout, ConverterOperationsKeepTheirSlots)
{
    EXPECT_EQ(slotOf(&IConverter::convertBufferToArray), 0);
    EXPECT_EQ(slotOf(&IConverter::getConverterTagA), 1);
    EXPECT_EQ(slotOf(&IConverter::convertArrayToBuffer), 2);
    EXPECT_EQ(slotOf(&IConverter::getConverterTagB), 3);
    EXPECT_EQ(slotOf(&IConverter::reservedA), 4);
    EXPECT_EQ(slotOf(&IConverter::convertArrayToProperty), 5);
    EXPECT_EQ(slotOf(&IConverter::reservedB), 6);
    EXPECT_EQ(slotOf(&IConverter::destroy), 7);
    // The implementation fills the same slots.
    EXPECT_EQ(slotOf(&instrument::KorvexConverter::convertArrayToProperty), 5);
    EXPECT_EQ(slotOf(&instrument::KorvexConverter::destroy), 7);
}

TEST(InterfaceLayout, BufferAndPropertyOperationsKeepTheirSlots)
{
    EXPECT_EQ(slotOf(&IDataBuffer::getCount), 0);
    EXPECT_EQ(slotOf(&IDataBuffer::destroy), 1);
    EXPECT_EQ(slotOf(&instrument::ByteBuffer::getCount), 0);
    EXPECT_EQ(slotOf(&instrument::ByteBuffer::destroy), 1);
    EXPECT_EQ(slotOf(&IPropertyInfo::getName), 0);
    EXPECT_EQ(slotOf(&IPropertyInfo::destroy), 1);
    EXPECT_EQ(slotOf(&vintrelo::kit::device::TVectorProperty<bool>::destroy), 1);
}
#endif

TEST(InterfaceLayout, ClassesAddNoVirtualsOrFieldsBeyondTheirOwn)
{
    static_assert(sizeof(IConverter) == sizeof(void*) && sizeof(IDataBuffer) == sizeof(void*)
                  && sizeof(IPropertyInfo) == sizeof(void*));
    static_assert(sizeof(instrument::ByteBuffer) == sizeof(void*) + sizeof(unsigned char*) + sizeof(std::size_t));
    static_assert(std::is_polymorphic_v<instrument::ByteBuffer>);
    SUCCEED();
}

}  // namespace
