// Message transfers, synchronous and asynchronous, and the device operations
// (clear, status byte, trigger).
#include <algorithm>
#include <cstring>

#include "library.h"
#include "sim_entries.h"

using namespace visa_sim;
using namespace visa_sim::detail;

namespace visa_sim::detail {

namespace {

std::uint64_t number(const object& s, ViAttr id) {
    auto v = read_attribute(lib(), s, id);
    const std::uint64_t* n = v ? std::get_if<std::uint64_t>(&*v) : nullptr;
    return n ? *n : 0;
}

void queue_reply(library& l, detail::resource& r, const std::string& bytes) {
    if (bytes.empty()) return;
    r.output.push_back({bytes, 0, r.setup.reply_end, clock::now() + r.setup.reply_delay});
    l.changed.notify_all();
}

// A whole message has arrived: answer it as scripted.
void message_complete(library& l, detail::resource& r) {
    if (r.setup.record_writes) r.state.messages.push_back(r.message);
    if (r.setup.echo) {
        queue_reply(l, r, r.message);
    } else {
        const std::pair<std::string, std::string>* any = nullptr;
        const std::pair<std::string, std::string>* exact = nullptr;
        for (const auto& reply : r.replies) {
            if (reply.first.empty() && !any) any = &reply;
            if (!reply.first.empty() && reply.first == r.message && !exact) exact = &reply;
        }
        if (exact || any) queue_reply(l, r, (exact ? exact : any)->second);
    }
    r.message.clear();
}

}  // namespace

ViStatus read_bytes(library& l, std::unique_lock<std::mutex>& lock, object& s, ViPBuf buf,
                    ViUInt32 count, ViUInt32& got, const bool* abort) {
    got = 0;
    detail::resource& r = *s.res;
    const bool serial = r.name.intf_type == VI_INTF_ASRL;
    const std::uint32_t timeout = static_cast<std::uint32_t>(number(s, VI_ATTR_TMO_VALUE));
    const bool termchar_en = number(s, VI_ATTR_TERMCHAR_EN) != 0;
    const auto termchar = static_cast<unsigned char>(number(s, VI_ATTR_TERMCHAR));
    const bool see_end = !serial && number(s, VI_ATTR_SUPPRESS_END_EN) == 0;
    const std::uint64_t end_in = serial ? number(s, VI_ATTR_ASRL_END_IN) : VI_ASRL_END_NONE;
    const unsigned last_bit = serial ? static_cast<unsigned>(number(s, VI_ATTR_ASRL_DATA_BITS)) - 1 : 7;
    const bool stop_on_termchar = termchar_en || end_in == VI_ASRL_END_TERMCHAR;
    // No wait outlasts the hang limit, so that a broken test cannot hang.
    const auto deadline = clock::now() + (timeout == VI_TMO_INFINITE
                                              ? l.hang_limit
                                              : std::min<std::chrono::milliseconds>(
                                                    std::chrono::milliseconds(timeout), l.hang_limit));
    if (count == 0) return VI_SUCCESS_MAX_CNT;
    for (;;) {
        const auto now = clock::now();
        while (got < count && !r.output.empty() && r.output.front().ready <= now) {
            output_chunk& c = r.output.front();
            const char* from = c.bytes.data() + c.taken;
            std::size_t take = std::min<std::size_t>(c.bytes.size() - c.taken, count - got);
            enum { none, by_term, by_end } why = none;
            if (stop_on_termchar) {
                if (const void* hit = std::memchr(from, termchar, take)) {
                    take = static_cast<const char*>(hit) - from + 1;
                    why = by_term;
                }
            }
            if (end_in == VI_ASRL_END_LAST_BIT) {
                for (std::size_t i = 0; i < take; ++i) {
                    if ((static_cast<unsigned char>(from[i]) >> last_bit) & 1) {
                        take = i + 1;
                        why = by_end;
                        break;
                    }
                }
            }
            std::memcpy(buf + got, from, take);
            got += static_cast<ViUInt32>(take);
            c.taken += take;
            const bool end_here = see_end && c.end && c.taken == c.bytes.size();
            if (c.taken == c.bytes.size()) r.output.pop_front();
            if (end_here || why == by_end) return VI_SUCCESS;
            if (why == by_term) return VI_SUCCESS_TERM_CHAR;
        }
        if (got == count) return VI_SUCCESS_MAX_CNT;
        if (!s.open || (abort && *abort)) return VI_ERROR_ABORT;
        if (now >= deadline) return VI_ERROR_TMO;
        auto wake = deadline;
        if (!r.output.empty()) wake = std::min(wake, r.output.front().ready);
        l.changed.wait_until(lock, wake);
    }
}

ViStatus write_bytes(library& l, object& s, ViConstBuf buf, ViUInt32 count, ViUInt32& sent) {
    sent = 0;
    detail::resource& r = *s.res;
    const bool serial = r.name.intf_type == VI_INTF_ASRL;
    if (!r.setup.listens)
        return r.name.intf_type == VI_INTF_GPIB || r.name.intf_type == VI_INTF_GPIB_VXI
                   ? VI_ERROR_NLISTENERS
                   : VI_ERROR_TMO;
    std::size_t n = count;
    ViStatus status = VI_SUCCESS;
    if (r.broken_write) {
        n = std::min(n, r.broken_write->first);
        status = r.broken_write->second;
        r.broken_write.reset();
    }
    std::string bytes(reinterpret_cast<const char*>(buf), n);
    const bool whole = status >= 0;
    if (serial && whole) {
        const std::uint64_t end_out = number(s, VI_ATTR_ASRL_END_OUT);
        if (end_out == VI_ASRL_END_TERMCHAR) bytes += static_cast<char>(number(s, VI_ATTR_TERMCHAR));
        if (end_out == VI_ASRL_END_LAST_BIT && !bytes.empty()) {
            const unsigned bit = static_cast<unsigned>(number(s, VI_ATTR_ASRL_DATA_BITS)) - 1;
            bytes.back() = static_cast<char>(static_cast<unsigned char>(bytes.back()) | (1u << bit));
        }
    }
    if (r.setup.record_writes) r.state.received += bytes;
    const bool answers = r.setup.echo || !r.replies.empty() || r.setup.record_writes;
    if (answers) r.message += bytes;
    if (whole && (serial || number(s, VI_ATTR_SEND_END_EN))) {
        if (answers) message_complete(l, r);
    }
    sent = static_cast<ViUInt32>(n);
    return status;
}

attribute_map completion_attributes(ViStatus status, ViUInt32 count, ViJobId job, const void* buffer,
                                    bool read) {
    return {{VI_ATTR_STATUS, std::uint64_t{static_cast<std::uint32_t>(status)}},
            {VI_ATTR_JOB_ID, std::uint64_t{job}},
            {VI_ATTR_RET_COUNT_32, std::uint64_t{count}},
            {VI_ATTR_RET_COUNT_64, std::uint64_t{count}},
            {VI_ATTR_BUFFER, std::uint64_t{reinterpret_cast<std::uintptr_t>(buffer)}},
            {VI_ATTR_OPER_NAME, std::string(read ? "viReadAsync" : "viWriteAsync")}};
}

namespace {

attribute_map completion(const job& j, ViStatus status, ViUInt32 moved) {
    const void* buffer = j.read ? static_cast<const void*>(j.read_buf) : j.write_buf;
    return completion_attributes(status, moved, j.id, buffer, j.read);
}

}  // namespace

void abort_job(library& l, std::unique_lock<std::mutex>& lock, const std::shared_ptr<job>& j, bool report) {
    if (j->done) return;
    if (j->running) {
        // The job thread ends it and reports it while the session is open.
        j->abort = true;
        l.changed.notify_all();
        l.changed.wait(lock, [&] { return j->done; });
        return;
    }
    j->done = true;
    std::erase(l.jobs, j);
    if (report && j->session->open)
        queue_event(l, *j->session, VI_EVENT_IO_COMPLETION, completion(*j, VI_ERROR_ABORT, 0));
    l.changed.notify_all();
}

void abort_jobs(library& l, std::unique_lock<std::mutex>& lock, const object* session, bool report) {
    std::vector<std::shared_ptr<job>> mine;
    for (const auto& j : l.jobs)
        if (!session || j->session.get() == session) mine.push_back(j);
    for (const auto& j : mine) abort_job(l, lock, j, report);
}

void start_worker(library& l) {
    if (l.worker_started) return;
    l.worker_started = true;
    std::thread([&l] {
        std::unique_lock lock(l.m);
        for (;;) {
            l.changed.wait(lock, [&] { return !l.held && !l.jobs.empty(); });
            const std::shared_ptr<job> j = l.jobs.front();
            j->running = true;
            ViUInt32 moved = 0;
            ViStatus status;
            if (j->abort || !j->session->open) {
                status = VI_ERROR_ABORT;
            } else if (j->read) {
                status = read_bytes(l, lock, *j->session, j->read_buf, j->count, moved, &j->abort);
            } else {
                status = write_bytes(l, *j->session, j->write_buf, j->count, moved);
            }
            j->running = false;
            j->done = true;
            std::erase(l.jobs, j);
            if (j->session->open)
                queue_event(l, *j->session, VI_EVENT_IO_COMPLETION, completion(*j, status, moved));
            l.changed.notify_all();
        }
    }).detach();
}

}  // namespace visa_sim::detail

