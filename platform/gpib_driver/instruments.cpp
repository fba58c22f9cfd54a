// Instruments on the bus and how they answer: reads and writes, listeners,
// local and remote, clears, triggers, polls and the bus lines.
#include "bus_state.h"

#include <algorithm>

namespace gpib_sim::internal {
namespace {

device_rec* listener_of(const descriptor_slot& d) {
    device_rec* ins = device_of(d);
    return ins && ins->setup.listens ? ins : nullptr;
}

bool ends_string(const descriptor_slot& d, unsigned char byte) {
    const int eos = d.info.eos;
    if (!(eos & REOS)) return false;
    const int mask = (eos & BIN) ? 0xFF : 0x7F;
    return (byte & mask) == (eos & mask);
}

}  // namespace

void queue_reply(device_rec& ins, const std::string& reply, bool eoi, clock::time_point ready_at) {
    for (size_t i = 0; i < reply.size(); ++i) {
        ins.output.push_back({static_cast<unsigned char>(reply[i]), eoi && i + 1 == reply.size(), ready_at});
    }
    bus().cv.notify_all();
}

device_rec* instrument_at(int board, int pad, int sad) {
    auto found = bus().instruments.find({board, pad});
    if (found == bus().instruments.end()) return nullptr;
    if (sad != ALL_SAD && found->second.setup.sad != sad) return nullptr;
    return &found->second;
}

device_rec* device_of(const descriptor_slot& d) {
    return d.info.is_board ? nullptr : instrument_at(d.info.board, d.info.pad, d.info.sad);
}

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

}  // namespace gpib_sim::internal

using namespace gpib_sim;
using namespace gpib_sim::internal;

extern "C" {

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

}  // extern "C"
