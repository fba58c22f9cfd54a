// Property objects back to host arrays, and the creators that make host
// arrays from plain values. Every array made is new and belongs to the
// caller; when the host library makes no array the result is null and
// nothing stays allocated.
#pragma once

#include "element_types.h"
#include "property_templates.h"

#include <cstddef>
#include <string>
#include <vector>

namespace instrument {

// A rows-by-cols array of T's class, its elements as the library makes them.
template <class T>
vqArray_tag* createEmptyMatrix(std::size_t rows, std::size_t cols)
{
    if constexpr (std::is_same_v<T, bool>)
        return vq_api::vqCreateLogicalMatrix(rows, cols);
    else
        return vq_api::vqCreateNumericMatrix(rows, cols, classIdOf<T>(), vqReal);
}

// A rows-by-cols array of T's class holding the first rows x cols values in
// order; logical values are stored as the bytes 1 and 0.
template <class T>
vqArray_tag* createMatrixArray(const T* values, std::size_t rows, std::size_t cols)
{
    vqArray_tag* array = createEmptyMatrix<T>(rows, cols);
    if (array == nullptr) return nullptr;
    const std::size_t count = array->get_number_of_elements();
    if constexpr (std::is_same_v<T, bool>) {
        auto* bytes = static_cast<unsigned char*>(array->get_data());
        for (std::size_t i = 0; i < count; ++i) bytes[i] = readElement<bool>(values, i) ? 1 : 0;
    } else if (count != 0) {
        std::memcpy(array->get_data(), values, count * sizeof(T));
    }
    return array;
}

template <class T>
vqArray_tag* createScalarArray(const T* value)
{
    return createMatrixArray(value, 1, 1);
}

template <class Text>
vqArray_tag* createCharArray(const Text& text)
{
    return matrix::create(text.data(), text.size()).release();
}

// A rows-by-cols cell whose element i is a char array of texts[i].
template <class Text>
vqArray_tag* createCellOfStrings(const Text* texts, std::size_t rows, std::size_t cols)
{
    // Owned until complete, so a failure part-way releases the elements too.
    matrix::unique_array cell(vq_api::vqCreateCellMatrix(rows, cols));
    if (!cell) return nullptr;
    for (std::size_t i = 0; i < cell->get_number_of_elements(); ++i) {
        matrix::unique_array element(createCharArray(texts[i]));
        if (!element) return nullptr;
        vq_api::vqSetCell(cell.get(), i, element.release());
    }
    return cell.release();
}

// A new array from a TScalarProperty<T> (1-by-1, or a char array of its text)
// or a TVectorProperty<T> (1-by-count, or a 1-by-count cell of char arrays);
// null for any other property.
template <class T>
vqArray_tag* makeArrayOfType(const vintrelo::interfaces::IPropertyInfo* property)
{
    using vintrelo::kit::device::TScalarProperty;
    using vintrelo::kit::device::TVectorProperty;
    if (const auto* scalar = dynamic_cast<const TScalarProperty<T>*>(property)) {
        const T value = scalar->getValue();
        if constexpr (is_text_type<T>)
            return createCharArray(value);
        else
            return createScalarArray(&value);
    }
    if (const auto* vector = dynamic_cast<const TVectorProperty<T>*>(property)) {
        const std::vector<T> values = vector->getValue();
        if constexpr (is_text_type<T>) {
            return createCellOfStrings(values.data(), 1, values.size());
        } else if constexpr (std::is_same_v<T, bool>) {
            // std::vector<bool> packs its bits: no block to copy from.
            vqArray_tag* array = createEmptyMatrix<bool>(1, values.size());
            if (array == nullptr) return nullptr;
            auto* bytes = static_cast<unsigned char*>(array->get_data());
            for (std::size_t i = 0; i < values.size(); ++i) bytes[i] = values[i] ? 1 : 0;
            return array;
        } else {
            return createMatrixArray(values.data(), 1, values.size());
        }
    }
    return nullptr;
}

// The array of the first element type whose maker takes the property, in this
// order: double, logical, wide text, text, single, int8, uint8, int16, uint16,
// int32, uint32, int64, uint64. Null for a null property and for one of any
// other type. The property is only read.
vqArray_tag* makeArrayFromProperty(const vintrelo::interfaces::IPropertyInfo* property);

}  // namespace instrument
