// End-or-identify, end-of-string and timeout settings of an open descriptor.
// The settings live in the driver: each change reads the other parts of the
// end-of-string word back with ibask and writes the whole word again.
#include "routines.h"
#include "status_source.h"
#include "timeouts.h"

#include <cstdint>

namespace gpib {
namespace {

constexpr int IbcTMO = 3, IbcEOT = 4, IbcEOS = 37;
constexpr int IbaTMO = 3, IbaEOSrd = 12, IbaEOSwrt = 13, IbaEOScmp = 14, IbaEOSchar = 15;
constexpr std::uint32_t REOS = 0x0400, XEOS = 0x0800, BIN = 0x1000;

constexpr jint property_eot = 1, property_eos_mode = 2, property_eos_char = 3, property_eos_width = 4,
               property_timeout = 5;
constexpr jint timeout_too_long = -100;

// Zero when the driver leaves the value unwritten, so the word is built from defined data.
std::uint32_t ask(int ud, int option) {
    int value = 0;
    driver::ibask(ud, option, &value);
    return static_cast<std::uint32_t>(value);
}

std::uint32_t flag(std::uint32_t value, std::uint32_t bit) { return value != 0 ? bit : 0; }

// Words are summed in unsigned arithmetic, as the driver would receive a
// character value outside 0 to 255 unchanged; no value can overflow.
void write_eos(int ud, std::uint32_t word) { driver::ibconfig(ud, IbcEOS, static_cast<int>(word)); }

}  // namespace

jint gpib_set_property(jint ud, jint property, jint value) {
    switch (property) {
        case property_eot:
            driver::ibconfig(ud, IbcEOT, value);
            break;
        case property_eos_mode: {
            constexpr std::uint32_t mode_bits[] = {0, REOS, XEOS, REOS | XEOS};
            const std::uint32_t character = ask(ud, IbaEOSchar);
            const std::uint32_t bin = ask(ud, IbaEOScmp);
            const bool known_mode = value >= 0 && value <= 3;
            write_eos(ud, known_mode ? character + flag(bin, BIN) + mode_bits[value] : 0);
            break;
        }
        case property_eos_char: {
            const std::uint32_t rd = ask(ud, IbaEOSrd);
            const std::uint32_t wr = ask(ud, IbaEOSwrt);
            const std::uint32_t bin = ask(ud, IbaEOScmp);
            write_eos(ud, static_cast<std::uint32_t>(value) + flag(rd, REOS) + flag(wr, XEOS) + flag(bin, BIN));
            break;
        }
        case property_eos_width: {
            const std::uint32_t rd = ask(ud, IbaEOSrd);
            const std::uint32_t wr = ask(ud, IbaEOSwrt);
            const std::uint32_t character = ask(ud, IbaEOSchar);
            write_eos(ud, character + flag(rd, REOS) + flag(wr, XEOS) + (value == 7 ? 0 : BIN));
            break;
        }
        default:
            // No driver call: the answer comes from the previous call's status.
            break;
    }
    return outcome();
}

jint gpib_set_timeout(jint ud, jint property, jdouble value) {
    if (property == property_timeout) {
        if (value > max_timeout_seconds) return timeout_too_long;
        driver::ibconfig(ud, IbcTMO, timeout_index_for(value));
    }
    return outcome();
}

jdouble gpib_get_timeout(jint ud, jint property) {
    if (property != property_timeout) {
        // There is no timeout to give for another property; after a call that
        // went well the answer is the invalid-argument code.
        return failed(status_word()) ? error_result() : invalid_argument;
    }
    int index = 0;
    driver::ibask(ud, IbaTMO, &index);
    if (failed(status_word())) return error_result();
    if (index < 0 || index > max_timeout_index) return invalid_argument;
    return timeout_seconds_table[index];
}

}  // namespace gpib
