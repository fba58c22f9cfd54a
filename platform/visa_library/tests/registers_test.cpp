// Register access, block moves, mapped windows, peek and poke.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim_fixture.h"

namespace {

constexpr const char* vxi = "VXI0::3::INSTR";

class Registers : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        visa_sim::add_resource({.name = vxi});
        visa_sim::add_register_space(vxi, VI_A16_SPACE, 64);
        vi = 0;
        ASSERT_EQ(viOpen(rm, vxi, VI_NO_LOCK, 0, &vi), VI_SUCCESS);
    }
    void TearDown() override {
        viClose(vi);
        SimTest::TearDown();
    }
    ViSession vi = 0;
};

TEST_F(Registers, SingleValuesInHostOrder) {
    EXPECT_EQ(viOut8(vi, VI_A16_SPACE, 1, 0xAB), VI_SUCCESS);
    EXPECT_EQ(viOut16(vi, VI_A16_SPACE, 2, 0x1234), VI_SUCCESS);
    EXPECT_EQ(viOut32(vi, VI_A16_SPACE, 4, 0xDEADBEEF), VI_SUCCESS);
    const auto bytes = visa_sim::register_bytes(vxi, VI_A16_SPACE);
    EXPECT_EQ(bytes[1], 0xAB);
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_EQ(bytes[3], 0x12);
    EXPECT_EQ(bytes[4], 0xEF);
    EXPECT_EQ(bytes[7], 0xDE);
    ViUInt8 v8 = 0;
    ViUInt16 v16 = 0;
    ViUInt32 v32 = 0;
    EXPECT_EQ(viIn8(vi, VI_A16_SPACE, 1, &v8), VI_SUCCESS);
    EXPECT_EQ(viIn16(vi, VI_A16_SPACE, 2, &v16), VI_SUCCESS);
    EXPECT_EQ(viIn32(vi, VI_A16_SPACE, 4, &v32), VI_SUCCESS);
    EXPECT_EQ(v8, 0xAB);
    EXPECT_EQ(v16, 0x1234);
    EXPECT_EQ(v32, 0xDEADBEEFu);
}

TEST_F(Registers, WhereAccessIsRefused) {
    ViUInt16 v16 = 7;
    ViUInt32 v32 = 7;
    EXPECT_EQ(viIn16(vi, VI_A24_SPACE, 0, &v16), VI_ERROR_INV_SPACE);
    EXPECT_EQ(viIn16(vi, VI_A16_SPACE, 1, &v16), VI_ERROR_NSUP_ALIGN_OFFSET);
    EXPECT_EQ(viIn32(vi, VI_A16_SPACE, 64, &v32), VI_ERROR_INV_OFFSET);
    EXPECT_EQ(viIn32(vi, VI_A16_SPACE, 0x80000000ull, &v32), VI_ERROR_INV_OFFSET);
    EXPECT_EQ(viIn16(vi, VI_A16_SPACE, 0, nullptr), VI_ERROR_USER_BUF);
    EXPECT_EQ(v16, 7);
    EXPECT_EQ(v32, 7u);
    ViUInt16 block[40];
    EXPECT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0, 33, block), VI_ERROR_INV_LENGTH);
    EXPECT_EQ(viMoveOut16(vi, VI_A16_SPACE, 0, 0, nullptr), VI_SUCCESS);
    visa_sim::add_resource({.name = "GPIB0::5::INSTR"});
    ViSession gpib = 0;
    ASSERT_EQ(viOpen(rm, "GPIB0::5::INSTR", VI_NO_LOCK, 0, &gpib), VI_SUCCESS);
    EXPECT_EQ(viIn16(gpib, VI_A16_SPACE, 0, &v16), VI_ERROR_NSUP_OPER);
    ViAddr address = nullptr;
    EXPECT_EQ(viMapAddress(gpib, VI_A16_SPACE, 0, 4, VI_FALSE, VI_NULL, &address), VI_ERROR_NSUP_OPER);
    viClose(gpib);
    const auto log = visa_sim::call_log();
    EXPECT_NE(std::find(log.begin(), log.end(), "viIn32(" + std::to_string(vi) + ",1,2147483648,&)"), log.end());
}

