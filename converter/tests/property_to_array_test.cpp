#include "array_to_property.h"
#include "property_to_array.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using instrument::makeArrayFromProperty;
using instrument::makeArrayOfType;
using test::Dims;
using test::own;
using vintrelo::interfaces::IPropertyInfo;
using vintrelo::kit::device::TScalarProperty;
using vintrelo::kit::device::TVectorProperty;

// The values an array made from a property of T holds, read back as T.
template <class T>
std::vector<T> valuesIn(const vqArray_tag& array)
{
    if constexpr (std::is_same_v<T, bool>) {
        EXPECT_EQ(array.get_class_id(), vqClassLogical);
        const std::vector<unsigned char> bytes = test::valuesOf<unsigned char>(array);
        for (unsigned char byte : bytes) EXPECT_LE(byte, 1) << "logical values are stored as 1 and 0";
        return std::vector<bool>(bytes.begin(), bytes.end());
    } else if constexpr (instrument::is_text_type<T>) {
        const auto text = [](const vqArray_tag& element) {
            EXPECT_TRUE(element.is_char());
            if constexpr (std::is_same_v<T, std::wstring>)
                return matrix::get_ustring(&element);
            else
                return test::textOf(element);
        };
        if (array.is_char()) return {text(array)};
        EXPECT_TRUE(array.is_cell());
        std::vector<T> texts;
        for (std::size_t i = 0; i < array.get_number_of_elements(); ++i)
            texts.push_back(text(*test::vq_api::vqGetCell(&array, i)));
        return texts;
    } else {
        EXPECT_EQ(array.get_class_id(), instrument::classIdOf<T>());
        return test::valuesOf<T>(array);
    }
}

// What reading an array back gives for values of T: the library's 8-bit text
// of a char array ends at its first zero character.
template <class T>
std::vector<T> asReadBack(std::vector<T> values)
{
    if constexpr (std::is_same_v<T, std::string>) {
        for (std::string& text : values) text = text.substr(0, text.find('\0'));
    }
    return values;
}

template <class T>
IPropertyInfo* vectorProperty(const std::vector<T>& values)
{
    if constexpr (std::is_same_v<T, bool>) {
        const std::vector<unsigned char> bytes(values.begin(), values.end());
        return new TVectorProperty<bool>("v", reinterpret_cast<const bool*>(bytes.data()), bytes.size());
    } else {
        return new TVectorProperty<T>("v", values.data(), values.size());
    }
}

template <class T>
class PropertyToArray : public test::NothingLeft {};

using ElementTypes = ::testing::Types<double, bool, float, signed char, unsigned char, short, unsigned short, int,
                                      unsigned int, long long, unsigned long long, std::string, std::wstring>;
TYPED_TEST_SUITE(PropertyToArray, ElementTypes);

TYPED_TEST(PropertyToArray, ScalarGivesOneValue)
{
    for (const TypeParam& value : test::samples<TypeParam>()) {
        auto property = own(new TScalarProperty<TypeParam>("s", value));
        const matrix::unique_array array(makeArrayFromProperty(property.get()));
        ASSERT_NE(array, nullptr);
        if constexpr (!instrument::is_text_type<TypeParam>) {
            EXPECT_EQ(test::dimsOf(*array), (Dims{1, 1}));
        }
        EXPECT_TRUE(array->is_char() || !instrument::is_text_type<TypeParam>);
        EXPECT_TRUE(test::sameValues(valuesIn<TypeParam>(*array), asReadBack<TypeParam>({value})));
    }
}

TYPED_TEST(PropertyToArray, VectorGivesOneRowInOrder)
{
    for (const std::vector<TypeParam>& values : {test::samples<TypeParam>(), std::vector<TypeParam>{}}) {
        auto property = own(vectorProperty(values));
        const matrix::unique_array array(makeArrayFromProperty(property.get()));
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(test::dimsOf(*array), (Dims{1, values.size()}));
        EXPECT_TRUE(test::sameValues(valuesIn<TypeParam>(*array), asReadBack(values)));
    }
}

TYPED_TEST(PropertyToArray, MakersOfOtherTypesDecline)
{
    using OtherNumber = std::conditional_t<std::is_same_v<TypeParam, int>, short, int>;
    using OtherText = std::conditional_t<std::is_same_v<TypeParam, std::string>, std::wstring, std::string>;
    auto scalar = own(new TScalarProperty<TypeParam>("s", test::samples<TypeParam>().front()));
    auto vector = own(vectorProperty(test::samples<TypeParam>()));
    for (const IPropertyInfo* property : {static_cast<IPropertyInfo*>(scalar.get()), vector.get()}) {
        EXPECT_EQ(makeArrayOfType<OtherNumber>(property), nullptr);
        EXPECT_EQ(makeArrayOfType<OtherText>(property), nullptr);
        const matrix::unique_array logical(makeArrayOfType<bool>(property));
        EXPECT_EQ(logical != nullptr, (std::is_same_v<TypeParam, bool>));
    }
}

