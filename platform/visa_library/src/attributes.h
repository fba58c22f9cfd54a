// The attributes the simulated library knows: identifier, name, type (and so
// width), whether they are read-only and whether each session has its own
// value (local) or the resource one value for all (global); the values a
// resource of each interface type starts with; and the values each accepts.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "resource_name.h"
#include "visa_sim.h"

namespace visa_sim::detail {

enum class attr_type { u8, u16, i16, u32, i32, u64, boolean, string, address };

inline constexpr unsigned attr_read_only = 1;
inline constexpr unsigned attr_local = 2;

struct attr_spec {
    ViAttr id;
    const char* name;
    attr_type type;
    unsigned flags;
};

using attribute_map = std::map<ViAttr, attribute_value>;

std::span<const attr_spec> attribute_table();
const attr_spec* find_attribute(ViAttr id);

// Width in bytes of what viGetAttribute writes for a number (0 for text).
std::size_t attr_width(attr_type type);
// The value cut to the attribute's width, as a C cast to its type would.
std::uint64_t attr_truncate(attr_type type, std::uint64_t value);
// Writes a value of the attribute into the caller's memory, in its own width;
// a text is copied with its terminating zero (at most 256 bytes).
void attr_store(attr_type type, const attribute_value& value, void* out);
// The same for a number in `bytes` bytes (1, 2, 4 or 8) in place of its own
// width: sign-extended for a signed type, zero-extended otherwise, or cut.
void attr_store_as(attr_type type, const attribute_value& value, std::size_t bytes, void* out);

// The starting attributes of a resource of that name (interface defaults).
void default_attributes(const resource_name& name, attribute_map& global, attribute_map& local);

// VI_SUCCESS if `value` (already cut to width) is a state the attribute
// accepts on a resource of interface type intf, else VI_ERROR_NSUP_ATTR_STATE.
ViStatus check_attribute_state(ViAttr id, std::uint64_t value, ViUInt16 intf);

}  // namespace visa_sim::detail
