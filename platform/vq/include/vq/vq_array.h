// The host array library: n-dimensional arrays of numbers, logical values,
// 16-bit characters and cells, as the host environment hands them to and
// takes them from its native modules.
//
// Ownership: every function that makes an array hands the caller a new array;
// the caller releases it with vqDestroyArray (or through matrix::unique_array),
// unless it stores it into a cell, which owns what is stored in it from then
// on. A maker that cannot make the array (bad class, sizes that overflow, no
// memory) returns null and allocates nothing.
//
// Layout: dimension sizes are kept with at least two entries (missing ones
// count as 1) and without trailing singleton sizes beyond the second. Elements
// lie one after another in the array's linear (first index fastest) order:
// numbers in their native width, logical values as one byte each, characters
// as 16-bit code units, cell elements as one array pointer each (null for a
// missing element). A new array's elements are zero (null in a cell).
//
// Thread rules: distinct arrays may be used from distinct threads at once; one
// array must not be changed while another thread uses it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#  if defined(VQ_BUILDING_LIBRARY)
#    define VQ_API __declspec(dllexport)
#  else
#    define VQ_API __declspec(dllimport)
#  endif
#else
#  define VQ_API __attribute__((visibility("default")))
#endif

// Class ids. Stored class codes up to vqLastPlainClassCode are the ids
// themselves; a larger stored code marks a class that only the extended query
// (vqArray_tag::_get_class_id_non_trivial) can name.
enum vqClassID : int {
    vqClassUnknown = 0,
    vqClassCell = 1,
    vqClassLogical = 3,
    vqClassChar = 4,
    vqClassDouble = 6,
    vqClassSingle = 7,
    vqClassInt8 = 8,
    vqClassUint8 = 9,
    vqClassInt16 = 10,
    vqClassUint16 = 11,
    vqClassInt32 = 12,
    vqClassUint32 = 13,
    vqClassInt64 = 14,
    vqClassUint64 = 15,
};

enum vqComplexity : int {
    vqReal = 0,
    vqComplex = 1,
};

inline constexpr int vqLastPlainClassCode = 16;

namespace matrix::detail {
struct array_factory;
}

class VQ_API vqArray_tag {
public:
    vqArray_tag(const vqArray_tag&) = delete;
    vqArray_tag& operator=(const vqArray_tag&) = delete;

    // The dimension sizes, get_number_of_dimensions() of them; entry 0 is the
    // row count. Valid as long as the array lives.
    const std::size_t* get_dimensions() const noexcept;
    std::size_t get_number_of_elements() const noexcept;
    // The class of an array whose stored code is above vqLastPlainClassCode;
    // for any other array, its stored code.
    vqClassID _get_class_id_non_trivial() const noexcept;

    int get_class_code() const noexcept { return class_code_; }
    vqClassID get_class_id() const noexcept
    {
        return class_code_ > vqLastPlainClassCode ? _get_class_id_non_trivial()
                                                  : static_cast<vqClassID>(class_code_);
    }
    // Null when the array has no elements (and for classes without a data
    // layout of their own).
    void* get_data() noexcept { return data_; }
    const void* get_data() const noexcept { return data_; }
    // The imaginary parts of a complex numeric array, null for a real one.
    const void* get_imaginary_data() const noexcept { return imaginary_; }
    bool is_complex() const noexcept { return imaginary_ != nullptr; }
    std::size_t get_number_of_dimensions() const noexcept { return dimensions_.size(); }

    // Quick tests on the stored code alone; an extended class never passes.
    bool is_cell() const noexcept { return class_code_ == vqClassCell; }
    bool is_char() const noexcept { return class_code_ == vqClassChar; }
    bool is_uint8() const noexcept { return class_code_ == vqClassUint8; }

private:
    friend struct matrix::detail::array_factory;
    vqArray_tag() = default;
    ~vqArray_tag() = default;

    int class_code_ = vqClassUnknown;
    vqClassID extended_class_ = vqClassUnknown;
    std::vector<std::size_t> dimensions_;
    std::size_t element_count_ = 0;
    void* data_ = nullptr;
    void* imaginary_ = nullptr;
};

namespace matrix::detail::noninlined::vq_array_api {

// A rows-by-cols numeric array (class ids 6 to 15); any other class or
// complexity gives null.
VQ_API vqArray_tag* vqCreateNumericMatrix(std::size_t rows, std::size_t cols, vqClassID class_id,
                                          vqComplexity complexity);
VQ_API vqArray_tag* vqCreateLogicalMatrix(std::size_t rows, std::size_t cols);
VQ_API vqArray_tag* vqCreateCellMatrix(std::size_t rows, std::size_t cols);

// The same for any number of dimensions; dims may be null only when ndim is 0.
VQ_API vqArray_tag* vqCreateNumericArray(std::size_t ndim, const std::size_t* dims,
                                         vqClassID class_id, vqComplexity complexity);
VQ_API vqArray_tag* vqCreateLogicalArray(std::size_t ndim, const std::size_t* dims);
VQ_API vqArray_tag* vqCreateCharArray(std::size_t ndim, const std::size_t* dims);
VQ_API vqArray_tag* vqCreateCellArray(std::size_t ndim, const std::size_t* dims);

// Stores element at a linear index of a cell, which owns it from then on and
// releases the element that stood there before. When cell is no cell array,
// index is out of range or element is the cell itself, nothing is stored and
// the caller keeps element.
VQ_API void vqSetCell(vqArray_tag* cell, std::size_t index, vqArray_tag* element);
// The element at a linear index of a cell (still owned by the cell), or null.
VQ_API const vqArray_tag* vqGetCell(const vqArray_tag* cell, std::size_t index);

// The product of all sizes after the first: rows x vqGetN is the element
// count for any number of dimensions. 0 for null.
VQ_API std::size_t vqGetN(const vqArray_tag* array);

// The characters of a char array in linear order as new zero-terminated UTF-8
// text (a lone surrogate becomes U+FFFD), released with vqFree; null for
// anything else.
VQ_API char* vqArrayToString(const vqArray_tag* array);
VQ_API void vqFree(void* text);

// Releases an array and, for a cell, every element stored in it. Null is fine.
VQ_API void vqDestroyArray(vqArray_tag* array);

}  // namespace matrix::detail::noninlined::vq_array_api

namespace matrix {

namespace detail {
struct vqDestroy_deleter {
    void operator()(vqArray_tag* array) const noexcept
    {
        noninlined::vq_array_api::vqDestroyArray(array);
    }
};
}  // namespace detail

using unique_array = std::unique_ptr<vqArray_tag, detail::vqDestroy_deleter>;

// A 1-by-n char array from count characters: 8-bit text is read as UTF-8
// (an invalid byte becomes U+FFFD), wide text as code points (UTF-16 where
// wchar_t has 16 bits). Empty when the library makes no array.
VQ_API unique_array create(const char* text, std::size_t count);
VQ_API unique_array create(const wchar_t* text, std::size_t count);

// The characters of a char array as wide text (pairs of surrogates joined
// where wchar_t has 32 bits); empty for anything else.
VQ_API std::wstring get_ustring(const vqArray_tag* array);

}  // namespace matrix
