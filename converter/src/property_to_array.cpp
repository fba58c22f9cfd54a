#include "property_to_array.h"

namespace instrument {
namespace {

template <class... T>
vqArray_tag* firstMade(const vintrelo::interfaces::IPropertyInfo* property)
{
    vqArray_tag* array = nullptr;
    ((array = makeArrayOfType<T>(property)) || ...);
    return array;
}

}  // namespace

vqArray_tag* makeArrayFromProperty(const vintrelo::interfaces::IPropertyInfo* property)
{
    if (property == nullptr) return nullptr;
    return firstMade<double, bool, std::wstring, std::string, float, signed char, unsigned char, short,
                     unsigned short, int, unsigned int, long long, unsigned long long>(property);
}

}  // namespace instrument
