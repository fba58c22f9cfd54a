// Arrays, owners and a leak check shared by the plug-in's tests.
#pragma once

#include "element_types.h"
#include "vq/vq_array.h"
#include "vq/vq_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace test {

namespace vq_api = matrix::detail::noninlined::vq_array_api;
using Dims = std::vector<std::size_t>;

// Releases a plug-in object through its destroy().
struct Destroy {
    template <class T>
    void operator()(T* object) const noexcept
    {
        object->destroy();
    }
};
template <class T>
using Owned = std::unique_ptr<T, Destroy>;
template <class T>
Owned<T> own(T* object)
{
    return Owned<T>(object);
}

// A numeric array of T's class and the given shape holding `values` in
// storage order (as many as it has elements).
template <class T>
matrix::unique_array numericArray(const Dims& dims, const std::vector<T>& values)
{
    matrix::unique_array array(
        vq_api::vqCreateNumericArray(dims.size(), dims.data(), instrument::classIdOf<T>(), vqReal));
    if (array && !values.empty()) {
        EXPECT_EQ(array->get_number_of_elements(), values.size());
        std::memcpy(array->get_data(), values.data(), array->get_number_of_elements() * sizeof(T));
    }
    return array;
}

inline matrix::unique_array logicalArray(const Dims& dims, const std::vector<unsigned char>& bytes)
{
    matrix::unique_array array(vq_api::vqCreateLogicalArray(dims.size(), dims.data()));
    if (array && !bytes.empty()) {
        EXPECT_EQ(array->get_number_of_elements(), bytes.size());
        std::memcpy(array->get_data(), bytes.data(), bytes.size());
    }
    return array;
}

inline matrix::unique_array charArray(const std::u16string& units, Dims dims = {})
{
    if (dims.empty()) dims = {1, units.size()};
    matrix::unique_array array(vq_api::vqCreateCharArray(dims.size(), dims.data()));
    if (array && !units.empty()) {
        EXPECT_EQ(array->get_number_of_elements(), units.size());
        std::memcpy(array->get_data(), units.data(), units.size() * sizeof(char16_t));
    }
    return array;
}

// A cell holding the given elements in storage order; a null one stays missing.
inline matrix::unique_array cellArray(const Dims& dims, std::vector<matrix::unique_array> elements)
{
    matrix::unique_array cell(vq_api::vqCreateCellArray(dims.size(), dims.data()));
    if (cell) {
        EXPECT_EQ(cell->get_number_of_elements(), elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) vq_api::vqSetCell(cell.get(), i, elements[i].release());
    }
    return cell;
}

inline Dims dimsOf(const vqArray_tag& array)
{
    return Dims(array.get_dimensions(), array.get_dimensions() + array.get_number_of_dimensions());
}

template <class T>
std::vector<T> valuesOf(const vqArray_tag& array)
{
    std::vector<T> values(array.get_number_of_elements());
    if (!values.empty()) std::memcpy(values.data(), array.get_data(), values.size() * sizeof(T));
    return values;
}

inline std::string textOf(const vqArray_tag& array)
{
    char* text = vq_api::vqArrayToString(&array);
    std::string copy = text != nullptr ? text : "<no text>";
    vq_api::vqFree(text);
    return copy;
}

// Values worth keeping exactly, for each element type.
template <class T>
std::vector<T> samples()
{
    using limits = std::numeric_limits<T>;
    if constexpr (std::is_same_v<T, bool>) {
        return {true, false, true};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {"", "volt", std::string("a\0b", 3)};
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        return {L"", L"\u00e9t\u00e9", std::wstring(L"x\0y", 3)};
    } else if constexpr (std::is_floating_point_v<T>) {
        return {T(-0.0), limits::quiet_NaN(), limits::lowest(), limits::denorm_min(), limits::infinity(), T(1.5)};
    } else {
        return {limits::lowest(), T(0), T(1), limits::max()};
    }
}

// Bitwise for floating point, so that -0 and NaN count as kept.
template <class T>
bool same(const T& a, const T& b)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    else
        return a == b;
}

template <class T>
bool sameValues(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same<T>);
}

// Every array and text of the host library made during a test is released by
// its end, and no armed fault is left behind.
class NothingLeft : public ::testing::Test {
protected:
    void TearDown() override
    {
        vq::testing::clear_faults();
        EXPECT_EQ(vq::testing::live_arrays(), arrays_) << "host arrays left allocated";
        EXPECT_EQ(vq::testing::live_texts(), texts_) << "texts left allocated";
    }

private:
    std::size_t arrays_ = vq::testing::live_arrays();
    std::size_t texts_ = vq::testing::live_texts();
};

}  // namespace test
