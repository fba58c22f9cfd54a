// A named property value handed from a converter to the framework.
//
// Virtual table order is binding (see IDataBuffer.h). The value has no
// virtual accessor: a reader must know the concrete property type.
#pragma once

namespace vintrelo::interfaces {

class IPropertyInfo {
public:
    // The name as zero-terminated text, valid until destroy().
    virtual const char* getName() = 0;
    // Releases the object; it must not be used afterwards.
    virtual void destroy() = 0;

protected:
    virtual ~IPropertyInfo() = default;
};

}  // namespace vintrelo::interfaces
