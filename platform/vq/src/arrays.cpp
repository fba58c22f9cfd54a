#include "array_factory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace matrix::detail {
namespace {

std::atomic<std::size_t> live_array_count{0};

// Width in bytes of one element of a class that has a data layout; 0 otherwise.
std::size_t element_width(vqClassID class_id) noexcept
{
    switch (class_id) {
    case vqClassCell: return sizeof(vqArray_tag*);
    case vqClassLogical:
    case vqClassInt8:
    case vqClassUint8: return 1;
    case vqClassChar:
    case vqClassInt16:
    case vqClassUint16: return 2;
    case vqClassSingle:
    case vqClassInt32:
    case vqClassUint32: return 4;
    case vqClassDouble:
    case vqClassInt64:
    case vqClassUint64: return 8;
    case vqClassUnknown: break;
    }
    return 0;
}

}  // namespace

vqArray_tag* array_factory::make(int stored_code, vqClassID layout_class, vqComplexity complexity,
                                 std::size_t ndim, const std::size_t* dims) noexcept
{
    if (ndim > 0 && dims == nullptr) return nullptr;
    if (complexity != vqReal && (complexity != vqComplex || !is_numeric_class(layout_class))) return nullptr;
    if (take_fault(vq::testing::fault::create_array)) return nullptr;

    auto* array = new (std::nothrow) vqArray_tag;
    if (array == nullptr) return nullptr;
    try {
        array->dimensions_.assign(dims, dims + ndim);
        while (array->dimensions_.size() < 2) array->dimensions_.push_back(1);
    } catch (const std::bad_alloc&) {
        delete array;
        return nullptr;
    }
    while (array->dimensions_.size() > 2 && array->dimensions_.back() == 1) array->dimensions_.pop_back();

    // The column count (every size after the first, as vqGetN reports it)
    // must fit as well as the element count, also when there are no rows; a
    // zero size makes either zero however large the others are.
    const std::vector<std::size_t>& sizes = array->dimensions_;
    std::size_t columns = 0;
    if (std::find(sizes.begin() + 1, sizes.end(), std::size_t{0}) == sizes.end()) {
        columns = 1;
        for (auto size = sizes.begin() + 1; size != sizes.end(); ++size) {
            if (__builtin_mul_overflow(columns, *size, &columns)) {
                delete array;
                return nullptr;
            }
        }
    }
    std::size_t count = 0;
    if (__builtin_mul_overflow(sizes[0], columns, &count)) {
        delete array;
        return nullptr;
    }
    const std::size_t width = element_width(layout_class);
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, width, &bytes) || bytes > PTRDIFF_MAX) {
        delete array;
        return nullptr;
    }
    // calloc: zero elements (null cells) at no cost for fresh pages.
    if (bytes != 0) {
        array->data_ = std::calloc(count, width);
        if (complexity == vqComplex) array->imaginary_ = std::calloc(count, width);
        if (array->data_ == nullptr || (complexity == vqComplex && array->imaginary_ == nullptr)) {
            std::free(array->data_);
            std::free(array->imaginary_);
            delete array;
            return nullptr;
        }
    }
    array->class_code_ = stored_code;
    array->extended_class_ = layout_class;
    array->element_count_ = count;
    live_array_count.fetch_add(1, std::memory_order_relaxed);
    return array;
}

void array_factory::destroy(vqArray_tag* array) noexcept
{
    if (array == nullptr) return;
    if (array->get_class_id() == vqClassCell && array->data_ != nullptr) {
        vqArray_tag** elements = cells(*array);
        for (std::size_t i = 0; i < array->element_count_; ++i) destroy(elements[i]);
    }
    std::free(array->data_);
    std::free(array->imaginary_);
    delete array;
    live_array_count.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace matrix::detail

const std::size_t* vqArray_tag::get_dimensions() const noexcept
{
    return dimensions_.data();
}

std::size_t vqArray_tag::get_number_of_elements() const noexcept
{
    return element_count_;
}

vqClassID vqArray_tag::_get_class_id_non_trivial() const noexcept
{
    return class_code_ > vqLastPlainClassCode ? extended_class_ : static_cast<vqClassID>(class_code_);
}

namespace matrix::detail::noninlined::vq_array_api {

vqArray_tag* vqCreateNumericArray(std::size_t ndim, const std::size_t* dims, vqClassID class_id,
                                  vqComplexity complexity)
{
    if (!is_numeric_class(class_id)) return nullptr;
    return array_factory::make(class_id, class_id, complexity, ndim, dims);
}

vqArray_tag* vqCreateLogicalArray(std::size_t ndim, const std::size_t* dims)
{
    return array_factory::make(vqClassLogical, vqClassLogical, vqReal, ndim, dims);
}

vqArray_tag* vqCreateCharArray(std::size_t ndim, const std::size_t* dims)
{
    return array_factory::make(vqClassChar, vqClassChar, vqReal, ndim, dims);
}

vqArray_tag* vqCreateCellArray(std::size_t ndim, const std::size_t* dims)
{
    return array_factory::make(vqClassCell, vqClassCell, vqReal, ndim, dims);
}

vqArray_tag* vqCreateNumericMatrix(std::size_t rows, std::size_t cols, vqClassID class_id,
                                   vqComplexity complexity)
{
    const std::size_t dims[] = {rows, cols};
    return vqCreateNumericArray(2, dims, class_id, complexity);
}

vqArray_tag* vqCreateLogicalMatrix(std::size_t rows, std::size_t cols)
{
    const std::size_t dims[] = {rows, cols};
    return vqCreateLogicalArray(2, dims);
}

vqArray_tag* vqCreateCellMatrix(std::size_t rows, std::size_t cols)
{
    const std::size_t dims[] = {rows, cols};
    return vqCreateCellArray(2, dims);
}

void vqSetCell(vqArray_tag* cell, std::size_t index, vqArray_tag* element)
{
    if (cell == nullptr || cell->get_class_id() != vqClassCell || element == cell
        || index >= cell->get_number_of_elements())
        return;
    vqArray_tag*& slot = array_factory::cells(*cell)[index];
    if (slot != element) array_factory::destroy(slot);
    slot = element;
}

const vqArray_tag* vqGetCell(const vqArray_tag* cell, std::size_t index)
{
    if (cell == nullptr || cell->get_class_id() != vqClassCell || index >= cell->get_number_of_elements())
        return nullptr;
    return static_cast<vqArray_tag* const*>(cell->get_data())[index];
}

std::size_t vqGetN(const vqArray_tag* array)
{
    if (array == nullptr) return 0;
    const std::size_t* dims = array->get_dimensions();
    std::size_t columns = 1;
    // Cannot overflow: this product was checked when the array was made, and
    // a zero size ends it before any larger ones are multiplied in.
    for (std::size_t i = 1; i < array->get_number_of_dimensions(); ++i) {
        if (dims[i] == 0) return 0;
        columns *= dims[i];
    }
    return columns;
}

void vqDestroyArray(vqArray_tag* array)
{
    array_factory::destroy(array);
}

}  // namespace matrix::detail::noninlined::vq_array_api

namespace vq::testing {

vqArray_tag* make_array_with_code(int stored_code, vqClassID layout_class, std::size_t ndim,
                                  const std::size_t* dims)
{
    return matrix::detail::array_factory::make(stored_code, layout_class, vqReal, ndim, dims);
}

std::size_t live_arrays() noexcept
{
    return matrix::detail::live_array_count.load(std::memory_order_relaxed);
}

}  // namespace vq::testing
