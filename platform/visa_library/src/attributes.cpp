#include "attributes.h"

#include <cstring>

namespace visa_sim::detail {
namespace {

constexpr unsigned ro = attr_read_only;
constexpr unsigned lo = attr_local;

#define A(id, type, flags) {id, #id, attr_type::type, flags}
constexpr attr_spec attributes[] = {
    A(VI_ATTR_RSRC_CLASS, string, ro),
    A(VI_ATTR_RSRC_NAME, string, ro),
    A(VI_ATTR_RSRC_IMPL_VERSION, u32, ro),
    A(VI_ATTR_RSRC_LOCK_STATE, u32, ro),
    A(VI_ATTR_MAX_QUEUE_LENGTH, u32, lo),
    A(VI_ATTR_USER_DATA_32, u32, lo),
    A(VI_ATTR_USER_DATA_64, u64, lo),
    A(VI_ATTR_RSRC_SPEC_VERSION, u32, ro),
    A(VI_ATTR_RSRC_MANF_NAME, string, ro),
    A(VI_ATTR_RSRC_MANF_ID, u16, ro),
    A(VI_ATTR_TMO_VALUE, u32, lo),
    A(VI_ATTR_SEND_END_EN, boolean, lo),
    A(VI_ATTR_TERMCHAR, u8, lo),
    A(VI_ATTR_IO_PROT, u16, lo),
    A(VI_ATTR_DMA_ALLOW_EN, boolean, lo),
    A(VI_ATTR_RD_BUF_OPER_MODE, u16, lo),
    A(VI_ATTR_RD_BUF_SIZE, u32, lo | ro),
    A(VI_ATTR_WR_BUF_OPER_MODE, u16, lo),
    A(VI_ATTR_WR_BUF_SIZE, u32, lo | ro),
    A(VI_ATTR_SUPPRESS_END_EN, boolean, lo),
    A(VI_ATTR_TERMCHAR_EN, boolean, lo),
    A(VI_ATTR_FILE_APPEND_EN, boolean, lo),
    A(VI_ATTR_4882_COMPLIANT, boolean, ro),
    A(VI_ATTR_INTF_INST_NAME, string, ro),
    A(VI_ATTR_INTF_PARENT_NUM, u16, ro),
    A(VI_ATTR_INTF_TYPE, u16, ro),
    A(VI_ATTR_INTF_NUM, u16, ro),
    A(VI_ATTR_TRIG_ID, i16, lo),
    A(VI_ATTR_GPIB_READDR_EN, boolean, lo),
    A(VI_ATTR_GPIB_PRIMARY_ADDR, u16, ro),
    A(VI_ATTR_GPIB_SECONDARY_ADDR, u16, ro),
    A(VI_ATTR_GPIB_REN_STATE, i16, ro),
    A(VI_ATTR_GPIB_UNADDR_EN, boolean, lo),
    A(VI_ATTR_ASRL_BAUD, u32, 0),
    A(VI_ATTR_ASRL_DATA_BITS, u16, 0),
    A(VI_ATTR_ASRL_PARITY, u16, 0),
    A(VI_ATTR_ASRL_STOP_BITS, u16, 0),
    A(VI_ATTR_ASRL_FLOW_CNTRL, u16, 0),
    A(VI_ATTR_ASRL_AVAIL_NUM, u32, ro),
    A(VI_ATTR_ASRL_CTS_STATE, i16, ro),
    A(VI_ATTR_ASRL_DCD_STATE, i16, ro),
    A(VI_ATTR_ASRL_DSR_STATE, i16, ro),
    A(VI_ATTR_ASRL_DTR_STATE, i16, 0),
    A(VI_ATTR_ASRL_END_IN, u16, lo),
    A(VI_ATTR_ASRL_END_OUT, u16, lo),
    A(VI_ATTR_ASRL_REPLACE_CHAR, u8, 0),
    A(VI_ATTR_ASRL_RI_STATE, i16, ro),
    A(VI_ATTR_ASRL_RTS_STATE, i16, 0),
    A(VI_ATTR_ASRL_XON_CHAR, u8, 0),
    A(VI_ATTR_ASRL_XOFF_CHAR, u8, 0),
    A(VI_ATTR_SRC_INCREMENT, i32, lo),
    A(VI_ATTR_DEST_INCREMENT, i32, lo),
    A(VI_ATTR_CMDR_LA, i16, ro),
    A(VI_ATTR_VXI_DEV_CLASS, u16, ro),
    A(VI_ATTR_MAINFRAME_LA, i16, ro),
    A(VI_ATTR_MANF_NAME, string, ro),
    A(VI_ATTR_MODEL_NAME, string, ro),
    A(VI_ATTR_WIN_BASE_ADDR_32, u32, lo | ro),
    A(VI_ATTR_WIN_SIZE_32, u32, lo | ro),
    A(VI_ATTR_WIN_BASE_ADDR_64, u64, lo | ro),
    A(VI_ATTR_WIN_SIZE_64, u64, lo | ro),
    A(VI_ATTR_MEM_BASE_32, u32, ro),
    A(VI_ATTR_WIN_ACCESS, u16, lo | ro),
    A(VI_ATTR_MEM_BASE_64, u64, ro),
    A(VI_ATTR_MEM_SIZE_64, u64, ro),
    A(VI_ATTR_VXI_LA, i16, ro),
    A(VI_ATTR_MANF_ID, u16, ro),
    A(VI_ATTR_MEM_SIZE_32, u32, ro),
    A(VI_ATTR_MEM_SPACE, u16, ro),
    A(VI_ATTR_MODEL_CODE, u16, ro),
    A(VI_ATTR_SLOT, i16, ro),
    A(VI_ATTR_IMMEDIATE_SERV, boolean, ro),
    A(VI_ATTR_VXI_TRIG_SUPPORT, u32, ro),
    A(VI_ATTR_TCPIP_ADDR, string, ro),
    A(VI_ATTR_TCPIP_HOSTNAME, string, ro),
    A(VI_ATTR_TCPIP_PORT, u16, ro),
    A(VI_ATTR_TCPIP_DEVICE_NAME, string, ro),
    A(VI_ATTR_TCPIP_NODELAY, boolean, lo),
    A(VI_ATTR_TCPIP_KEEPALIVE, boolean, lo),
    A(VI_ATTR_USB_SERIAL_NUM, string, ro),
    A(VI_ATTR_USB_INTFC_NUM, i16, ro),
    A(VI_ATTR_USB_PROTOCOL, i16, ro),
    A(VI_ATTR_USB_MAX_INTR_SIZE, u16, lo),
    A(VI_ATTR_PXI_DEV_NUM, u16, ro),
    A(VI_ATTR_PXI_FUNC_NUM, u16, ro),
    A(VI_ATTR_PXI_BUS_NUM, u16, ro),
    A(VI_ATTR_PXI_CHASSIS, i16, ro),
    A(VI_ATTR_JOB_ID, u32, ro),
    A(VI_ATTR_EVENT_TYPE, u32, ro),
    A(VI_ATTR_SIGP_STATUS_ID, u16, ro),
    A(VI_ATTR_RECV_TRIG_ID, i16, ro),
    A(VI_ATTR_INTR_STATUS_ID, u32, ro),
    A(VI_ATTR_STATUS, i32, ro),
    A(VI_ATTR_RET_COUNT_32, u32, ro),
    A(VI_ATTR_BUFFER, address, ro),
    A(VI_ATTR_RET_COUNT_64, u64, ro),
    A(VI_ATTR_RECV_INTR_LEVEL, i16, ro),
    A(VI_ATTR_OPER_NAME, string, ro),
};
#undef A

constexpr std::uint64_t as_u16(int v) { return static_cast<std::uint16_t>(v); }

void put(attribute_map& m, ViAttr id, std::uint64_t v) { m[id] = v; }
void put(attribute_map& m, ViAttr id, std::string v) { m[id] = std::move(v); }

unsigned long field_number(const resource_name& n, std::size_t i) {
    return i < n.fields.size() ? std::stoul(n.fields[i], nullptr, 0) : 0;
}

void message_based(attribute_map& local, bool send_end) {
    put(local, VI_ATTR_SEND_END_EN, send_end ? VI_TRUE : VI_FALSE);
    put(local, VI_ATTR_TERMCHAR, 0x0A);
    put(local, VI_ATTR_TERMCHAR_EN, VI_FALSE);
    put(local, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
    put(local, VI_ATTR_IO_PROT, VI_PROT_NORMAL);
    put(local, VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_DISABLE);
    put(local, VI_ATTR_RD_BUF_SIZE, 4096);
    put(local, VI_ATTR_WR_BUF_OPER_MODE, VI_FLUSH_WHEN_FULL);
    put(local, VI_ATTR_WR_BUF_SIZE, 4096);
    put(local, VI_ATTR_FILE_APPEND_EN, VI_FALSE);
}

void register_based(const resource_name& n, attribute_map& global, attribute_map& local) {
    put(global, VI_ATTR_MEM_BASE_32, 0);
    put(global, VI_ATTR_MEM_BASE_64, 0);
    put(global, VI_ATTR_MEM_SIZE_32, 0);
    put(global, VI_ATTR_MEM_SIZE_64, 0);
    put(global, VI_ATTR_MEM_SPACE, VI_A16_SPACE);
    put(global, VI_ATTR_SLOT, as_u16(VI_UNKNOWN_SLOT));
    put(global, VI_ATTR_INTF_PARENT_NUM, n.intf_num);
    put(global, VI_ATTR_MANF_ID, 0);
    put(global, VI_ATTR_MODEL_CODE, 0);
    put(global, VI_ATTR_MANF_NAME, std::string("Kelvane"));
    put(global, VI_ATTR_MODEL_NAME, std::string("Simulated instrument"));
    put(local, VI_ATTR_SRC_INCREMENT, 1);
    put(local, VI_ATTR_DEST_INCREMENT, 1);
    put(local, VI_ATTR_DMA_ALLOW_EN, VI_FALSE);
    put(local, VI_ATTR_WIN_ACCESS, VI_NMAPPED);
    put(local, VI_ATTR_WIN_BASE_ADDR_32, 0);
    put(local, VI_ATTR_WIN_BASE_ADDR_64, 0);
    put(local, VI_ATTR_WIN_SIZE_32, 0);
    put(local, VI_ATTR_WIN_SIZE_64, 0);
}

}  // namespace

std::span<const attr_spec> attribute_table() { return attributes; }

const attr_spec* find_attribute(ViAttr id) {
    for (const auto& a : attributes)
        if (a.id == id) return &a;
    return nullptr;
}

std::size_t attr_width(attr_type type) {
    switch (type) {
    case attr_type::u8: return 1;
    case attr_type::u16:
    case attr_type::i16:
    case attr_type::boolean: return 2;
    case attr_type::u32:
    case attr_type::i32: return 4;
    case attr_type::u64:
    case attr_type::address: return 8;
    case attr_type::string: return 0;
    }
    return 0;
}

std::uint64_t attr_truncate(attr_type type, std::uint64_t value) {
    switch (attr_width(type)) {
    case 1: return value & 0xFFu;
    case 2: return value & 0xFFFFu;
    case 4: return value & 0xFFFFFFFFu;
    default: return value;
    }
}

namespace {

// The low `bytes` bytes of v, in the host's order.
void store_number(std::uint64_t v, std::size_t bytes, void* out) {
    switch (bytes) {
    case 1: {
        const auto b = static_cast<std::uint8_t>(v);
        std::memcpy(out, &b, 1);
        break;
    }
    case 2: {
        const auto w = static_cast<std::uint16_t>(v);
        std::memcpy(out, &w, 2);
        break;
    }
    case 4: {
        const auto w = static_cast<std::uint32_t>(v);
        std::memcpy(out, &w, 4);
        break;
    }
    default: std::memcpy(out, &v, 8);
    }
}

std::uint64_t number_of(attr_type type, const attribute_value& value) {
    const std::uint64_t* number = std::get_if<std::uint64_t>(&value);
    return number ? attr_truncate(type, *number) : 0;
}

}  // namespace

void attr_store(attr_type type, const attribute_value& value, void* out) {
    if (type == attr_type::string) {
        const std::string* text = std::get_if<std::string>(&value);
        const std::string s = text ? text->substr(0, 255) : std::string();
        std::memcpy(out, s.c_str(), s.size() + 1);
        return;
    }
    store_number(number_of(type, value), attr_width(type), out);
}

void attr_store_as(attr_type type, const attribute_value& value, std::size_t bytes, void* out) {
    std::uint64_t v = number_of(type, value);
    if (type == attr_type::i16) v = static_cast<std::uint64_t>(std::int64_t{static_cast<std::int16_t>(v)});
    if (type == attr_type::i32) v = static_cast<std::uint64_t>(std::int64_t{static_cast<std::int32_t>(v)});
    store_number(v, bytes, out);
}

void default_attributes(const resource_name& n, attribute_map& global, attribute_map& local) {
    put(global, VI_ATTR_RSRC_CLASS, n.rsrc_class);
    put(global, VI_ATTR_RSRC_NAME, n.canonical);
    put(global, VI_ATTR_INTF_TYPE, n.intf_type);
    put(global, VI_ATTR_INTF_NUM, n.intf_num);
    put(local, VI_ATTR_TMO_VALUE, 2000);
    put(local, VI_ATTR_MAX_QUEUE_LENGTH, 50);
    put(local, VI_ATTR_USER_DATA_32, 0);
    put(local, VI_ATTR_USER_DATA_64, 0);
    put(local, VI_ATTR_TRIG_ID, as_u16(VI_TRIG_SW));
    const std::string prefix = n.canonical.substr(0, n.canonical.find("::"));

    switch (n.intf_type) {
    case VI_INTF_GPIB:
        put(global, VI_ATTR_INTF_INST_NAME, prefix + " (simulated GPIB interface)");
        put(local, VI_ATTR_GPIB_READDR_EN, VI_TRUE);
        put(local, VI_ATTR_GPIB_UNADDR_EN, VI_FALSE);
        put(global, VI_ATTR_GPIB_REN_STATE, VI_STATE_ASSERTED);
        if (n.rsrc_class == "INSTR") {
            put(global, VI_ATTR_GPIB_PRIMARY_ADDR, field_number(n, 0));
            put(global, VI_ATTR_GPIB_SECONDARY_ADDR,
                n.fields.size() > 1 ? field_number(n, 1) : VI_NO_SEC_ADDR);
            put(global, VI_ATTR_4882_COMPLIANT, VI_TRUE);
        }
        message_based(local, true);
        put(local, VI_ATTR_DMA_ALLOW_EN, VI_FALSE);
        break;
    case VI_INTF_GPIB_VXI:
    case VI_INTF_VXI:
        put(global, VI_ATTR_INTF_INST_NAME,
            prefix + (n.intf_type == VI_INTF_VXI ? " (simulated VXI interface)"
                                                 : " (simulated GPIB-VXI interface)"));
        register_based(n, global, local);
        if (n.rsrc_class == "INSTR") {
            put(global, VI_ATTR_VXI_LA, field_number(n, 0));
            put(global, VI_ATTR_CMDR_LA, 0);
            put(global, VI_ATTR_MAINFRAME_LA, 0);
            put(global, VI_ATTR_VXI_DEV_CLASS, VI_VXI_CLASS_MESSAGE);
            put(global, VI_ATTR_IMMEDIATE_SERV, VI_FALSE);
            put(global, VI_ATTR_VXI_TRIG_SUPPORT, 0x3FF);  // TTL0 to TTL7, ECL0, ECL1
            put(global, VI_ATTR_4882_COMPLIANT, VI_TRUE);
            message_based(local, true);
        }
        break;
    case VI_INTF_ASRL:
        put(global, VI_ATTR_INTF_INST_NAME, prefix + " (simulated serial port)");
        put(global, VI_ATTR_ASRL_BAUD, 9600);
        put(global, VI_ATTR_ASRL_DATA_BITS, 8);
        put(global, VI_ATTR_ASRL_PARITY, VI_ASRL_PAR_NONE);
        put(global, VI_ATTR_ASRL_STOP_BITS, VI_ASRL_STOP_ONE);
        put(global, VI_ATTR_ASRL_FLOW_CNTRL, VI_ASRL_FLOW_NONE);
        put(global, VI_ATTR_ASRL_AVAIL_NUM, 0);
        put(global, VI_ATTR_ASRL_CTS_STATE, VI_STATE_UNASSERTED);
        put(global, VI_ATTR_ASRL_DCD_STATE, VI_STATE_UNASSERTED);
        put(global, VI_ATTR_ASRL_DSR_STATE, VI_STATE_UNASSERTED);
        put(global, VI_ATTR_ASRL_RI_STATE, VI_STATE_UNASSERTED);
        put(global, VI_ATTR_ASRL_DTR_STATE, VI_STATE_ASSERTED);
        put(global, VI_ATTR_ASRL_RTS_STATE, VI_STATE_ASSERTED);
        put(global, VI_ATTR_ASRL_REPLACE_CHAR, 0);
        put(global, VI_ATTR_ASRL_XON_CHAR, 0x11);
        put(global, VI_ATTR_ASRL_XOFF_CHAR, 0x13);
        put(local, VI_ATTR_ASRL_END_IN, VI_ASRL_END_TERMCHAR);
        put(local, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_NONE);
        put(global, VI_ATTR_4882_COMPLIANT, VI_FALSE);
        message_based(local, false);
        put(local, VI_ATTR_DMA_ALLOW_EN, VI_FALSE);
        break;
    case VI_INTF_TCPIP:
        put(global, VI_ATTR_INTF_INST_NAME, prefix + " (simulated network interface)");
        put(global, VI_ATTR_TCPIP_ADDR, n.fields.empty() ? std::string() : n.fields[0]);
        put(global, VI_ATTR_TCPIP_HOSTNAME, n.fields.empty() ? std::string() : n.fields[0]);
        put(local, VI_ATTR_TCPIP_NODELAY, VI_TRUE);
        put(local, VI_ATTR_TCPIP_KEEPALIVE, VI_FALSE);
        if (n.rsrc_class == "SOCKET") {
            put(global, VI_ATTR_TCPIP_PORT, field_number(n, 1));
        } else {
            put(global, VI_ATTR_TCPIP_DEVICE_NAME, n.fields.size() > 1 ? n.fields[1] : std::string("inst0"));
            put(global, VI_ATTR_4882_COMPLIANT, VI_TRUE);
        }
        message_based(local, true);
        break;
    case VI_INTF_USB:
        put(global, VI_ATTR_INTF_INST_NAME, prefix + " (simulated USB port)");
        put(global, VI_ATTR_MANF_ID, field_number(n, 0));
        put(global, VI_ATTR_MODEL_CODE, field_number(n, 1));
        put(global, VI_ATTR_MANF_NAME, std::string("Kelvane"));
        put(global, VI_ATTR_MODEL_NAME, std::string("Simulated instrument"));
        put(global, VI_ATTR_USB_SERIAL_NUM, n.fields.size() > 2 ? n.fields[2] : std::string());
        put(global, VI_ATTR_USB_INTFC_NUM, field_number(n, 3));
        put(global, VI_ATTR_USB_PROTOCOL, 1);
        put(local, VI_ATTR_USB_MAX_INTR_SIZE, 2);
        put(global, VI_ATTR_4882_COMPLIANT, VI_TRUE);
        message_based(local, true);
        break;
    case VI_INTF_PXI: {
        put(global, VI_ATTR_INTF_INST_NAME, prefix + " (simulated PXI bus)");
        register_based(n, global, local);
        if (n.rsrc_class == "INSTR") {
            // PXI0::dev[::fn] or PXI0::bus-dev[.fn]
            const std::string& first = n.fields[0];
            unsigned long bus = n.intf_num, dev = 0, fn = 0;
            const std::size_t dash = first.find('-');
            if (dash == std::string::npos) {
                dev = std::stoul(first);
                fn = field_number(n, 1);
            } else {
                bus = std::stoul(first.substr(0, dash));
                const std::size_t dot = first.find('.');
                dev = std::stoul(first.substr(dash + 1, dot == std::string::npos ? std::string::npos : dot - dash - 1));
                if (dot != std::string::npos) fn = std::stoul(first.substr(dot + 1));
            }
            put(global, VI_ATTR_PXI_BUS_NUM, bus);
            put(global, VI_ATTR_PXI_DEV_NUM, dev);
            put(global, VI_ATTR_PXI_FUNC_NUM, fn);
            put(global, VI_ATTR_PXI_CHASSIS, as_u16(VI_UNKNOWN_CHASSIS));
            message_based(local, true);
        }
        break;
    }
    default: break;
    }
}

ViStatus check_attribute_state(ViAttr id, std::uint64_t v, ViUInt16 intf) {
    const auto ok = [](bool good) { return good ? VI_SUCCESS : VI_ERROR_NSUP_ATTR_STATE; };
    const auto s16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    switch (id) {
    case VI_ATTR_ASRL_BAUD: return ok(v > 0);
    case VI_ATTR_ASRL_DATA_BITS: return ok(v >= 5 && v <= 8);
    case VI_ATTR_ASRL_PARITY: return ok(v <= VI_ASRL_PAR_SPACE);
    case VI_ATTR_ASRL_STOP_BITS:
        return ok(v == VI_ASRL_STOP_ONE || v == VI_ASRL_STOP_ONE5 || v == VI_ASRL_STOP_TWO);
    case VI_ATTR_ASRL_FLOW_CNTRL:
        return ok((v & ~std::uint64_t{VI_ASRL_FLOW_XON_XOFF | VI_ASRL_FLOW_RTS_CTS | VI_ASRL_FLOW_DTR_DSR}) == 0);
    case VI_ATTR_ASRL_END_IN: return ok(v <= VI_ASRL_END_TERMCHAR);
    case VI_ATTR_ASRL_END_OUT: return ok(v <= VI_ASRL_END_BREAK);
    case VI_ATTR_ASRL_DTR_STATE:
    case VI_ATTR_ASRL_RTS_STATE: return ok(s16 == VI_STATE_ASSERTED || s16 == VI_STATE_UNASSERTED);
    case VI_ATTR_IO_PROT: return ok(v >= VI_PROT_NORMAL && v <= VI_PROT_USBTMC_VENDOR);
    case VI_ATTR_RD_BUF_OPER_MODE: return ok(v == VI_FLUSH_ON_ACCESS || v == VI_FLUSH_DISABLE);
    case VI_ATTR_WR_BUF_OPER_MODE: return ok(v == VI_FLUSH_ON_ACCESS || v == VI_FLUSH_WHEN_FULL);
    case VI_ATTR_SRC_INCREMENT:
    case VI_ATTR_DEST_INCREMENT: return ok(v == 0 || v == 1);
    case VI_ATTR_MAX_QUEUE_LENGTH: return ok(v >= 1);
    case VI_ATTR_USB_MAX_INTR_SIZE: return ok(v >= 1);
    case VI_ATTR_TRIG_ID:
        switch (intf) {
        case VI_INTF_VXI:
        case VI_INTF_GPIB_VXI: return ok(s16 == VI_TRIG_SW || (s16 >= VI_TRIG_TTL0 && s16 <= VI_TRIG_ECL1));
        case VI_INTF_PXI: return ok(s16 == VI_TRIG_SW || (s16 >= VI_TRIG_TTL0 && s16 <= VI_TRIG_TTL7));
        default: return ok(s16 == VI_TRIG_SW);
        }
    default: break;
    }
    if (const attr_spec* spec = find_attribute(id); spec && spec->type == attr_type::boolean)
        return ok(v == VI_TRUE || v == VI_FALSE);
    return VI_SUCCESS;
}

}  // namespace visa_sim::detail
