// The natives of both builds, called through GpibNI and GpibMCC in a real JVM
// with -Xcheck:jni, over the simulated bus. Both builds run every case; where
// they differ, the case says so.
#include "natives_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace gpib_testing;

class Natives : public adaptor_test {};

INSTANTIATE_TEST_SUITE_P(Builds, Natives, ::testing::Values(gpib_testing::drammock, gpib_testing::quilfen),
                         gpib_testing::case_name);

// ---- Create and Close ----

TEST_P(Natives, CreateOpensTheDescriptorAndSetsUpTheBoard) {
    gpib_sim::add_instrument({.pad = pad});
    const int ud = gpib->Create(0, pad, 0, 256, 0x140A);
    ASSERT_GT(ud, 0);
    const std::string u = n(ud);
    EXPECT_EQ(gpib_sim::call_log(),
              (log_lines{"ibdev(0,5,0,0,0,10)", logged("ibconfig", u, "10", "1"), logged("ibsic", u),
                         logged("ibconfig", u, "11", "1"), logged("ibln", u, "5", "0", "&"),
                         logged("ibconfig", u, "7", "0")}));
    const auto settings = gpib_sim::descriptor(ud);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->timeout_index, 0);
    EXPECT_EQ(settings->eot, 0);    // the low 8 bits of 256
    EXPECT_EQ(settings->eos, 0x0A);  // the character alone, no mode bits
    const auto board = gpib_sim::board(0);
    EXPECT_TRUE(board.system_controller);
    EXPECT_TRUE(board.remote_enable);
    EXPECT_FALSE(board.autopoll);
    EXPECT_EQ(board.interface_clears, 1);
}

TEST_P(Natives, CreateWhereNoDeviceListens) {
    const int ud = gpib->Create(0, 9, 0, 1, 0);
    if (ni()) {
        EXPECT_EQ(ud, -200);
        // Straight offline after ibln: no ibloc on this road.
        EXPECT_EQ(gpib_sim::call_log(), (log_lines{"ibdev(0,9,0,0,1,0)", "ibconfig(1,10,1)", "ibsic(1)",
                                                   "ibconfig(1,11,1)", "ibln(1,9,0,&)", "ibonl(1,0)"}));
        EXPECT_EQ(gpib_sim::open_descriptors(), 0);
    } else {
        EXPECT_GT(ud, 0);
        EXPECT_EQ(gpib_sim::open_descriptors(), 1);
    }
}

TEST_P(Natives, CreateWhenIbdevFails) {
    // No board 3: ENEB (7).
    EXPECT_EQ(gpib->Create(3, pad, 0, 1, 0), ni() ? 0 : -7);
    EXPECT_EQ(gpib_sim::call_log(), log_lines{"ibdev(3,5,0,0,1,0)"});
}

TEST_P(Natives, CreateReleasesTheDescriptorWhenIblnFails) {
    gpib_sim::add_instrument({.pad = pad});
    // The listener answers, and the call reports ECIC all the same.
    gpib_sim::status_next("ibln", 0, ERR, 1);
    EXPECT_EQ(gpib->Create(0, pad, 0, 1, 0), -1);
    const log_lines calls = gpib_sim::call_log();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[5], "ibloc(1)");
    EXPECT_EQ(calls[6], "ibonl(1,0)");
    EXPECT_EQ(gpib_sim::open_descriptors(), 0);

    // Failing without writing the listener flag: drammock reads the flag first.
    gpib_sim::fail_next("ibln", 1);
    EXPECT_EQ(gpib->Create(0, pad, 0, 1, 0), ni() ? -200 : -1);
    EXPECT_EQ(gpib_sim::open_descriptors(), 0);

    // The error number is the one the status source gives after the ibloc.
    gpib_sim::status_next("ibln", 0, ERR, 1);
    gpib_sim::fail_next("ibloc", 3);
    EXPECT_EQ(gpib->Create(0, pad, 0, 1, 0), -3);
    EXPECT_EQ(gpib_sim::call_log().back(), "ibonl(1,0)");
    EXPECT_EQ(gpib_sim::open_descriptors(), 0);
}

TEST_P(Natives, CloseReturnsTheDeviceToLocalAndTakesItOffline) {
    const int ud = open_device();
    ASSERT_EQ(gpib->Write(ud, java_string(u"x"), 1), 1);  // remote enable is asserted
    EXPECT_TRUE(gpib_sim::instrument(0, pad)->remote);
    gpib_sim::clear_call_log();
    EXPECT_EQ(gpib->Close(ud), 1);
    const std::string u = n(ud);
    if (ni()) {
        EXPECT_EQ(gpib_sim::call_log(), (log_lines{logged("ibloc", u), logged("ibnotify", u, "0", "0", "0"),
                                                   logged("ibonl", u, "0")}));
    } else {
        EXPECT_EQ(gpib_sim::call_log(), (log_lines{logged("ibloc", u), logged("ibonl", u, "0")}));
    }
    EXPECT_FALSE(gpib_sim::descriptor(ud));
    EXPECT_FALSE(gpib_sim::instrument(0, pad)->remote);
}