namespace {

// The instrument session a transfer or device operation names.
ViStatus instrument(library& l, ViSession vi, std::shared_ptr<object>& out) {
    out = find_object(l, vi);
    if (!out) return VI_ERROR_INV_OBJECT;
    if (out->kind != object_kind::instrument) return VI_ERROR_NSUP_OPER;
    if (out->res->lock_holder && out->res->lock_holder != vi) return VI_ERROR_RSRC_LOCKED;
    return VI_SUCCESS;
}

ViStatus start_job(const char* function, ViSession vi, ViPBuf rbuf, ViConstBuf wbuf, ViUInt32 cnt,
                   ViPJobId jobId) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, function, {log_number(vi), log_pointer(rbuf ? static_cast<const void*>(rbuf) : wbuf),
                         log_number(cnt), log_pointer(jobId)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = instrument(l, vi, s); st < 0) return c.result(st);
    if (!jobId) return c.result(VI_ERROR_USER_BUF);
    if (!rbuf && !wbuf && cnt) return c.result(VI_ERROR_USER_BUF);
    auto j = std::make_shared<job>();
    j->id = l.next_job++;
    j->session = s;
    j->read = std::string_view(function) == "viReadAsync";
    j->read_buf = rbuf;
    j->write_buf = wbuf;
    j->count = cnt;
    l.jobs.push_back(j);
    start_worker(l);
    l.changed.notify_all();
    *jobId = j->id;
    return c.result(VI_SUCCESS);
}

}  // namespace

