// Message transfers: how reads end, writes and scripted replies, and the
// device operations.
#include <cctype>
#include <chrono>
#include <thread>

#include "sim_fixture.h"

namespace {

using namespace std::chrono_literals;
using visa_sim::resource_setup;

struct chunk {
    std::string bytes;
    bool end;
};

struct read_case {
    const char* what;
    const char* resource;
    std::vector<chunk> output;
    std::vector<std::pair<ViAttr, ViAttrState>> settings;
    ViUInt32 count;
    ViStatus status;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& os, const read_case& c) { return os << c.what; }

class ReadTermination : public SimTest, public ::testing::WithParamInterface<read_case> {};

TEST_P(ReadTermination, EndsAsScripted) {
    const read_case& c = GetParam();
    ViSession vi = open(c.resource);
    // Short timeouts: the cases that time out do so at once.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 20), VI_SUCCESS);
    for (const auto& [attr, value] : c.settings) ASSERT_EQ(viSetAttribute(vi, attr, value), VI_SUCCESS);
    for (const auto& out : c.output) visa_sim::queue_output(c.resource, out.bytes, out.end);
    const auto r = read(vi, c.count);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.bytes, c.bytes);
    viClose(vi);
}

constexpr const char* gpib = "GPIB0::5::INSTR";
constexpr const char* serial = "ASRL1::INSTR";

INSTANTIATE_TEST_SUITE_P(Table, ReadTermination, ::testing::Values(
    read_case{"END", gpib, {{"ABC", true}}, {}, 10, VI_SUCCESS, "ABC"},
    read_case{"END across chunks", gpib, {{"AB", false}, {"CD", true}}, {}, 10, VI_SUCCESS, "ABCD"},
    read_case{"count", gpib, {{"ABCDEF", true}}, {}, 3, VI_SUCCESS_MAX_CNT, "ABC"},
    read_case{"END on the last counted byte", gpib, {{"ABC", true}}, {}, 3, VI_SUCCESS, "ABC"},
    read_case{"termination character", gpib, {{"AB\nCD", true}}, {{VI_ATTR_TERMCHAR_EN, VI_TRUE}}, 10,
              VI_SUCCESS_TERM_CHAR, "AB\n"},
    read_case{"other termination character", gpib, {{"AB;CD", true}},
              {{VI_ATTR_TERMCHAR_EN, VI_TRUE}, {VI_ATTR_TERMCHAR, ';'}}, 10, VI_SUCCESS_TERM_CHAR, "AB;"},
    read_case{"termination character not enabled", gpib, {{"AB\nCD", true}}, {}, 10, VI_SUCCESS, "AB\nCD"},
    read_case{"END before the termination character", gpib, {{"AB\n", true}}, {{VI_ATTR_TERMCHAR_EN, VI_TRUE}},
              10, VI_SUCCESS, "AB\n"},
    read_case{"timeout after some bytes", gpib, {{"ABCDE", false}}, {}, 100, VI_ERROR_TMO, "ABCDE"},
    read_case{"timeout with nothing", gpib, {}, {}, 100, VI_ERROR_TMO, ""},
    read_case{"immediate timeout", gpib, {}, {{VI_ATTR_TMO_VALUE, VI_TMO_IMMEDIATE}}, 100, VI_ERROR_TMO, ""},
    read_case{"END suppressed", gpib, {{"ABC", true}}, {{VI_ATTR_SUPPRESS_END_EN, VI_TRUE}}, 10, VI_ERROR_TMO,
              "ABC"},
    read_case{"count 0", gpib, {{"ABC", true}}, {}, 0, VI_SUCCESS_MAX_CNT, ""},
    read_case{"zero bytes travel", gpib, {{std::string("A\0B", 3), true}}, {}, 10, VI_SUCCESS,
              std::string("A\0B", 3)},
    read_case{"serial: termination character ends by default", serial, {{"AB\nCD", false}}, {}, 10,
              VI_SUCCESS_TERM_CHAR, "AB\n"},
    read_case{"serial: no END with its bytes", serial, {{"ABC", true}}, {}, 10, VI_ERROR_TMO, "ABC"},
    read_case{"serial: END_IN none reads to the count", serial, {{"AB\nCD", false}},
              {{VI_ATTR_ASRL_END_IN, VI_ASRL_END_NONE}}, 5, VI_SUCCESS_MAX_CNT, "AB\nCD"},
    read_case{"serial: END_IN none with TERMCHAR_EN", serial, {{"AB\nCD", false}},
              {{VI_ATTR_ASRL_END_IN, VI_ASRL_END_NONE}, {VI_ATTR_TERMCHAR_EN, VI_TRUE}}, 10,
              VI_SUCCESS_TERM_CHAR, "AB\n"},
    read_case{"serial: END_IN none times out", serial, {{"AB\n", true}},
              {{VI_ATTR_ASRL_END_IN, VI_ASRL_END_NONE}}, 10, VI_ERROR_TMO, "AB\n"},
    read_case{"serial: last bit of 8", serial, {{"A\x80" "B", false}},
              {{VI_ATTR_ASRL_END_IN, VI_ASRL_END_LAST_BIT}}, 10, VI_SUCCESS, "A\x80"},
    read_case{"serial: last bit of 7", serial, {{"0\x40" "B", false}},
              {{VI_ATTR_ASRL_END_IN, VI_ASRL_END_LAST_BIT}, {VI_ATTR_ASRL_DATA_BITS, 7}}, 10, VI_SUCCESS,
              "0\x40"}),
    [](const ::testing::TestParamInfo<read_case>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

using Transfers = SimTest;

TEST_F(Transfers, ReadsWaitForOutputThatArrives) {
    ViSession vi = open(resource_setup{.name = gpib, .reply_delay = 30ms});
    visa_sim::add_reply(gpib, "*IDN?\n", "KELVANE,SIM,1,0\n");
    ASSERT_EQ(write(vi, "*IDN?\n"), VI_SUCCESS);
    const auto start = std::chrono::steady_clock::now();
    const auto r = read(vi, 100);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);
    EXPECT_EQ(r.status, VI_SUCCESS);
    EXPECT_EQ(r.bytes, "KELVANE,SIM,1,0\n");

    std::thread producer([] {
        std::this_thread::sleep_for(20ms);
        visa_sim::queue_output(gpib, "late");
    });
    EXPECT_EQ(read(vi, 100).bytes, "late");
    producer.join();
    viClose(vi);
}

TEST_F(Transfers, TimeoutTakesItsTime) {
    ViSession vi = open(gpib);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 60), VI_SUCCESS);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read(vi, 10).status, VI_ERROR_TMO);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 55ms);
    visa_sim::set_hang_limit(30ms);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, VI_TMO_INFINITE), VI_SUCCESS);
    EXPECT_EQ(read(vi, 10).status, VI_ERROR_TMO);
    viClose(vi);
}

