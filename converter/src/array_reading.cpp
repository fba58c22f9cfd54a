#include "array_reading.h"

namespace instrument {
namespace {

struct TextRelease {
    void operator()(char* text) const noexcept { vq_api::vqFree(text); }
};

}  // namespace

std::string arrayText(const vqArray_tag* array)
{
    // Released even when the copy cannot be made.
    const std::unique_ptr<char, TextRelease> text(vq_api::vqArrayToString(array));
    return text ? std::string(text.get()) : std::string();
}

bool isCellOfCharArrays(const vqArray_tag* array)
{
    if (array == nullptr || !array->is_cell()) return false;
    const auto* elements = static_cast<const vqArray_tag* const*>(array->get_data());
    for (std::size_t i = 0; i < array->get_number_of_elements(); ++i) {
        if (elements[i] == nullptr || !elements[i]->is_char()) return false;
    }
    return true;
}

}  // namespace instrument
