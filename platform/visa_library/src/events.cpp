// Event handlers, enabling, and delivery on the library's event thread.
#include <algorithm>

#include "library.h"
#include "sim_entries.h"

using namespace visa_sim;
using namespace visa_sim::detail;

namespace {

// The event types a session of this resource can have.
bool event_supported(const detail::resource& r, ViEventType type) {
    const ViUInt16 intf = r.name.intf_type;
    const bool instr = r.name.rsrc_class == "INSTR";
    const bool vxi = intf == VI_INTF_VXI || intf == VI_INTF_GPIB_VXI;
    switch (type) {
    case VI_EVENT_IO_COMPLETION:
    case VI_EVENT_EXCEPTION: return true;
    case VI_EVENT_SERVICE_REQ: return instr && intf != VI_INTF_PXI;
    case VI_EVENT_TRIG: return vxi || intf == VI_INTF_PXI;
    case VI_EVENT_VXI_SIGP:
    case VI_EVENT_VXI_VME_INTR: return vxi && instr;
    case VI_EVENT_PXI_INTR: return intf == VI_INTF_PXI && instr;
    case VI_EVENT_USB_INTR: return intf == VI_INTF_USB;
    case VI_EVENT_GPIB_CIC:
    case VI_EVENT_GPIB_TALK:
    case VI_EVENT_GPIB_LISTEN: return intf == VI_INTF_GPIB && r.name.rsrc_class == "INTFC";
    default: return false;
    }
}

ViStatus event_session(library& l, ViSession vi, ViEventType type, bool all_allowed,
                       std::shared_ptr<object>& out) {
    out = find_object(l, vi);
    if (!out) return VI_ERROR_INV_OBJECT;
    if (out->kind != object_kind::instrument) return VI_ERROR_INV_EVENT;
    if (all_allowed && type == VI_ALL_ENABLED_EVENTS) return VI_SUCCESS;
    return event_supported(*out->res, type) ? VI_SUCCESS : VI_ERROR_INV_EVENT;
}

void deliver(library& l, std::unique_lock<std::mutex>& lock, raised_event ev) {
    auto s = find_object(l, ev.session);
    if (!s || !s->enabled.count(ev.type)) return;
    const std::vector<handler_entry> handlers = s->handlers[ev.type];
    if (handlers.empty()) return;
    auto context = new_object(l, object_kind::event);
    context->local = std::move(ev.attrs);
    context->local[VI_ATTR_EVENT_TYPE] = std::uint64_t{ev.type};
    const ViEvent number = context->number;
    l.delivering = ev.session;
    ++l.delivery_number;
    lock.unlock();
    // The newest handler first; one that answers VI_SUCCESS_NCHAIN ends the chain.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if (it->handler(ev.session, ev.type, number, it->user) == VI_SUCCESS_NCHAIN) break;
    lock.lock();
    context->open = false;
    l.objects.erase(number);
    l.delivering = 0;
    ++l.delivered;
    l.changed.notify_all();
}

}  // namespace

namespace visa_sim::detail {

void queue_event(library& l, const object& session, ViEventType type, attribute_map attrs) {
    if (!session.open || !session.enabled.count(type)) return;
    l.events.push_back({session.number, type, std::move(attrs)});
    start_dispatcher(l);
    l.changed.notify_all();
}

void raise_on_resource(library& l, const detail::resource& res, ViEventType type,
                       const attribute_map& attrs) {
    for (const auto& [n, obj] : l.objects)
        if (obj->kind == object_kind::instrument && obj->res.get() == &res) queue_event(l, *obj, type, attrs);
}

void wait_handlers_idle(library& l, std::unique_lock<std::mutex>& lock, ViSession session) {
    if (std::this_thread::get_id() == l.dispatcher) return;
    // Only the delivery running now matters; later ones see the change.
    const unsigned long running = l.delivery_number;
    l.changed.wait(lock, [&] { return l.delivering != session || l.delivery_number != running; });
}

void start_dispatcher(library& l) {
    if (l.dispatcher_started) return;
    l.dispatcher_started = true;
    std::thread worker([&l] {
        std::unique_lock lock(l.m);
        for (;;) {
            l.changed.wait(lock, [&] { return !l.events.empty(); });
            raised_event ev = std::move(l.events.front());
            l.events.pop_front();
            deliver(l, lock, std::move(ev));
            l.changed.notify_all();
        }
    });
    l.dispatcher = worker.get_id();
    worker.detach();
}

}  // namespace visa_sim::detail