TEST_P(Natives, CloseReportsTheStatusOfItsIbonl) {
    const int ud = open_device();
    EXPECT_EQ(gpib->Close(ud), 1);
    EXPECT_EQ(gpib->Close(ud), 0);  // no longer open: EDVR
    const int other = open_device({.pad = 6});
    gpib_sim::fail_next("ibloc", 2);  // not tested by itself
    gpib_sim::fail_next("ibonl", 4);
    EXPECT_EQ(gpib->Close(other), -4);
}

// ---- one-call device and bus operations ----

TEST_P(Natives, ClearAndTriggerReachTheDevice) {
    const int ud = open_device();
    EXPECT_EQ(gpib->Clear(ud), 1);
    EXPECT_EQ(gpib->Trigger(ud), 1);
    EXPECT_EQ(gpib->Trigger(ud), 1);
    EXPECT_EQ(gpib_sim::instrument(0, pad)->clears, 1);
    EXPECT_EQ(gpib_sim::instrument(0, pad)->triggers, 2);
    gpib_sim::fail_next("ibclr", 6);
    EXPECT_EQ(gpib->Clear(ud), -6);
    gpib_sim::fail_next("ibtrg", 14);
    EXPECT_EQ(gpib->Trigger(ud), -14);
}

TEST_P(Natives, PollsReturnTheirByteUnsigned) {
    const int ud = open_device({.pad = pad, .status_byte = 0xC1, .ppoll_byte = 0x80});
    gpib_sim::add_instrument({.pad = 7, .ppoll_byte = 0x04});
    EXPECT_EQ(gpib->SPoll(ud), 193);
    EXPECT_EQ(gpib->PPoll(ud), 0x84);
    gpib_sim::fail_next("ibrsp", 6);
    EXPECT_EQ(gpib->SPoll(ud), -6);
    gpib_sim::fail_next("ibrpp", 1);
    EXPECT_EQ(gpib->PPoll(ud), -1);
}

TEST_P(Natives, PPollConfigClearsTheInterfaceThenConfigures) {
    const int ud = open_device();
    struct row {
        int line, sense, sent;
    };
    for (const row& r : {row{3, 1, 0x6A}, row{3, 0, 0x62}, row{1, 0, 0x60}, row{8, 1, 0x6F}, row{0, 1, 0}}) {
        SCOPED_TRACE("line " + n(r.line) + " sense " + n(r.sense));
        gpib_sim::clear_call_log();
        EXPECT_EQ(gpib->PPollConfig(ud, r.line, r.sense, 0), 1);
        EXPECT_EQ(gpib_sim::call_log(), (log_lines{"SendIFC(0)", logged("ibppc", n(ud), n(r.sent))}));
        EXPECT_EQ(gpib_sim::instrument(0, pad)->ppoll_config, r.sent);
    }
    gpib_sim::fail_next("ibppc", 4);
    EXPECT_EQ(gpib->PPollConfig(ud, 2, 0, 0), -4);
    // A line far outside 1 to 8 gives a value the driver refuses, and no overflow.
    EXPECT_EQ(gpib->PPollConfig(ud, std::numeric_limits<jint>::max(), 1, 0), -4);
}

TEST_P(Natives, LinesTellsWhetherALineIsAsserted) {
    const int ud = open_device();
    struct row {
        int word, line, state;
    };
    for (const row& r : {row{0x2020, 6, 1}, row{0x0020, 6, 0}, row{0x2000, 6, 0}, row{0xFFFF, 0, 0},
                         row{0xFFFF, 9, 0}, row{0x8080, 8, 1}, row{0x0101, 1, 1}, row{0xFFFF, -1, 0}}) {
        SCOPED_TRACE("word " + n(r.word) + " line " + n(r.line));
        gpib_sim::set_board_lines(0, r.word);
        EXPECT_EQ(gpib->Lines(ud, r.line), r.state);
    }
    // A failed iblines reports no error and reads no undefined word.
    gpib_sim::set_board_lines(0, 0xFFFF);
    gpib_sim::fail_next("iblines", 6);
    EXPECT_EQ(gpib->Lines(ud, 6), 0);
}

TEST_P(Natives, HwInfoAndFindCallNoDriver) {
    if (ni()) {
        EXPECT_EQ(gpib->HwInfo(3), "gpib-32.dll");
        EXPECT_EQ(gpib->HwInfo(4), "NI-488");
        EXPECT_EQ(gpib->HwInfo(0), "NI-488");
    } else {
        EXPECT_EQ(gpib->HwInfo(3), "gpib488.dll");
        EXPECT_EQ(gpib->HwInfo(4), "Measurement Computing Corporation GPIB Driver");
        EXPECT_EQ(gpib->HwInfo(0), "MCC-488");
    }
    EXPECT_EQ(gpib->HwInfo(-7), gpib->HwInfo(0));
    EXPECT_EQ(gpib->Find(), 0);
    EXPECT_TRUE(gpib_sim::call_log().empty());
}

// ---- text reads ----

