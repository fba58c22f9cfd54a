// Bus state, the step every driver call goes through, and the entries that
// open, configure and close descriptors.
#include "bus_state.h"

#include <atomic>
#include <cstring>

namespace gpib_sim::internal {
namespace {

constexpr std::chrono::nanoseconds timeout_of_index[18] = {
    0ns,   10us,  30us,  100us, 300us, 1ms,  3ms,  10ms, 30ms,
    100ms, 300ms, 1s,    3s,    10s,   30s,  100s, 300s, 1000s};

std::atomic<int> process_ibsta{0};
std::atomic<int> process_iberr{0};
std::atomic<long> process_ibcnt{0};

}  // namespace

thread_local status thread_status;

bus_state& bus() {
    static bus_state* state = new bus_state;
    return *state;
}

void publish(const status& s) {
    thread_status = s;
    process_ibsta.store(s.ibsta);
    process_iberr.store(s.iberr);
    process_ibcnt.store(s.ibcnt);
}

std::string format_arg(const char* s) { return s ? '"' + std::string(s) + '"' : "0"; }
std::string format_arg(const void* p) { return p ? "&" : "0"; }
std::string format_arg(const wchar_t* s) {
    if (!s) return "0";
    std::string narrow = "\"";
    for (; *s; ++s) narrow += static_cast<char>(*s);
    return narrow + '"';
}

void call::take_fault(const char* entry) {
    auto found = bus().faults.find(entry);
    if (found != bus().faults.end() && !found->second.empty()) {
        fault_ = found->second.front();
        found->second.pop_front();
        has_fault_ = true;
    }
}

bool call::injected_failure() {
    if (!has_fault_ || fault_.what != fault::fail) return false;
    status_ = {ERR, fault_.a, 0};
    return true;
}

int call::done(int bits, long count) {
    if (count_override() >= 0) count = count_override();
    if (has_fault_ && fault_.what == fault::bits) {
        bits = (bits & ~fault_.a) | fault_.b;
        if (fault_.n >= 0) status_.iberr = static_cast<int>(fault_.n);
    }
    status_.ibsta = bits;
    status_.ibcnt = count;
    return bits;
}

int call::fail(int error, long count, int extra_bits) {
    status_.iberr = error;
    return done(ERR | extra_bits, count);
}

descriptor_slot* call::open(int ud) {
    if (ud >= 1 && ud <= max_descriptors && bus().desc[ud - 1].in_use) return &bus().desc[ud - 1];
    fail(EDVR);
    return nullptr;
}

int open_descriptor(const descriptor_info& info) {
    for (int i = 0; i < max_descriptors; ++i) {
        descriptor_slot& d = bus().desc[i];
        if (d.in_use) continue;
        const unsigned generation = d.generation + 1;
        d = descriptor_slot{};
        d.in_use = true;
        d.generation = generation;
        d.info = d.initial = info;
        return i + 1;
    }
    return -1;
}

void close_descriptor(descriptor_slot& d, std::unique_lock<std::mutex>& lock) {
    if (d.io_active) {
        d.abort = true;
        bus().cv.notify_all();
        bus().cv.wait(lock, [&] { return !d.io_active || !d.in_use; });
    }
    d.in_use = false;
    ++d.generation;
}

descriptor_slot* board_descriptor(int board) {
    for (descriptor_slot& d : bus().desc) {
        if (d.in_use && d.info.is_board && d.info.board == board) return &d;
    }
    return nullptr;
}

clock::time_point deadline_of(const descriptor_slot& d) {
    const int tmo = d.info.timeout_index;
    return clock::now() + (tmo == 0 ? std::chrono::nanoseconds(bus().hang_limit) : timeout_of_index[tmo]);
}

bool valid_pad(int pad) { return pad >= 0 && pad <= 30; }
bool valid_sad(int sad) { return sad == 0 || (sad >= 0x60 && sad <= 0x7E); }

namespace {

// A board has one descriptor: finding it again brings it back online with
// its default options, and gives the same ud.
int find_board(call& c, const char* name) {
    if (c.injected_failure()) return -1;
    int board = -1;
    if (name && std::strncmp(name, "gpib", 4) == 0 && name[4] >= '0' && name[4] <= '7' && name[5] == '\0')
        board = name[4] - '0';
    if (board < 0) return c.fail(EDVR), -1;
    if (!bus().boards[board].present) return c.fail(ENEB), -1;
    if (descriptor_slot* d = board_descriptor(board)) {
        d->info = d->initial;
        c.done(CMPL);
        return static_cast<int>(d - bus().desc) + 1;
    }
    descriptor_info info;
    info.is_board = true;
    info.board = board;
    info.timeout_index = 13;  // T10s, the usual board default
    info.eot = 1;
    const int ud = open_descriptor(info);
    if (ud < 0) return c.fail(EDVR), -1;
    c.done(CMPL);
    return ud;
}

}  // namespace

}  // namespace gpib_sim::internal

