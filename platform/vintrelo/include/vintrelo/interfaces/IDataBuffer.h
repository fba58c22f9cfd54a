// A buffer of bytes exchanged between the framework and a converter.
//
// The framework calls these operations by their position in the virtual
// table: their order here is binding for every plug-in. An object that a
// plug-in hands out ends only through destroy(), never through delete.
#pragma once

#include <cstddef>

namespace vintrelo::interfaces {

class IDataBuffer {
public:
    // Number of bytes held. The interface gives no access to the bytes; the
    // concrete buffer class of the plug-in does.
    virtual std::size_t getCount() const = 0;
    // Releases the object; it must not be used afterwards.
    virtual void destroy() = 0;

protected:
    virtual ~IDataBuffer() = default;
};

}  // namespace vintrelo::interfaces
