// Register access by address space and offset, mapped windows, peek and poke.
#include <cstring>

#include "library.h"
#include "sim_entries.h"

using namespace visa_sim;
using namespace visa_sim::detail;

namespace {

// The session of a register operation: instruments of a register-based
// interface type only.
ViStatus register_session(library& l, ViSession vi, std::shared_ptr<object>& out) {
    out = find_object(l, vi);
    if (!out) return VI_ERROR_INV_OBJECT;
    if (out->kind != object_kind::instrument) return VI_ERROR_NSUP_OPER;
    const ViUInt16 intf = out->res->name.intf_type;
    if (intf != VI_INTF_VXI && intf != VI_INTF_GPIB_VXI && intf != VI_INTF_PXI) return VI_ERROR_NSUP_OPER;
    if (out->res->lock_holder && out->res->lock_holder != vi) return VI_ERROR_RSRC_LOCKED;
    return VI_SUCCESS;
}

// The bytes of `elements` registers of `width` bytes from `offset`, all in
// the space (one register when the transfer does not increment).
ViStatus locate(const object& s, ViUInt16 space, ViBusAddress offset, std::size_t width,
                ViBusSize elements, bool increment, std::uint8_t*& at) {
    auto it = s.res->spaces.find(space);
    if (it == s.res->spaces.end()) return VI_ERROR_INV_SPACE;
    const register_space& sp = it->second;
    if (offset % width) return VI_ERROR_NSUP_ALIGN_OFFSET;
    if (offset >= sp.size || sp.size - offset < width) return VI_ERROR_INV_OFFSET;
    if (increment && elements > (sp.size - offset) / width) return VI_ERROR_INV_LENGTH;
    at = sp.bytes.get() + offset;
    return VI_SUCCESS;
}

bool increments(library& l, const object& s, ViAttr id) {
    auto v = read_attribute(l, s, id);
    const std::uint64_t* n = v ? std::get_if<std::uint64_t>(&*v) : nullptr;
    return !n || *n != 0;
}

template <typename T>
ViStatus in(const char* function, ViSession vi, ViUInt16 space, ViBusAddress offset, T* value) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, function, {log_number(vi), log_number(space), log_number(offset), log_pointer(value)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = register_session(l, vi, s); st < 0) return c.result(st);
    if (!value) return c.result(VI_ERROR_USER_BUF);
    std::uint8_t* at = nullptr;
    if (ViStatus st = locate(*s, space, offset, sizeof(T), 1, true, at); st < 0) return c.result(st);
    std::memcpy(value, at, sizeof(T));
    return c.result(VI_SUCCESS);
}

template <typename T>
ViStatus out(const char* function, ViSession vi, ViUInt16 space, ViBusAddress offset, T value) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, function, {log_number(vi), log_number(space), log_number(offset), log_number(value)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = register_session(l, vi, s); st < 0) return c.result(st);
    std::uint8_t* at = nullptr;
    if (ViStatus st = locate(*s, space, offset, sizeof(T), 1, true, at); st < 0) return c.result(st);
    std::memcpy(at, &value, sizeof(T));
    return c.result(VI_SUCCESS);
}

// A block transfer; `to_device` moves from buf into the registers.
template <typename T>
ViStatus move(const char* function, ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length,
              T* buf, bool to_device) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, function, {log_number(vi), log_number(space), log_number(offset), log_number(length),
                         log_pointer(buf)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = register_session(l, vi, s); st < 0) return c.result(st);
    if (!buf && length) return c.result(VI_ERROR_USER_BUF);
    const bool increment = increments(l, *s, to_device ? VI_ATTR_DEST_INCREMENT : VI_ATTR_SRC_INCREMENT);
    std::uint8_t* at = nullptr;
    if (ViStatus st = locate(*s, space, offset, sizeof(T), length, increment, at); st < 0) return c.result(st);
    for (ViBusSize i = 0; i < length; ++i) {
        std::uint8_t* reg = at + (increment ? i * sizeof(T) : 0);
        if (to_device) std::memcpy(reg, buf + i, sizeof(T));
        else std::memcpy(buf + i, reg, sizeof(T));
    }
    return c.result(VI_SUCCESS);
}

// The mapped memory of the session's window that holds `width` bytes at
// `address`, or null.
std::uint8_t* in_window(library& l, ViSession vi, ViAddr address, std::size_t width) {
    auto s = find_object(l, vi);
    if (!s || !s->window || !address) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(s->window->address);
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    if (a < base || a - base > s->window->size || s->window->size - (a - base) < width) return nullptr;
    return static_cast<std::uint8_t*>(s->window->address) + (a - base);
}

template <typename T>
void peek(const char* function, ViSession vi, ViAddr address, T* value) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, function, {log_number(vi), log_address(address), log_pointer(value)});
    if (c.failed() || !value) return;
    if (std::uint8_t* at = in_window(l, vi, address, sizeof(T))) std::memcpy(value, at, sizeof(T));
}

