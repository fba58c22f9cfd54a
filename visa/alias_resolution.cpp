// Alias resolution: GetAliasInfo and the form over viParseRsrcEx that no
// native calls. Everything a call uses belongs to that call.
#include "alias_resolution.h"

#include "jni_helpers.h"
#include "process_state.h"
#include "routines.h"

#include "jni_support.h"
#include "win32_registry.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace visa {
namespace {

constexpr const char* alias_key = "SOFTWARE\\Tektronix\\TekVisa\\Alias";
constexpr const char* alias_value = "Current";
constexpr std::size_t alias_list_size = 1024;

// The text of bytes[0, size) up to its first zero byte.
std::string text_of(const char* bytes, std::size_t size) {
    const void* end = std::memchr(bytes, '\0', size);
    return {bytes, end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - bytes) : size};
}

// The tokens of the list, split at every ';'; the last one is what follows
// the last ';'.
std::vector<std::string_view> tokens_of(std::string_view list) {
    std::vector<std::string_view> tokens;
    for (std::size_t begin = 0;;) {
        const std::size_t end = list.find(';', begin);
        tokens.push_back(list.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos) return tokens;
        begin = end + 1;
    }
}

enum class side { first, second };

// The other token of the first counting pair whose token on `by` equals key.
std::optional<std::string> lookup(std::string_view list, std::string_view key, side by) {
    const std::vector<std::string_view> tokens = tokens_of(list);
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
        const std::string_view first = tokens[i];
        const std::string_view second = tokens[i + 1];
        if (second.empty()) continue;
        if (by == side::first && equal_ignoring_ascii_case(first, key)) return std::string(second);
        if (by == side::second && equal_ignoring_ascii_case(second, key)) return std::string(first);
    }
    return std::nullopt;
}

// A default resource manager of the call's own, closed when it goes; its
// opening is recorded, its closing not.
class resource_manager_of_call {
public:
    resource_manager_of_call() : opened_(record(viOpenDefaultRM(&session_)) >= 0) {}
    ~resource_manager_of_call() {
        if (opened_) viClose(session_);
    }
    resource_manager_of_call(const resource_manager_of_call&) = delete;
    resource_manager_of_call& operator=(const resource_manager_of_call&) = delete;

    bool opened() const { return opened_; }
    ViSession session() const { return session_; }

private:
    ViSession session_ = 0;
    bool opened_;
};

// String[3] of the three texts, element 1 the Java string itself when given
// (so the name from Java comes back as it went), or null.
jobjectArray alias_result(JNIEnv* env, const std::string& resource_class, jstring first_as_given,
                          const std::string& first, const std::string& second) {
    string_array texts(env, 3);
    if (!texts.ok() || !texts.set(0, resource_class.data(), resource_class.size()) ||
        !texts.set(2, second.data(), second.size())) {
        return nullptr;
    }
    if (first_as_given != nullptr ? !texts.set(1, first_as_given) : !texts.set(1, first.data(), first.size())) {
        return nullptr;
    }
    return texts.release();
}

}  // namespace

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return fold(x) == fold(y);
           });
}

bool name_matches_interface(ViUInt16 interface_type, std::string_view name) {
    std::string_view prefix;
    switch (interface_type) {
        case VI_INTF_GPIB:
        case VI_INTF_GPIB_VXI: prefix = "GPIB"; break;
        case VI_INTF_VXI: prefix = "VXI"; break;
        case VI_INTF_ASRL: prefix = "ASRL"; break;
        case VI_INTF_TCPIP: prefix = "TCPIP"; break;
        case VI_INTF_USB: prefix = "USB"; break;
        default: return false;  // PXI among them
    }
    return name.starts_with(prefix);
}

std::optional<std::string> lookup_alias_by_first(std::string_view list, std::string_view key) {
    return lookup(list, key, side::first);
}

std::optional<std::string> lookup_alias_by_second(std::string_view list, std::string_view key) {
    return lookup(list, key, side::second);
}