extern "C" {

ViStatus visa_sim_viRead(ViSession vi, ViPBuf buf, ViUInt32 cnt, ViPUInt32 retCnt) {
    library& l = lib();
    std::unique_lock lock(l.m);
    call c(l, "viRead", {log_number(vi), log_pointer(buf), log_number(cnt), log_pointer(retCnt)});
    if (retCnt) *retCnt = 0;
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = instrument(l, vi, s); st < 0) return c.result(st);
    if (!buf && cnt) return c.result(VI_ERROR_USER_BUF);
    ViUInt32 got = 0;
    const ViStatus st = read_bytes(l, lock, *s, buf, cnt, got, nullptr);
    if (retCnt) *retCnt = c.count(got);
    return c.result(st);
}

ViStatus visa_sim_viWrite(ViSession vi, ViConstBuf buf, ViUInt32 cnt, ViPUInt32 retCnt) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viWrite", {log_number(vi), log_pointer(buf), log_number(cnt), log_pointer(retCnt)});
    if (retCnt) *retCnt = 0;
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = instrument(l, vi, s); st < 0) return c.result(st);
    if (!buf && cnt) return c.result(VI_ERROR_USER_BUF);
    ViUInt32 sent = 0;
    const ViStatus st = write_bytes(l, *s, buf, cnt, sent);
    if (retCnt) *retCnt = c.count(sent);
    return c.result(st);
}