template <typename T>
void poke(const char* function, ViSession vi, ViAddr address, T value) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, function, {log_number(vi), log_address(address), log_number(value)});
    if (c.failed()) return;
    if (std::uint8_t* at = in_window(l, vi, address, sizeof(T))) std::memcpy(at, &value, sizeof(T));
}

}  // namespace

extern "C" {

ViStatus visa_sim_viMapAddress(ViSession vi, ViUInt16 mapSpace, ViBusAddress mapOffset, ViBusSize mapSize,
                               ViBoolean access, ViAddr suggested, ViPAddr address) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viMapAddress", {log_number(vi), log_number(mapSpace), log_number(mapOffset), log_number(mapSize),
                               log_number(access), log_address(suggested), log_pointer(address)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = register_session(l, vi, s); st < 0) return c.result(st);
    if (!address) return c.result(VI_ERROR_USER_BUF);
    if (access != VI_FALSE) return c.result(VI_ERROR_INV_ACC_MODE);
    if (s->window) return c.result(VI_ERROR_WINDOW_MAPPED);
    auto it = s->res->spaces.find(mapSpace);
    if (it == s->res->spaces.end()) return c.result(VI_ERROR_INV_SPACE);
    const register_space& sp = it->second;
    if (mapOffset >= sp.size) return c.result(VI_ERROR_INV_OFFSET);
    if (mapSize == 0 || mapSize > sp.size - mapOffset) return c.result(VI_ERROR_INV_SIZE);
    void* at = sp.bytes.get() + mapOffset;
    s->window = window_info{mapSpace, mapOffset, mapSize, at};
    *address = at;
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viUnmapAddress(ViSession vi) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viUnmapAddress", {log_number(vi)});
    if (c.failed()) return *c.failed();
    std::shared_ptr<object> s;
    if (ViStatus st = register_session(l, vi, s); st < 0) return c.result(st);
    if (!s->window) return c.result(VI_ERROR_WINDOW_NMAPPED);
    s->window.reset();
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viIn8(ViSession vi, ViUInt16 space, ViBusAddress offset, ViPUInt8 val8) {
    return in("viIn8", vi, space, offset, val8);
}
ViStatus visa_sim_viIn16(ViSession vi, ViUInt16 space, ViBusAddress offset, ViPUInt16 val16) {
    return in("viIn16", vi, space, offset, val16);
}
ViStatus visa_sim_viIn32(ViSession vi, ViUInt16 space, ViBusAddress offset, ViPUInt32 val32) {
    return in("viIn32", vi, space, offset, val32);
}
ViStatus visa_sim_viOut8(ViSession vi, ViUInt16 space, ViBusAddress offset, ViUInt8 val8) {
    return out("viOut8", vi, space, offset, val8);
}
ViStatus visa_sim_viOut16(ViSession vi, ViUInt16 space, ViBusAddress offset, ViUInt16 val16) {
    return out("viOut16", vi, space, offset, val16);
}
ViStatus visa_sim_viOut32(ViSession vi, ViUInt16 space, ViBusAddress offset, ViUInt32 val32) {
    return out("viOut32", vi, space, offset, val32);
}
ViStatus visa_sim_viMoveIn8(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length, ViAUInt8 buf8) {
    return move("viMoveIn8", vi, space, offset, length, buf8, false);
}
ViStatus visa_sim_viMoveIn16(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length, ViAUInt16 buf16) {
    return move("viMoveIn16", vi, space, offset, length, buf16, false);
}
ViStatus visa_sim_viMoveIn32(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length, ViAUInt32 buf32) {
    return move("viMoveIn32", vi, space, offset, length, buf32, false);
}
ViStatus visa_sim_viMoveOut8(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length, ViAUInt8 buf8) {
    return move("viMoveOut8", vi, space, offset, length, buf8, true);
}
ViStatus visa_sim_viMoveOut16(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length, ViAUInt16 buf16) {
    return move("viMoveOut16", vi, space, offset, length, buf16, true);
}
ViStatus visa_sim_viMoveOut32(ViSession vi, ViUInt16 space, ViBusAddress offset, ViBusSize length, ViAUInt32 buf32) {
    return move("viMoveOut32", vi, space, offset, length, buf32, true);
}
void visa_sim_viPeek8(ViSession vi, ViAddr address, ViPUInt8 val8) { peek("viPeek8", vi, address, val8); }
void visa_sim_viPeek16(ViSession vi, ViAddr address, ViPUInt16 val16) { peek("viPeek16", vi, address, val16); }
void visa_sim_viPeek32(ViSession vi, ViAddr address, ViPUInt32 val32) { peek("viPeek32", vi, address, val32); }
void visa_sim_viPoke8(ViSession vi, ViAddr address, ViUInt8 val8) { poke("viPoke8", vi, address, val8); }
void visa_sim_viPoke16(ViSession vi, ViAddr address, ViUInt16 val16) { poke("viPoke16", vi, address, val16); }
void visa_sim_viPoke32(ViSession vi, ViAddr address, ViUInt32 val32) { poke("viPoke32", vi, address, val32); }

}  // extern "C"
