// The state, the call log and fault injection, and the control API.
#include "library.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <stdexcept>

#include "sim_entries.h"
#include "text_util.h"

namespace visa_sim::detail {

library& lib() {
    static library* state = new library;
    return *state;
}

std::shared_ptr<object> find_object(library& l, ViObject number) {
    auto it = l.objects.find(number);
    if (it == l.objects.end() || !it->second->open) return nullptr;
    return it->second;
}

std::shared_ptr<object> new_object(library& l, object_kind kind) {
    auto obj = std::make_shared<object>();
    obj->kind = kind;
    ViObject& counter = kind == object_kind::event ? l.next_event_context : l.next_object;
    while (counter == VI_NULL || l.objects.count(counter)) ++counter;
    obj->number = counter++;
    l.objects[obj->number] = obj;
    return obj;
}

std::shared_ptr<resource> find_resource(library& l, std::string_view name) {
    const auto parsed = parse_resource_name(name);
    for (const auto& r : l.resources) {
        if (parsed && iequals(r->name.canonical, parsed->canonical)) return r;
        for (const auto& a : r->aliases)
            if (iequals(a, name)) return r;
    }
    return nullptr;
}

std::string log_number(std::uint64_t v) { return std::to_string(v); }

std::string log_hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, v);
    return text;
}

std::string log_text(const char* s) {
    if (!s) return "0";
    std::string out = "\"";
    for (; *s; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7E) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string log_pointer(const void* p) { return p ? "&" : "0"; }

std::string log_address(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%#llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return text;
}

call::call(library& l, const char* function, std::initializer_list<std::string> args) {
    if (l.log_enabled) {
        std::string entry = function;
        entry += '(';
        bool first = true;
        for (const auto& a : args) {
            if (!first) entry += ',';
            entry += a;
            first = false;
        }
        entry += ')';
        l.log.push_back(std::move(entry));
    }
    for (auto& f : l.faults) {
        if (f.function != function) continue;
        if (f.skip > 0) {
            // Every armed fault of this function counts the call.
            --f.skip;
            continue;
        }
        switch (f.what) {
        case fault::kind::fail:
            if (failed_ || override_) continue;
            failed_ = f.status;
            break;
        case fault::kind::status:
            if (failed_ || override_) continue;
            override_ = f.status;
            break;
        case fault::kind::count:
            if (count_) continue;
            count_ = f.count;
            break;
        }
        f.function.clear();  // spent
    }
    std::erase_if(l.faults, [](const fault& f) { return f.function.empty(); });
}

}  // namespace visa_sim::detail

// ---- fronts -----------------------------------------------------------------

namespace {

constexpr int max_fronts = 8;
std::mutex front_lock;
std::array<std::string, max_fronts> front_names;
std::array<bool, max_fronts> front_loaded{};
std::array<std::atomic<long>, max_fronts> front_counts{};

}  // namespace

extern "C" {

int visa_sim_note_load(const char* front) {
    std::lock_guard guard(front_lock);
    for (int i = 0; i < max_fronts; ++i) {
        if (front_names[i] == front || front_names[i].empty()) {
            front_names[i] = front;
            front_loaded[i] = true;
            return i;
        }
    }
    return -1;
}

void visa_sim_note_release(int front) {
    std::lock_guard guard(front_lock);
    if (front >= 0 && front < max_fronts) front_loaded[front] = false;
}

void visa_sim_note_call(int front) {
    if (front >= 0 && front < max_fronts) front_counts[front].fetch_add(1, std::memory_order_relaxed);
}

}  // extern "C"

// ---- control API -------------------------------------------------------------