extern "C" {

ViStatus visa_sim_viInstallHandler(ViSession vi, ViEventType eventType, ViHndlr handler, ViAddr userHandle) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viInstallHandler", {log_number(vi), log_hex(eventType),
                                   log_pointer(reinterpret_cast<const void*>(handler)), log_pointer(userHandle)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = event_session(l, vi, eventType, false, s); st < 0) return c.result(st);
    if (!handler) return c.result(VI_ERROR_INV_HNDLR_REF);
    s->handlers[eventType].push_back({handler, userHandle});
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viUninstallHandler(ViSession vi, ViEventType eventType, ViHndlr handler, ViAddr userHandle) {
    library& l = lib();
    std::unique_lock lock(l.m);
    call c(l, "viUninstallHandler", {log_number(vi), log_hex(eventType),
                                     log_pointer(reinterpret_cast<const void*>(handler)), log_pointer(userHandle)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = event_session(l, vi, eventType, false, s); st < 0) return c.result(st);
    // VI_ANY_HNDLR removes every handler installed with this user handle.
    auto& list = s->handlers[eventType];
    const auto removed = std::erase_if(list, [&](const handler_entry& h) {
        return h.user == userHandle && (handler == VI_ANY_HNDLR || h.handler == handler);
    });
    if (removed == 0) return c.result(VI_ERROR_INV_HNDLR_REF);
    const ViStatus own = c.result(VI_SUCCESS);
    wait_handlers_idle(l, lock, vi);
    return own;
}

ViStatus visa_sim_viEnableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism, ViEventFilter context) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viEnableEvent", {log_number(vi), log_hex(eventType), log_number(mechanism), log_number(context)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = event_session(l, vi, eventType, false, s); st < 0) return c.result(st);
    if (mechanism == VI_QUEUE || mechanism == VI_SUSPEND_HNDLR) return c.result(VI_ERROR_NSUP_MECH);
    if (mechanism != VI_HNDLR) return c.result(VI_ERROR_INV_MECH);
    if (context != VI_NULL) return c.result(VI_ERROR_INV_CONTEXT);
    if (s->handlers[eventType].empty()) return c.result(VI_ERROR_HNDLR_NINSTALLED);
    if (!s->enabled.insert(eventType).second) return c.result(VI_SUCCESS_EVENT_EN);
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viDisableEvent(ViSession vi, ViEventType eventType, ViUInt16 mechanism) {
    library& l = lib();
    std::unique_lock lock(l.m);
    call c(l, "viDisableEvent", {log_number(vi), log_hex(eventType), log_number(mechanism)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = event_session(l, vi, eventType, true, s); st < 0) return c.result(st);
    if (mechanism == 0 || (mechanism != VI_ALL_MECH && (mechanism & ~(VI_QUEUE | VI_HNDLR | VI_SUSPEND_HNDLR))))
        return c.result(VI_ERROR_INV_MECH);
    bool was_enabled = false;
    if (mechanism & VI_HNDLR) {
        if (eventType == VI_ALL_ENABLED_EVENTS) {
            was_enabled = !s->enabled.empty();
            s->enabled.clear();
        } else {
            was_enabled = s->enabled.erase(eventType) > 0;
        }
        std::erase_if(l.events, [&](const raised_event& e) {
            return e.session == vi && (eventType == VI_ALL_ENABLED_EVENTS || e.type == eventType);
        });
    }
    const ViStatus own = c.result(was_enabled ? VI_SUCCESS : VI_SUCCESS_EVENT_DIS);
    wait_handlers_idle(l, lock, vi);
    return own;
}

}  // extern "C"
