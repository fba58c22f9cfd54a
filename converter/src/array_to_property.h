// Host arrays to named property objects.
#pragma once

#include "array_reading.h"
#include "property_templates.h"

#include <string>

namespace instrument {

// A new TScalarProperty<T> or TVectorProperty<T> made from the name and the
// array, or null when the array is not one that T's maker takes:
// - numeric and logical T: an array of T's class with one element (a scalar,
//   whatever its dimension count) or with more than one element and two
//   dimensions (a vector of all elements in storage order);
// - text types: a char array (a scalar of its text, whatever its shape) or a
//   cell of char arrays (a vector of their texts, empty for an empty cell).
// Null for a null name or array. Throws std::bad_alloc and std::length_error;
// nothing stays allocated then.
template <class T>
vintrelo::interfaces::IPropertyInfo* makePropertyOfType(const char* name, const vqArray_tag* array)
{
    using vintrelo::kit::device::TScalarProperty;
    using vintrelo::kit::device::TVectorProperty;
    if (name == nullptr || array == nullptr) return nullptr;
    if constexpr (is_text_type<T>) {
        if (array->is_char()) return new TScalarProperty<T>(name, charArrayToString<T>(array));
        std::size_t rows = 0;
        std::size_t cols = 0;
        const std::unique_ptr<T[]> texts = cellToStrings<T>(array, rows, cols);
        if (!texts) return nullptr;
        return new TVectorProperty<T>(name, texts.get(), rows * cols);
    } else {
        if (array->get_class_id() != classIdOf<T>()) return nullptr;
        const std::size_t count = array->get_number_of_elements();
        if (count == 1) return new TScalarProperty<T>(name, getScalarValue<T>(array));
        if (count < 2 || array->get_number_of_dimensions() != 2) return nullptr;
        std::size_t rows = 0;
        std::size_t cols = 0;
        const std::unique_ptr<T[]> values = copyArrayValues<T>(array, rows, cols);
        return new TVectorProperty<T>(name, values.get(), rows * cols);
    }
}

// The first property that the makers make, tried in this order: double,
// logical, text, single, int8, uint8, int16, uint16, int32, uint32, int64,
// uint64. Wide text is never made. Null for a null name or array and for an
// array that no maker takes. The array is only read.
vintrelo::interfaces::IPropertyInfo* makePropertyFromArray(const char* name, const vqArray_tag* array);

}  // namespace instrument