TEST_F(Transfers, WritesAndReplies) {
    ViSession vi = open(gpib);
    visa_sim::add_reply(gpib, "MEAS?\n", "1.5\n");
    visa_sim::add_reply(gpib, "", "?\n");
    ViUInt32 sent = 0;
    const std::string bytes("A\0\xAC", 3);
    EXPECT_EQ(write(vi, bytes, &sent), VI_SUCCESS);
    EXPECT_EQ(sent, 3u);
    EXPECT_EQ(read(vi, 10).bytes, "?\n");  // any other message
    // Without END a write is part of the next message.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SEND_END_EN, VI_FALSE), VI_SUCCESS);
    EXPECT_EQ(write(vi, "MEAS"), VI_SUCCESS);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SEND_END_EN, VI_TRUE), VI_SUCCESS);
    EXPECT_EQ(write(vi, "?\n"), VI_SUCCESS);
    EXPECT_EQ(read(vi, 10).bytes, "1.5\n");
    const auto state = visa_sim::resource(gpib);
    EXPECT_EQ(state->received, bytes + "MEAS?\n");
    EXPECT_EQ(state->messages, (std::vector<std::string>{bytes, "MEAS?\n"}));
    EXPECT_EQ(write(vi, ""), VI_SUCCESS);
    EXPECT_EQ(viWrite(vi, nullptr, 5, &sent), VI_ERROR_USER_BUF);
    viClose(vi);
}

TEST_F(Transfers, EchoAndUnrecordedWrites) {
    ViSession vi = open(resource_setup{.name = gpib, .echo = true, .record_writes = false});
    const std::string big(1 << 20, 'x');
    ViUInt32 sent = 0;
    EXPECT_EQ(write(vi, big, &sent), VI_SUCCESS);
    EXPECT_EQ(sent, big.size());
    const auto r = read(vi, static_cast<ViUInt32>(big.size()));
    EXPECT_EQ(r.status, VI_SUCCESS);
    EXPECT_EQ(r.bytes.size(), big.size());
    EXPECT_EQ(visa_sim::resource(gpib)->received, "");
    viClose(vi);
}