TYPED_TEST(PropertyToArray, NoArrayFromTheLibraryGivesNullAndLeavesNothing)
{
    auto scalar = own(new TScalarProperty<TypeParam>("s", test::samples<TypeParam>().back()));
    auto vector = own(vectorProperty(test::samples<TypeParam>()));
    // Each creation in turn: the array itself, then (for texts) each element.
    const unsigned creations = instrument::is_text_type<TypeParam> ? 4 : 1;
    for (unsigned passing = 0; passing < creations; ++passing) {
        vq::testing::fail_call(vq::testing::fault::create_array, passing);
        EXPECT_EQ(makeArrayFromProperty(vector.get()), nullptr) << passing;
    }
    vq::testing::fail_call(vq::testing::fault::create_array);
    EXPECT_EQ(makeArrayFromProperty(scalar.get()), nullptr);
}

class Creators : public test::NothingLeft {};

class ForeignProperty final : public IPropertyInfo {
public:
    const char* getName() override { return "foreign"; }
    void destroy() override { delete this; }

private:
    ~ForeignProperty() override = default;
};

TEST_F(Creators, OnlyThePlugInsOwnPropertiesBecomeArrays)
{
    auto foreign = own(new ForeignProperty);
    EXPECT_EQ(makeArrayFromProperty(foreign.get()), nullptr);
    EXPECT_EQ(makeArrayFromProperty(nullptr), nullptr);
}

TEST_F(Creators, AMatrixComesBackAsOneRowOfTheSameValues)
{
    const std::vector<int> values = {1, -2, 3, -4, 5, -6};
    const matrix::unique_array matrix = test::numericArray<int>({3, 2}, values);
    auto property = own(instrument::makePropertyFromArray("m", matrix.get()));
    const matrix::unique_array back(makeArrayFromProperty(property.get()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_class_id(), vqClassInt32);
    EXPECT_EQ(test::dimsOf(*back), (Dims{1, 6}));
    EXPECT_EQ(test::valuesOf<int>(*back), values);
}

TEST_F(Creators, NumericCreatorsMakeTheShapeAsked)
{
    using namespace instrument;
    static_assert(classIdOf<bool>() == 3 && classIdOf<double>() == 6 && classIdOf<float>() == 7
                  && classIdOf<signed char>() == 8 && classIdOf<unsigned char>() == 9 && classIdOf<short>() == 10
                  && classIdOf<unsigned short>() == 11 && classIdOf<int>() == 12 && classIdOf<unsigned int>() == 13
                  && classIdOf<long long>() == 14 && classIdOf<unsigned long long>() == 15);

    const short five = -5;
    const matrix::unique_array scalar(createScalarArray(&five));
    EXPECT_EQ(test::dimsOf(*scalar), (Dims{1, 1}));
    EXPECT_EQ(test::valuesOf<short>(*scalar), std::vector<short>{-5});

    const double values[] = {1, 2, 3, 4, 5, 6, 7};
    const matrix::unique_array matrix(createMatrixArray(values, 2, 3));
    EXPECT_EQ(test::dimsOf(*matrix), (Dims{2, 3}));
    EXPECT_EQ(test::valuesOf<double>(*matrix), (std::vector<double>{1, 2, 3, 4, 5, 6}));

    const unsigned char bytes[] = {0, 7, 1};
    const matrix::unique_array logical(createMatrixArray(reinterpret_cast<const bool*>(bytes), 1, 3));
    EXPECT_EQ(test::valuesOf<unsigned char>(*logical), (std::vector<unsigned char>{0, 1, 1}));

    const matrix::unique_array empty(createEmptyMatrix<unsigned long long>(2, 2));
    EXPECT_EQ(test::valuesOf<unsigned long long>(*empty), std::vector<unsigned long long>(4, 0));
    const matrix::unique_array none(createEmptyMatrix<bool>(0, 3));
    EXPECT_EQ(test::dimsOf(*none), (Dims{0, 3}));

    vq::testing::fail_call(vq::testing::fault::create_array);
    EXPECT_EQ(createMatrixArray(values, 2, 3), nullptr);
}

TEST_F(Creators, TextCreatorsMakeCharArraysAndCells)
{
    using namespace instrument;
    const matrix::unique_array chars(createCharArray(std::string("\xC2\xB5V")));
    EXPECT_EQ(test::textOf(*chars), "\xC2\xB5V");
    EXPECT_EQ(test::dimsOf(*chars), (Dims{1, 2}));

    const std::wstring wide[] = {L"a", L"bb", L"", L"\U0001F4C8"};
    const matrix::unique_array cell(createCellOfStrings(wide, 2, 2));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(test::dimsOf(*cell), (Dims{2, 2}));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(matrix::get_ustring(test::vq_api::vqGetCell(cell.get(), i)), wide[i]);
}

}  // namespace
