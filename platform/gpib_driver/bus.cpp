// The simulated GPIB bus behind every driver front; see gpib_sim.h.
#include "bus_entries.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace gpib_sim {
namespace {

using clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int board_count = 8;
constexpr int max_descriptors = 256;  // descriptor ud is its slot + 1, so never 0

// Status bits and options of the NI-488.2 interface that the bus acts on.
constexpr int REOS = 0x0400, XEOS = 0x0800, BIN = 0x1000;
constexpr int IbcPAD = 1, IbcSAD = 2, IbcTMO = 3, IbcEOT = 4, IbcREADDR = 6, IbcAUTOPOLL = 7,
              IbcSC = 10, IbcSRE = 11, IbcEOSrd = 12, IbcEOSwrt = 13, IbcEOScmp = 14,
              IbcEOSchar = 15, IbcEOS = 37;
constexpr int ALL_SAD = -1;

constexpr std::chrono::nanoseconds timeout_of_index[18] = {
    0ns,   10us,  30us,  100us, 300us, 1ms,  3ms,  10ms, 30ms,
    100ms, 300ms, 1s,    3s,    10s,   30s,  100s, 300s, 1000s};

struct status {
    int ibsta = 0;
    int iberr = 0;
    long ibcnt = 0;
};

thread_local status thread_status;

struct out_byte {
    unsigned char value;
    bool eoi;
    clock::time_point ready_at;
};

struct reply_rule {
    std::string query;
    std::string reply;
};

struct device_rec {
    instrument_setup setup;
    instrument_state state;
    std::vector<reply_rule> replies;
    std::deque<out_byte> output;
};

struct descriptor_slot {
    bool in_use = false;
    unsigned generation = 0;  // tells an asynchronous transfer its descriptor was closed
    descriptor_info info;
    descriptor_info initial;  // what ibonl(ud, 1) goes back to
    GpibNotifyCallback_t callback = nullptr;
    void* ref = nullptr;
    bool io_active = false;
    bool io_unreported = false;  // a completed asynchronous transfer not yet notified
    bool abort = false;
    status io_status;
};

struct fault {
    enum kind { fail, bits, count } what;
    int a = 0;
    int b = 0;
    long n = 0;
};

struct bus_state {
    std::mutex m;
    std::condition_variable cv;
    board_state boards[board_count];
    std::map<std::pair<int, int>, device_rec> instruments;
    descriptor_slot desc[max_descriptors];
    std::map<std::string, std::deque<fault>> faults;
    std::vector<std::string> log;
    std::chrono::milliseconds hang_limit{5000};
    int workers = 0;  // asynchronous transfers and notifications still running
    std::map<std::string, std::pair<int, int>> load_counts;

    bus_state() { boards[0].present = true; }
};

// Never destroyed: driver threads and exit-time handlers may call in after
// static destruction has begun.
bus_state& bus() {
    static bus_state* state = new bus_state;
    return *state;
}

std::atomic<int> process_ibsta{0};
std::atomic<int> process_iberr{0};
std::atomic<long> process_ibcnt{0};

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
template <typename R, typename... A>
std::string format_arg(R (*f)(A...)) {
    return f ? "&" : "0";
}
template <typename T>
    requires std::is_integral_v<T>
std::string format_arg(T v) {
    return std::to_string(static_cast<long long>(v));
}

// One driver call: holds the bus lock, logs the call, applies the injected
// fault of its entry and publishes its status at the end.
class call {
public:
    template <typename... A>
    explicit call(const char* entry, A... args) : lock_(bus().m) {
        std::string line = entry;
        line += '(';
        bool first = true;
        ((line += (first ? "" : ","), line += format_arg(args), first = false), ...);
        line += ')';
        bus().log.push_back(std::move(line));
        auto found = bus().faults.find(entry);
        if (found != bus().faults.end() && !found->second.empty()) {
            fault_ = found->second.front();
            found->second.pop_front();
            has_fault_ = true;
        }
        status_.iberr = thread_status.iberr;  // unchanged by calls that succeed
    }
    ~call() { publish(status_); }
    call(const call&) = delete;
    call& operator=(const call&) = delete;

