// Char arrays hold UTF-16 code units; 8-bit text is UTF-8 and wide text is
// UTF-32 (or UTF-16 where wchar_t has 16 bits).
#include "array_factory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace matrix {
namespace detail {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

bool is_surrogate(char32_t c) noexcept
{
    return c >= 0xD800 && c <= 0xDFFF;
}

void append_utf16(std::u16string& out, char32_t code_point)
{
    if (code_point < 0x10000) {
        out.push_back(static_cast<char16_t>(code_point));
        return;
    }
    code_point -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

void append_utf8(std::string& out, char32_t code_point)
{
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

// Each maximal ill-formed subsequence becomes one U+FFFD.
std::u16string utf16_from_utf8(const unsigned char* text, std::size_t count)
{
    std::u16string units;
    units.reserve(count);
    std::size_t i = 0;
    while (i < count) {
        const unsigned char lead = text[i++];
        if (lead < 0x80) {
            units.push_back(lead);
            continue;
        }
        std::size_t needed = 0;
        char32_t code_point = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
            code_point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            code_point = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            code_point = lead & 0x07;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            units.push_back(replacement_character);
            continue;
        }
        std::size_t taken = 0;
        while (taken < needed && i < count && text[i] >= low && text[i] <= high) {
            code_point = (code_point << 6) | (text[i] & 0x3F);
            low = 0x80;
            high = 0xBF;
            ++i;
            ++taken;
        }
        if (taken == needed)
            append_utf16(units, code_point);
        else
            units.push_back(replacement_character);
    }
    return units;
}

// Calls emit with each code point, pairs of surrogates joined; a lone
// surrogate is passed on as it is.
template <class Emit>
void decode_utf16(const char16_t* units, std::size_t count, Emit&& emit)
{
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        emit(c);
    }
}

bool is_char_array(const vqArray_tag* array) noexcept
{
    return array != nullptr && array->get_class_id() == vqClassChar;
}

const char16_t* units_of(const vqArray_tag& array) noexcept
{
    return static_cast<const char16_t*>(array.get_data());
}

unique_array char_array_of(const std::u16string& units) noexcept
{
    const std::size_t dims[] = {1, units.size()};
    unique_array array(array_factory::make(vqClassChar, vqClassChar, vqReal, 2, dims));
    if (array && !units.empty()) std::memcpy(array->get_data(), units.data(), units.size() * sizeof(char16_t));
    return array;
}

}  // namespace
}  // namespace detail

unique_array create(const char* text, std::size_t count)
{
    if (text == nullptr && count != 0) return {};
    try {
        return detail::char_array_of(detail::utf16_from_utf8(reinterpret_cast<const unsigned char*>(text), count));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

unique_array create(const wchar_t* text, std::size_t count)
{
    if (text == nullptr && count != 0) return {};
    try {
        std::u16string units;
        units.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto c = static_cast<char32_t>(text[i]);
            if constexpr (sizeof(wchar_t) == sizeof(char16_t))
                units.push_back(static_cast<char16_t>(c));
            else if (detail::is_surrogate(c))
                units.push_back(static_cast<char16_t>(c));
            else
                detail::append_utf16(units, c > 0x10FFFF ? detail::replacement_character : c);
        }
        return detail::char_array_of(units);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::wstring get_ustring(const vqArray_tag* array)
{
    std::wstring text;
    if (!detail::is_char_array(array)) return text;
    const char16_t* units = detail::units_of(*array);
    const std::size_t count = array->get_number_of_elements();
    if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
        text.assign(units, units + count);
    } else {
        text.reserve(count);
        detail::decode_utf16(units, count, [&](char32_t c) { text.push_back(static_cast<wchar_t>(c)); });
    }
    return text;
}

namespace detail::noninlined::vq_array_api {

char* vqArrayToString(const vqArray_tag* array)
{
    if (!is_char_array(array)) return nullptr;
    if (take_fault(vq::testing::fault::array_to_string)) return nullptr;
    std::string utf8;
    try {
        utf8.reserve(array->get_number_of_elements());
        decode_utf16(units_of(*array), array->get_number_of_elements(), [&](char32_t c) {
            append_utf8(utf8, is_surrogate(c) ? replacement_character : c);
        });
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    auto* text = static_cast<char*>(std::malloc(utf8.size() + 1));
    if (text == nullptr) return nullptr;
    std::memcpy(text, utf8.c_str(), utf8.size() + 1);
    count_text(true);
    return text;
}

void vqFree(void* text)
{
    if (text == nullptr) return;
    std::free(text);
    count_text(false);
}

}  // namespace detail::noninlined::vq_array_api
}  // namespace matrix