TEST_P(Natives, ReadReturnsTheTextAndTheEndFlag) {
    const int ud = open_device();
    gpib_sim::queue_output(0, pad, "ABC", true);
    EXPECT_EQ(show(env, gpib->Read(ud, 100)), "[\"ABC\",1]");
    EXPECT_EQ(gpib_sim::call_log(), log_lines{logged("ibrd", n(ud), "&", "100")});

    gpib_sim::queue_output(0, pad, std::string("AB\0CD", 5), true);
    EXPECT_EQ(show(env, gpib->Read(ud, 100)), "[\"AB\",1]");

    // Ended by the count: CMPL without END still gives the end flag.
    gpib_sim::queue_output(0, pad, "WXYZ", true);
    EXPECT_EQ(show(env, gpib->Read(ud, 2)), "[\"WX\",1]");
    gpib_sim::status_next("ibrd", END | CMPL, 0);
    EXPECT_EQ(show(env, gpib->Read(ud, 2)), "[\"YZ\",0]");
}

TEST_P(Natives, ReadKeepsEveryByteOfTheText) {
    const int ud = open_device();
    struct row {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    const row rows[] = {
        {"LoneHighByte", "A\xB0" "B", u"A\u00B0B"},
        {"Utf8", "\xC2\xB0" "C \xE2\x82\xAC", u"\u00B0C \u20AC"},
        {"FourByteSequence", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"CutSequence", "x\xE2\x82", u"x\u00E2\u0082"},
        {"ByteFF", "\xFF\xFE", u"\u00FF\u00FE"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gpib_sim::queue_output(0, pad, r.bytes, true);
        const auto items = kelvane::testing::elements(env, gpib->Read(ud, 100));
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(java_text(env, static_cast<jstring>(items[0])), r.text);
        EXPECT_EQ(kelvane::testing::int_value(env, items[1]), 1);
    }
}

TEST_P(Natives, ReadOfNothing) {
    const int ud = open_device();
    gpib_sim::clear_call_log();
    EXPECT_EQ(show(env, gpib->Read(ud, 0)), "[\"\",1]");
    EXPECT_EQ(gpib_sim::call_log(), log_lines{logged("ibrd", n(ud), "&", "0")});
}

TEST_P(Natives, ReadErrors) {
    const int ud = open_device();
    gpib_sim::fail_next("ibrd", 3);
    EXPECT_EQ(show(env, gpib->Read(ud, 10)), "[-3]");
    // A negative count makes no driver call.
    EXPECT_EQ(show(env, gpib->Read(ud, -1)), "[-4]");
    EXPECT_EQ(show(env, gpib->Read(ud, std::numeric_limits<jint>::min())), "[-4]");
    EXPECT_EQ(gpib_sim::call_log().size(), 1u);
    // A driver that claims more bytes than it placed puts no byte into the
    // text that the instrument did not send.
    gpib_sim::queue_output(0, pad, "ab", true);
    gpib_sim::count_next("ibrd", 50);
    EXPECT_EQ(show(env, gpib->Read(ud, 100)), "[\"ab\",1]");
    // Nor can one that claims more than asked for make the read overrun.
    gpib_sim::queue_output(0, pad, "abcdef", true);
    gpib_sim::count_next("ibrd", 1000);
    EXPECT_EQ(show(env, gpib->Read(ud, 3)), "[\"abc\",1]");
}

TEST_P(Natives, TimeoutsGovernReads) {
    const int ud = open_device({.pad = pad, .reply_delay_ms = 300});
    gpib_sim::add_reply(0, pad, "MEAS?", "1.5");
    // A new descriptor has no time limit: the late reply arrives.
    ASSERT_EQ(gpib->Write(ud, env->NewStringUTF("MEAS?"), 5), 5);
    EXPECT_EQ(show(env, gpib->Read(ud, 10)), "[\"1.5\",1]");
    // 10 ms is too short for it.
    ASSERT_EQ(gpib->SetDouble(ud, 5, 0.01), 1);
    ASSERT_EQ(gpib->Write(ud, env->NewStringUTF("MEAS?"), 5), 5);
    EXPECT_EQ(show(env, gpib->Read(ud, 10)), "[-6]");
    EXPECT_EQ(show(env, gpib->ReadBinary(ud, 4, 0)), "[-6]");
}

TEST_P(Natives, ReadsEndAtTheEndOfStringCharacterOnlyWithReos) {
    const int ud = open_device({.pad = pad, .reply_eoi = false});
    gpib_sim::queue_output(0, pad, "12\n34\n", false);
    EXPECT_EQ(gpib->Set(ud, 2, 1), 1);  // REOS with the character 0x0A from Create
    EXPECT_EQ(show(env, gpib->Read(ud, 100)), "[\"12\n\",1]");
    EXPECT_EQ(gpib->Set(ud, 2, 0), 1);
    EXPECT_EQ(show(env, gpib->Read(ud, 3)), "[\"34\n\",1]");
}

// ---- typed reads ----

TEST_P(Natives, ReadBinaryFillsATypedArrayWithWholeElements) {
    const int ud = open_device();
    gpib_sim::queue_output(0, pad, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", true);
    const jobjectArray result = gpib->ReadBinary(ud, 4, 2);
    EXPECT_EQ(show(env, result), "[int[4],2,1]");
    EXPECT_EQ(gpib_sim::call_log(), log_lines{logged("ibrd", n(ud), "&", "16")});
    const auto items = kelvane::testing::elements(env, result);
    ASSERT_EQ(items.size(), 3u);
    jint values[4];
    env->GetIntArrayRegion(static_cast<jintArray>(items[0]), 0, 4, values);
    EXPECT_EQ(values[0], 0x04030201);
    EXPECT_EQ(values[1], 0x08070605);
    EXPECT_EQ(values[2], 0x0A09);
    EXPECT_EQ(values[3], 0);
}

TEST_P(Natives, ReadBinaryOfEachType) {
    const int ud = open_device();
    struct row {
        int type;
        const char* shown;
    };
    // 8 bytes for an array of 8 elements of each type.
    for (const row& r : {row{0, "[byte[8],8,1]"}, row{1, "[short[8],4,1]"}, row{2, "[int[8],2,1]"},
                         row{3, "[float[8],2,1]"}, row{4, "[double[8],1,1]"}, row{5, "[char[8],4,1]"}}) {
        SCOPED_TRACE(r.type);
        gpib_sim::queue_output(0, pad, "ABCDEFGH", true);
        EXPECT_EQ(show(env, gpib->ReadBinary(ud, 8, r.type)), r.shown);
    }
    gpib_sim::queue_output(0, pad, std::string("\x00\x00\xc0\x3f", 4), true);
    const auto items = kelvane::testing::elements(env, gpib->ReadBinary(ud, 1, 3));
    ASSERT_EQ(items.size(), 3u);
    jfloat value = 0;
    env->GetFloatArrayRegion(static_cast<jfloatArray>(items[0]), 0, 1, &value);
    EXPECT_EQ(value, 1.5f);
}

TEST_P(Natives, ReadBinaryOfAnUnknownTypeAnswersFromThePreviousStatus) {
    const int ud = open_device();
    for (int type : {6, -1}) {
        SCOPED_TRACE(type);
        gpib_sim::clear_call_log();
        EXPECT_EQ(show(env, gpib->ReadBinary(ud, 4, type)), "[null,0,1]");
        EXPECT_TRUE(gpib_sim::call_log().empty());
    }
    gpib_sim::fail_next("ibclr", 14);
    EXPECT_EQ(gpib->Clear(ud), -14);
    EXPECT_EQ(show(env, gpib->ReadBinary(ud, 4, 6)), "[-14]");
    EXPECT_EQ(show(env, gpib->ReadBinary(ud, -3, 2)), "[-4]");
}

TEST_P(Natives, ReadBinaryOfAnArrayTheHeapCannotHold) {
    // 2^31 - 1 doubles are far beyond the test JVM's heap: the OutOfMemoryError
    // is cleared in the native (the wrapper fails the test on a pending
    // exception), no driver call is made and the answer is EARG.
    const int ud = open_device();
    EXPECT_EQ(show(env, gpib->ReadBinary(ud, std::numeric_limits<jint>::max(), 4)), "[-4]");
    EXPECT_TRUE(gpib_sim::call_log().empty());
    // The adaptor keeps working afterwards.
    gpib_sim::queue_output(0, pad, "AB", true);
    EXPECT_EQ(show(env, gpib->ReadBinary(ud, 2, 0)), "[byte[2],2,1]");
}

// ---- writes ----

TEST_P(Natives, WriteSendsTheLowByteOfEachCharacter) {
    const int ud = open_device();
    EXPECT_EQ(gpib->Write(ud, java_string(u"AB\u20AC"), 3), 3);
    EXPECT_EQ(gpib_sim::instrument(0, pad)->received, "AB\xAC");
    EXPECT_EQ(gpib->Write(ud, java_string(u"x\u0100y"), 3), 3);
    EXPECT_EQ(gpib_sim::instrument(0, pad)->received, std::string("AB\xACx\0y", 6));
    EXPECT_EQ(gpib->Write(ud, java_string(u"*IDN?"), 2), 2);
    EXPECT_EQ(gpib->Write(ud, java_string(u"*IDN?"), 0), 0);
    EXPECT_EQ(gpib_sim::instrument(0, pad)->received, std::string("AB\xACx\0y*I", 8));
    EXPECT_EQ(gpib_sim::call_log().back(), logged("ibwrt", n(ud), "&", "0"));
}

TEST_P(Natives, WriteErrors) {
    const int ud = open_device();
    gpib_sim::clear_call_log();
    EXPECT_EQ(gpib->Write(ud, java_string(u"abc"), 4), -4);
    EXPECT_EQ(gpib->Write(ud, java_string(u"abc"), -1), -4);
    EXPECT_EQ(gpib->Write(ud, nullptr, 0), -4);
    EXPECT_TRUE(gpib_sim::call_log().empty());
    gpib_sim::fail_next("ibwrt", 2);
    EXPECT_EQ(gpib->Write(ud, java_string(u"abc"), 3), -2);
    // A write that stops part way reports the error, not the bytes sent.
    gpib_sim::status_next("ibwrt", 0, ERR, 6);
    EXPECT_EQ(gpib->Write(ud, java_string(u"abc"), 3), -6);
}

TEST_P(Natives, WriteBinarySendsTheElementMemory) {
    const int ud = open_device();
    const jint ints[] = {0x04030201, 0x08070605, 0x0C0B0A09};
    const jchar chars[] = {'A', 'B'};
    const jshort shorts[] = {0x0201, -1};
    const jdouble doubles[] = {1.5};
    const jfloat floats[] = {1.5f};
    const jbyte bytes[] = {1, 2, 3};
    struct row {
        const char* type;
        const char* signature;
        jarray array;
        const char* sent;
        size_t sent_size;
        jint elements;
    };
    auto int_array = env->NewIntArray(3);
    env->SetIntArrayRegion(int_array, 0, 3, ints);
    auto char_array = env->NewCharArray(2);
    env->SetCharArrayRegion(char_array, 0, 2, chars);
    auto short_array = env->NewShortArray(2);
    env->SetShortArrayRegion(short_array, 0, 2, shorts);
    auto double_array = env->NewDoubleArray(1);
    env->SetDoubleArrayRegion(double_array, 0, 1, doubles);
    auto float_array = env->NewFloatArray(1);
    env->SetFloatArrayRegion(float_array, 0, 1, floats);
    auto byte_array = env->NewByteArray(3);
    env->SetByteArrayRegion(byte_array, 0, 3, bytes);
    const row rows[] = {
        {"Int", "[I", int_array, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12, 3},
        {"Char", "[C", char_array, "A\0B\0", 4, 2},
        {"Short", "[S", short_array, "\x01\x02\xFF\xFF", 4, 2},
        {"Double", "[D", double_array, "\0\0\0\0\0\0\xF8\x3F", 8, 1},
        {"Float", "[F", float_array, "\0\0\xC0\x3F", 4, 1},
        {"Byte", "[B", byte_array, "\x01\x02\x03", 3, 3},
    };
    size_t received = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(gpib->WriteBinary(r.type, r.signature, ud, r.array), r.elements);
        const std::string all = gpib_sim::instrument(0, pad)->received;
        ASSERT_EQ(all.size(), received + r.sent_size);
        EXPECT_EQ(all.substr(received), std::string(r.sent, r.sent_size));
        received = all.size();
        EXPECT_EQ(gpib_sim::call_log().back(), logged("ibwrt", n(ud), "&", n(r.sent_size)));
    }
}

TEST_P(Natives, WriteBinaryCountsWholeElementsWritten) {
    const int ud = open_device();
    const auto ints = env->NewIntArray(3);
    gpib_sim::count_next("ibwrt", 10);
    EXPECT_EQ(gpib->WriteBinary("Int", "[I", ud, ints), 2);
    EXPECT_EQ(gpib_sim::instrument(0, pad)->received.size(), 10u);
    EXPECT_EQ(gpib->WriteBinary("Double", "[D", ud, env->NewDoubleArray(0)), 0);
    EXPECT_EQ(gpib_sim::call_log().back(), logged("ibwrt", n(ud), "&", "0"));
    gpib_sim::fail_next("ibwrt", 6);
    EXPECT_EQ(gpib->WriteBinary("Short", "[S", ud, env->NewShortArray(4)), -6);
    gpib_sim::clear_call_log();
    EXPECT_EQ(gpib->WriteBinary("Byte", "[B", ud, nullptr), -4);
    EXPECT_TRUE(gpib_sim::call_log().empty());
}

// ---- error texts ----

TEST_P(Natives, TranslateErrorCodeGivesTheBuildsTexts) {
    struct row {
        int code;
        const char* ni;
        const char* mcc;
    };
    const row rows[] = {
        {0, "NI: The specified board is not installed or configured properly.",
         "MCC: The specified board is not installed or configured properly."},
        {-1, "NI: The GPIB board must be Controller-in-Charge.", "MCC: The gpib board must be Controller-in-Charge."},
        {-2,
         "NI: Timeout occurred during FOPEN. Make sure the instrument is powered on,\n"
         "connected to the bus and at the primary address specified.",
         "MCC: An error occurred while writing to the gpib board."},
        {-3, "NI: GPIB board is not Controller-In-Charge and is not properly addressing itself.",
         "MCC: Gpib board is not Controller-In-Charge and is not properly addressing itself."},
        {-4, "NI: Invalid argument passed to function call.", "MCC: Invalid argument passed to function call."},
        {-5, "NI: GPIB board does not have System Controller capability.",
         "MCC: Gpib board does not have System Controller capability."},
        {-6, "NI: An I/O operation has been canceled mostly likely due to a timeout.",
         "MCC: An I/O operation has been canceled mostly likely due to a timeout."},
        {-7, "NI: No GPIB board exists at the I/O address specified.",
         "MCC: No gpib board exists at the I/O address specified."},
        {-8, "NI: A system DMA error occurred.", "MCC: A system DMA error occurred."},
        {-10, "NI: An asynchronous operation has not completed. Use STOPASYNC to stop asynchronous operations.",
         "MCC: An asynchronous operation has not completed.  Use STOPASYNC to stop asynchronous operations."},
        {-11, "NI: GPIB board is not configured to handle this operation.",
         "MCC: Gpib board is not configured to handle this operation."},
        {-12, "NI: An error occurred during a file operation.", "MCC: An error occurred during a file operation."},
        {-14, "NI: A GPIB bus error occurred most likely a timeout.", "MCC: A timeout occurred."},
        {-15, "NI: One or more serial poll status bytes have been discarded due to a lack of storage space.",
         "MCC: One or more serial poll status bytes have been discarded due to a lack of storage space."},
        {-100, "NI: The maximum Timeout is 1000 seconds.", "MCC: The maximum Timeout is 1000 seconds."},
        {-200, "NI: A device was not found at the specified primary address.", "MCC: A gpib error occurred."},
        {-1000, "NI: A GPIB error occurred.", "MCC: Asynchronous operation is not suppoorted."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(gpib->TranslateErrorCode(0, r.code), ni() ? r.ni : r.mcc);
        EXPECT_EQ(gpib->TranslateErrorCode(123, r.code), ni() ? r.ni : r.mcc);
    }
    for (int code : {-9, -13, -16, -99, -101, -201, 1, 5, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(gpib->TranslateErrorCode(0, code), ni() ? "NI: A GPIB error occurred." : "MCC: A gpib error occurred.");
    }
    EXPECT_TRUE(gpib_sim::call_log().empty());
}

// ---- configuration ----

TEST_P(Natives, SetBuildsTheEndOfStringWordFromTheDriversSettings) {
    const int ud = open_device();
    struct row {
        int word, property, value, written;
    };
    const row rows[] = {
        {0x100A, 2, 1, 0x140A}, {0x100A, 2, 3, 0x1C0A}, {0x100A, 2, 0, 0x100A}, {0x100A, 2, 4, 0},
        {0x100A, 2, -1, 0},     {0x000A, 2, 2, 0x080A}, {0x1441, 3, 0x0D, 0x140D}, {0x100A, 3, 0x0D, 0x100D},
        {0x100A, 4, 7, 0x000A}, {0x100A, 4, 8, 0x100A}, {0x100A, 4, 0, 0x100A}, {0x0C0A, 4, 7, 0x0C0A},
        {0x0C0A, 4, 8, 0x1C0A},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("word " + n(r.word) + " property " + n(r.property) + " value " + n(r.value));
        set_eos_word(ud, r.word);
        EXPECT_EQ(gpib->Set(ud, r.property, r.value), 1);
        EXPECT_EQ(gpib_sim::descriptor(ud)->eos, r.written);
        EXPECT_EQ(gpib_sim::call_log().back(), logged("ibconfig", n(ud), "37", n(r.written)));
    }
    const std::string u = n(ud);
    set_eos_word(ud, 0x0C0A);
    gpib->Set(ud, 3, 0x0D);
    EXPECT_EQ(gpib_sim::call_log(), (log_lines{logged("ibask", u, "12", "&"), logged("ibask", u, "13", "&"),
                                               logged("ibask", u, "14", "&"), logged("ibconfig", u, "37", n(0x0C0D))}));
    gpib_sim::clear_call_log();
    gpib->Set(ud, 4, 7);
    EXPECT_EQ(gpib_sim::call_log(), (log_lines{logged("ibask", u, "12", "&"), logged("ibask", u, "13", "&"),
                                               logged("ibask", u, "15", "&"), logged("ibconfig", u, "37", n(0x0C0D))}));
    gpib_sim::clear_call_log();
    gpib->Set(ud, 2, 1);
    EXPECT_EQ(gpib_sim::call_log(), (log_lines{logged("ibask", u, "15", "&"), logged("ibask", u, "14", "&"),
                                               logged("ibconfig", u, "37", n(0x040D))}));
}

TEST_P(Natives, SetEndOrIdentifyAndFailures) {
    const int ud = open_device();
    EXPECT_EQ(gpib_sim::descriptor(ud)->eot, 1);
    EXPECT_EQ(gpib->Set(ud, 1, 0), 1);
    EXPECT_EQ(gpib_sim::call_log(), log_lines{logged("ibconfig", n(ud), "4", "0")});
    EXPECT_EQ(gpib_sim::descriptor(ud)->eot, 0);
    gpib_sim::fail_next("ibconfig", 4);
    EXPECT_EQ(gpib->Set(ud, 3, 0x0D), -4);
    // A failed ibask leaves nothing undefined; the ibconfig reports.
    gpib_sim::fail_next("ibask", 6);
    gpib_sim::fail_next("ibask", 6);
    gpib_sim::fail_next("ibask", 6);
    EXPECT_EQ(gpib->Set(ud, 3, 0x0D), 1);
    EXPECT_EQ(gpib_sim::descriptor(ud)->eos, 0x0D);
}

TEST_P(Natives, UnknownPropertiesAnswerFromThePreviousCall) {
    const int ud = open_device();
    gpib_sim::clear_call_log();
    EXPECT_EQ(gpib->Set(ud, 9, 1), 1);
    EXPECT_EQ(gpib->SetDouble(ud, 1, 2.0), 1);
    EXPECT_EQ(gpib->GetDouble(ud, 1), -4.0);
    EXPECT_TRUE(gpib_sim::call_log().empty());
    gpib_sim::fail_next("ibtrg", 11);
    EXPECT_EQ(gpib->Trigger(ud), -11);
    EXPECT_EQ(gpib->Set(ud, 0, 1), -11);
    EXPECT_EQ(gpib->SetDouble(ud, 4, 2.0), -11);
    EXPECT_EQ(gpib->GetDouble(ud, 6), -11.0);
}

TEST_P(Natives, SetDoubleSelectsTheTimeoutIndex) {
    const int ud = open_device();
    struct row {
        double seconds;
        int index;
    };
    for (const row& r : {row{0.5, 11}, row{1.0, 11}, row{1.5, 12}, row{0.00002, 2}, row{0.000001, 1},
                         row{1000.0, 17}, row{0.0, 0}, row{-3.0, 0}, row{0.3, 10}, row{999.9, 17},
                         row{std::nan(""), 17}}) {
        SCOPED_TRACE(r.seconds);
        EXPECT_EQ(gpib->SetDouble(ud, 5, r.seconds), 1);
        EXPECT_EQ(gpib_sim::descriptor(ud)->timeout_index, r.index);
    }
    gpib_sim::clear_call_log();
    EXPECT_EQ(gpib->SetDouble(ud, 5, 1000.001), -100);
    EXPECT_EQ(gpib->SetDouble(ud, 5, std::numeric_limits<double>::infinity()), -100);
    EXPECT_TRUE(gpib_sim::call_log().empty());
    EXPECT_EQ(gpib_sim::descriptor(ud)->timeout_index, 17);
    gpib_sim::fail_next("ibconfig", 4);
    EXPECT_EQ(gpib->SetDouble(ud, 5, 1.0), -4);
}

TEST_P(Natives, GetDoubleReadsTheTimeoutBack) {
    const int ud = open_device();
    EXPECT_EQ(gpib->GetDouble(ud, 5), 0.0);
    ASSERT_EQ(gpib->SetDouble(ud, 5, 0.5), 1);
    EXPECT_EQ(gpib->GetDouble(ud, 5), 1.0);
    ASSERT_EQ(gpib->SetDouble(ud, 5, 0.00002), 1);
    EXPECT_EQ(gpib->GetDouble(ud, 5), 0.00003);
    EXPECT_EQ(gpib_sim::call_log().back(), logged("ibask", n(ud), "3", "&"));
    gpib_sim::fail_next("ibask", 6);
    EXPECT_EQ(gpib->GetDouble(ud, 5), -6.0);
}

// ---- status source ----

TEST_P(Natives, StatusSourceOfEachBuild) {
    // A failing call on another thread comes after this thread's successful
    // Trigger: drammock still judges by this thread's own status, quilfen by
    // the process-wide last_status, which the other call wrote.
    const int ud = open_device();
    EXPECT_EQ(gpib->Trigger(ud), 1);
    std::thread([this] {
        JNIEnv* other = kelvane::testing::jni_env();
        ASSERT_EQ(other->PushLocalFrame(64), 0);
        gpib_java(other, GetParam()).Create(6, 1, 0, 1, 0);  // no board 6: ENEB
        other->PopLocalFrame(nullptr);
        kelvane::testing::detach_current_thread();
    }).join();
    EXPECT_EQ(gpib->Set(ud, 9, 0), ni() ? 1 : -7);
}

// ---- no driver, defective drivers: each its own process ----

class WithoutDriver : public Natives {};
INSTANTIATE_TEST_SUITE_P(Builds, WithoutDriver, ::testing::Values(gpib_testing::drammock, gpib_testing::quilfen),
                         gpib_testing::case_name);

TEST_P(WithoutDriver, EveryDriverCallFailsWithEdvr) {
    const int ud = 1;
    EXPECT_EQ(gpib->Create(0, pad, 0, 1, 0), 0);
    for (jint result : {gpib->Close(ud), gpib->Clear(ud), gpib->Trigger(ud), gpib->SPoll(ud), gpib->PPoll(ud),
                        gpib->PPollConfig(ud, 1, 0, 0), gpib->Lines(ud, 6), gpib->Set(ud, 2, 1), gpib->Set(ud, 9, 1),
                        gpib->SetDouble(ud, 5, 1.0), gpib->Write(ud, java_string(u"x"), 1),
                        gpib->WriteBinary("Int", "[I", ud, env->NewIntArray(2))}) {
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(gpib->SetDouble(ud, 5, 1000.5), -100);
    EXPECT_EQ(gpib->GetDouble(ud, 5), 0.0);
    EXPECT_EQ(show(env, gpib->Read(ud, 10)), "[0]");
    EXPECT_EQ(show(env, gpib->ReadBinary(ud, 10, 2)), "[0]");
    EXPECT_EQ(show(env, gpib->ReadBinary(ud, 10, 6)), "[0]");
    // drammock's asynchronous starts fail like any driver call, and each one
    // leaves nothing outstanding behind it; quilfen's make no driver call.
    jobject listener = java_string(u"listener");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(gpib->ReadBinaryByteAsync(listener, ud, 10), ni() ? 0 : -1000);
        EXPECT_EQ(gpib->WriteBinaryByteAsync(listener, ud, env->NewByteArray(3)), ni() ? 0 : -1000);
    }
    EXPECT_EQ(gpib->StopAsync(ud), ni() ? 0 : 1);
    const jbyteArray data = gpib->GetAsyncReadData(ud, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(env->GetArrayLength(data), ni() ? 4 : 0);
    // Natives that make no driver call behave as usual.
    EXPECT_EQ(gpib->Find(), 0);
    EXPECT_EQ(gpib->HwInfo(4), ni() ? "NI-488" : "Measurement Computing Corporation GPIB Driver");
    EXPECT_EQ(gpib->TranslateErrorCode(0, 0).substr(0, 4), ni() ? "NI: " : "MCC:");
    EXPECT_EQ(gpib_sim::loads(GetParam().driver), 0);
    EXPECT_TRUE(gpib_sim::call_log().empty());
}

class DriverInstalledLater : public Natives {};
INSTANTIATE_TEST_SUITE_P(Builds, DriverInstalledLater,
                         ::testing::Values(gpib_testing::drammock, gpib_testing::quilfen), gpib_testing::case_name);

TEST_P(DriverInstalledLater, NextCallLoadsIt) {
    gpib_sim::add_instrument({.pad = pad});
    const std::string file = std::string("lib") + GetParam().driver + ".so";
    const std::string installed = std::string(KELVANE_LATE_DRIVER_DIR) + "/" + file;
    std::remove(installed.c_str());
    EXPECT_EQ(gpib->Create(0, pad, 0, 1, 0), 0);
    std::ifstream from(std::string(KELVANE_GPIB_DRIVER_DIR) + "/" + file, std::ios::binary);
    std::ofstream(installed, std::ios::binary) << from.rdbuf();
    const int ud = gpib->Create(0, pad, 0, 1, 0);
    EXPECT_GT(ud, 0);
    EXPECT_EQ(gpib->Close(ud), 1);
    EXPECT_EQ(gpib_sim::loads(GetParam().driver), 1);
    std::remove(installed.c_str());
}

class WithoutIbcnt : public Natives {};
INSTANTIATE_TEST_SUITE_P(Builds, WithoutIbcnt, ::testing::Values(gpib_testing::drammock, gpib_testing::quilfen),
                         gpib_testing::case_name);

TEST_P(WithoutIbcnt, TheLibraryIsLoadedAndReleasedByEveryCall) {
    gpib_sim::add_instrument({.pad = pad});
    const char* driver = GetParam().driver;
    int before = gpib_sim::loads(driver);
    EXPECT_EQ(gpib->Create(0, pad, 0, 1, 0), 0);
    EXPECT_GT(gpib_sim::loads(driver), before);
    before = gpib_sim::loads(driver);
    EXPECT_EQ(gpib->Clear(1), 0);
    EXPECT_GT(gpib_sim::loads(driver), before);
    EXPECT_EQ(show(env, gpib->Read(1, 4)), "[0]");
    EXPECT_EQ(gpib_sim::releases(driver), gpib_sim::loads(driver));
    EXPECT_TRUE(gpib_sim::call_log().empty());
}

class WithoutThreadIbsta : public Natives {};
INSTANTIATE_TEST_SUITE_P(Builds, WithoutThreadIbsta, ::testing::Values(gpib_testing::drammock),
                         gpib_testing::case_name);

TEST_P(WithoutThreadIbsta, NativesReportEdvrAlthoughTheCallWasMade) {
    gpib_sim::add_instrument({.pad = pad});
    EXPECT_EQ(gpib->Create(0, pad, 0, 1, 0), 0);
    EXPECT_EQ(gpib_sim::call_log().size(), 7u);  // up to ibln, then ibloc and ibonl
    EXPECT_EQ(gpib_sim::open_descriptors(), 0);
    const int ud = open_directly(pad);
    EXPECT_EQ(gpib->Clear(ud), 0);
    EXPECT_EQ(gpib_sim::instrument(0, pad)->clears, 1);
    EXPECT_EQ(gpib->Write(ud, java_string(u"abc"), 3), 0);
    EXPECT_EQ(gpib_sim::instrument(0, pad)->received, "abc");
    // The thread's own error number stays behind after a real failure; it
    // must not stand in for the status the thread cannot read.
    gpib_sim::fail_next("ibclr", gpib_sim::EABO);
    EXPECT_EQ(gpib->Clear(ud), 0);
    EXPECT_EQ(gpib->Clear(ud), 0);
    EXPECT_EQ(gpib_sim::instrument(0, pad)->clears, 2);
    EXPECT_EQ(gpib_sim::releases(GetParam().driver), 0);
}

class WithoutIbnotify : public Natives {};
INSTANTIATE_TEST_SUITE_P(Builds, WithoutIbnotify, ::testing::Values(gpib_testing::drammock),
                         gpib_testing::case_name);

TEST_P(WithoutIbnotify, CloseStillClosesTheDescriptor) {
    const int ud = open_device();
    EXPECT_EQ(gpib->Close(ud), 1);
    EXPECT_EQ(gpib_sim::call_log(), (log_lines{logged("ibloc", n(ud)), logged("ibonl", n(ud), "0")}));
    EXPECT_EQ(gpib_sim::open_descriptors(), 0);
    EXPECT_EQ(gpib_sim::releases(GetParam().driver), 0);
}

}  // namespace
