// The control API of gpib_sim.h: scripting the bus and reading it back.
#include "bus_state.h"

#include <algorithm>

namespace gpib_sim {

using namespace internal;

void reset() {
    std::unique_lock<std::mutex> lock(bus().m);
    bus().hold_transfers = false;
    bus().inline_notification = false;
    for (descriptor_slot& d : bus().desc) {
        if (d.in_use) close_descriptor(d, lock);
    }
    bus().cv.notify_all();
    bus().cv.wait(lock, [] { return bus().workers == 0; });
    for (board_state& b : bus().boards) b = board_state{};
    bus().boards[0].present = true;
    bus().instruments.clear();
    bus().faults.clear();
    bus().log.clear();
    bus().logging = true;
    bus().calls = 0;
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
    if (board < 0 || board >= board_count) return board_state{};
    board_state state = bus().boards[board];
    if (const descriptor_slot* d = board_descriptor(board)) state.online = d->info;
    return state;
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

void set_call_logging(bool on) {
    std::lock_guard<std::mutex> lock(bus().m);
    bus().logging = on;
}

long call_count() {
    std::lock_guard<std::mutex> lock(bus().m);
    return bus().calls;
}

void hold_transfers() {
    std::lock_guard<std::mutex> lock(bus().m);
    bus().hold_transfers = true;
}

void release_transfers() {
    std::lock_guard<std::mutex> lock(bus().m);
    bus().hold_transfers = false;
    bus().cv.notify_all();
}

int transfers_in_progress() {
    std::lock_guard<std::mutex> lock(bus().m);
    return static_cast<int>(std::count_if(std::begin(bus().desc), std::end(bus().desc),
                                          [](const auto& d) { return d.in_use && d.io_active; }));
}

void set_inline_notification(bool on) {
    std::lock_guard<std::mutex> lock(bus().m);
    bus().inline_notification = on;
}

bool wait_until_idle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(bus().m);
    return bus().cv.wait_for(lock, limit, [] { return bus().workers == 0; });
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
