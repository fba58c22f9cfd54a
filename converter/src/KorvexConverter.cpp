#include "KorvexConverter.h"

#include "array_to_property.h"
#include "copy_block.h"
#include "instrument/ByteBuffer.h"

#include <memory>

namespace instrument {
namespace {

constexpr int converter_tag = 2;

}  // namespace

vqArray_tag* KorvexConverter::convertBufferToArray(vintrelo::interfaces::IDataBuffer* buffer)
{
    auto* bytes = dynamic_cast<ByteBuffer*>(buffer);
    if (bytes == nullptr) return nullptr;
    const std::size_t count = buffer->getCount();
    vqArray_tag* array = vq_api::vqCreateNumericMatrix(1, count, vqClassUint8, vqReal);
    if (array == nullptr) return nullptr;
    copyBlock(array->get_data(), bytes->getData(), count);
    return array;
}

int KorvexConverter::getConverterTagA()
{
    return converter_tag;
}

vintrelo::interfaces::IDataBuffer* KorvexConverter::convertArrayToBuffer(const vqArray_tag* array)
{
    if (array == nullptr || !array->is_uint8()) return nullptr;
    const std::size_t count = array->get_dimensions()[0] * vq_api::vqGetN(array);
    // Left unset: the copy is the only pass over the bytes.
    std::unique_ptr<unsigned char[]> block(new unsigned char[count]);
    copyBlock(block.get(), array->get_data(), count);
    auto* buffer = new ByteBuffer(block.get(), count);
    block.release();
    return buffer;
}

int KorvexConverter::getConverterTagB()
{
    return converter_tag;
}

void* KorvexConverter::reservedA()
{
    return nullptr;
}

vintrelo::interfaces::IPropertyInfo* KorvexConverter::convertArrayToProperty(const char* name,
                                                                            const vqArray_tag* array)
{
    return makePropertyFromArray(name, array);
}

void* KorvexConverter::reservedB()
{
    return nullptr;
}

void KorvexConverter::destroy()
{
    delete this;
}

}  // namespace instrument