ViStatus visa_sim_viReadAsync(ViSession vi, ViPBuf buf, ViUInt32 cnt, ViPJobId jobId) {
    return start_job("viReadAsync", vi, buf, nullptr, cnt, jobId);
}

ViStatus visa_sim_viWriteAsync(ViSession vi, ViConstBuf buf, ViUInt32 cnt, ViPJobId jobId) {
    return start_job("viWriteAsync", vi, nullptr, buf, cnt, jobId);
}

ViStatus visa_sim_viTerminate(ViObject vi, ViUInt16 degree, ViJobId jobId) {
    library& l = lib();
    std::unique_lock lock(l.m);
    call c(l, "viTerminate", {log_number(vi), log_number(degree), log_number(jobId)});
    if (c.failed()) return *c.failed();
    auto s = find_object(l, vi);
    if (!s) return c.result(VI_ERROR_INV_OBJECT);
    if (s->kind != object_kind::instrument) return c.result(VI_ERROR_NSUP_OPER);
    if (degree != VI_NULL) return c.result(VI_ERROR_INV_DEGREE);
    auto it = std::find_if(l.jobs.begin(), l.jobs.end(),
                           [&](const auto& j) { return j->session == s && j->id == jobId && !j->done; });
    if (it == l.jobs.end()) return c.result(VI_ERROR_INV_JOB_ID);
    const std::shared_ptr<job> j = *it;
    abort_job(l, lock, j, true);
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viClear(ViSession vi) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viClear", {log_number(vi)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = instrument(l, vi, s); st < 0) return c.result(st);
    s->res->output.clear();
    s->res->message.clear();
    ++s->res->state.clears;
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viReadSTB(ViSession vi, ViPUInt16 status) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viReadSTB", {log_number(vi), log_pointer(status)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = instrument(l, vi, s); st < 0) return c.result(st);
    if (!status) return c.result(VI_ERROR_USER_BUF);
    detail::resource& r = *s->res;
    if (r.name.rsrc_class != "INSTR") return c.result(VI_ERROR_NSUP_OPER);
    *status = r.status_byte;
    if (r.service_request) {
        r.status_byte &= static_cast<ViUInt16>(~0x40u);
        r.service_request = false;
    }
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viAssertTrigger(ViSession vi, ViUInt16 protocol) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viAssertTrigger", {log_number(vi), log_number(protocol)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = instrument(l, vi, s); st < 0) return c.result(st);
    detail::resource& r = *s->res;
    const ViUInt16 intf = r.name.intf_type;
    bool valid = protocol == VI_TRIG_PROT_DEFAULT;
    if (intf == VI_INTF_VXI || intf == VI_INTF_GPIB_VXI)
        valid = valid || protocol == VI_TRIG_PROT_ON || protocol == VI_TRIG_PROT_OFF ||
                protocol == VI_TRIG_PROT_SYNC;
    if (intf == VI_INTF_PXI)
        valid = valid || protocol == VI_TRIG_PROT_ON || protocol == VI_TRIG_PROT_OFF ||
                protocol == VI_TRIG_PROT_SYNC || protocol == VI_TRIG_PROT_RESERVE ||
                protocol == VI_TRIG_PROT_UNRESERVE;
    if (!valid) return c.result(VI_ERROR_INV_PROT);
    ++r.state.triggers;
    r.state.last_trigger_id = static_cast<ViInt16>(static_cast<std::uint16_t>(number(*s, VI_ATTR_TRIG_ID)));
    r.state.last_trigger_protocol = protocol;
    return c.result(VI_SUCCESS);
}

}  // extern "C"
