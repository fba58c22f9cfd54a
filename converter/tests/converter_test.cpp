/*
 * Drives a converter through IConverter, turning byte arrays into buffers and buffers back into
 * arrays, and compares the results byte for byte. The fixture obtains a fresh converter from
 * createConverter before each test body. Input the converter does not accept is expected to come
 * back as null, while empty input of the right kind still gives an object. Results go straight
 * into owning holders, so they are released even when an assertion ends a test early.
 */
#include "KorvexConverter.h"
#include "instrument/ByteBuffer.h"
#include "test_support.h"
#include "velcorine/velcorine.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using instrument::ByteBuffer;
using test::Dims;
using test::own;
using test::vq_api::vqCreateNumericArray;
using vintrelo::interfaces::IDataBuffer;
using vintrelo::interfaces::converter::IConverter;

// Another module's implementation of the buffer interface.
class ForeignBuffer final : public IDataBuffer {
public:
    // A nonzero count means a refusal cannot be put down to the buffer being empty.
    std::size_t getCount() const override { return 3; }
    void destroy() override { delete this; }

private:
    ~ForeignBuffer() override = default;
};

class Converter : public test::NothingLeft {
protected:
    void SetUp() override
    {
        // Starting from null lets the second assertion show that createConverter really stored a
        // pointer. A fatal failure in SetUp makes gtest skip the test body, so tests can use the
        // converter unchecked.
        IConverter* made = nullptr;
        ASSERT_TRUE(createConverter(&made));
        ASSERT_NE(made, nullptr);
        converter.reset(made);
    }

    // Released with the fixture object, which gtest destroys after TearDown, so the converter is
    // still alive while TearDown runs.
    test::Owned<IConverter> converter;
};

std::vector<unsigned char> byteSequence(std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    // The cast keeps the value modulo 256: index 1 gives 8, and index 37 gives 260, stored as 4.
    // Since 7 and 256 share no factor, the first 256 bytes all differ, so a shifted or swapped
    // byte is noticed.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    return bytes;
}

std::vector<unsigned char> bytesOf(IDataBuffer& buffer)
{
    // Casting to a reference throws std::bad_cast for another implementation, so the test fails
    // instead of reading memory of the wrong type.
    auto& bytes = dynamic_cast<ByteBuffer&>(buffer);
    return std::vector<unsigned char>(bytes.getData(), bytes.getData() + bytes.getCount());
}

// The byte count has to equal the product of the dimensions, for example 2 x 3 x 4 gives 24,
// because it sets both the input length and the expected buffer size.
struct ShapeCase {
    const char* label;
    Dims dims;
    std::size_t bytes;
    // gtest finds this by argument-dependent lookup and prints the label in place of a raw dump of
    // the struct.
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.label; }
};

class ArrayToBuffer : public Converter, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ArrayToBuffer, CopiesAllBytesInStorageOrder)
{
    const ShapeCase& c = GetParam();
    const std::vector<unsigned char> bytes = byteSequence(c.bytes);
    const matrix::unique_array array = test::numericArray<unsigned char>(c.dims, bytes);
    ASSERT_NE(array, nullptr);
    auto buffer = own(converter->convertArrayToBuffer(array.get()));
    // This holds for the two shapes without elements too: they must give a real buffer with count
    // 0, as null is the answer for refused arrays.
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getCount(), c.bytes);
    EXPECT_EQ(bytesOf(*buffer), bytes);
    EXPECT_EQ(test::valuesOf<unsigned char>(*array), bytes) << "the array is only read";
}

// The label becomes part of the test name, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, ArrayToBuffer,
                         ::testing::Values(ShapeCase{"row_of_none", {1, 0}, 0}, ShapeCase{"empty", {0, 0}, 0},
                                           ShapeCase{"row", {1, 5}, 5}, ShapeCase{"column", {5, 1}, 5},
                                           ShapeCase{"matrix", {2, 3}, 6},
                                           ShapeCase{"three_d", {2, 3, 4}, 24},
                                           ShapeCase{"four_d", {2, 1, 3, 2}, 12}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Converter, BufferBecomesARowOfUint8)
{
    // Zero must still give an array, of size 1 x 0. At 300 the count no longer fits in one byte,
    // where it would shrink to 44.
    for (std::size_t count : {0u, 1u, 4u, 300u}) {
        SCOPED_TRACE(count);
        const std::vector<unsigned char> bytes = byteSequence(count);
        auto buffer = own(new ByteBuffer(count));
        std::copy(bytes.begin(), bytes.end(), buffer->getData());

        const matrix::unique_array array(converter->convertBufferToArray(buffer.get()));
        ASSERT_NE(array, nullptr);
        EXPECT_TRUE(array->is_uint8());
        EXPECT_FALSE(array->is_complex());
        EXPECT_EQ(test::dimsOf(*array), (Dims{1, count}));
        EXPECT_EQ(test::valuesOf<unsigned char>(*array), bytes);
        EXPECT_EQ(buffer->getCount(), count);
        EXPECT_EQ(std::vector<unsigned char>(buffer->getData(), buffer->getData() + count), bytes);
    }
}

TEST_F(Converter, BytesSurviveARoundTrip)
{
    // The leading 0 would stop a copy that treats the data as text, and 128 and 255 would turn
    // negative if read as signed char.
    const std::vector<unsigned char> bytes = {0, 255, 17, 128, 9};
    const matrix::unique_array array = test::numericArray<unsigned char>({1, 5}, bytes);
    auto buffer = own(converter->convertArrayToBuffer(array.get()));
    ASSERT_NE(buffer, nullptr);
    const matrix::unique_array back(converter->convertBufferToArray(buffer.get()));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->is_uint8());
    EXPECT_EQ(test::dimsOf(*back), (Dims{1, 5}));
    EXPECT_EQ(test::valuesOf<unsigned char>(*back), bytes);
}