TEST_F(Registers, BlockMovesIncrementOrStay) {
    const ViUInt32 out[4] = {1, 2, 3, 4};
    EXPECT_EQ(viMoveOut32(vi, VI_A16_SPACE, 16, 4, const_cast<ViUInt32*>(out)), VI_SUCCESS);
    ViUInt32 in[4] = {};
    EXPECT_EQ(viMoveIn32(vi, VI_A16_SPACE, 16, 4, in), VI_SUCCESS);
    EXPECT_EQ(std::vector<ViUInt32>(in, in + 4), (std::vector<ViUInt32>{1, 2, 3, 4}));
    // A FIFO register: every element goes to, and comes from, the same place.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_DEST_INCREMENT, 0), VI_SUCCESS);
    const ViUInt16 fifo[3] = {0x11, 0x22, 0x33};
    EXPECT_EQ(viMoveOut16(vi, VI_A16_SPACE, 62, 3, const_cast<ViUInt16*>(fifo)), VI_SUCCESS);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SRC_INCREMENT, 0), VI_SUCCESS);
    ViUInt16 again[3] = {};
    EXPECT_EQ(viMoveIn16(vi, VI_A16_SPACE, 62, 3, again), VI_SUCCESS);
    EXPECT_EQ(std::vector<ViUInt16>(again, again + 3), (std::vector<ViUInt16>{0x33, 0x33, 0x33}));
    ViUInt8 bytes[2] = {};
    EXPECT_EQ(viMoveIn8(vi, VI_A16_SPACE, 16, 2, bytes), VI_SUCCESS);  // SRC_INCREMENT 0
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 1);
}

TEST_F(Registers, MappedWindowPeekAndPoke) {
    ViAddr address = nullptr;
    EXPECT_EQ(viUnmapAddress(vi), VI_ERROR_WINDOW_NMAPPED);
    EXPECT_EQ(viMapAddress(vi, VI_A16_SPACE, 8, 64, VI_FALSE, VI_NULL, &address), VI_ERROR_INV_SIZE);
    EXPECT_EQ(viMapAddress(vi, VI_A16_SPACE, 64, 4, VI_FALSE, VI_NULL, &address), VI_ERROR_INV_OFFSET);
    EXPECT_EQ(viMapAddress(vi, VI_A16_SPACE, 8, 16, VI_TRUE, VI_NULL, &address), VI_ERROR_INV_ACC_MODE);
    ASSERT_EQ(viMapAddress(vi, VI_A16_SPACE, 8, 16, VI_FALSE, VI_NULL, &address), VI_SUCCESS);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(viMapAddress(vi, VI_A16_SPACE, 8, 16, VI_FALSE, VI_NULL, &address), VI_ERROR_WINDOW_MAPPED);
    EXPECT_EQ(attribute(vi, VI_ATTR_WIN_ACCESS) & 0xFFFF, unsigned{VI_DEREF_ADDR});
    EXPECT_EQ(attribute(vi, VI_ATTR_WIN_BASE_ADDR_64), 8u);
    EXPECT_EQ(attribute(vi, VI_ATTR_WIN_SIZE_32) & 0xFFFFFFFF, 16u);
    auto* base = static_cast<ViUInt8*>(address);

    viPoke32(vi, base + 4 * 3, 0xCAFEF00D);
    viPoke16(vi, base + 2, 0xBEEF);
    viPoke8(vi, base + 1, 0x5A);
    ViUInt32 v32 = 0;
    ViUInt16 v16 = 0;
    ViUInt8 v8 = 0;
    viPeek32(vi, base + 12, &v32);
    viPeek16(vi, base + 2, &v16);
    viPeek8(vi, base + 1, &v8);
    EXPECT_EQ(v32, 0xCAFEF00Du);
    EXPECT_EQ(v16, 0xBEEF);
    EXPECT_EQ(v8, 0x5A);
    ViUInt32 in = 0;
    EXPECT_EQ(viIn32(vi, VI_A16_SPACE, 8 + 12, &in), VI_SUCCESS);
    EXPECT_EQ(in, 0xCAFEF00Du);

    // Outside the window: nothing read or written.
    v32 = 0;
    viPeek32(vi, base + 14, &v32);
    EXPECT_EQ(v32, 0u);
    viPeek32(vi, base - 4, &v32);
    EXPECT_EQ(v32, 0u);
    viPoke8(vi, base + 16, 0xFF);
    EXPECT_EQ(visa_sim::register_bytes(vxi, VI_A16_SPACE)[24], 0);

    const auto window = visa_sim::mapped_window(vi);
    ASSERT_TRUE(window && window->address == address);
    const auto log = visa_sim::call_log();
    char expected[64];
    std::snprintf(expected, sizeof expected, "viPeek32(%u,%#llx,&)", vi,
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(base + 12)));
    EXPECT_NE(std::find(log.begin(), log.end(), expected), log.end()) << expected;
    EXPECT_NE(std::find(log.begin(), log.end(), "viMapAddress(" + std::to_string(vi) + ",1,8,16,0,0,&)"), log.end());

    EXPECT_EQ(viUnmapAddress(vi), VI_SUCCESS);
    EXPECT_FALSE(visa_sim::mapped_window(vi));
    v8 = 0;
    viPeek8(vi, base + 1, &v8);  // unmapped: untouched
    EXPECT_EQ(v8, 0);
}

}  // namespace
