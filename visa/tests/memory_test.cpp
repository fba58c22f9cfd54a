// Register and memory access through VisaTEK: reads and writes by space and
// offset, a mapped window, and peeks and pokes at addresses in it, against
// the register spaces of the simulated library.
#include "natives_fixture.h"

#include "visa_sim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace visa_testing;
using bytes = std::vector<std::uint8_t>;

constexpr const char* vxi_name = "VXI0::1::INSTR";
constexpr jint a16 = VI_A16_SPACE;
constexpr jint a24 = VI_A24_SPACE;

// An address as the call log shows those of peeks and pokes.
std::string address_text(std::uint64_t address) {
    char text[32];
    std::snprintf(text, sizeof text, "%#llx", static_cast<unsigned long long>(address));
    return text;
}

class Memory : public Natives {
protected:
    void SetUp() override {
        Natives::SetUp();
        visa_sim::add_resource({.name = vxi_name});
        visa_sim::add_register_space(vxi_name, VI_A16_SPACE, 64);
        visa_sim::add_register_space(vxi_name, VI_A24_SPACE, 256);
        bytes counting(64);
        for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i + 1);
        visa_sim::write_register_bytes(vxi_name, VI_A16_SPACE, 0, counting);
        visa_sim::write_register_bytes(vxi_name, VI_A24_SPACE, 0, counting);
        const jintArray handles = visa->Create(nullptr, jstr(vxi_name));
        ASSERT_NE(handles, nullptr);
        env->GetIntArrayRegion(handles, 0, 1, &s.vi);
        env->GetIntArrayRegion(handles, 1, 1, &s.rm);
        visa_sim::clear_call_log();
    }
    void TearDown() override {
        EXPECT_EQ(visa->Close(s.vi, s.rm), 1);
        Natives::TearDown();
    }
    std::string v() const { return n(s.vi); }
    bytes registers(jint space, std::size_t from, std::size_t count) {
        const bytes all = visa_sim::register_bytes(vxi_name, static_cast<ViUInt16>(space));
        return bytes(all.begin() + static_cast<long>(from), all.begin() + static_cast<long>(from + count));
    }
    // The elements of a byte[], short[] or int[] as bytes in the host's order.
    bytes array_bytes(jobject array) {
        if (array == nullptr) return {};
        const std::string name = show(env, array);
        const std::size_t size = name.starts_with("byte") ? 1 : name.starts_with("short") ? 2 : 4;
        const auto length = static_cast<std::size_t>(env->GetArrayLength(static_cast<jarray>(array)));
        bytes got(length * size);
        void* data = env->GetPrimitiveArrayCritical(static_cast<jarray>(array), nullptr);
        if (data != nullptr && !got.empty()) std::memcpy(got.data(), data, got.size());
        env->ReleasePrimitiveArrayCritical(static_cast<jarray>(array), data, JNI_ABORT);
        return got;
    }
    // The array of a MemRead result, as bytes.
    bytes read_bytes(jobjectArray result) {
        const auto items = kelvane::testing::elements(env, result);
        return items.size() == 2 ? array_bytes(items[0]) : bytes{};
    }

    session s;
};

TEST_F(Memory, MemReadReadsOneValueOrABlock) {
    struct row {
        jint offset;
        jint count;
        jint width;
        std::string call;  // after "vi,space," in the log
        std::string shown;
        bytes got;
    };
    const row rows[] = {
        {4, 1, 0, "viIn8(#,1,4,&)", "[byte[1],null]", {5}},
        {4, 1, 1, "viIn16(#,1,4,&)", "[short[1],null]", {5, 6}},
        {0, 4, 1, "viMoveIn16(#,1,0,4,&)", "[short[4],null]", {1, 2, 3, 4, 5, 6, 7, 8}},
        {8, 1, 2, "viIn32(#,1,8,&)", "[int[1],null]", {9, 10, 11, 12}},
        {8, 2, 2, "viMoveIn32(#,1,8,2,&)", "[int[2],null]", {9, 10, 11, 12, 13, 14, 15, 16}},
        {2, 3, 0, "viMoveIn8(#,1,2,3,&)", "[byte[3],null]", {3, 4, 5}},
        {2, 0, 0, "viMoveIn8(#,1,2,0,&)", "[byte[0],null]", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.call);
        visa_sim::clear_call_log();
        const jobjectArray result = visa->MemRead(s.vi, a16, r.offset, r.count, r.width);
        EXPECT_EQ(show(env, result), r.shown);
        std::string call = r.call;
        call.replace(call.find('#'), 1, v());
        EXPECT_EQ(visa_sim::call_log(), log_lines{call});
        EXPECT_EQ(read_bytes(result), r.got);
    }
    // One value read as 16 bits is in the host's order.
    const auto items = kelvane::testing::elements(env, visa->MemRead(s.vi, a16, 0, 1, 1));
    jshort value = 0;
    env->GetShortArrayRegion(static_cast<jshortArray>(items[0]), 0, 1, &value);
    EXPECT_EQ(value, 0x0201);
}

