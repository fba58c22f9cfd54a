#include "vq/vq_array.h"
#include "vq/vq_testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace matrix::detail::noninlined::vq_array_api;

struct ShapeCase {
    const char* label;
    std::vector<std::size_t> given;
    std::vector<std::size_t> kept;
    std::size_t elements;
    std::size_t columns;
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.label; }
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, AreNormalisedAndCounted)
{
    const ShapeCase& c = GetParam();
    matrix::unique_array a(vqCreateNumericArray(c.given.size(), c.given.data(), vqClassInt16, vqReal));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->get_number_of_dimensions(), c.kept.size());
    EXPECT_EQ(std::vector<std::size_t>(a->get_dimensions(), a->get_dimensions() + c.kept.size()), c.kept);
    EXPECT_EQ(a->get_number_of_elements(), c.elements);
    EXPECT_EQ(vqGetN(a.get()), c.columns);
    EXPECT_EQ(a->get_data() == nullptr, c.elements == 0);
    if (c.elements != 0) {
        const auto* values = static_cast<const std::int16_t*>(a->get_data());
        for (std::size_t i = 0; i < c.elements; ++i) EXPECT_EQ(values[i], 0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, Shapes,
    ::testing::Values(ShapeCase{"none_given", {}, {1, 1}, 1, 1}, ShapeCase{"one_given", {5}, {5, 1}, 5, 1},
                      ShapeCase{"matrix", {2, 3}, {2, 3}, 6, 3}, ShapeCase{"empty", {0, 0}, {0, 0}, 0, 0},
                      ShapeCase{"row_of_none", {1, 0}, {1, 0}, 0, 0},
                      ShapeCase{"three_d", {2, 3, 4}, {2, 3, 4}, 24, 12},
                      ShapeCase{"trailing_ones", {2, 3, 1, 1}, {2, 3}, 6, 3},
                      ShapeCase{"inner_one", {2, 1, 4}, {2, 1, 4}, 8, 4},
                      ShapeCase{"empty_inside", {2, 0, 4}, {2, 0, 4}, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Arrays, NumericMakerTakesOnlyNumericClassesAndKnownComplexity)
{
    for (int code = 0; code <= 20; ++code) {
        matrix::unique_array a(vqCreateNumericMatrix(1, 1, static_cast<vqClassID>(code), vqReal));
        EXPECT_EQ(a != nullptr, code >= 6 && code <= 15) << code;
        if (a) {
            EXPECT_EQ(a->get_class_id(), code);
        }
    }
    EXPECT_EQ(vqCreateNumericMatrix(1, 1, vqClassDouble, static_cast<vqComplexity>(2)), nullptr);
    EXPECT_EQ(vqGetN(nullptr), 0u);
}

TEST(Arrays, SizesThatOverflowGiveNoArray)
{
    const std::size_t half = std::size_t{1} << 33;
    EXPECT_EQ(vqCreateNumericMatrix(half, half, vqClassUint8, vqReal), nullptr);
    // Element count fits, byte count does not.
    EXPECT_EQ(vqCreateNumericMatrix(std::size_t{1} << 31, std::size_t{1} << 31, vqClassDouble, vqReal), nullptr);
    // No rows, but a column count (the sizes after the first) beyond size_t.
    const std::size_t noRows[] = {0, 3, std::size_t{1} << 63};
    EXPECT_EQ(matrix::unique_array(vqCreateNumericArray(3, noRows, vqClassUint8, vqReal)), nullptr);
    // A zero among the columns keeps the column count at zero, however large the rest.
    const std::size_t noColumns[] = {2, half, half, 0};
    const matrix::unique_array empty(vqCreateNumericArray(4, noColumns, vqClassUint8, vqReal));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(vqGetN(empty.get()), 0u);
    const std::size_t dims[] = {3, 4};
    EXPECT_EQ(vqCreateNumericArray(2, nullptr, vqClassDouble, vqReal), nullptr);
    EXPECT_NE(matrix::unique_array(vqCreateNumericArray(0, nullptr, vqClassDouble, vqReal)), nullptr);
    EXPECT_NE(matrix::unique_array(vqCreateNumericArray(2, dims, vqClassDouble, vqReal)), nullptr);
}

TEST(Arrays, ComplexArraysHaveAnImaginaryBlock)
{
    matrix::unique_array real(vqCreateNumericMatrix(2, 2, vqClassSingle, vqReal));
    matrix::unique_array complex(vqCreateNumericMatrix(2, 2, vqClassSingle, vqComplex));
    ASSERT_NE(real, nullptr);
    ASSERT_NE(complex, nullptr);
    EXPECT_FALSE(real->is_complex());
    EXPECT_TRUE(complex->is_complex());
    EXPECT_NE(complex->get_imaginary_data(), complex->get_data());
}

TEST(Arrays, QuickTestsReadTheStoredCodeAndTheQueryResolvesExtendedOnes)
{
    const std::size_t dims[] = {1, 4};
    matrix::unique_array plain(vqCreateNumericArray(2, dims, vqClassUint8, vqReal));
    matrix::unique_array extended(vq::testing::make_array_with_code(42, vqClassUint8, 2, dims));
    ASSERT_NE(extended, nullptr);
    EXPECT_TRUE(plain->is_uint8());
    EXPECT_FALSE(extended->is_uint8());
    EXPECT_EQ(extended->get_class_code(), 42);
    EXPECT_EQ(extended->get_class_id(), vqClassUint8);
    EXPECT_EQ(extended->_get_class_id_non_trivial(), vqClassUint8);
    EXPECT_NE(extended->get_data(), nullptr);

    matrix::unique_array struct_like(vq::testing::make_array_with_code(2, vqClassUnknown, 2, dims));
    ASSERT_NE(struct_like, nullptr);
    EXPECT_EQ(struct_like->get_class_id(), 2);
    EXPECT_EQ(struct_like->get_number_of_elements(), 4u);
    EXPECT_EQ(struct_like->get_data(), nullptr);
}

class LiveArrays : public ::testing::Test {
protected:
    void TearDown() override
    {
        vq::testing::clear_faults();
        EXPECT_EQ(vq::testing::live_arrays(), before_);
    }
    std::size_t before_ = vq::testing::live_arrays();
};

TEST_F(LiveArrays, CellsOwnWhatIsStoredInThem)
{
    vqArray_tag* cell = vqCreateCellMatrix(1, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->is_cell());
    EXPECT_EQ(vqGetCell(cell, 0), nullptr);

    vqArray_tag* first = vqCreateLogicalMatrix(1, 1);
    vqSetCell(cell, 0, first);
    EXPECT_EQ(vqGetCell(cell, 0), first);
    vqSetCell(cell, 0, first);  // storing it again keeps it
    EXPECT_EQ(vqGetCell(cell, 0), first);
    vqSetCell(cell, 0, vqCreateNumericMatrix(1, 1, vqClassDouble, vqReal));  // replaces and frees the first
    vqSetCell(cell, 2, matrix::create("ab", 2).release());
    EXPECT_EQ(vq::testing::live_arrays(), before_ + 3);

    // Refused stores leave the element with the caller.
    matrix::unique_array spare(vqCreateLogicalMatrix(1, 1));
    vqSetCell(cell, 3, spare.get());
    vqSetCell(spare.get(), 0, cell);
    vqSetCell(cell, 1, cell);
    EXPECT_EQ(vqGetCell(cell, 1), nullptr);
    EXPECT_EQ(vqGetCell(cell, 3), nullptr);
    EXPECT_EQ(vqGetCell(spare.get(), 0), nullptr);

    vqDestroyArray(cell);
    EXPECT_EQ(vq::testing::live_arrays(), before_ + 1);
}

TEST_F(LiveArrays, AnArmedFaultFailsOneCallAfterThoseThatPass)
{
    vq::testing::fail_call(vq::testing::fault::create_array, 2);
    matrix::unique_array first(vqCreateLogicalMatrix(1, 1));
    matrix::unique_array second(vqCreateCellMatrix(1, 1));
    matrix::unique_array third(matrix::create("x", 1));
    matrix::unique_array fourth(vqCreateNumericMatrix(1, 1, vqClassDouble, vqReal));
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr);

    vq::testing::fail_call(vq::testing::fault::create_array);
    vq::testing::clear_faults();
    EXPECT_NE(matrix::unique_array(vqCreateLogicalMatrix(1, 1)), nullptr);
}

}  // namespace
