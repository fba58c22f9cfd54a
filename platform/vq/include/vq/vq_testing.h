// Test controls of the host array library: arrays that ordinary makers do not
// give, calls that are made to fail, and counts of what is still allocated.
// The controls are process-wide; tests that arm a fault clear it again.
#pragma once

#include "vq/vq_array.h"

#include <cstddef>

namespace vq::testing {

// An array whose stored class code is stored_code and whose elements are laid
// out as those of layout_class (no data block for a class without a layout:
// neither numeric, logical, char nor cell). For a stored code above
// vqLastPlainClassCode the extended query answers layout_class.
VQ_API vqArray_tag* make_array_with_code(int stored_code, vqClassID layout_class, std::size_t ndim,
                                         const std::size_t* dims);

enum class fault {
    create_array,     // every maker of arrays, matrix::create included
    array_to_string,  // vqArrayToString
};

// The call of that kind after the next `passing` ones gives no result
// (null, or an empty matrix::unique_array); later calls work again.
VQ_API void fail_call(fault which, unsigned passing = 0) noexcept;
VQ_API void clear_faults() noexcept;

// Arrays made and not yet released (elements in cells included), and texts of
// vqArrayToString not yet given to vqFree.
VQ_API std::size_t live_arrays() noexcept;
VQ_API std::size_t live_texts() noexcept;

}  // namespace vq::testing
