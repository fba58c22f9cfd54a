#include "property_templates.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

using test::own;
using vintrelo::kit::device::TScalarProperty;
using vintrelo::kit::device::TVectorProperty;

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

template <class T>
class PropertyTemplates : public ::testing::Test {};

using ElementTypes = ::testing::Types<double, bool, float, signed char, unsigned char, short, unsigned short, int,
                                      unsigned int, long long, unsigned long long, std::string, std::wstring>;
TYPED_TEST_SUITE(PropertyTemplates, ElementTypes);

// For bool the source is a block of bytes, as the host's logical arrays hold.
template <class T>
TVectorProperty<T>* vectorOf(const char* name, const std::vector<T>& values)
{
    if constexpr (std::is_same_v<T, bool>) {
        std::vector<unsigned char> bytes(values.begin(), values.end());
        return new TVectorProperty<bool>(name, reinterpret_cast<const bool*>(bytes.data()), bytes.size());
    } else {
        return new TVectorProperty<T>(name, values.data(), values.size());
    }
}

TYPED_TEST(PropertyTemplates, ScalarKeepsNameAndValue)
{
    for (const TypeParam& value : samples<TypeParam>()) {
        auto property = own(new TScalarProperty<TypeParam>("level", value));
        EXPECT_STREQ(property->getName(), "level");
        EXPECT_TRUE(same(property->getValue(), value));
    }
}

TYPED_TEST(PropertyTemplates, VectorKeepsValuesInOrderAndHandsOutCopies)
{
    const std::vector<TypeParam> values = samples<TypeParam>();
    auto property = own(vectorOf("trace", values));
    EXPECT_STREQ(property->getName(), "trace");

    std::vector<TypeParam> first = property->getValue();
    EXPECT_TRUE(sameValues(first, values));
    first.clear();
    EXPECT_TRUE(sameValues(property->getValue(), values));
}

TYPED_TEST(PropertyTemplates, EmptyVectorDoesNotReadItsSource)
{
    auto property = own(new TVectorProperty<TypeParam>("none", nullptr, 0));
    EXPECT_TRUE(property->getValue().empty());
}

TYPED_TEST(PropertyTemplates, NameIsCopiedUpToItsFirstZero)
{
    char name[] = "gain\0hidden";
    const TypeParam value = samples<TypeParam>().back();
    auto scalar = own(new TScalarProperty<TypeParam>(name, value));
    auto vector = own(new TVectorProperty<TypeParam>(name, &value, 1));
    std::strcpy(name, "gone");  // the caller's text may change or go at once
    EXPECT_STREQ(scalar->getName(), "gain");
    EXPECT_STREQ(vector->getName(), "gain");

    EXPECT_STREQ(own(new TScalarProperty<TypeParam>("", value))->getName(), "");
    EXPECT_STREQ(own(new TScalarProperty<TypeParam>(nullptr, value))->getName(), "");
    EXPECT_STREQ(own(new TVectorProperty<TypeParam>(nullptr, nullptr, 0))->getName(), "");
}

TEST(PropertyTemplates, LogicalVectorReadsBytesAsTruth)
{
    const unsigned char bytes[] = {0, 1, 2, 255};
    auto property = own(new TVectorProperty<bool>("flags", reinterpret_cast<const bool*>(bytes), 4));
    EXPECT_EQ(property->getValue(), (std::vector<bool>{false, true, true, true}));
}

TEST(PropertyTemplates, TextWithZerosInsideIsKeptWhole)
{
    const std::string value("ab\0cd", 5);
    auto property = own(new TScalarProperty<std::string>("t", value));
    EXPECT_EQ(property->getValue().size(), 5u);
    EXPECT_EQ(property->getValue(), value);
}

TEST(PropertyTemplates, CountBeyondWhatAVectorHoldsIsALengthError)
{
    const double one = 1;
    const std::string text = "x";
    EXPECT_THROW(new TVectorProperty<double>("n", &one, std::vector<double>().max_size() + 1), std::length_error);
    EXPECT_THROW(new TVectorProperty<std::string>("n", &text, std::vector<std::string>().max_size() + 1),
                 std::length_error);
}

}  // namespace