std::optional<std::string> read_alias_list() {
    win32::HKEY key = nullptr;
    if (win32::RegOpenKeyExA(win32::hkey_current_user, alias_key, 0, win32::key_query_value, &key) !=
            win32::error_success &&
        win32::RegOpenKeyExA(win32::hkey_users, alias_key, 0, win32::key_query_value, &key) != win32::error_success) {
        return std::nullopt;
    }
    char data[alias_list_size];
    win32::DWORD type = win32::reg_none;
    win32::DWORD size = sizeof data;
    const win32::LONG queried =
        win32::RegQueryValueExA(key, alias_value, nullptr, &type, reinterpret_cast<unsigned char*>(data), &size);
    win32::RegCloseKey(key);
    // A longer value is no list at all (error_more_data), not a cut one.
    if (queried != win32::error_success || type != win32::reg_sz) return std::nullopt;
    return text_of(data, std::min<std::size_t>(size, sizeof data));
}

alias_info resolve_alias_info(ViSession resource_manager, const char* name) {
    alias_info info;
    info.status = record(viParseRsrc(resource_manager, name, &info.interface_type, &info.interface_number));
    if (info.status < 0) return info;
    ViFindList list = 0;
    ViUInt32 count = 0;
    // Zeroed, so that a match is never read past the buffer.
    ViChar match_buffer[VI_FIND_BUFLEN] = {};
    info.status = record(viFindRsrc(resource_manager, name, &list, &count, match_buffer));
    if (info.status < 0) return info;
    // Closed on every road, also when a text cannot be had (not recorded).
    const struct find_list_closer {
        ViFindList list;
        ~find_list_closer() { viClose(list); }
    } closer{list};
    const std::string match = text_of(match_buffer, sizeof match_buffer);

    const auto take = [&](int road, std::string first, std::string second) {
        info.road = road;
        info.resource_class = "INSTR";
        info.first = std::move(first);
        info.second = std::move(second);
    };
    std::optional<std::string> list_text;
    std::optional<std::string> token;
    if (!equal_ignoring_ascii_case(name, match)) {
        take(1, name, match);
    } else if ((list_text = read_alias_list()) && (token = lookup_alias_by_first(*list_text, match))) {
        take(2, match, *token);
    } else if (list_text && (token = lookup_alias_by_second(*list_text, match))) {
        take(3, *token, match);
    } else if (name_matches_interface(info.interface_type, name)) {
        take(4, name, "");
    } else {
        info.status = VI_ERROR_RSRC_NFOUND;
    }
    return info;
}

namespace {

jobjectArray get_alias_info(JNIEnv* env, jobject, jstring name) {
    const kelvane::jni::utf_chars chars(env, name);
    if (chars.data() == nullptr) return nullptr;
    const resource_manager_of_call resource_manager;
    if (!resource_manager.opened()) return nullptr;
    const alias_info info = resolve_alias_info(resource_manager.session(), chars.data());
    if (record(info.status) < 0) return nullptr;
    const bool first_is_the_name = info.road == 1 || info.road == 4;
    return alias_result(env, info.resource_class, first_is_the_name ? name : nullptr, info.first, info.second);
}

jobjectArray get_alias_info_parsed(JNIEnv* env, jobject, jstring name) {
    const kelvane::jni::utf_chars chars(env, name);
    if (chars.data() == nullptr) return nullptr;
    const resource_manager_of_call resource_manager;
    if (!resource_manager.opened()) return nullptr;
    ViUInt16 interface_type = 0;
    ViUInt16 interface_number = 0;
    ViChar resource_class[VI_FIND_BUFLEN] = {};
    ViChar expanded[VI_FIND_BUFLEN] = {};
    ViChar alias[VI_FIND_BUFLEN] = {};
    if (record(viParseRsrcEx(resource_manager.session(), chars.data(), &interface_type, &interface_number,
                             resource_class, expanded, alias)) < 0) {
        return nullptr;
    }
    return alias_result(env, text_of(resource_class, sizeof resource_class), nullptr,
                        text_of(expanded, sizeof expanded), text_of(alias, sizeof alias));
}

}  // namespace

jobjectArray visa_get_alias_info(JNIEnv* env, jobject self, jstring name) {
    // The texts of the call are the adaptor's own; without memory for them
    // the answer is null, as for any other failure.
    try {
        return get_alias_info(env, self, name);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

jobjectArray get_alias_info_ex(JNIEnv* env, jobject self, jstring name) {
    try {
        return get_alias_info_parsed(env, self, name);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace visa
