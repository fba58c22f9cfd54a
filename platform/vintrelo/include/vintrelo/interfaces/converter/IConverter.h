// The converter a plug-in hands to the framework through its factory
//
//     extern "C" bool createConverter(vintrelo::interfaces::converter::IConverter** out);
//
// which the framework looks up by that plain name after loading the plug-in.
//
// Virtual table order is binding (see IDataBuffer.h). Every object an
// operation returns is new and belongs to the caller: host arrays under the
// host array library's rules, buffers and properties until their destroy().
// Arguments are only borrowed for the call. A conversion that cannot be made
// returns null.
#pragma once

#include "vintrelo/interfaces/IDataBuffer.h"
#include "vintrelo/interfaces/IPropertyInfo.h"

class vqArray_tag;

namespace vintrelo::interfaces::converter {

class IConverter {
public:
    // Bytes read from a device become a host array.
    virtual vqArray_tag* convertBufferToArray(IDataBuffer* buffer) = 0;
    virtual int getConverterTagA() = 0;
    // A host array to be written to a device becomes a buffer.
    virtual IDataBuffer* convertArrayToBuffer(const vqArray_tag* array) = 0;
    virtual int getConverterTagB() = 0;
    virtual void* reservedA() = 0;
    // A name and a host array become a property.
    virtual IPropertyInfo* convertArrayToProperty(const char* name, const vqArray_tag* array) = 0;
    virtual void* reservedB() = 0;
    // Releases the converter; it must not be used afterwards.
    virtual void destroy() = 0;

protected:
    virtual ~IConverter() = default;
};

using CreateConverterFunction = bool (*)(IConverter** out);

}  // namespace vintrelo::interfaces::converter
