// Attributes by the property codes of the Java layer, and the two natives
// that describe the VISA implementation in use.
#include "process_state.h"
#include "routines.h"

#include "jni_support.h"

#include <cstdint>
#include <optional>

namespace visa {
namespace {

// The property codes of Get and the attribute each reads.
struct readable {
    jint code;
    ViAttr attribute;
};
constexpr readable readable_properties[] = {
    {0, VI_ATTR_ASRL_BAUD},
    {1, VI_ATTR_ASRL_DATA_BITS},
    {2, VI_ATTR_ASRL_PARITY},
    {3, VI_ATTR_ASRL_STOP_BITS},
    {4, VI_ATTR_ASRL_FLOW_CNTRL},
    {6, VI_ATTR_ASRL_DTR_STATE},
    {7, VI_ATTR_ASRL_RTS_STATE},
    {8, VI_ATTR_TMO_VALUE},
    {104, VI_ATTR_TMO_VALUE},
    {203, VI_ATTR_TMO_VALUE},
    {310, VI_ATTR_TMO_VALUE},
    {9, VI_ATTR_ASRL_DCD_STATE},
    {10, VI_ATTR_ASRL_CTS_STATE},
    {11, VI_ATTR_ASRL_DSR_STATE},
    {12, VI_ATTR_ASRL_RI_STATE},
    {13, VI_ATTR_ASRL_AVAIL_NUM},
    {206, VI_ATTR_MEM_BASE_32},
    {207, VI_ATTR_MEM_SIZE_32},
    {208, VI_ATTR_MEM_SPACE},
    {209, VI_ATTR_SLOT},
    {210, VI_ATTR_INTF_PARENT_NUM},
    {211, VI_ATTR_GPIB_PRIMARY_ADDR},
    {212, VI_ATTR_GPIB_SECONDARY_ADDR},
};

std::optional<ViAttr> readable_attribute(jint code) {
    for (const readable& r : readable_properties) {
        if (r.code == code) return r.attribute;
    }
    return std::nullopt;
}

// What one property code sets: at most two attributes, in this order.
struct setting {
    ViAttr attribute;
    jint value;
};
struct settings {
    setting calls[2];
    int count = 0;
};

enum class set_form { native, full };

// The termination character: -1 switches it off, any other value on with
// that character.
settings termination(jint v) {
    if (v == -1) return {{{VI_ATTR_TERMCHAR_EN, VI_FALSE}}, 1};
    return {{{VI_ATTR_TERMCHAR_EN, VI_TRUE}, {VI_ATTR_TERMCHAR, v}}, 2};
}

settings settings_of(jint code, jint v, set_form form) {
    switch (code) {
        case 0: return {{{VI_ATTR_ASRL_BAUD, v}}, 1};
        case 1: return {{{VI_ATTR_ASRL_DATA_BITS, v}}, 1};
        case 2: return {{{VI_ATTR_ASRL_PARITY, v}}, 1};
        case 3: return {{{VI_ATTR_ASRL_STOP_BITS, v}}, 1};
        case 4: return {{{VI_ATTR_ASRL_FLOW_CNTRL, v}}, 1};
        case 5:
            // Off here also stops serial reads from ending on the character.
            if (v == -1) return {{{VI_ATTR_TERMCHAR_EN, VI_FALSE}, {VI_ATTR_ASRL_END_IN, VI_ASRL_END_NONE}}, 2};
            return termination(v);
        case 6: return {{{VI_ATTR_ASRL_DTR_STATE, v}}, 1};
        case 7: return {{{VI_ATTR_ASRL_RTS_STATE, v}}, 1};
        case 8:
        case 104:
        case 203: return {{{VI_ATTR_TMO_VALUE, v}}, 1};
        case 310:
            if (form == set_form::full) return {{{VI_ATTR_TMO_VALUE, v}}, 1};
            return {};
        case 100:
        case 200:
            if (v != 0 && v != 1) return {};
            if (form == set_form::full) {
                return {{{VI_ATTR_SUPPRESS_END_EN, v == 0 ? VI_TRUE : VI_FALSE}, {VI_ATTR_SEND_END_EN, v}}, 2};
            }
            return {{{VI_ATTR_SEND_END_EN, v}}, 1};
        case 101:
        case 102:
        case 201: return termination(v);
        case 205: return {{{VI_ATTR_TRIG_ID, v == 10 ? VI_TRIG_SW : v}}, 1};
        case 213:
            if (form == set_form::full) return {{{VI_ATTR_SRC_INCREMENT, v}, {VI_ATTR_DEST_INCREMENT, v}}, 2};
            return {};
        default: return {};
    }
}

// The Java int's 32 bits, zero-extended to the attribute value, so -1
// arrives as 0xFFFFFFFF.
ViAttrState attribute_value(jint v) { return static_cast<ViAttrState>(static_cast<std::uint32_t>(v)); }

jint set_property(jint vi, jint code, jint value, set_form form) {
    const settings s = settings_of(code, value, form);
    // A code without calls is no error of its own; an earlier failure shows through.
    if (s.count == 0) return one_or_status(recorded_status());
    ViStatus status = VI_SUCCESS;
    for (int i = 0; i < s.count; ++i) {
        status = record(viSetAttribute(static_cast<ViSession>(vi), s.calls[i].attribute,
                                       attribute_value(s.calls[i].value)));
    }
    return one_or_status(status);
}

}  // namespace

jint visa_get_property(JNIEnv*, jobject, jint vi, jint code) {
    // Starts at 0: a narrower attribute fills only its low bytes.
    std::uint32_t value = 0;
    const std::optional<ViAttr> attribute = readable_attribute(code);
    if (!attribute) {
        const ViStatus status = recorded_status();
        return status < 0 ? status : 0;
    }
    const ViStatus status = record(viGetAttribute(static_cast<ViSession>(vi), *attribute, &value));
    return value_or_status(status, static_cast<jint>(value));
}

jint visa_set_property(JNIEnv*, jobject, jint vi, jint code, jint value) {
    return set_property(vi, code, value, set_form::native);
}

jint visa_set_property_full(JNIEnv*, jobject, jint vi, jint code, jint value) {
    return set_property(vi, code, value, set_form::full);
}

jint visa_get_vendor(JNIEnv*, jobject) {
    constexpr std::uint32_t vendor_manufacturer_id = 0xFFD;
    // A zeroed 32-bit word, as for Get: the library fills the id's 16 bits.
    std::uint32_t manufacturer = 0;
    ViSession resource_manager = 0;
    if (record(viOpenDefaultRM(&resource_manager)) < 0) return 0;
    if (record(viGetAttribute(resource_manager, VI_ATTR_RSRC_MANF_ID, &manufacturer)) < 0) manufacturer = 0;
    viClose(resource_manager);
    return manufacturer == vendor_manufacturer_id ? 1 : 0;
}

jobject visa_hardware_info(JNIEnv* env, jobject, jint, jint which) {
    if (which == 5) {
        // Nothing here is recorded: the version is a description, not an outcome.
        ViVersion version = 0;
        ViSession resource_manager = 0;
        if (viOpenDefaultRM(&resource_manager) >= 0) {
            if (viGetAttribute(resource_manager, VI_ATTR_RSRC_IMPL_VERSION, &version) < 0) version = 0;
            viClose(resource_manager);
        }
        const kelvane::jni::boxing box(env);
        if (!box.ok()) return nullptr;
        return box.integer(static_cast<jint>(version)).release();
    }
    jstring text = env->NewStringUTF(which == 3 ? "visa32.dll" : "Tektronix VISA Driver");
    if (text == nullptr) kelvane::jni::clear_exception(env);
    return text;
}

}  // namespace visa
