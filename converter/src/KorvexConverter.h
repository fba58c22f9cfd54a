// The converter the plug-in hands to the framework. It has no fields: every
// call works only on its arguments, so calls from any threads are independent.
#pragma once

#include "vintrelo/interfaces/converter/IConverter.h"

namespace instrument {

class KorvexConverter final : public vintrelo::interfaces::converter::IConverter {
public:
    // A ByteBuffer becomes a new 1-by-n uint8 array holding a copy of its n
    // bytes; any other buffer, a null one, or no array from the library: null.
    vqArray_tag* convertBufferToArray(vintrelo::interfaces::IDataBuffer* buffer) override;
    int getConverterTagA() override;
    // A uint8 array (by its stored class code alone) of any shape becomes a
    // new ByteBuffer holding a copy of its bytes in storage order; anything
    // else, or null: null.
    vintrelo::interfaces::IDataBuffer* convertArrayToBuffer(const vqArray_tag* array) override;
    int getConverterTagB() override;
    void* reservedA() override;
    vintrelo::interfaces::IPropertyInfo* convertArrayToProperty(const char* name,
                                                                const vqArray_tag* array) override;
    void* reservedB() override;
    void destroy() override;

private:
    ~KorvexConverter() override = default;
};

}  // namespace instrument
