#include "array_to_property.h"

namespace instrument {
namespace {

template <class... T>
vintrelo::interfaces::IPropertyInfo* firstMade(const char* name, const vqArray_tag* array)
{
    vintrelo::interfaces::IPropertyInfo* property = nullptr;
    ((property = makePropertyOfType<T>(name, array)) || ...);
    return property;
}

}  // namespace

vintrelo::interfaces::IPropertyInfo* makePropertyFromArray(const char* name, const vqArray_tag* array)
{
    if (name == nullptr || array == nullptr) return nullptr;
    return firstMade<double, bool, std::string, float, signed char, unsigned char, short, unsigned short, int,
                     unsigned int, long long, unsigned long long>(name, array);
}

}  // namespace instrument
