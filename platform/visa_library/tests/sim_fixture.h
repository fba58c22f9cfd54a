// A fixture for tests that call the VISA functions of libvisa.so against a
// freshly reset simulation.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "visa.h"
#include "visa_sim.h"

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        visa_sim::reset();
        ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    }
    void TearDown() override {
        if (rm) viClose(rm);
        EXPECT_EQ(visa_sim::open_sessions(), 0);
        visa_sim::reset();
    }

    // Adds a resource and opens a session on it.
    ViSession open(const visa_sim::resource_setup& setup) {
        visa_sim::add_resource(setup);
        ViSession vi = 0;
        EXPECT_EQ(viOpen(rm, setup.name.c_str(), VI_NO_LOCK, 0, &vi), VI_SUCCESS) << setup.name;
        return vi;
    }
    ViSession open(const std::string& name) { return open(visa_sim::resource_setup{.name = name}); }

    // A 16-, 32- or 64-bit attribute read into a word that starts as all ones,
    // so what the library did not write shows.
    static unsigned long long attribute(ViObject vi, ViAttr id, ViStatus* status = nullptr) {
        unsigned long long word = ~0ull;
        const ViStatus s = viGetAttribute(vi, id, &word);
        if (status) *status = s;
        return word;
    }

    struct read_result {
        ViStatus status;
        std::string bytes;
    };
    static read_result read(ViSession vi, ViUInt32 count) {
        std::vector<ViByte> buf(count + 1, 0xEE);
        ViUInt32 got = 12345;
        const ViStatus s = viRead(vi, buf.data(), count, &got);
        return {s, std::string(reinterpret_cast<const char*>(buf.data()), got)};
    }
    static ViStatus write(ViSession vi, const std::string& bytes, ViUInt32* sent = nullptr) {
        ViUInt32 n = 0;
        const ViStatus s = viWrite(vi, reinterpret_cast<const ViByte*>(bytes.data()),
                                   static_cast<ViUInt32>(bytes.size()), &n);
        if (sent) *sent = n;
        return s;
    }

    ViSession rm = 0;
};
