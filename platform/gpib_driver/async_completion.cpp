// Asynchronous transfers and their completion notification.
//
// ibrda and ibwrta start a transfer on a thread of the bus and return at
// once; when it ends, the descriptor's armed callback (ibnotify) is called
// on that thread with the bus lock released. CMPL is a level, as in the
// driver: it holds whenever no transfer is in progress, so arming CMPL on an
// idle descriptor calls back at once, and a callback that returns a mask
// with CMPL is called again. The notification is disarmed while its
// callback runs; the callback's return value is the next mask.
#include "bus_state.h"

#include <functional>
#include <thread>

namespace gpib_sim::internal {
namespace {

using transfer_fn = std::function<io_result(std::unique_lock<std::mutex>&, descriptor_slot&)>;

bool same(const descriptor_slot& d, unsigned generation) { return d.in_use && d.generation == generation; }

bool notification_due(const descriptor_slot& d) {
    return (d.info.notify_mask & CMPL) && d.callback != nullptr && !d.io_active;
}

// Calls the armed callback for as long as its condition holds.
void deliver(int ud, unsigned generation, std::unique_lock<std::mutex>& lock) {
    descriptor_slot& d = bus().desc[ud - 1];
    while (same(d, generation) && notification_due(d)) {
        // An idle descriptor whose last completion was delivered reports CMPL alone.
        const status s = d.io_unreported ? d.io_status : status{CMPL, 0, 0};
        d.io_unreported = false;
        const GpibNotifyCallback_t callback = d.callback;
        void* ref = d.ref;
        const unsigned serial = d.arm_serial;
        d.info.notify_mask = 0;
        lock.unlock();
        const int next_mask = callback(ud, s.ibsta, s.iberr, s.ibcnt, ref);
        lock.lock();
        // An ibnotify made while the callback ran decides instead.
        if (!same(d, generation) || d.arm_serial != serial) return;
        d.info.notify_mask = next_mask;
        if (next_mask == 0) d.callback = nullptr, d.ref = nullptr;
    }
}

void on_bus_thread(std::function<void(std::unique_lock<std::mutex>&)> work) {
    ++bus().workers;
    std::thread([work = std::move(work)] {
        std::unique_lock<std::mutex> lock(bus().m);
        work(lock);
        --bus().workers;
        bus().cv.notify_all();
    }).detach();
}

// The transfer has ended, whatever its outcome: CMPL is set, also beside ERR.
void finish(descriptor_slot& d, const io_result& r) {
    d.io_status = {r.bits | CMPL, r.error, r.count};
    d.io_active = false;
    d.io_unreported = true;
    bus().cv.notify_all();
}

// Starts transfer on descriptor ud: on a bus thread, which waits first while
// transfers are held; or, with inline notification, right here.
void start_transfer(call& c, int ud, transfer_fn transfer) {
    descriptor_slot& d = bus().desc[ud - 1];
    d.io_active = true;
    d.io_unreported = false;
    d.abort = false;
    const unsigned generation = d.generation;
    if (bus().inline_notification) {
        finish(d, transfer(c.lock(), d));
        deliver(ud, generation, c.lock());
        return;
    }
    on_bus_thread([ud, generation, transfer = std::move(transfer)](std::unique_lock<std::mutex>& lock) {
        descriptor_slot& d = bus().desc[ud - 1];
        bus().cv.wait(lock, [&] { return !bus().hold_transfers || d.abort || !same(d, generation); });
        if (!same(d, generation)) return;
        const io_result r = d.abort ? io_result{ERR, EABO, 0} : transfer(lock, d);
        if (!same(d, generation)) return;
        finish(d, r);
        deliver(ud, generation, lock);
    });
}

// The start call's own status: CMPL only if the transfer has already ended.
int started(call& c, const descriptor_slot& d) { return d.io_active ? c.done(0) : c.done(CMPL, d.io_status.ibcnt); }

}  // namespace
}  // namespace gpib_sim::internal

using namespace gpib_sim;
using namespace gpib_sim::internal;

extern "C" {

int gpib_bus_ibrda(int ud, void* buf, size_t cnt) {
    call c("ibrda", ud, buf, cnt);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (d->io_active) return c.fail(EOIP);
    auto* bytes = static_cast<unsigned char*>(buf);
    start_transfer(c, ud, [bytes, cnt](std::unique_lock<std::mutex>& lock, descriptor_slot& desc) {
        return read_bytes(lock, desc, bytes, cnt, &desc.abort);
    });
    return started(c, *d);
}

int gpib_bus_ibwrta(int ud, const void* buf, size_t cnt) {
    call c("ibwrta", ud, buf, cnt);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (d->io_active) return c.fail(EOIP);
    auto* bytes = static_cast<const unsigned char*>(buf);
    const long limit = c.count_override();
    start_transfer(c, ud, [bytes, cnt, limit](std::unique_lock<std::mutex>&, descriptor_slot& desc) {
        return write_bytes(desc, bytes, cnt, limit);
    });
    return started(c, *d);
}

int gpib_bus_ibnotify(int ud, int mask, GpibNotifyCallback_t callback, void* ref) {
    call c("ibnotify", ud, mask, callback, ref);
    descriptor_slot* d = c.carried_out_on(ud);
    if (!d) return ERR;
    if (mask != 0 && !callback) return c.fail(EARG);
    d->info.notify_mask = mask;
    d->callback = mask ? callback : nullptr;
    d->ref = mask ? ref : nullptr;
    ++d->arm_serial;
    if (notification_due(*d)) {
        const unsigned generation = d->generation;
        if (bus().inline_notification) {
            deliver(ud, generation, c.lock());
        } else {
            on_bus_thread([ud, generation](std::unique_lock<std::mutex>& lock) { deliver(ud, generation, lock); });
        }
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

}  // extern "C"
