#include "array_to_property.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using instrument::makePropertyFromArray;
using instrument::makePropertyOfType;
using test::Dims;
using test::own;
using vintrelo::interfaces::IPropertyInfo;
using vintrelo::kit::device::TScalarProperty;
using vintrelo::kit::device::TVectorProperty;

template <class T>
std::optional<T> scalarOf(IPropertyInfo* property)
{
    auto* scalar = dynamic_cast<TScalarProperty<T>*>(property);
    if (scalar == nullptr) return std::nullopt;
    return scalar->getValue();
}

template <class T>
std::optional<std::vector<T>> vectorOf(IPropertyInfo* property)
{
    auto* vector = dynamic_cast<TVectorProperty<T>*>(property);
    if (vector == nullptr) return std::nullopt;
    return vector->getValue();
}

bool isWideText(IPropertyInfo* property)
{
    return scalarOf<std::wstring>(property) || vectorOf<std::wstring>(property);
}

// One array of each class the makers tell apart, 1-by-1 where it has a value.
std::vector<matrix::unique_array> oneOfEachClass()
{
    std::vector<matrix::unique_array> arrays;
    for (vqClassID id : {vqClassDouble, vqClassSingle, vqClassInt8, vqClassUint8, vqClassInt16, vqClassUint16,
                         vqClassInt32, vqClassUint32, vqClassInt64, vqClassUint64})
        arrays.emplace_back(test::vq_api::vqCreateNumericMatrix(1, 1, id, vqReal));
    arrays.push_back(test::logicalArray({1, 1}, {1}));
    arrays.push_back(test::charArray(u"c"));
    std::vector<matrix::unique_array> texts;
    texts.push_back(test::charArray(u"t"));
    arrays.push_back(test::cellArray({1, 1}, std::move(texts)));
    return arrays;
}

template <class T>
class NumericMaker : public test::NothingLeft {};

using NumericTypes = ::testing::Types<double, bool, float, signed char, unsigned char, short, unsigned short, int,
                                      unsigned int, long long, unsigned long long>;
TYPED_TEST_SUITE(NumericMaker, NumericTypes);

// The values of T as a host array lays them out (bool as the bytes 1 and 0).
template <class T>
matrix::unique_array arrayOf(const Dims& dims, const std::vector<T>& values)
{
    if constexpr (std::is_same_v<T, bool>)
        return test::logicalArray(dims, std::vector<unsigned char>(values.begin(), values.end()));
    else
        return test::numericArray<T>(dims, values);
}

template <class T>
std::vector<T> sixValues()
{
    std::vector<T> values = test::samples<T>();
    values.resize(6, values.front());
    values[5] = T(1);
    return values;
}

TYPED_TEST(NumericMaker, OneElementGivesAScalar)
{
    for (const TypeParam& value : test::samples<TypeParam>()) {
        const matrix::unique_array array = arrayOf<TypeParam>({1, 1}, {value});
        auto property = own(makePropertyFromArray("x", array.get()));
        ASSERT_NE(property, nullptr);
        EXPECT_STREQ(property->getName(), "x");
        const std::optional<TypeParam> held = scalarOf<TypeParam>(property.get());
        ASSERT_TRUE(held.has_value()) << "not a scalar of the array's element type";
        EXPECT_TRUE(test::same(*held, value));
    }
}

TYPED_TEST(NumericMaker, SeveralElementsOfAMatrixGiveAVectorInStorageOrder)
{
    const std::vector<TypeParam> values = sixValues<TypeParam>();
    for (const Dims& dims : {Dims{3, 2}, Dims{2, 3}, Dims{1, 6}, Dims{6, 1}}) {
        SCOPED_TRACE(::testing::PrintToString(dims));
        const matrix::unique_array array = arrayOf<TypeParam>(dims, values);
        auto property = own(makePropertyFromArray("trace", array.get()));
        const auto held = vectorOf<TypeParam>(property.get());
        ASSERT_TRUE(held.has_value());
        EXPECT_TRUE(test::sameValues(*held, values));
    }
}