namespace visa_sim {

using namespace detail;

namespace {

detail::resource& must_find(library& l, const std::string& name) {
    auto r = find_resource(l, name);
    if (!r) throw std::invalid_argument("no simulated VISA resource " + name);
    return *r;
}

// The attribute as the control API may set it: known to the library and
// right in kind (number or text).
const attr_spec& settable_spec(ViAttr id, const attribute_value& value) {
    const attr_spec* spec = find_attribute(id);
    if (!spec) throw std::invalid_argument("unknown VISA attribute " + log_hex(id));
    if ((spec->type == attr_type::string) != std::holds_alternative<std::string>(value))
        throw std::invalid_argument(std::string("wrong kind of value for ") + spec->name);
    return *spec;
}

attribute_value cut(const attr_spec& spec, const attribute_value& value) {
    if (const auto* n = std::get_if<std::uint64_t>(&value)) return attr_truncate(spec.type, *n);
    return value;
}

}  // namespace

void reset() {
    library& l = lib();
    std::unique_lock lock(l.m);
    ++l.generation;
    abort_jobs(l, lock, nullptr, false);
    l.events.clear();
    if (std::this_thread::get_id() != l.dispatcher)
        l.changed.wait(lock, [&] { return l.delivering == 0; });
    // Instrument sessions first, so a resource manager's close finds them gone.
    std::vector<std::shared_ptr<object>> open;
    for (auto& [n, obj] : l.objects)
        if (obj->open) open.push_back(obj);
    for (auto& obj : open) obj->open = false;
    l.objects.clear();
    l.resources.clear();
    l.next_object = 1;
    l.next_event_context = 0x40000001;
    l.faults.clear();
    l.widened.clear();
    l.status_texts.clear();
    l.desc_probe = 0;
    l.log_enabled = true;
    l.log.clear();
    l.manf_id = 0x0FFD;
    l.impl_version = 0x00100000;
    l.manf_name = "Kelvane VISA simulation";
    l.hang_limit = std::chrono::milliseconds(5000);
    l.next_job = 1;
    l.held = false;
    l.delivered = 0;
    l.changed.notify_all();
}

void add_resource(const resource_setup& setup) {
    auto parsed = parse_resource_name(setup.name);
    if (!parsed) throw std::invalid_argument("not a VISA resource name: " + setup.name);
    library& l = lib();
    std::lock_guard lock(l.m);
    if (find_resource(l, parsed->canonical))
        throw std::invalid_argument("VISA resource already present: " + setup.name);
    for (const auto& a : setup.aliases) {
        if (!alias_syntax(a) || parse_resource_name(a) || find_resource(l, a))
            throw std::invalid_argument("not a free VISA alias: " + a);
    }
    auto r = std::make_shared<detail::resource>();
    r->name = *parsed;
    r->aliases = setup.aliases;
    r->setup = setup;
    r->setup.name = parsed->canonical;
    r->status_byte = setup.status_byte;
    default_attributes(r->name, r->global, r->local_defaults);
    for (const auto& [id, value] : setup.attributes) {
        const attr_spec& spec = settable_spec(id, value);
        (spec.flags & attr_local ? r->local_defaults : r->global)[id] = cut(spec, value);
    }
    l.resources.push_back(std::move(r));
}

void remove_resource(const std::string& name) {
    library& l = lib();
    std::lock_guard lock(l.m);
    auto r = find_resource(l, name);
    if (!r) throw std::invalid_argument("no simulated VISA resource " + name);
    std::erase(l.resources, r);
}

void add_reply(const std::string& res, const std::string& query, const std::string& reply) {
    library& l = lib();
    std::lock_guard lock(l.m);
    must_find(l, res).replies.emplace_back(query, reply);
}

void queue_output(const std::string& res, const std::string& bytes, bool end) {
    library& l = lib();
    std::lock_guard lock(l.m);
    detail::resource& r = must_find(l, res);
    if (!bytes.empty()) r.output.push_back({bytes, 0, end, clock::now()});
    l.changed.notify_all();
}

void break_next_write(const std::string& res, std::size_t bytes, ViStatus status) {
    library& l = lib();
    std::lock_guard lock(l.m);
    must_find(l, res).broken_write = std::make_pair(bytes, status);
}

void set_status_byte(const std::string& res, ViUInt16 status_byte) {
    library& l = lib();
    std::lock_guard lock(l.m);
    detail::resource& r = must_find(l, res);
    r.status_byte = status_byte;
    r.service_request = false;
}

void set_resource_attribute(const std::string& res, ViAttr attribute, const attribute_value& value) {
    library& l = lib();
    std::lock_guard lock(l.m);
    detail::resource& r = must_find(l, res);
    const attr_spec& spec = settable_spec(attribute, value);
    attribute_map& where = spec.flags & attr_local ? r.local_defaults : r.global;
    if (!where.count(attribute))
        throw std::invalid_argument(std::string(spec.name) + " is no attribute of " + r.name.canonical);
    where[attribute] = cut(spec, value);
}

std::optional<attribute_value> resource_attribute(const std::string& res, ViAttr attribute) {
    library& l = lib();
    std::lock_guard lock(l.m);
    auto r = find_resource(l, res);
    if (!r) return std::nullopt;
    if (auto it = r->global.find(attribute); it != r->global.end()) return it->second;
    if (auto it = r->local_defaults.find(attribute); it != r->local_defaults.end()) return it->second;
    return std::nullopt;
}

std::optional<resource_state> resource(const std::string& name) {
    library& l = lib();
    std::lock_guard lock(l.m);
    auto r = find_resource(l, name);
    if (!r) return std::nullopt;
    resource_state s = r->state;
    s.output_pending = 0;
    for (const auto& c : r->output) s.output_pending += c.bytes.size() - c.taken;
    return s;
}

void set_implementation(ViUInt16 manufacturer_id, ViVersion implementation_version,
                        const std::string& manufacturer_name) {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.manf_id = manufacturer_id;
    l.impl_version = implementation_version;
    l.manf_name = manufacturer_name;
}

int open_sessions() {
    return open_sessions(object_kind::resource_manager) + open_sessions(object_kind::instrument) +
           open_sessions(object_kind::find_list);
}

int open_sessions(object_kind kind) {
    library& l = lib();
    std::lock_guard lock(l.m);
    return static_cast<int>(std::count_if(l.objects.begin(), l.objects.end(), [&](const auto& e) {
        return e.second->open && e.second->kind == kind;
    }));
}

std::optional<session_info> session(ViObject number) {
    library& l = lib();
    std::lock_guard lock(l.m);
    auto obj = find_object(l, number);
    if (!obj) return std::nullopt;
    return session_info{obj->kind, obj->res ? obj->res->name.canonical : std::string(), obj->parent};
}

std::optional<attribute_value> session_attribute(ViObject number, ViAttr attribute) {
    library& l = lib();
    std::lock_guard lock(l.m);
    auto obj = find_object(l, number);
    if (!obj) return std::nullopt;
    return read_attribute(l, *obj, attribute);
}

void set_session_attribute(ViObject number, ViAttr attribute, const attribute_value& value) {
    library& l = lib();
    std::lock_guard lock(l.m);
    auto obj = find_object(l, number);
    if (!obj) throw std::invalid_argument("no open VISA object " + std::to_string(number));
    const attr_spec& spec = settable_spec(attribute, value);
    if (!read_attribute(l, *obj, attribute))
        throw std::invalid_argument(std::string(spec.name) + " is no attribute of object " + std::to_string(number));
    if (obj->kind == object_kind::instrument && !(spec.flags & attr_local))
        obj->res->global[attribute] = cut(spec, value);
    else
        obj->local[attribute] = cut(spec, value);
}

void set_next_object_number(ViObject number) {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.next_object = number;
}

void fail_next(const std::string& function, ViStatus status, int skip) {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.faults.push_back({function, fault::kind::fail, status, 0, skip});
}

void status_next(const std::string& function, ViStatus status, int skip) {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.faults.push_back({function, fault::kind::status, status, 0, skip});
}

void count_next(const std::string& function, ViUInt32 count, int skip) {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.faults.push_back({function, fault::kind::count, VI_SUCCESS, count, skip});
}

void widen_next(ViAttr attribute, std::size_t bytes) {
    if (bytes != 1 && bytes != 2 && bytes != 4 && bytes != 8)
        throw std::invalid_argument("an attribute value has 1, 2, 4 or 8 bytes");
    library& l = lib();
    std::lock_guard lock(l.m);
    l.widened[attribute] = bytes;
}

void set_status_text(ViStatus status, const std::string& text) {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.status_texts[status] = text;
}

void set_desc_probe(std::size_t bytes) {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.desc_probe = bytes;
}

std::vector<std::string> call_log() {
    library& l = lib();
    std::lock_guard lock(l.m);
    return l.log;
}

void clear_call_log() {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.log.clear();
}

void set_call_log_enabled(bool enabled) {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.log_enabled = enabled;
}

long front_calls(const std::string& front) {
    std::lock_guard guard(front_lock);
    for (int i = 0; i < max_fronts; ++i)
        if (front_names[i] == front) return front_counts[i].load();
    return 0;
}

std::vector<std::string> loaded_fronts() {
    std::lock_guard guard(front_lock);
    std::vector<std::string> out;
    for (int i = 0; i < max_fronts; ++i)
        if (front_loaded[i]) out.push_back(front_names[i]);
    return out;
}

void add_register_space(const std::string& res, ViUInt16 space, std::size_t size) {
    library& l = lib();
    std::lock_guard lock(l.m);
    detail::resource& r = must_find(l, res);
    if (r.spaces.count(space)) throw std::invalid_argument("address space already present");
    register_space s;
    s.bytes = std::make_unique<std::uint8_t[]>(size ? size : 1);
    s.size = size;
    r.spaces[space] = std::move(s);
}

std::vector<std::uint8_t> register_bytes(const std::string& res, ViUInt16 space) {
    library& l = lib();
    std::lock_guard lock(l.m);
    detail::resource& r = must_find(l, res);
    auto it = r.spaces.find(space);
    if (it == r.spaces.end()) throw std::invalid_argument("no such address space");
    return {it->second.bytes.get(), it->second.bytes.get() + it->second.size};
}

void write_register_bytes(const std::string& res, ViUInt16 space, std::size_t offset,
                          const std::vector<std::uint8_t>& bytes) {
    library& l = lib();
    std::lock_guard lock(l.m);
    detail::resource& r = must_find(l, res);
    auto it = r.spaces.find(space);
    if (it == r.spaces.end()) throw std::invalid_argument("no such address space");
    if (offset > it->second.size || bytes.size() > it->second.size - offset)
        throw std::invalid_argument("bytes beyond the address space");
    std::copy(bytes.begin(), bytes.end(), it->second.bytes.get() + offset);
}

std::optional<window_info> mapped_window(ViSession number) {
    library& l = lib();
    std::lock_guard lock(l.m);
    auto obj = find_object(l, number);
    if (!obj) return std::nullopt;
    return obj->window;
}

void raise_trigger(const std::string& res, ViInt16 trigger_id) {
    library& l = lib();
    std::lock_guard lock(l.m);
    raise_on_resource(l, must_find(l, res), VI_EVENT_TRIG,
                      {{VI_ATTR_RECV_TRIG_ID, std::uint64_t{static_cast<std::uint16_t>(trigger_id)}}});
}

void raise_vxi_signal(const std::string& res, ViUInt16 status_id) {
    library& l = lib();
    std::lock_guard lock(l.m);
    raise_on_resource(l, must_find(l, res), VI_EVENT_VXI_SIGP,
                      {{VI_ATTR_SIGP_STATUS_ID, std::uint64_t{status_id}}});
}

void raise_service_request(const std::string& res) {
    library& l = lib();
    std::lock_guard lock(l.m);
    detail::resource& r = must_find(l, res);
    r.status_byte |= 0x40;
    r.service_request = true;
    raise_on_resource(l, r, VI_EVENT_SERVICE_REQ, {});
}

void raise_io_completion(ViSession number, ViStatus status, ViUInt32 count, ViJobId job, const void* buffer) {
    library& l = lib();
    std::lock_guard lock(l.m);
    auto s = find_object(l, number);
    if (!s || s->kind != object_kind::instrument)
        throw std::invalid_argument("no open VISA instrument session " + std::to_string(number));
    queue_event(l, *s, VI_EVENT_IO_COMPLETION, completion_attributes(status, count, job, buffer, true));
}

void wait_events_delivered() {
    library& l = lib();
    std::unique_lock lock(l.m);
    l.changed.wait(lock, [&] { return l.events.empty() && l.delivering == 0; });
}

long events_delivered() {
    library& l = lib();
    std::lock_guard lock(l.m);
    return l.delivered;
}

void hold_async(bool held) {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.held = held;
    l.changed.notify_all();
}

void set_next_job_id(ViJobId id) {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.next_job = id;
}

int pending_jobs() {
    library& l = lib();
    std::lock_guard lock(l.m);
    return static_cast<int>(l.jobs.size());
}

void wait_jobs_done() {
    library& l = lib();
    std::unique_lock lock(l.m);
    l.changed.wait(lock, [&] {
        return l.jobs.empty() || (l.held && std::none_of(l.jobs.begin(), l.jobs.end(),
                                                         [](const auto& j) { return j->running; }));
    });
}

void set_hang_limit(std::chrono::milliseconds limit) {
    library& l = lib();
    std::lock_guard lock(l.m);
    l.hang_limit = limit;
}

}  // namespace visa_sim