using namespace gpib_sim;
using namespace gpib_sim::internal;

extern "C" {

void gpib_bus_note_load(const char* driver) {
    std::lock_guard<std::mutex> lock(bus().m);
    ++bus().load_counts[driver].first;
}

void gpib_bus_note_release(const char* driver) {
    std::lock_guard<std::mutex> lock(bus().m);
    ++bus().load_counts[driver].second;
}

int gpib_bus_Ibsta(void) { return process_ibsta.load(); }
int gpib_bus_Iberr(void) { return process_iberr.load(); }
int gpib_bus_Ibcnt(void) { return static_cast<int>(process_ibcnt.load()); }
int gpib_bus_ThreadIbsta(void) { return thread_status.ibsta; }
int gpib_bus_ThreadIberr(void) { return thread_status.iberr; }
int gpib_bus_ThreadIbcnt(void) { return static_cast<int>(thread_status.ibcnt); }

int gpib_bus_ibdev(int board, int pad, int sad, int tmo, int eot, int eos) {
    call c("ibdev", board, pad, sad, tmo, eot, eos);
    if (c.injected_failure()) return -1;
    if (board < 0 || board >= board_count || !bus().boards[board].present) return c.fail(ENEB), -1;
    if (!valid_pad(pad) || !valid_sad(sad) || tmo < 0 || tmo > 17) return c.fail(EARG), -1;
    descriptor_info info;
    info.board = board;
    info.pad = pad;
    info.sad = sad;
    info.timeout_index = tmo;
    info.eot = eot;
    info.eos = eos & 0xFFFF;
    const int ud = open_descriptor(info);
    if (ud < 0) return c.fail(EDVR), -1;
    c.done(CMPL);
    return ud;
}

int gpib_bus_ibfindA(const char* name) {
    call c("ibfindA", name);
    return find_board(c, name);
}

int gpib_bus_ibfindW(const wchar_t* name) {
    call c("ibfindW", name);
    std::string narrow;
    for (const wchar_t* p = name; p && *p; ++p) narrow += static_cast<char>(*p);
    return find_board(c, name ? narrow.c_str() : nullptr);
}

int gpib_bus_ibonl(int ud, int v) {
    call c("ibonl", ud, v);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (v == 0) {
        close_descriptor(*d, c.lock());
    } else {
        d->info = d->initial;
    }
    return c.done(CMPL);
}

int gpib_bus_ibconfig(int ud, int option, int value) {
    call c("ibconfig", ud, option, value);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    descriptor_info& i = d->info;
    board_state& b = c.board_of(*d);
    auto set_bit = [&](int bit) { i.eos = value ? (i.eos | bit) : (i.eos & ~bit); };
    switch (option) {
        case IbcPAD: if (!valid_pad(value)) return c.fail(EARG); i.pad = value; break;
        case IbcSAD: if (!valid_sad(value)) return c.fail(EARG); i.sad = value; break;
        case IbcTMO: if (value < 0 || value > 17) return c.fail(EARG); i.timeout_index = value; break;
        case IbcEOT: i.eot = value; break;
        case IbcREADDR: i.readdr = value != 0; break;
        case IbcAUTOPOLL: b.autopoll = value != 0; break;
        case IbcSC: b.system_controller = value != 0; break;
        case IbcSRE: b.remote_enable = value != 0; break;
        case IbcEOSrd: set_bit(REOS); break;
        case IbcEOSwrt: set_bit(XEOS); break;
        case IbcEOScmp: set_bit(BIN); break;
        case IbcEOSchar: i.eos = (i.eos & ~0xFF) | (value & 0xFF); break;
        case IbcEOS: if (value < 0 || value > 0xFFFF) return c.fail(EARG); i.eos = value; break;
        default: return c.fail(EARG);
    }
    return c.done(CMPL);
}

int gpib_bus_ibask(int ud, int option, int* value) {
    call c("ibask", ud, option, value);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (!value) return c.fail(EARG);
    const descriptor_info& i = d->info;
    const board_state& b = c.board_of(*d);
    switch (option) {
        case IbcPAD: *value = i.pad; break;
        case IbcSAD: *value = i.sad; break;
        case IbcTMO: *value = i.timeout_index; break;
        case IbcEOT: *value = i.eot; break;
        case IbcREADDR: *value = i.readdr; break;
        case IbcAUTOPOLL: *value = b.autopoll; break;
        case IbcSC: *value = b.system_controller; break;
        case IbcSRE: *value = b.remote_enable; break;
        case IbcEOSrd: *value = (i.eos & REOS) != 0; break;
        case IbcEOSwrt: *value = (i.eos & XEOS) != 0; break;
        case IbcEOScmp: *value = (i.eos & BIN) != 0; break;
        case IbcEOSchar: *value = i.eos & 0xFF; break;
        default: return c.fail(EARG);
    }
    return c.done(CMPL);
}

}  // extern "C"