TYPED_TEST(NumericMaker, EmptyAndHigherDimensionalArraysGiveNull)
{
    for (const Dims& dims : {Dims{0, 0}, Dims{0, 3}, Dims{1, 0}, Dims{2, 2, 2}, Dims{1, 2, 3}}) {
        SCOPED_TRACE(::testing::PrintToString(dims));
        const matrix::unique_array array = arrayOf<TypeParam>(dims, {});
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(makePropertyFromArray("x", array.get()), nullptr);
    }
}

TYPED_TEST(NumericMaker, TakesOnlyItsOwnClass)
{
    for (const matrix::unique_array& array : oneOfEachClass()) {
        auto property = own(makePropertyOfType<TypeParam>("x", array.get()));
        EXPECT_EQ(property != nullptr, array->get_class_id() == instrument::classIdOf<TypeParam>())
            << "class " << array->get_class_id();
    }
}

class ArrayToProperty : public test::NothingLeft {};

TEST_F(ArrayToProperty, LogicalBytesCountAsTrueWhenNotZero)
{
    const matrix::unique_array two = test::logicalArray({1, 1}, {2});
    EXPECT_EQ(scalarOf<bool>(own(makePropertyFromArray("b", two.get())).get()), true);
    const matrix::unique_array row = test::logicalArray({1, 3}, {1, 0, 5});
    EXPECT_EQ(vectorOf<bool>(own(makePropertyFromArray("b", row.get())).get()),
              (std::vector<bool>{true, false, true}));
}

TEST_F(ArrayToProperty, ComplexityIsNotExamined)
{
    matrix::unique_array array(test::vq_api::vqCreateNumericMatrix(1, 2, vqClassDouble, vqComplex));
    ASSERT_NE(array, nullptr);
    static_cast<double*>(array->get_data())[0] = 4;
    static_cast<double*>(array->get_data())[1] = -1;
    EXPECT_EQ(vectorOf<double>(own(makePropertyFromArray("z", array.get())).get()), (std::vector<double>{4, -1}));
}

struct TextCase {
    const char* label;
    std::u16string units;
    Dims dims;
    std::string text;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }
};

class CharArrays : public ArrayToProperty, public ::testing::WithParamInterface<TextCase> {};

TEST_P(CharArrays, GiveAScalarOfTheirWholeText)
{
    const TextCase& c = GetParam();
    const matrix::unique_array array = test::charArray(c.units, c.dims);
    ASSERT_NE(array, nullptr);
    auto property = own(makePropertyFromArray("name", array.get()));
    EXPECT_EQ(scalarOf<std::string>(property.get()), c.text);
}

INSTANTIATE_TEST_SUITE_P(Text, CharArrays,
                         ::testing::Values(TextCase{"row", u"abc", {1, 3}, "abc"},
                                           TextCase{"empty", u"", {0, 0}, ""},
                                           TextCase{"two_rows", u"acbd", {2, 2}, "acbd"},
                                           TextCase{"three_d", u"abcdefgh", {2, 2, 2}, "abcdefgh"},
                                           TextCase{"not_ascii", u"\u00b5V", {1, 2}, "\xC2\xB5V"},
                                           TextCase{"zero_inside", std::u16string(u"ab\0c", 4), {1, 4}, "ab"}),
                         [](const auto& info) { return std::string(info.param.label); });


template <class... A>
std::vector<matrix::unique_array> listOf(A... arrays)
{
    std::vector<matrix::unique_array> list;
    (list.push_back(std::move(arrays)), ...);
    return list;
}

