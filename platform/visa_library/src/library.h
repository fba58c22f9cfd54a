// The simulated library's state, shared by the files that implement the VISA
// functions and the control API. One lock guards all of it; `changed` is
// signalled on every change that a waiting thread may look for (output
// arriving, a job or event finishing, a session closing).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "attributes.h"
#include "resource_name.h"
#include "visa_sim.h"

namespace visa_sim::detail {

using clock = std::chrono::steady_clock;

struct output_chunk {
    std::string bytes;
    std::size_t taken = 0;
    bool end = true;
    clock::time_point ready;
};

struct register_space {
    std::unique_ptr<std::uint8_t[]> bytes;  // never moves while the resource lives
    std::size_t size = 0;
};

struct resource {
    resource_name name;
    std::vector<std::string> aliases;
    resource_setup setup;
    attribute_map global;
    attribute_map local_defaults;
    std::deque<output_chunk> output;
    std::string message;  // bytes of the message being written
    std::vector<std::pair<std::string, std::string>> replies;
    std::optional<std::pair<std::size_t, ViStatus>> broken_write;
    resource_state state;
    ViUInt16 status_byte = 0;
    bool service_request = false;
    std::map<ViUInt16, register_space> spaces;
    ViSession lock_holder = 0;
};

struct handler_entry {
    ViHndlr handler;
    ViAddr user;
};

struct object {
    ViObject number = 0;
    object_kind kind = object_kind::resource_manager;
    ViSession parent = 0;
    bool open = true;
    std::shared_ptr<resource> res;  // instrument sessions
    attribute_map local;            // instrument: local attributes; event: its attributes
    std::vector<std::string> matches;  // find list
    std::size_t next_match = 0;
    std::map<ViEventType, std::vector<handler_entry>> handlers;
    std::set<ViEventType> enabled;
    std::optional<window_info> window;
    int transfers = 0;  // synchronous reads in progress
};

struct job {
    ViJobId id = 0;
    std::shared_ptr<object> session;
    bool read = true;
    ViPBuf read_buf = nullptr;
    ViConstBuf write_buf = nullptr;
    ViUInt32 count = 0;
    bool running = false;
    bool abort = false;
    bool done = false;
};

struct raised_event {
    ViSession session;
    ViEventType type;
    attribute_map attrs;
};

struct fault {
    enum class kind { fail, status, count };
    std::string function;
    kind what;
    ViStatus status;  // fail, status
    ViUInt32 count;   // count
    int skip;
};

struct library {
    std::mutex m;
    std::condition_variable changed;

    std::vector<std::shared_ptr<resource>> resources;  // in the order added
    std::map<ViObject, std::shared_ptr<object>> objects;
    ViObject next_object = 1;
    ViObject next_event_context = 0x40000001;

    std::vector<fault> faults;
    std::map<ViAttr, std::size_t> widened;  // widen_next: bytes of the next read
    std::map<ViStatus, std::string> status_texts;
    std::size_t desc_probe = 0;

    bool log_enabled = true;
    std::vector<std::string> log;

    ViUInt16 manf_id = 0x0FFD;
    ViVersion impl_version = 0x00100000;
    std::string manf_name = "Kelvane VISA simulation";

    std::chrono::milliseconds hang_limit{5000};

    // asynchronous transfers
    std::deque<std::shared_ptr<job>> jobs;  // queued and running, in order
    ViJobId next_job = 1;
    bool held = false;
    bool worker_started = false;

    // events
    std::deque<raised_event> events;
    ViSession delivering = 0;  // session whose handlers are running, 0 if none
    unsigned long delivery_number = 0;  // counts deliveries begun
    std::thread::id dispatcher;
    bool dispatcher_started = false;
    long delivered = 0;

    // a reset() drops what the threads are about to do
    unsigned generation = 0;
};

// Never destroyed: the library's threads and exit-time callers may call in
// after static destruction has begun.
library& lib();

// Looks up an open object; null if the number names none.
std::shared_ptr<object> find_object(library& l, ViObject number);
// Makes and registers a new object under the next free number.
std::shared_ptr<object> new_object(library& l, object_kind kind);
std::shared_ptr<resource> find_resource(library& l, std::string_view name);

// Opens, closes: shared by the VISA functions and reset().
void close_object(library& l, std::unique_lock<std::mutex>& lock, const std::shared_ptr<object>& obj);

// Attribute access of a session (value as the library holds it, dynamic ones
// computed); null if the object has no such attribute.
std::optional<attribute_value> read_attribute(library& l, const object& obj, ViAttr id);

// Transfers used by the synchronous functions and by the job thread. They
// wait with the lock released. `abort` is watched while waiting.
ViStatus read_bytes(library& l, std::unique_lock<std::mutex>& lock, object& s, ViPBuf buf,
                    ViUInt32 count, ViUInt32& got, const bool* abort);
ViStatus write_bytes(library& l, object& s, ViConstBuf buf, ViUInt32 count, ViUInt32& sent);

// The attributes of an I/O completion event.
attribute_map completion_attributes(ViStatus status, ViUInt32 count, ViJobId job, const void* buffer,
                                    bool read);
// Events: queues one event for one session if it has the type enabled.
void queue_event(library& l, const object& session, ViEventType type, attribute_map attrs);
void raise_on_resource(library& l, const resource& res, ViEventType type, const attribute_map& attrs);
// Waits until no handler of the session runs (not from the event thread).
void wait_handlers_idle(library& l, std::unique_lock<std::mutex>& lock, ViSession session);
// Aborts the session's jobs and waits until the job thread has let go of them;
// `report` queues their completion events.
void abort_jobs(library& l, std::unique_lock<std::mutex>& lock, const object* session, bool report);
void abort_job(library& l, std::unique_lock<std::mutex>& lock, const std::shared_ptr<job>& j, bool report);
void start_worker(library& l);
void start_dispatcher(library& l);

// Numbers and texts of the call log.
std::string log_number(std::uint64_t v);
std::string log_hex(std::uint32_t v);
std::string log_text(const char* s);
std::string log_pointer(const void* p);
std::string log_address(const void* p);

// One VISA call: logs it, applies a fault armed for it. Made under the lock.
class call {
public:
    call(library& l, const char* function, std::initializer_list<std::string> args);
    // A fault that stops the call: the status to return.
    std::optional<ViStatus> failed() const { return failed_; }
    // The status the call returns once carried out.
    ViStatus result(ViStatus own) const { return override_ ? *override_ : own; }
    // The returned count the call reports once carried out.
    ViUInt32 count(ViUInt32 own) const { return count_ ? *count_ : own; }

private:
    std::optional<ViStatus> failed_;
    std::optional<ViStatus> override_;
    std::optional<ViUInt32> count_;
};

}  // namespace visa_sim::detail