    // True when the call is to fail without being carried out; the status is set.
    bool injected_failure() {
        if (!has_fault_ || fault_.what != fault::fail) return false;
        status_ = {ERR, fault_.a, 0};
        return true;
    }
    // The byte count the call is to report instead of its own, or -1.
    long count_override() const { return has_fault_ && fault_.what == fault::count ? fault_.n : -1; }

    int done(int bits, long count = 0) {
        if (count_override() >= 0) count = count_override();
        if (has_fault_ && fault_.what == fault::bits) {
            bits = (bits & ~fault_.a) | fault_.b;
            if (fault_.n >= 0) status_.iberr = static_cast<int>(fault_.n);
        }
        status_.ibsta = bits;
        status_.ibcnt = count;
        return bits;
    }
    int fail(int error, long count = 0, int extra_bits = 0) {
        status_.iberr = error;
        return done(ERR | extra_bits, count);
    }
    // The open descriptor ud of a call that is carried out, or null when the
    // call has failed already: an injected failure, or EDVR.
    descriptor_slot* carried_out_on(int ud) { return injected_failure() ? nullptr : open(ud); }
    // The open descriptor ud, or null after failing the call with EDVR.
    descriptor_slot* open(int ud) {
        if (ud >= 1 && ud <= max_descriptors && bus().desc[ud - 1].in_use) return &bus().desc[ud - 1];
        fail(EDVR);
        return nullptr;
    }
    board_state& board_of(const descriptor_slot& d) { return bus().boards[d.info.board]; }
    std::unique_lock<std::mutex>& lock() { return lock_; }

private:
    std::unique_lock<std::mutex> lock_;
    bool has_fault_ = false;
    fault fault_{};
    status status_;
};

device_rec* instrument_at(int board, int pad, int sad) {
    auto found = bus().instruments.find({board, pad});
    if (found == bus().instruments.end()) return nullptr;
    if (sad != ALL_SAD && found->second.setup.sad != sad) return nullptr;
    return &found->second;
}

device_rec* device_of(const descriptor_slot& d) {
    return d.info.is_board ? nullptr : instrument_at(d.info.board, d.info.pad, d.info.sad);
}

device_rec* listener_of(const descriptor_slot& d) {
    device_rec* ins = device_of(d);
    return ins && ins->setup.listens ? ins : nullptr;
}

clock::time_point deadline_of(const descriptor_slot& d) {
    const int tmo = d.info.timeout_index;
    return clock::now() + (tmo == 0 ? std::chrono::nanoseconds(bus().hang_limit) : timeout_of_index[tmo]);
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

struct io_result {
    int bits;
    int error;
    long count;
};

bool ends_string(const descriptor_slot& d, unsigned char byte) {
    const int eos = d.info.eos;
    if (!(eos & REOS)) return false;
    const int mask = (eos & BIN) ? 0xFF : 0x7F;
    return (byte & mask) == (eos & mask);
}

// Waits with the bus lock released; `abort` ends the wait early.
io_result read_bytes(std::unique_lock<std::mutex>& lock, descriptor_slot& d, unsigned char* buf, size_t cnt,
                     const bool* abort) {
    if (d.info.is_board) return {ERR, ECAP, 0};
    const auto deadline = deadline_of(d);
    size_t n = 0;
    while (n < cnt) {
        device_rec* ins = device_of(d);
        const auto now = clock::now();
        if (ins && !ins->output.empty() && ins->output.front().ready_at <= now) {
            const out_byte b = ins->output.front();
            ins->output.pop_front();
            buf[n++] = b.value;
            if (b.eoi || ends_string(d, b.value)) return {END | CMPL, 0, static_cast<long>(n)};
            continue;
        }
        if (abort && *abort) return {ERR, EABO, static_cast<long>(n)};
        if (now >= deadline) return {ERR | TIMO, EABO, static_cast<long>(n)};
        auto wake = deadline;
        if (ins && !ins->output.empty()) wake = std::min(wake, ins->output.front().ready_at);
        bus().cv.wait_until(lock, wake);
    }
    return {CMPL, 0, static_cast<long>(n)};
}

void queue_reply(device_rec& ins, const std::string& reply, bool eoi, clock::time_point ready_at) {
    for (size_t i = 0; i < reply.size(); ++i) {
        ins.output.push_back({static_cast<unsigned char>(reply[i]), eoi && i + 1 == reply.size(), ready_at});
    }
    bus().cv.notify_all();
}

io_result write_bytes(descriptor_slot& d, const unsigned char* buf, size_t cnt, long limit) {
    if (d.info.is_board) return {ERR, ECAP, 0};
    device_rec* ins = listener_of(d);
    if (!ins) return {ERR, ENOL, 0};
    const size_t n = limit >= 0 ? std::min(cnt, static_cast<size_t>(limit)) : cnt;
    const std::string message(reinterpret_cast<const char*>(buf), n);
    ins->state.received += message;
    if (bus().boards[d.info.board].remote_enable) ins->state.remote = true;
    for (const reply_rule& rule : ins->replies) {
        if (rule.query.empty() || rule.query == message) {
            queue_reply(*ins, rule.reply, ins->setup.reply_eoi,
                        clock::now() + std::chrono::milliseconds(ins->setup.reply_delay_ms));
            break;
        }
    }
    return {CMPL, 0, static_cast<long>(n)};
}

bool valid_pad(int pad) { return pad >= 0 && pad <= 30; }
bool valid_sad(int sad) { return sad == 0 || (sad >= 0x60 && sad <= 0x7E); }

// Delivers a completion to the armed callback on a thread of the bus.
void notify_completion(int ud, unsigned generation, std::unique_lock<std::mutex>& lock) {
    descriptor_slot& d = bus().desc[ud - 1];
    if (!d.in_use || d.generation != generation || !d.io_unreported || !(d.info.notify_mask & CMPL) ||
        !d.callback)
        return;
    d.io_unreported = false;
    const GpibNotifyCallback_t callback = d.callback;
    void* ref = d.ref;
    const status s = d.io_status;
    const int armed = d.info.notify_mask;
    lock.unlock();
    const int next_mask = callback(ud, s.ibsta, s.iberr, s.ibcnt, ref);
    lock.lock();
    if (d.in_use && d.generation == generation && d.info.notify_mask == armed) {
        d.info.notify_mask = next_mask;
        if (next_mask == 0) d.callback = nullptr, d.ref = nullptr;
    }
}

void start_worker(int ud, std::function<io_result(std::unique_lock<std::mutex>&, descriptor_slot&)> transfer) {
    descriptor_slot& d = bus().desc[ud - 1];
    d.io_active = true;
    d.io_unreported = false;
    d.abort = false;
    const unsigned generation = d.generation;
    ++bus().workers;
    std::thread([ud, generation, transfer = std::move(transfer)] {
        std::unique_lock<std::mutex> lock(bus().m);
        descriptor_slot& d = bus().desc[ud - 1];
        if (d.in_use && d.generation == generation) {
            const io_result r = transfer(lock, d);
            if (d.in_use && d.generation == generation) {
                d.io_status = {r.bits, r.error, r.count};
                d.io_active = false;
                d.io_unreported = true;
                notify_completion(ud, generation, lock);
            }
        }
        --bus().workers;
        bus().cv.notify_all();
    }).detach();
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

}  // namespace

// ---- control API ----

void reset() {
    std::unique_lock<std::mutex> lock(bus().m);
    for (descriptor_slot& d : bus().desc) {
        if (d.in_use) close_descriptor(d, lock);
    }
    bus().cv.wait(lock, [] { return bus().workers == 0; });
    for (board_state& b : bus().boards) b = board_state{};
    bus().boards[0].present = true;
    bus().instruments.clear();
    bus().faults.clear();
    bus().log.clear();
    bus().hang_limit = std::chrono::milliseconds(5000);
    thread_status = status{};
    publish(status{});
}

void set_board_present(int board, bool present) {
    std::lock_guard<std::mutex> lock(bus().m);
    if (board >= 0 && board < board_count) bus().boards[board].present = present;
}

void set_board_lines(int board, int word) {
    std::lock_guard<std::mutex> lock(bus().m);
    if (board >= 0 && board < board_count) bus().boards[board].lines = word;
}

void add_instrument(const instrument_setup& setup) {
    std::lock_guard<std::mutex> lock(bus().m);
    device_rec& ins = bus().instruments[{setup.board, setup.pad}];
    ins = device_rec{};
    ins.setup = setup;
}

void add_reply(int board, int pad, const std::string& query, const std::string& reply) {
    std::lock_guard<std::mutex> lock(bus().m);
    auto found = bus().instruments.find({board, pad});
    if (found != bus().instruments.end()) found->second.replies.push_back({query, reply});
}

void queue_output(int board, int pad, const std::string& bytes, bool eoi) {
    std::lock_guard<std::mutex> lock(bus().m);
    auto found = bus().instruments.find({board, pad});
    if (found != bus().instruments.end()) queue_reply(found->second, bytes, eoi, clock::now());
}

std::optional<instrument_state> instrument(int board, int pad) {
    std::lock_guard<std::mutex> lock(bus().m);
    auto found = bus().instruments.find({board, pad});
    if (found == bus().instruments.end()) return std::nullopt;
    return found->second.state;
}

board_state board(int board) {
    std::lock_guard<std::mutex> lock(bus().m);
    return board >= 0 && board < board_count ? bus().boards[board] : board_state{};
}

std::optional<descriptor_info> descriptor(int ud) {
    std::lock_guard<std::mutex> lock(bus().m);
    if (ud < 1 || ud > max_descriptors || !bus().desc[ud - 1].in_use) return std::nullopt;
    return bus().desc[ud - 1].info;
}

int open_descriptors() {
    std::lock_guard<std::mutex> lock(bus().m);
    return static_cast<int>(std::count_if(std::begin(bus().desc), std::end(bus().desc),
                                          [](const auto& d) { return d.in_use; }));
}

void fail_next(const std::string& entry, int iberr) {
    std::lock_guard<std::mutex> lock(bus().m);
    bus().faults[entry].push_back({fault::fail, iberr, 0, 0});
}

void status_next(const std::string& entry, int clear_bits, int set_bits, int iberr) {
    std::lock_guard<std::mutex> lock(bus().m);
    bus().faults[entry].push_back({fault::bits, clear_bits, set_bits, iberr});
}

void count_next(const std::string& entry, long count) {
    std::lock_guard<std::mutex> lock(bus().m);
    bus().faults[entry].push_back({fault::count, 0, 0, count});
}

std::vector<std::string> call_log() {
    std::lock_guard<std::mutex> lock(bus().m);
    return bus().log;
}

void clear_call_log() {
    std::lock_guard<std::mutex> lock(bus().m);
    bus().log.clear();
}

int loads(const std::string& driver) {
    std::lock_guard<std::mutex> lock(bus().m);
    return bus().load_counts[driver].first;
}

int releases(const std::string& driver) {
    std::lock_guard<std::mutex> lock(bus().m);
    return bus().load_counts[driver].second;
}

void set_hang_limit(std::chrono::milliseconds limit) {
    std::lock_guard<std::mutex> lock(bus().m);
    bus().hang_limit = limit;
}

}  // namespace gpib_sim

// ---- driver entries ----

using namespace gpib_sim;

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

int find_board(call& c, const char* name) {
    if (c.injected_failure()) return -1;
    int board = -1;
    if (name && std::strncmp(name, "gpib", 4) == 0 && name[4] >= '0' && name[4] <= '7' && name[5] == '\0')
        board = name[4] - '0';
    if (board < 0) return c.fail(EDVR), -1;
    if (!bus().boards[board].present) return c.fail(ENEB), -1;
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

int gpib_bus_ibsic(int ud) {
    call c("ibsic", ud);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    board_state& b = c.board_of(*d);
    if (!b.system_controller) return c.fail(ESAC);
    ++b.interface_clears;
    return c.done(CMPL);
}

void gpib_bus_SendIFC(int board) {
    call c("SendIFC", board);
    if (c.injected_failure()) return;
    if (board < 0 || board >= board_count || !bus().boards[board].present) return (void)c.fail(ENEB);
    if (!bus().boards[board].system_controller) return (void)c.fail(ESAC);
    ++bus().boards[board].interface_clears;
    c.done(CMPL);
}

int gpib_bus_ibln(int ud, int pad, int sad, short* listen) {
    call c("ibln", ud, pad, sad, listen);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (!valid_pad(pad) || (sad != ALL_SAD && !valid_sad(sad)) || !listen) return c.fail(EARG);
    const device_rec* ins = instrument_at(d->info.board, pad, sad);
    *listen = ins && ins->setup.listens ? 1 : 0;
    return c.done(CMPL);
}

int gpib_bus_ibloc(int ud) {
    call c("ibloc", ud);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (!d->info.is_board) {
        device_rec* ins = listener_of(*d);
        if (!ins) return c.fail(ENOL);
        ins->state.remote = false;
    }
    return c.done(CMPL);
}

int gpib_bus_ibclr(int ud) {
    call c("ibclr", ud);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (d->info.is_board) return c.fail(ECAP);
    device_rec* ins = listener_of(*d);
    if (!ins) return c.fail(ENOL);
    ins->output.clear();
    ++ins->state.clears;
    return c.done(CMPL);
}

int gpib_bus_ibtrg(int ud) {
    call c("ibtrg", ud);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (d->info.is_board) return c.fail(ECAP);
    device_rec* ins = listener_of(*d);
    if (!ins) return c.fail(ENOL);
    ++ins->state.triggers;
    return c.done(CMPL);
}

int gpib_bus_ibrsp(int ud, char* spr) {
    call c("ibrsp", ud, spr);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (d->info.is_board || !spr) return c.fail(EARG);
    if (const device_rec* ins = device_of(*d)) {
        *spr = static_cast<char>(ins->setup.status_byte);
        return c.done(CMPL);
    }
    // Nobody answers the poll: it runs into the descriptor's timeout.
    bus().cv.wait_until(c.lock(), deadline_of(*d), [] { return false; });
    return c.fail(EABO, 0, TIMO);
}

int gpib_bus_ibrpp(int ud, char* ppr) {
    call c("ibrpp", ud, ppr);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (!ppr) return c.fail(EARG);
    unsigned char lines = 0;
    for (const auto& [address, ins] : bus().instruments) {
        if (address.first == d->info.board) lines |= ins.setup.ppoll_byte;
    }
    *ppr = static_cast<char>(lines);
    return c.done(CMPL);
}

int gpib_bus_ibppc(int ud, int v) {
    call c("ibppc", ud, v);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (v != 0 && (v < 0x60 || v > 0x7F)) return c.fail(EARG);
    if (d->info.is_board) return c.done(CMPL);
    device_rec* ins = listener_of(*d);
    if (!ins) return c.fail(ENOL);
    ins->state.ppoll_config = v;
    return c.done(CMPL);
}

int gpib_bus_iblines(int ud, short* lines) {
    call c("iblines", ud, lines);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (!lines) return c.fail(EARG);
    *lines = static_cast<short>(c.board_of(*d).lines);
    return c.done(CMPL);
}

int gpib_bus_ibrd(int ud, void* buf, size_t cnt) {
    call c("ibrd", ud, buf, cnt);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (d->io_active) return c.fail(EOIP);
    const io_result r = read_bytes(c.lock(), *d, static_cast<unsigned char*>(buf), cnt, nullptr);
    return r.bits & ERR ? c.fail(r.error, r.count, r.bits & ~ERR) : c.done(r.bits, r.count);
}

int gpib_bus_ibwrt(int ud, const void* buf, size_t cnt) {
    call c("ibwrt", ud, buf, cnt);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (d->io_active) return c.fail(EOIP);
    const io_result r = write_bytes(*d, static_cast<const unsigned char*>(buf), cnt, c.count_override());
    return r.bits & ERR ? c.fail(r.error, r.count) : c.done(r.bits, r.count);
}

int gpib_bus_ibrda(int ud, void* buf, size_t cnt) {
    call c("ibrda", ud, buf, cnt);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (d->io_active) return c.fail(EOIP);
    auto* bytes = static_cast<unsigned char*>(buf);
    start_worker(ud, [bytes, cnt](std::unique_lock<std::mutex>& lock, struct descriptor_slot& desc) {
        return read_bytes(lock, desc, bytes, cnt, &desc.abort);
    });
    return c.done(0);
}

int gpib_bus_ibwrta(int ud, const void* buf, size_t cnt) {
    call c("ibwrta", ud, buf, cnt);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (d->io_active) return c.fail(EOIP);
    auto* bytes = static_cast<const unsigned char*>(buf);
    const long limit = c.count_override();
    start_worker(ud, [bytes, cnt, limit](std::unique_lock<std::mutex>&, struct descriptor_slot& desc) {
        return write_bytes(desc, bytes, cnt, limit);
    });
    return c.done(0);
}

int gpib_bus_ibnotify(int ud, int mask, GpibNotifyCallback_t callback, void* ref) {
    call c("ibnotify", ud, mask, callback, ref);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (mask != 0 && !callback) return c.fail(EARG);
    d->info.notify_mask = mask;
    d->callback = mask ? callback : nullptr;
    d->ref = mask ? ref : nullptr;
    if ((mask & CMPL) && d->io_unreported) {
        // The transfer finished before the notification was armed: report it now.
        const unsigned generation = d->generation;
        ++bus().workers;
        std::thread([ud, generation] {
            std::unique_lock<std::mutex> lock(bus().m);
            notify_completion(ud, generation, lock);
            --bus().workers;
            bus().cv.notify_all();
        }).detach();
    }
    return c.done(d->io_active ? 0 : CMPL);
}

int gpib_bus_ibstop(int ud) {
    call c("ibstop", ud);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (!d->io_active) return c.done(CMPL);
    d->abort = true;
    bus().cv.notify_all();
    bus().cv.wait(c.lock(), [&] { return !d->io_active || !d->in_use; });
    return c.fail(EABO);
}

int gpib_bus_ibwait(int ud, int mask) {
    call c("ibwait", ud, mask);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (mask & CMPL) bus().cv.wait(c.lock(), [&] { return !d->io_active || !d->in_use; });
    return c.done(d->io_active ? 0 : CMPL);
}

// Entries that no client here uses: the simulated board has no capability for them.
#define GPIB_SIM_NO_CAPABILITY(result, name, params, args, failed) \
    result gpib_bus_##name params {                                 \
        call c(#name);                                              \
        if (!c.injected_failure()) c.fail(ECAP);                    \
        return failed;                                              \
    }
GPIB_SIM_NO_CAPABILITY(int, ibpct, (int), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibcac, (int, int), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibgts, (int, int), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibcmd, (int, const void*, size_t), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibcmda, (int, const void*, size_t), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibrdfA, (int, const char*), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibrdfW, (int, const wchar_t*), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibwrtfA, (int, const char*), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibwrtfW, (int, const wchar_t*), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, iblck, (int, int, unsigned int, void*), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibexpert, (int, int, void*, void*), (), ERR)
GPIB_SIM_NO_CAPABILITY(void, SendLLO, (int), (), void())
GPIB_SIM_NO_CAPABILITY(void, DevClear, (int, Addr4882_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, PassControl, (int, Addr4882_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, ReceiveSetup, (int, Addr4882_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, Trigger, (int, Addr4882_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, DevClearList, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, EnableLocal, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, EnableRemote, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, PPoll, (int, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, PPollUnconfig, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, ResetSys, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, SendSetup, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, SetRWLS, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, TestSRQ, (int, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, TriggerList, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, WaitSRQ, (int, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, AllSpoll, (int, const Addr4882_t*, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, FindRQS, (int, const Addr4882_t*, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, SendCmds, (int, const void*, size_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, TestSys, (int, const Addr4882_t*, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, FindLstn, (int, const Addr4882_t*, Addr4882_t*, size_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, PPollConfig, (int, Addr4882_t, int, int), (), void())
GPIB_SIM_NO_CAPABILITY(void, RcvRespMsg, (int, void*, size_t, int), (), void())
GPIB_SIM_NO_CAPABILITY(void, SendDataBytes, (int, const void*, size_t, int), (), void())
GPIB_SIM_NO_CAPABILITY(void, ReadStatusByte, (int, Addr4882_t, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, Receive, (int, Addr4882_t, void*, size_t, int), (), void())
GPIB_SIM_NO_CAPABILITY(void, Send, (int, Addr4882_t, const void*, size_t, int), (), void())
GPIB_SIM_NO_CAPABILITY(void, SendList, (int, const Addr4882_t*, const void*, size_t, int), (), void())
#undef GPIB_SIM_NO_CAPABILITY

}  // extern "C"