TEST_F(ArrayToProperty, CellsOfCharArraysGiveAVectorOfTexts)
{
    const matrix::unique_array row = test::cellArray({1, 2}, listOf(test::charArray(u"ab"), test::charArray(u"cde")));
    EXPECT_EQ(vectorOf<std::string>(own(makePropertyFromArray("v", row.get())).get()),
              (std::vector<std::string>{"ab", "cde"}));

    const matrix::unique_array grid = test::cellArray(
        {2, 2}, listOf(test::charArray(u"a"), test::charArray(u"b"), test::charArray(u""), test::charArray(u"d")));
    EXPECT_EQ(vectorOf<std::string>(own(makePropertyFromArray("v", grid.get())).get()),
              (std::vector<std::string>{"a", "b", "", "d"}));

    const matrix::unique_array empty = test::cellArray({0, 0}, {});
    EXPECT_EQ(vectorOf<std::string>(own(makePropertyFromArray("v", empty.get())).get()),
              std::vector<std::string>{});
}

TEST_F(ArrayToProperty, CellsWithAnythingButCharArraysGiveNull)
{
    const matrix::unique_array mixed = test::cellArray(
        {1, 2}, listOf(test::charArray(u"ab"), test::numericArray<double>({1, 1}, {1.0})));
    const matrix::unique_array missing = test::cellArray({1, 2}, listOf(test::charArray(u"ab"), matrix::unique_array()));
    const matrix::unique_array numbers = test::cellArray(
        {1, 2}, listOf(test::numericArray<int>({1, 1}, {1}), test::numericArray<int>({1, 1}, {2})));
    const matrix::unique_array nested = test::cellArray({1, 1}, listOf(test::cellArray({0, 0}, {})));
    for (const vqArray_tag* cell : {mixed.get(), missing.get(), numbers.get(), nested.get()})
        EXPECT_EQ(makePropertyFromArray("v", cell), nullptr);
}

TEST_F(ArrayToProperty, OtherClassesGiveNullButExtendedOnesAreResolved)
{
    const Dims dims = {1, 1};
    for (int code : {0, 2, 5, 16}) {
        const matrix::unique_array array(vq::testing::make_array_with_code(code, vqClassUnknown, 2, dims.data()));
        EXPECT_EQ(makePropertyFromArray("x", array.get()), nullptr) << "code " << code;
    }

    // Numeric classes are asked through the full class query...
    matrix::unique_array extendedDouble(vq::testing::make_array_with_code(40, vqClassDouble, 2, dims.data()));
    static_cast<double*>(extendedDouble->get_data())[0] = 6.5;
    EXPECT_EQ(scalarOf<double>(own(makePropertyFromArray("x", extendedDouble.get())).get()), 6.5);

    // ...text by the quick tests alone.
    const matrix::unique_array extendedChar(vq::testing::make_array_with_code(41, vqClassChar, 2, dims.data()));
    const matrix::unique_array extendedCell(vq::testing::make_array_with_code(42, vqClassCell, 2, dims.data()));
    EXPECT_EQ(makePropertyFromArray("x", extendedChar.get()), nullptr);
    EXPECT_EQ(makePropertyFromArray("x", extendedCell.get()), nullptr);
}

TEST_F(ArrayToProperty, NoChainedMakerGivesWideText)
{
    for (const matrix::unique_array& array : oneOfEachClass()) {
        auto property = own(makePropertyFromArray("w", array.get()));
        ASSERT_NE(property, nullptr);
        EXPECT_FALSE(isWideText(property.get()));
    }
}

TEST_F(ArrayToProperty, WideTextMakerReadsCharArraysAsWideText)
{
    const matrix::unique_array chars = test::charArray(u"\u00b5V\U0001F4C8");
    EXPECT_EQ(scalarOf<std::wstring>(own(makePropertyOfType<std::wstring>("w", chars.get())).get()),
              L"\u00b5V\U0001F4C8");

    const matrix::unique_array cell = test::cellArray({2, 1}, listOf(test::charArray(u"a"), test::charArray(u"bc")));
    EXPECT_EQ(vectorOf<std::wstring>(own(makePropertyOfType<std::wstring>("w", cell.get())).get()),
              (std::vector<std::wstring>{L"a", L"bc"}));

    const matrix::unique_array number = test::numericArray<double>({1, 1}, {1.0});
    EXPECT_EQ(makePropertyOfType<std::wstring>("w", number.get()), nullptr);
}

