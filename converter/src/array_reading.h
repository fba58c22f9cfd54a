// Reading host arrays: single values, copies of a numeric block, and texts of
// char arrays and of cells of char arrays. Only reads; the array stays the
// caller's.
#pragma once

#include "element_types.h"

#include <cstddef>
#include <memory>
#include <string>

namespace instrument {

// The library's text of a char array; the empty text when it hands out none.
std::string arrayText(const vqArray_tag* array);

template <class Text>
Text textOf(const vqArray_tag* array)
{
    if constexpr (std::is_same_v<Text, std::wstring>)
        return matrix::get_ustring(array);
    else
        return arrayText(array);
}

// The first element as T when the array is of T's class and has one; zero
// (false) otherwise.
template <class T>
T getScalarValue(const vqArray_tag* array)
{
    if (array == nullptr || array->get_class_id() != classIdOf<T>() || array->get_number_of_elements() == 0)
        return T{};
    return readElement<T>(array->get_data(), 0);
}

// When the array is of T's class: rows = first dimension, cols = the column
// count, and a copy of the first rows x cols elements in storage order.
// Otherwise null, with rows and cols left as they were.
template <class T>
std::unique_ptr<T[]> copyArrayValues(const vqArray_tag* array, std::size_t& rows, std::size_t& cols)
{
    if (array == nullptr || array->get_class_id() != classIdOf<T>()) return nullptr;
    const std::size_t rowCount = array->get_dimensions()[0];
    const std::size_t columnCount = vq_api::vqGetN(array);
    const std::size_t count = rowCount * columnCount;
    std::unique_ptr<T[]> values(new T[count]);
    if constexpr (std::is_same_v<T, bool>) {
        for (std::size_t i = 0; i < count; ++i) values[i] = readElement<bool>(array->get_data(), i);
    } else if (count != 0) {
        std::memcpy(values.get(), array->get_data(), count * sizeof(T));
    }
    rows = rowCount;
    cols = columnCount;
    return values;
}

// The text of a char array (quick char test); the empty text for anything else.
template <class Text>
Text charArrayToString(const vqArray_tag* array)
{
    if (array == nullptr || !array->is_char()) return Text{};
    return textOf<Text>(array);
}

// A cell (quick cell test) whose every element is present and passes the
// quick char test; an empty cell passes.
bool isCellOfCharArrays(const vqArray_tag* array);

// When isCellOfCharArrays holds: rows = 1, cols = the element count, and the
// texts of the elements in storage order. Otherwise null, with rows and cols
// left as they were.
template <class Text>
std::unique_ptr<Text[]> cellToStrings(const vqArray_tag* array, std::size_t& rows, std::size_t& cols)
{
    if (!isCellOfCharArrays(array)) return nullptr;
    const std::size_t count = array->get_number_of_elements();
    const auto* elements = static_cast<const vqArray_tag* const*>(array->get_data());
    std::unique_ptr<Text[]> texts(new Text[count]);
    for (std::size_t i = 0; i < count; ++i) texts[i] = textOf<Text>(elements[i]);
    rows = 1;
    cols = count;
    return texts;
}

}  // namespace instrument
