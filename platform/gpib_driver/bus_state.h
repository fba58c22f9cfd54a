// Inside the simulated bus: its state, the descriptors, and the one step that
// every driver call goes through. Shared by the bus's own files only; tests
// and drivers see gpib_sim.h and bus_entries.h.
//
// Locking: one mutex guards the whole bus. A driver call holds it from start
// to end (class call) and lets it go only while it waits (for output, for a
// timeout, for a transfer to stop) or while a notification callback runs.
#pragma once

#include "bus_entries.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace gpib_sim::internal {

using clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline constexpr int board_count = 8;
inline constexpr int max_descriptors = 256;  // descriptor ud is its slot + 1, so never 0
inline constexpr int ALL_SAD = -1;

// End-of-string word bits and configuration options of the NI-488.2 interface.
inline constexpr int REOS = 0x0400, XEOS = 0x0800, BIN = 0x1000;
inline constexpr int IbcPAD = 1, IbcSAD = 2, IbcTMO = 3, IbcEOT = 4, IbcREADDR = 6, IbcAUTOPOLL = 7,
                     IbcSC = 10, IbcSRE = 11, IbcEOSrd = 12, IbcEOSwrt = 13, IbcEOScmp = 14,
                     IbcEOSchar = 15, IbcEOS = 37;

struct status {
    int ibsta = 0;
    int iberr = 0;
    long ibcnt = 0;
};

// The calling thread's status, as ThreadIbsta, ThreadIberr and ThreadIbcnt give it.
extern thread_local status thread_status;

// Sets the calling thread's status and the process-wide one.
void publish(const status& s);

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
    descriptor_info initial;  // what ibonl(ud, 1) and a new ibfind go back to
    GpibNotifyCallback_t callback = nullptr;
    void* ref = nullptr;
    unsigned arm_serial = 0;     // counts ibnotify calls, so a callback's return does not undo a later one
    bool io_active = false;      // an asynchronous transfer is in progress
    bool io_unreported = false;  // its completion has not been delivered yet
    bool abort = false;
    status io_status;  // how the last asynchronous transfer ended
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
    bool logging = true;
    long calls = 0;
    std::chrono::milliseconds hang_limit{5000};
    bool hold_transfers = false;
    bool inline_notification = false;
    int workers = 0;  // bus threads still running a transfer or a notification
    std::map<std::string, std::pair<int, int>> load_counts;

    bus_state() { boards[0].present = true; }
};

// Never destroyed: driver threads and exit-time handlers may call in after
// static destruction has begun.
bus_state& bus();

std::string format_arg(const char* s);
std::string format_arg(const void* p);
std::string format_arg(const wchar_t* s);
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
        ++bus().calls;
        if (bus().logging) {
            std::string line = entry;
            line += '(';
            bool first = true;
            ((line += (first ? "" : ","), line += format_arg(args), first = false), ...);
            line += ')';
            bus().log.push_back(std::move(line));
        }
        take_fault(entry);
        status_.iberr = thread_status.iberr;  // unchanged by calls that succeed
    }
    ~call() { publish(status_); }
    call(const call&) = delete;
    call& operator=(const call&) = delete;

    // True when the call is to fail without being carried out; the status is set.
    bool injected_failure();
    // The byte count the call is to report instead of its own, or -1.
    long count_override() const { return has_fault_ && fault_.what == fault::count ? fault_.n : -1; }

    int done(int bits, long count = 0);
    int fail(int error, long count = 0, int extra_bits = 0);
    // The open descriptor ud of a call that is carried out, or null when the
    // call has failed already: an injected failure, or EDVR.
    descriptor_slot* carried_out_on(int ud) { return injected_failure() ? nullptr : open(ud); }
    // The open descriptor ud, or null after failing the call with EDVR.
    descriptor_slot* open(int ud);
    board_state& board_of(const descriptor_slot& d) { return bus().boards[d.info.board]; }
    std::unique_lock<std::mutex>& lock() { return lock_; }

private:
    void take_fault(const char* entry);

    std::unique_lock<std::mutex> lock_;
    bool has_fault_ = false;
    fault fault_{};
    status status_;
};

// ---- descriptors (bus_state.cpp) ----

// A free slot set up with info; its ud, or -1 when all are taken.
int open_descriptor(const descriptor_info& info);
// Aborts the descriptor's transfer, waits for it to stop, and frees the slot.
void close_descriptor(descriptor_slot& d, std::unique_lock<std::mutex>& lock);
// The open board descriptor of board, or null.
descriptor_slot* board_descriptor(int board);
// When a wait that starts now ends under the descriptor's timeout (index 0:
// the hang limit, so that a broken test cannot hang for ever).
clock::time_point deadline_of(const descriptor_slot& d);
bool valid_pad(int pad);
bool valid_sad(int sad);

// ---- instruments and their replies (instruments.cpp) ----

struct io_result {
    int bits;
    int error;
    long count;
};

// Queues reply as the instrument's output, ready from ready_at; EOI with its
// last byte when eoi is set.
void queue_reply(device_rec& ins, const std::string& reply, bool eoi, clock::time_point ready_at);
device_rec* instrument_at(int board, int pad, int sad);
// The instrument a device descriptor addresses, listening or not; null for a board.
device_rec* device_of(const descriptor_slot& d);
// Reads into buf until the count, EOI or the end-of-string character; waits
// for output with the lock released. A set `abort` ends the wait with EABO.
io_result read_bytes(std::unique_lock<std::mutex>& lock, descriptor_slot& d, unsigned char* buf, size_t cnt,
                     const bool* abort);
// Delivers one message to the addressed listener, which may queue its reply;
// only `limit` bytes of it when that is not negative.
io_result write_bytes(descriptor_slot& d, const unsigned char* buf, size_t cnt, long limit);

}  // namespace gpib_sim::internal
