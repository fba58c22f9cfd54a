// The element types of properties and the host classes they stand for.
#pragma once

#include "vq/vq_array.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace instrument {

namespace vq_api = matrix::detail::noninlined::vq_array_api;

template <class T>
inline constexpr bool is_text_type = std::is_same_v<T, std::string> || std::is_same_v<T, std::wstring>;

// The host class id of a numeric or logical element type.
template <class T>
constexpr vqClassID classIdOf()
{
    if constexpr (std::is_same_v<T, bool>) return vqClassLogical;
    else if constexpr (std::is_same_v<T, double>) return vqClassDouble;
    else if constexpr (std::is_same_v<T, float>) return vqClassSingle;
    else if constexpr (std::is_same_v<T, signed char>) return vqClassInt8;
    else if constexpr (std::is_same_v<T, unsigned char>) return vqClassUint8;
    else if constexpr (std::is_same_v<T, short>) return vqClassInt16;
    else if constexpr (std::is_same_v<T, unsigned short>) return vqClassUint16;
    else if constexpr (std::is_same_v<T, int>) return vqClassInt32;
    else if constexpr (std::is_same_v<T, unsigned int>) return vqClassUint32;
    else if constexpr (std::is_same_v<T, long long>) return vqClassInt64;
    else if constexpr (std::is_same_v<T, unsigned long long>) return vqClassUint64;
    else static_assert(!sizeof(T), "no host class for this element type");
}

// Element i of a block of T as the host lays it out. A logical element is one
// byte that counts as true when non-zero; it is read as a byte, since a bool
// object holding any byte but 0 or 1 must not be loaded.
template <class T>
T readElement(const void* block, std::size_t i) noexcept
{
    const auto* bytes = static_cast<const unsigned char*>(block) + i * sizeof(T);
    if constexpr (std::is_same_v<T, bool>) {
        return *bytes != 0;
    } else {
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
}

}  // namespace instrument
