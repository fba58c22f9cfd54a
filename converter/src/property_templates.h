// The framework kit's property classes: one named value, or a named sequence
// of values, of one element type. A property is complete when constructed and
// never changes afterwards, so any number of threads may read it at once. It
// lives on the free store and ends only through destroy().
#pragma once

#include "element_types.h"
#include "vintrelo/interfaces/IPropertyInfo.h"

#include <string>
#include <utility>
#include <vector>

namespace vintrelo::kit::device {

template <class T>
class TScalarProperty : public interfaces::IPropertyInfo {
public:
    // Copies the name up to its terminating zero (a null name is taken as the
    // empty name) and the whole value, zero characters of a text included.
    TScalarProperty(const char* propertyName, T propertyValue)
        : name(propertyName != nullptr ? propertyName : ""), value(std::move(propertyValue))
    {
    }

    const char* getName() override { return name.c_str(); }
    void destroy() override { delete this; }
    T getValue() const { return value; }

private:
    ~TScalarProperty() override = default;

    std::string name;
    T value;
};

template <class T>
class TVectorProperty : public interfaces::IPropertyInfo {
public:
    // Copies the name as above and the first `count` values; `source` is not
    // read when count is 0. For bool the source is read as bytes, non-zero
    // meaning true. A count beyond what the vector can hold raises
    // std::length_error.
    TVectorProperty(const char* propertyName, const T* source, std::size_t count)
        : name(propertyName != nullptr ? propertyName : ""), values(count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if constexpr (std::is_same_v<T, bool>)
                values[i] = instrument::readElement<bool>(source, i);
            else
                values[i] = source[i];
        }
    }

    const char* getName() override { return name.c_str(); }
    void destroy() override { delete this; }
    std::vector<T> getValue() const { return values; }

private:
    ~TVectorProperty() override = default;

    std::string name;
    std::vector<T> values;
};

}  // namespace vintrelo::kit::device
