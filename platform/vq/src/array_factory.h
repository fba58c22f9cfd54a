// Inside the host array library: the one place that makes and releases arrays.
#pragma once

#include "vq/vq_array.h"
#include "vq/vq_testing.h"

#include <cstddef>

namespace matrix::detail {

inline bool is_numeric_class(vqClassID class_id) noexcept
{
    return class_id >= vqClassDouble && class_id <= vqClassUint64;
}

struct array_factory {
    // A new array with the given stored code whose elements are laid out as
    // those of layout_class; null when the sizes overflow, memory runs out or a
    // fault is armed. Counts the array as live.
    static vqArray_tag* make(int stored_code, vqClassID layout_class, vqComplexity complexity,
                             std::size_t ndim, const std::size_t* dims) noexcept;
    static void destroy(vqArray_tag* array) noexcept;
    static vqArray_tag** cells(vqArray_tag& cell) noexcept
    {
        return static_cast<vqArray_tag**>(cell.data_);
    }
};

// Consumes one armed fault of this kind when its turn has come.
bool take_fault(vq::testing::fault which) noexcept;
void count_text(bool made) noexcept;

}  // namespace matrix::detail
