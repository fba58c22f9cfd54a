#include "property_templates.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

using test::own;
using test::same;
using test::sameValues;
using test::samples;
using vintrelo::kit::device::TScalarProperty;
using vintrelo::kit::device::TVectorProperty;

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
