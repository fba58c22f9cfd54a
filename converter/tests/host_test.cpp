// The plug-in as the framework meets it: loaded by name, reached through the
// interfaces only, every object released through its destroy. This module
// also links the plug-in, as other host modules do, to make buffers itself.
#include "instrument/ByteBuffer.h"
#include "vintrelo/host/converter_plugin.h"
#include "vq/vq_array.h"
#include "vq/vq_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <regex>
#include <vector>

namespace {

using matrix::detail::noninlined::vq_array_api::vqCreateNumericMatrix;
using vintrelo::host::ConverterPlugin;
using vintrelo::interfaces::IDataBuffer;

// Loads the plug-in anew for each test and checks afterwards that the library holds as many live
// arrays and texts as at the start. Tests keep their arrays in local holders, which are gone by
// the time TearDown compares the counts.
class ThroughTheHost : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Clearing first keeps a fault that was armed but not used up from reaching the next test.
        vq::testing::clear_faults();
        EXPECT_EQ(vq::testing::live_arrays(), arrays_);
        EXPECT_EQ(vq::testing::live_texts(), texts_);
    }

    matrix::unique_array bytes(std::size_t count) const
    {
        matrix::unique_array array(vqCreateNumericMatrix(1, count, vqClassUint8, vqReal));
        // The counter is an unsigned char and wraps after 255, so byte 256 is 0 again and the last
        // of 1000 bytes is 231.
        std::iota(static_cast<unsigned char*>(array->get_data()),
                  static_cast<unsigned char*>(array->get_data()) + count, static_cast<unsigned char>(0));
        return array;
    }

    // Members are built in this order and destroyed in reverse: the converter needs the loaded
    // plug-in to be made, and its destroy must run while that code is still loaded.
    ConverterPlugin plugin = ConverterPlugin::load("velcorine", VELCORINE_DIR);
    vintrelo::host::Owned<vintrelo::interfaces::converter::IConverter> converter = plugin.createConverter();

private:
    // Declared after the plug-in and the converter, so whatever those two create counts towards
    // the starting level and is not taken for a leak.
    std::size_t arrays_ = vq::testing::live_arrays();
    std::size_t texts_ = vq::testing::live_texts();
};