TEST_F(Transfers, WriteThatFailsPartWay) {
    ViSession vi = open(gpib);
    visa_sim::break_next_write(gpib, 4, VI_ERROR_TMO);
    ViUInt32 sent = 0;
    EXPECT_EQ(write(vi, "0123456789", &sent), VI_ERROR_TMO);
    EXPECT_EQ(sent, 4u);
    EXPECT_EQ(write(vi, "ab", &sent), VI_SUCCESS);
    EXPECT_EQ(sent, 2u);
    EXPECT_EQ(visa_sim::resource(gpib)->received, "0123ab");
    viClose(vi);
}

TEST_F(Transfers, NobodyListening) {
    ViSession vi = open(resource_setup{.name = gpib, .listens = false});
    ViUInt32 sent = 7;
    EXPECT_EQ(write(vi, "x", &sent), VI_ERROR_NLISTENERS);
    EXPECT_EQ(sent, 0u);
    viClose(vi);
}

TEST_F(Transfers, SerialEndOut) {
    ViSession vi = open(serial);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_TERMCHAR), VI_SUCCESS);
    EXPECT_EQ(write(vi, "AB"), VI_SUCCESS);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_LAST_BIT), VI_SUCCESS);
    EXPECT_EQ(write(vi, "C"), VI_SUCCESS);
    EXPECT_EQ(visa_sim::resource(serial)->received, "AB\n\xC3");
    visa_sim::queue_output(serial, "xyz", false);
    EXPECT_EQ(attribute(vi, VI_ATTR_ASRL_AVAIL_NUM) & 0xFFFFFFFF, 3u);
    viClose(vi);
}

TEST_F(Transfers, ClearStatusByteAndTrigger) {
    ViSession vi = open(resource_setup{.name = gpib, .status_byte = 0x11});
    ViSession vxi = open("VXI0::3::INSTR");
    visa_sim::queue_output(gpib, "stale");
    EXPECT_EQ(viClear(vi), VI_SUCCESS);
    EXPECT_EQ(visa_sim::resource(gpib)->clears, 1);
    EXPECT_EQ(visa_sim::resource(gpib)->output_pending, 0u);

    ViUInt16 stb = 0;
    EXPECT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
    EXPECT_EQ(stb, 0x11);
    visa_sim::raise_service_request(gpib);
    EXPECT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
    EXPECT_EQ(stb, 0x51);
    EXPECT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
    EXPECT_EQ(stb, 0x11);  // the poll took the request
    EXPECT_EQ(viReadSTB(vi, nullptr), VI_ERROR_USER_BUF);
    EXPECT_EQ(viReadSTB(rm, &stb), VI_ERROR_NSUP_OPER);

    EXPECT_EQ(viAssertTrigger(vi, VI_TRIG_PROT_DEFAULT), VI_SUCCESS);
    EXPECT_EQ(viAssertTrigger(vi, VI_TRIG_PROT_ON), VI_ERROR_INV_PROT);
    EXPECT_EQ(visa_sim::resource(gpib)->triggers, 1);
    EXPECT_EQ(visa_sim::resource(gpib)->last_trigger_id, VI_TRIG_SW);
    ASSERT_EQ(viSetAttribute(vxi, VI_ATTR_TRIG_ID, VI_TRIG_TTL2), VI_SUCCESS);
    EXPECT_EQ(viAssertTrigger(vxi, VI_TRIG_PROT_SYNC), VI_SUCCESS);
    EXPECT_EQ(visa_sim::resource("VXI0::3::INSTR")->last_trigger_id, VI_TRIG_TTL2);
    EXPECT_EQ(visa_sim::resource("VXI0::3::INSTR")->last_trigger_protocol, VI_TRIG_PROT_SYNC);
    viClose(vi);
    viClose(vxi);
}

TEST_F(Transfers, OnlyInstrumentSessionsTransfer) {
    ViByte buf[4];
    ViUInt32 n = 0;
    EXPECT_EQ(viRead(rm, buf, 4, &n), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viWrite(rm, buf, 4, &n), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viRead(12345, buf, 4, &n), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(viClear(rm), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viAssertTrigger(12345, VI_TRIG_PROT_DEFAULT), VI_ERROR_INV_OBJECT);
}

}  // namespace
