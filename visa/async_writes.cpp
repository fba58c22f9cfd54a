#include "async_writes.h"

#include "process_state.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace visa::async_writes {
namespace {

struct job_key {
    ViSession session;
    ViJobId job;
    auto operator<=>(const job_key&) const = default;
};

struct table {
    std::mutex lock;
    std::map<job_key, owned_bytes> copies;
};

// Never destroyed: a library thread may still read a copy while the process
// ends, and the copies stay reachable for the leak checker.
table& copies() {
    static table* const instance = new table;
    return *instance;
}

}  // namespace

owned_bytes allocate(std::size_t size) {
    return owned_bytes(static_cast<unsigned char*>(std::malloc(size != 0 ? size : 1)));
}

ViStatus start(ViSession vi, owned_bytes copy, std::size_t size, ViJobId* job) {
    ViJobId id = 0;
    const ViStatus status = record(viWriteAsync(vi, copy.get(), static_cast<ViUInt32>(size), &id));
    if (status < 0) return status;
    *job = id;
    owned_bytes replaced;  // freed outside the lock
    try {
        table& t = copies();
        const std::lock_guard<std::mutex> guard(t.lock);
        // A library gives a job id again only after that job has ended.
        owned_bytes& slot = t.copies[job_key{vi, id}];
        replaced = std::exchange(slot, std::move(copy));
    } catch (const std::bad_alloc&) {
        // The library is writing from the copy: without a place in the table
        // it can never be freed safely, so it is left for the process.
        static_cast<void>(copy.release());
    }
    return status;
}

ViStatus stop(ViSession vi, ViJobId job) {
    const ViStatus status = viTerminate(vi, VI_NULL, job);
    if (status >= 0 || status == VI_ERROR_INV_JOB_ID) {
        owned_bytes released;  // freed after the lock is let go
        table& t = copies();
        const std::lock_guard<std::mutex> guard(t.lock);
        if (const auto it = t.copies.find(job_key{vi, job}); it != t.copies.end()) {
            released = std::move(it->second);
            t.copies.erase(it);
        }
    }
    return status;
}

void session_closed(ViSession vi) {
    // Freed under the lock: collecting them first would need memory that
    // may not be there.
    table& t = copies();
    const std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.copies.lower_bound(job_key{vi, 0});
    while (it != t.copies.end() && it->first.session == vi) it = t.copies.erase(it);
}

std::size_t copies_held() {
    table& t = copies();
    const std::lock_guard<std::mutex> guard(t.lock);
    return t.copies.size();
}

}  // namespace visa::async_writes