TEST_F(Memory, MemReadFailures) {
    // A read the library refuses: its status, recorded.
    EXPECT_EQ(show(env, visa->MemRead(s.vi, a16, 64, 1, 2)), "[\"error\"," + n(VI_ERROR_INV_OFFSET) + "]");
    EXPECT_EQ(last_status(), VI_ERROR_INV_OFFSET);
    EXPECT_EQ(show(env, visa->MemRead(s.vi, a16, 60, 4, 2)), "[\"error\"," + n(VI_ERROR_INV_LENGTH) + "]");
    // Width 3 makes no call and answers from last_status.
    visa_sim::clear_call_log();
    EXPECT_EQ(show(env, visa->MemRead(s.vi, a16, 0, 1, 3)), "[\"error\"," + n(VI_ERROR_INV_LENGTH) + "]");
    EXPECT_EQ(show(env, visa->MemRead(s.vi, a16, 0, 1, 0)), "[byte[1],null]");
    visa_sim::clear_call_log();
    for (jint width : {3, -1}) EXPECT_EQ(show(env, visa->MemRead(s.vi, a16, 0, 1, width)), "[null,null]");
    EXPECT_TRUE(visa_sim::call_log().empty());
    // A negative count: no array and no call, and last_status stays.
    leave_status(s.vi, VI_ERROR_TMO);
    for (jint width : {0, 3}) {
        EXPECT_EQ(show(env, visa->MemRead(s.vi, a16, 0, -1, width)), "[\"error\"," + n(VI_ERROR_USER_BUF) + "]");
    }
    EXPECT_TRUE(visa_sim::call_log().empty());
    EXPECT_EQ(last_status(), VI_ERROR_TMO);
}

TEST_F(Memory, SpacesAndOffsetsReachTheLibraryUnsigned) {
    // The offset's 32 bits unsigned, the space's low 16 bits.
    EXPECT_EQ(show(env, visa->MemRead(s.vi, 0x10000 | a16, static_cast<jint>(0x80000000u), 1, 0)),
              "[\"error\"," + n(VI_ERROR_INV_OFFSET) + "]");
    EXPECT_EQ(visa->MemWrite("Short", "[S", s.vi, a16, java_array<jshortArray>(env, {1}), -2),
              VI_ERROR_INV_OFFSET);
    EXPECT_EQ(visa->MapAddress(s.vi, a24, static_cast<jint>(0x80000000u), -1), -1);
    EXPECT_EQ(visa_sim::call_log(), (log_lines{"viIn8(" + v() + ",1,2147483648,&)",
                                               "viOut16(" + v() + ",1,4294967294,1)",
                                               "viMapAddress(" + v() + ",2,2147483648,4294967295,0,0,&)"}));
}

TEST_F(Memory, MemWriteWritesOneValueOrABlockAndAnswersTheStatus) {
    struct row {
        const char* type;
        const char* signature;
        jarray data;
        jint offset;
        std::string call;
        bytes written;  // the registers from offset afterwards
    };
    const row rows[] = {
        {"Int", "[I", java_array<jintArray>(env, {0x0D0C0B0A}), 4, "viOut32(#,1,4,218893066)", {10, 11, 12, 13}},
        {"Int", "[I", java_array<jintArray>(env, {0x24232221, 0x28272625}), 8, "viMoveOut32(#,1,8,2,&)",
         {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28}},
        {"Int", "[I", java_array<jintArray>(env, {}), 16, "viMoveOut32(#,1,16,0,&)", {17, 18, 19, 20}},
        {"Short", "[S", java_array<jshortArray>(env, {-2}), 20, "viOut16(#,1,20,65534)", {0xFE, 0xFF}},
        {"Short", "[S", java_array<jshortArray>(env, {0x3231, 0x3433}), 22, "viMoveOut16(#,1,22,2,&)",
         {0x31, 0x32, 0x33, 0x34}},
        {"Byte", "[B", java_array<jbyteArray>(env, {-1}), 26, "viOut8(#,1,26,255)", {0xFF}},
        {"Byte", "[B", java_array<jbyteArray>(env, {7, 8, 9}), 27, "viMoveOut8(#,1,27,3,&)", {7, 8, 9}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.call);
        visa_sim::clear_call_log();
        // Success is 0, not 1.
        EXPECT_EQ(visa->MemWrite(r.type, r.signature, s.vi, a16, r.data, r.offset), VI_SUCCESS);
        std::string call = r.call;
        call.replace(call.find('#'), 1, v());
        EXPECT_EQ(visa_sim::call_log(), log_lines{call});
        EXPECT_EQ(registers(a16, static_cast<std::size_t>(r.offset), r.written.size()), r.written);
    }
    // Failures come back as they are, and are recorded.
    EXPECT_EQ(visa->MemWrite("Byte", "[B", s.vi, a16, java_array<jbyteArray>(env, {1, 2}), 63), VI_ERROR_INV_LENGTH);
    EXPECT_EQ(last_status(), VI_ERROR_INV_LENGTH);
    visa_sim::status_next("viOut8", VI_WARN_CONFIG_NLOADED);
    EXPECT_EQ(visa->MemWrite("Byte", "[B", s.vi, a16, java_array<jbyteArray>(env, {1}), 0), VI_WARN_CONFIG_NLOADED);
    // A null array: no call.
    leave_status(s.vi, VI_ERROR_TMO);
    for (const auto& [type, signature] : {std::pair{"Byte", "[B"}, std::pair{"Short", "[S"}, std::pair{"Int", "[I"}}) {
        EXPECT_EQ(visa->MemWrite(type, signature, s.vi, a16, nullptr, 0), VI_ERROR_USER_BUF) << type;
    }
    EXPECT_TRUE(visa_sim::call_log().empty());
    EXPECT_EQ(last_status(), VI_ERROR_TMO);
}