TEST_F(ThroughTheHost, ExportsItsVersionTexts)
{
    EXPECT_STREQ(plugin.exportedText("velcorine_version"), VELCORINE_EXPECTED_VERSION);
    ASSERT_NE(plugin.exportedText("velcorine_build_date"), nullptr);
    // This is the shape of the __DATE__ macro, which pads a one-digit day with a blank: day 5
    // appears as a blank and a 5, hence the blank in the first day position.
    EXPECT_TRUE(std::regex_match(plugin.exportedText("velcorine_build_date"),
                                 std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{4}")))
        << plugin.exportedText("velcorine_build_date");
    const std::string path = plugin.exportedText("velcorine_relative_path");
    EXPECT_EQ(path, std::string(VELCORINE_PLUGIN_DIR) + "/" + plugin.path().filename().string());
    EXPECT_NE(path.front(), '/');
}

TEST_F(ThroughTheHost, GivesDistinctConvertersThatAnswerAlike)
{
    auto second = plugin.createConverter();
    EXPECT_NE(second.get(), converter.get());
    for (auto* c : {converter.get(), second.get()}) {
        EXPECT_EQ(c->getConverterTagA(), 2);
        EXPECT_EQ(c->getConverterTagB(), 2);
        EXPECT_EQ(c->reservedA(), nullptr);
        EXPECT_EQ(c->reservedB(), nullptr);
    }
}

TEST_F(ThroughTheHost, BytesCrossTheBoundaryBothWays)
{
    const matrix::unique_array sent = bytes(1000);
    auto buffer = plugin.adopt(converter->convertArrayToBuffer(sent.get()));
    ASSERT_NE(buffer, nullptr);
    // Fatal on purpose, since the comparison below reads 1000 bytes and would run past a shorter
    // block.
    ASSERT_EQ(buffer->getCount(), 1000u);
    // The framework reaches the bytes through the exported class.
    auto* bytesHere = dynamic_cast<instrument::ByteBuffer*>(buffer.get());
    // The object was made inside the plug-in, so the cast succeeds only if both modules agree on
    // the type information of ByteBuffer.
    ASSERT_NE(bytesHere, nullptr);
    EXPECT_EQ(std::memcmp(bytesHere->getData(), sent->get_data(), 1000), 0);

    const matrix::unique_array received(converter->convertBufferToArray(buffer.get()));
    ASSERT_NE(received, nullptr);
    EXPECT_TRUE(received->is_uint8());
    EXPECT_EQ(received->get_dimensions()[0], 1u);
    EXPECT_EQ(received->get_number_of_elements(), 1000u);
    EXPECT_EQ(std::memcmp(received->get_data(), sent->get_data(), 1000), 0);
}

TEST_F(ThroughTheHost, BuffersMadeHereAreReadAndReleasedByThePlugIn)
{
    auto* block = new unsigned char[3]{9, 8, 7};
    // Naming the interface makes the holder an IDataBuffer one, so the buffer is released by a
    // virtual destroy call. The block goes with it and must not be deleted here.
    auto adopted = plugin.adopt<IDataBuffer>(new instrument::ByteBuffer(block, 3));
    auto counted = plugin.adopt<IDataBuffer>(new instrument::ByteBuffer(2));
    // The interface offers no access to the bytes, so the cast back is needed; it is valid because
    // the object was created as a ByteBuffer just above.
    std::memcpy(static_cast<instrument::ByteBuffer*>(counted.get())->getData(), "\x01\x02", 2);

    const matrix::unique_array fromAdopted(converter->convertBufferToArray(adopted.get()));
    const matrix::unique_array fromCounted(converter->convertBufferToArray(counted.get()));
    ASSERT_NE(fromAdopted, nullptr);
    ASSERT_NE(fromCounted, nullptr);
    EXPECT_EQ(std::memcmp(fromAdopted->get_data(), "\x09\x08\x07", 3), 0);
    EXPECT_EQ(std::memcmp(fromCounted->get_data(), "\x01\x02", 2), 0);
}

TEST_F(ThroughTheHost, ForeignBuffersAndOtherArraysAreDeclined)
{
    class HostBuffer final : public IDataBuffer {
    public:
        // Even with nothing to copy the buffer must be declined, so the decision rests on its type
        // and not on its count.
        std::size_t getCount() const override { return 0; }
        void destroy() override { delete this; }

    private:
        ~HostBuffer() override = default;
    };
    auto foreign = plugin.adopt<IDataBuffer>(new HostBuffer);
    EXPECT_EQ(converter->convertBufferToArray(foreign.get()), nullptr);

    const matrix::unique_array numbers(vqCreateNumericMatrix(2, 2, vqClassDouble, vqReal));
    EXPECT_EQ(converter->convertArrayToBuffer(numbers.get()), nullptr);
}

TEST_F(ThroughTheHost, PropertiesCarryTheirNameAndEndThroughDestroy)
{
    const matrix::unique_array text = matrix::create("DC volts", 8);
    std::string name = "function";
    auto property = plugin.adopt(converter->convertArrayToProperty(name.c_str(), text.get()));
    // Changing the caller's string after the conversion shows that the property keeps its own
    // copy; one that stored the pointer would no longer answer "function".
    name = "overwritten";
    ASSERT_NE(property, nullptr);
    EXPECT_STREQ(property->getName(), "function");

    // A single-precision matrix follows the text, so naming is checked for two quite different
    // kinds of array.
    const matrix::unique_array numbers(vqCreateNumericMatrix(2, 3, vqClassSingle, vqReal));
    auto vector = plugin.adopt(converter->convertArrayToProperty("samples", numbers.get()));
    ASSERT_NE(vector, nullptr);
    EXPECT_STREQ(vector->getName(), "samples");
}

TEST_F(ThroughTheHost, NoArrayFromTheLibraryGivesNull)
{
    auto buffer = plugin.adopt<IDataBuffer>(new instrument::ByteBuffer(16));
    // The fault must be armed right before the conversion, as the next array creation consumes it.
    // TearDown then also checks that the failed path left no array or text behind.
    vq::testing::fail_call(vq::testing::fault::create_array);
    EXPECT_EQ(converter->convertBufferToArray(buffer.get()), nullptr);
}

}  // namespace