TEST_F(Converter, OnlyUint8ArraysBecomeBuffers)
{
    // The empty and single-element shapes show that the refusal depends on the class of the array
    // and not on its size.
    for (const Dims& dims : {Dims{1, 1}, Dims{2, 3}, Dims{0, 0}, Dims{2, 2, 2}}) {
        SCOPED_TRACE(::testing::PrintToString(dims));
        for (vqClassID id : {vqClassDouble, vqClassSingle, vqClassInt8, vqClassInt16, vqClassUint16, vqClassInt32,
                             vqClassUint32, vqClassInt64, vqClassUint64}) {
            const matrix::unique_array array(vqCreateNumericArray(dims.size(), dims.data(), id, vqReal));
            EXPECT_EQ(converter->convertArrayToBuffer(array.get()), nullptr) << "class " << id;
        }
        const matrix::unique_array logical(test::vq_api::vqCreateLogicalArray(dims.size(), dims.data()));
        const matrix::unique_array chars(test::vq_api::vqCreateCharArray(dims.size(), dims.data()));
        const matrix::unique_array cell(test::vq_api::vqCreateCellArray(dims.size(), dims.data()));
        EXPECT_EQ(converter->convertArrayToBuffer(logical.get()), nullptr);
        EXPECT_EQ(converter->convertArrayToBuffer(chars.get()), nullptr);
        EXPECT_EQ(converter->convertArrayToBuffer(cell.get()), nullptr);
    }
    EXPECT_EQ(converter->convertArrayToBuffer(nullptr), nullptr);
}

TEST_F(Converter, AnExtendedClassNeverPassesTheUint8Test)
{
    const Dims dims = {1, 4};
    const matrix::unique_array array(vq::testing::make_array_with_code(17, vqClassUint8, 2, dims.data()));
    ASSERT_NE(array, nullptr);
    // The array does report the uint8 class id, yet the conversion below must refuse it, so
    // comparing that id alone would not be enough for the converter.
    ASSERT_EQ(array->get_class_id(), vqClassUint8);
    EXPECT_EQ(converter->convertArrayToBuffer(array.get()), nullptr);
}

TEST_F(Converter, OnlyItsOwnBuffersBecomeArrays)
{
    auto foreign = own(new ForeignBuffer);
    EXPECT_EQ(converter->convertBufferToArray(foreign.get()), nullptr);
    EXPECT_EQ(converter->convertBufferToArray(nullptr), nullptr);
}

TEST_F(Converter, NoArrayFromTheLibraryGivesNull)
{
    auto buffer = own(new ByteBuffer(8));
    std::fill_n(buffer->getData(), 8, 1);
    // Armed only after the buffer is filled. The next array creation uses the fault up, so the
    // first conversion gives null and the second, from the same buffer, succeeds; a failed attempt
    // must therefore leave the buffer usable.
    vq::testing::fail_call(vq::testing::fault::create_array);
    EXPECT_EQ(converter->convertBufferToArray(buffer.get()), nullptr);
    const matrix::unique_array array(converter->convertBufferToArray(buffer.get()));
    EXPECT_NE(array, nullptr) << "only the armed call fails";
}

TEST_F(Converter, TagsAndReservedOperationsAnswerAlike)
{
    // Repeating the calls on one converter shows that earlier calls do not change the answers.
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(converter->getConverterTagA(), 2);
        EXPECT_EQ(converter->getConverterTagB(), 2);
        EXPECT_EQ(converter->reservedA(), nullptr);
        EXPECT_EQ(converter->reservedB(), nullptr);
    }
}

TEST_F(Converter, ArrayToPropertyGoesToTheArrayConversion)
{
    // A double array is refused as a buffer but accepted as a property, so the two conversions
    // must not share the uint8 check.
    const matrix::unique_array array = test::numericArray<double>({1, 1}, {2.5});
    auto property = own(converter->convertArrayToProperty("gain", array.get()));
    ASSERT_NE(property, nullptr);
    EXPECT_STREQ(property->getName(), "gain");
    EXPECT_EQ(converter->convertArrayToProperty(nullptr, array.get()), nullptr);
    EXPECT_EQ(converter->convertArrayToProperty("gain", nullptr), nullptr);
}

TEST_F(Converter, ConvertersAreDistinctAndAlike)
{
    // An object the size of one pointer has room for its virtual table pointer only, so two
    // converters cannot differ through fields of their own.
    static_assert(sizeof(instrument::KorvexConverter) == sizeof(void*), "a converter holds nothing but its type");
    IConverter* made = nullptr;
    ASSERT_TRUE(createConverter(&made));
    auto second = own(made);
    EXPECT_NE(second.get(), converter.get());

    const matrix::unique_array array = test::numericArray<unsigned char>({2, 2}, {1, 2, 3, 4});
    auto fromFirst = own(converter->convertArrayToBuffer(array.get()));
    auto fromSecond = own(second->convertArrayToBuffer(array.get()));
    ASSERT_NE(fromFirst, nullptr);
    ASSERT_NE(fromSecond, nullptr);
    EXPECT_EQ(bytesOf(*fromFirst), bytesOf(*fromSecond));
    EXPECT_EQ(second->getConverterTagA(), converter->getConverterTagA());
}

// Needs no converter, so it stays outside the fixture. A null target must be reported as false,
// not written through.
TEST(CreateConverter, RefusesANullTarget)
{
    EXPECT_FALSE(createConverter(nullptr));
}

}  // namespace
