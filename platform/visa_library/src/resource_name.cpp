#include "resource_name.h"

#include <charconv>
#include <cstdio>

#include "text_util.h"

namespace visa_sim::detail {
namespace {

struct interface_prefix {
    std::string_view text;
    ViUInt16 type;
};
// Longest first, so GPIB-VXI is not read as GPIB.
constexpr interface_prefix prefixes[] = {
    {"GPIB-VXI", VI_INTF_GPIB_VXI}, {"TCPIP", VI_INTF_TCPIP}, {"GPIB", VI_INTF_GPIB},
    {"ASRL", VI_INTF_ASRL},         {"VXI", VI_INTF_VXI},     {"USB", VI_INTF_USB},
    {"PXI", VI_INTF_PXI},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number within [0, max].
std::optional<unsigned long> decimal(std::string_view s, unsigned long max) {
    if (s.empty() || s.size() > 10) return std::nullopt;
    unsigned long v = 0;
    for (char c : s) {
        if (!is_digit(c)) return std::nullopt;
        v = v * 10 + static_cast<unsigned long>(c - '0');
    }
    if (v > max) return std::nullopt;
    return v;
}

// A USB id: 0x followed by hex digits, or a decimal number; at most 0xFFFF.
std::optional<unsigned long> usb_id(std::string_view s) {
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        unsigned long v = 0;
        auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
        if (ec != std::errc{} || end != s.data() + s.size() || v > 0xFFFF) return std::nullopt;
        return v;
    }
    return decimal(s, 0xFFFF);
}

std::string hex4(unsigned long v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04lX", v);
    return text;
}

std::vector<std::string_view> split_fields(std::string_view rest, bool& ok) {
    std::vector<std::string_view> out;
    ok = true;
    while (!rest.empty()) {
        if (rest.substr(0, 2) != "::") {
            ok = false;
            return out;
        }
        rest.remove_prefix(2);
        const std::size_t next = rest.find("::");
        std::string_view field = rest.substr(0, next);
        if (field.empty() || field.find(':') != std::string_view::npos) {
            ok = false;
            return out;
        }
        out.push_back(field);
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next);
    }
    return out;
}

bool class_allowed(ViUInt16 intf, std::string_view cls) {
    switch (intf) {
    case VI_INTF_GPIB: return cls == "INSTR" || cls == "INTFC" || cls == "SERVANT";
    case VI_INTF_GPIB_VXI: return cls == "INSTR" || cls == "MEMACC" || cls == "BACKPLANE";
    case VI_INTF_VXI:
        return cls == "INSTR" || cls == "MEMACC" || cls == "BACKPLANE" || cls == "SERVANT";
    case VI_INTF_ASRL: return cls == "INSTR";
    case VI_INTF_TCPIP: return cls == "INSTR" || cls == "SOCKET";
    case VI_INTF_USB: return cls == "INSTR" || cls == "RAW";
    case VI_INTF_PXI: return cls == "INSTR" || cls == "BACKPLANE" || cls == "MEMACC";
    default: return false;
    }
}

// PXI device field: "device", or "bus-device" with an optional ".function".
bool pxi_address(std::string_view s, std::string& out) {
    const std::size_t dash = s.find('-');
    if (dash == std::string_view::npos) {
        auto d = decimal(s, 255);
        if (!d) return false;
        out = std::to_string(*d);
        return true;
    }
    std::string_view bus = s.substr(0, dash), rest = s.substr(dash + 1), function;
    const std::size_t dot = rest.find('.');
    if (dot != std::string_view::npos) {
        function = rest.substr(dot + 1);
        rest = rest.substr(0, dot);
    }
    auto b = decimal(bus, 255), d = decimal(rest, 31);
    if (!b || !d) return false;
    out = std::to_string(*b) + "-" + std::to_string(*d);
    if (dot != std::string_view::npos) {
        auto f = decimal(function, 7);
        if (!f) return false;
        out += "." + std::to_string(*f);
    }
    return true;
}

// Checks and normalises the address fields of one interface and class.
bool normalise_fields(ViUInt16 intf, std::string_view cls, std::vector<std::string_view> in,
                      std::vector<std::string>& out) {
    auto number = [&](std::string_view f, unsigned long max) {
        auto v = decimal(f, max);
        if (v) out.push_back(std::to_string(*v));
        return v.has_value();
    };
    const std::size_t n = in.size();
    switch (intf) {
    case VI_INTF_GPIB:
        if (cls != "INSTR") return n == 0;
        if (n < 1 || n > 2) return false;
        return number(in[0], 30) && (n < 2 || number(in[1], 30));
    case VI_INTF_GPIB_VXI:
    case VI_INTF_VXI:
        if (cls == "INSTR") return n == 1 && number(in[0], 255);
        if (cls == "BACKPLANE") return n == 0 || (n == 1 && number(in[0], 255));
        return n == 0;
    case VI_INTF_ASRL: return n == 0;
    case VI_INTF_TCPIP:
        if (cls == "SOCKET") {
            if (n != 2) return false;
            out.emplace_back(in[0]);
            return number(in[1], 65535);
        }
        if (n < 1 || n > 2) return false;
        for (auto f : in) out.emplace_back(f);
        return true;
    case VI_INTF_USB: {
        if (n < 3 || n > 4) return false;
        auto manf = usb_id(in[0]), model = usb_id(in[1]);
        if (!manf || !model) return false;
        out.push_back(hex4(*manf));
        out.push_back(hex4(*model));
        out.emplace_back(in[2]);
        return n < 4 || number(in[3], 255);
    }
    case VI_INTF_PXI:
        if (cls == "INSTR") {
            if (n < 1 || n > 2) return false;
            std::string first;
            if (!pxi_address(in[0], first)) return false;
            out.push_back(first);
            return n < 2 || (first.find('-') == std::string::npos && number(in[1], 7));
        }
        if (cls == "BACKPLANE") return n == 0 || (n == 1 && number(in[0], 65535));
        return n == 0;
    default: return false;
    }
}

}  // namespace

std::optional<resource_name> parse_resource_name(std::string_view name) {
    const interface_prefix* prefix = nullptr;
    for (const auto& p : prefixes) {
        if (name.size() >= p.text.size() && iequals(name.substr(0, p.text.size()), p.text)) {
            prefix = &p;
            break;
        }
    }
    if (!prefix) return std::nullopt;
    std::string_view rest = name.substr(prefix->text.size());
    std::size_t digits = 0;
    while (digits < rest.size() && is_digit(rest[digits])) ++digits;
    unsigned long board = 0;
    if (digits) {
        auto b = decimal(rest.substr(0, digits), 65535);
        if (!b) return std::nullopt;
        board = *b;
    }
    rest.remove_prefix(digits);
    bool ok = false;
    std::vector<std::string_view> fields = split_fields(rest, ok);
    if (!ok) return std::nullopt;

    resource_name out;
    out.intf_type = prefix->type;
    out.intf_num = static_cast<ViUInt16>(board);
    out.rsrc_class = "INSTR";
    if (!fields.empty() && class_allowed(prefix->type, upper(fields.back()))) {
        out.rsrc_class = upper(fields.back());
        fields.pop_back();
    }
    if (!normalise_fields(prefix->type, out.rsrc_class, fields, out.fields)) return std::nullopt;

    out.canonical = std::string(prefix->text) + std::to_string(board);
    for (const auto& f : out.fields) out.canonical += "::" + f;
    out.canonical += "::" + out.rsrc_class;
    return out;
}

bool alias_syntax(std::string_view name) {
    if (name.empty()) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !is_digit(c) && c != '_') return false;
    return true;
}

}  // namespace visa_sim::detail