TEST_F(ArrayToProperty, NullNameOrArrayGivesNull)
{
    const matrix::unique_array array = test::numericArray<double>({1, 1}, {1.0});
    EXPECT_EQ(makePropertyFromArray(nullptr, array.get()), nullptr);
    EXPECT_EQ(makePropertyFromArray("x", nullptr), nullptr);
}

// The wide-text maker is reached only by calling it directly, so the makers
// themselves must not read through a null array or name.
TEST_F(ArrayToProperty, MakersCalledDirectlyGiveNullForANullNameOrArray)
{
    const matrix::unique_array chars = test::charArray(u"abc");
    const matrix::unique_array number = test::numericArray<double>({1, 1}, {1.0});
    EXPECT_EQ(makePropertyOfType<std::wstring>("w", nullptr), nullptr);
    EXPECT_EQ(makePropertyOfType<std::string>("t", nullptr), nullptr);
    EXPECT_EQ(makePropertyOfType<double>("d", nullptr), nullptr);
    EXPECT_EQ(makePropertyOfType<std::wstring>(nullptr, chars.get()), nullptr);
    EXPECT_EQ(makePropertyOfType<double>(nullptr, number.get()), nullptr);
}

TEST_F(ArrayToProperty, TextTheLibraryWithholdsIsTheEmptyText)
{
    const matrix::unique_array chars = test::charArray(u"abc");
    vq::testing::fail_call(vq::testing::fault::array_to_string);
    EXPECT_EQ(scalarOf<std::string>(own(makePropertyFromArray("t", chars.get())).get()), "");

    const matrix::unique_array cell = test::cellArray({1, 3}, listOf(test::charArray(u"a"), test::charArray(u"b"),
                                                                     test::charArray(u"c")));
    vq::testing::fail_call(vq::testing::fault::array_to_string, 1);
    EXPECT_EQ(vectorOf<std::string>(own(makePropertyFromArray("t", cell.get())).get()),
              (std::vector<std::string>{"a", "", "c"}));
}

TEST_F(ArrayToProperty, ReadersAnswerZeroOrNothingForArraysTheyDoNotTake)
{
    using namespace instrument;
    const matrix::unique_array ints = test::numericArray<int>({2, 3}, {1, 2, 3, 4, 5, 6});
    const matrix::unique_array empty = test::numericArray<int>({0, 0}, {});
    const matrix::unique_array chars = test::charArray(u"hi");
    const matrix::unique_array emptyCell = test::cellArray({0, 0}, {});

    EXPECT_EQ(getScalarValue<double>(ints.get()), 0.0);
    EXPECT_EQ(getScalarValue<int>(ints.get()), 1);
    EXPECT_EQ(getScalarValue<int>(empty.get()), 0);
    EXPECT_EQ(getScalarValue<bool>(nullptr), false);

    std::size_t rows = 7;
    std::size_t cols = 9;
    EXPECT_EQ(copyArrayValues<short>(ints.get(), rows, cols), nullptr);
    EXPECT_EQ(cellToStrings<std::string>(chars.get(), rows, cols), nullptr);
    EXPECT_EQ(rows, 7u);
    EXPECT_EQ(cols, 9u);
    const std::unique_ptr<int[]> copy = copyArrayValues<int>(ints.get(), rows, cols);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(cols, 3u);
    EXPECT_EQ(std::vector<int>(copy.get(), copy.get() + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_NE(cellToStrings<std::string>(emptyCell.get(), rows, cols), nullptr);
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(cols, 0u);

    EXPECT_EQ(charArrayToString<std::string>(ints.get()), "");
    EXPECT_EQ(charArrayToString<std::wstring>(chars.get()), L"hi");
    EXPECT_EQ(arrayText(ints.get()), "");
    EXPECT_TRUE(isCellOfCharArrays(emptyCell.get()));
    EXPECT_FALSE(isCellOfCharArrays(chars.get()));
    EXPECT_FALSE(isCellOfCharArrays(nullptr));
}

}  // namespace