TEST_F(Memory, PeeksAndPokesScaleTheIndexByTheirWidth) {
    const jlong mapped = visa->MapAddress(s.vi, a24, 0x10, 64);
    ASSERT_NE(mapped, -1);
    ASSERT_TRUE(visa_sim::mapped_window(static_cast<ViSession>(s.vi)));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(visa_sim::mapped_window(static_cast<ViSession>(s.vi))->address),
              static_cast<std::uintptr_t>(mapped));
    EXPECT_EQ(visa_sim::call_log(), log_lines{"viMapAddress(" + v() + ",2,16,64,0,0,&)"});
    const auto a = static_cast<std::uint64_t>(mapped);
    const auto at = [&](std::uint64_t delta) { return address_text(a + delta); };

    struct peek_row {
        jint width;
        jlong index;
        std::uint64_t delta;  // from the mapped address
        std::string call;
        std::string shown;
        bytes got;
    };
    const peek_row peeks[] = {
        {2, 3, 12, "viPeek32", "int[1]", {0x1D, 0x1E, 0x1F, 0x20}},
        {1, 3, 6, "viPeek16", "short[1]", {0x17, 0x18}},
        {0, 3, 3, "viPeek8", "byte[1]", {0x14}},
        // Outside the window: the library gives nothing and the element stays 0.
        {2, -1, static_cast<std::uint64_t>(-4), "viPeek32", "int[1]", {0, 0, 0, 0}},
        {0, 64, 64, "viPeek8", "byte[1]", {0}},
    };
    for (const peek_row& p : peeks) {
        SCOPED_TRACE(p.call + " index " + n(p.index));
        visa_sim::clear_call_log();
        const jobject array = visa->MemoryPeek(s.vi, p.width, mapped, p.index);
        EXPECT_EQ(show(env, array), p.shown);
        EXPECT_EQ(visa_sim::call_log(), log_lines{p.call + "(" + v() + "," + at(p.delta) + ",&)"});
        EXPECT_EQ(array_bytes(array), p.got);
    }
    visa_sim::clear_call_log();
    EXPECT_EQ(visa->MemoryPeek(s.vi, 3, mapped, 0), nullptr);
    EXPECT_TRUE(visa_sim::call_log().empty());

    visa->MemoryPokeShort(s.vi, mapped, 5, static_cast<jshort>(0xBBAA));
    visa->MemoryPokeByte(s.vi, mapped, 5, static_cast<jbyte>(0xCC));
    visa->MemoryPokeInt(s.vi, mapped, 3, static_cast<jint>(0xF4F3F2F1));
    EXPECT_EQ(visa_sim::call_log(), (log_lines{"viPoke16(" + v() + "," + at(10) + ",48042)",
                                               "viPoke8(" + v() + "," + at(5) + ",204)",
                                               "viPoke32(" + v() + "," + at(12) + ",4109628145)"}));
    EXPECT_EQ(registers(a24, 0x10 + 5, 1), bytes{0xCC});
    EXPECT_EQ(registers(a24, 0x10 + 10, 6), (bytes{0xAA, 0xBB, 0xF1, 0xF2, 0xF3, 0xF4}));
    // Nothing of this is recorded.
    EXPECT_EQ(last_status(), VI_SUCCESS);

    EXPECT_EQ(visa->UnMapAddress(s.vi), 1);
    EXPECT_EQ(visa->UnMapAddress(s.vi), VI_ERROR_WINDOW_NMAPPED);
    EXPECT_EQ(last_status(), VI_ERROR_WINDOW_NMAPPED);
}

TEST_F(Memory, MapAddressThatFailsAnswersMinusOne) {
    EXPECT_EQ(visa->MapAddress(s.vi, a24, 0, 1024), -1);
    EXPECT_EQ(last_status(), VI_ERROR_INV_SIZE);
    EXPECT_NE(visa->MapAddress(s.vi, a24, 0, 16), -1);
    EXPECT_EQ(visa->MapAddress(s.vi, a16, 0, 16), -1);
    EXPECT_EQ(last_status(), VI_ERROR_WINDOW_MAPPED);
    EXPECT_EQ(visa->UnMapAddress(s.vi), 1);
    EXPECT_EQ(last_status(), VI_SUCCESS);
}

}  // namespace
