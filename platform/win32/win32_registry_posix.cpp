// The registry read from the export file named by KELVANE_REGISTRY; the
// contract is in win32_registry.h, the file's syntax in reg_file.h.
#include "win32_registry.h"

#include "reg_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace win32 {
namespace {

using reg_file::registry;

// Rights that include querying values, as Windows maps them for a key.
constexpr REGSAM maximum_allowed = 0x02000000;
constexpr REGSAM generic_all = 0x10000000;
constexpr REGSAM generic_execute = 0x20000000;
constexpr REGSAM generic_read = 0x80000000;
constexpr REGSAM query_rights = key_query_value | maximum_allowed | generic_all | generic_execute | generic_read;

struct open_key {
    reg_file::root root;
    std::vector<std::u16string> path;
    std::shared_ptr<const registry> snapshot;  // owns *key
    const reg_file::key* key;
    REGSAM access;
};

// Handles are numbers that are never reused, so a handle closed twice or one
// that was never given out is told apart from a live one without touching
// memory.
class handle_table {
public:
    HKEY add(open_key key) {
        auto entry = std::make_shared<const open_key>(std::move(key));
        const std::lock_guard lock(mutex_);
        const std::uintptr_t handle = ++count_ * 4;
        keys_.emplace(handle, std::move(entry));
        return reinterpret_cast<HKEY>(handle);
    }

    std::shared_ptr<const open_key> find(HKEY key) {
        const std::lock_guard lock(mutex_);
        const auto it = keys_.find(reinterpret_cast<std::uintptr_t>(key));
        return it == keys_.end() ? nullptr : it->second;
    }

    bool remove(HKEY key) {
        const std::lock_guard lock(mutex_);
        return keys_.erase(reinterpret_cast<std::uintptr_t>(key)) != 0;
    }

private:
    std::mutex mutex_;
    std::uintptr_t count_ = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<const open_key>> keys_;
};

handle_table& handles() {
    // Never destroyed, so that a call made while the process exits still
    // finds its table.
    static handle_table* const table = new handle_table;
    return *table;
}

std::optional<reg_file::root> predefined_root(HKEY key) {
    if (key == hkey_classes_root) return reg_file::root::classes_root;
    if (key == hkey_current_user) return reg_file::root::current_user;
    if (key == hkey_local_machine) return reg_file::root::local_machine;
    if (key == hkey_users) return reg_file::root::users;
    if (key == hkey_current_config) return reg_file::root::current_config;
    return std::nullopt;
}

// The whole file, or none when it cannot be read.
std::optional<std::string> read_file(const char* file_name) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(file_name, "rb"), &std::fclose);
    if (file == nullptr) return std::nullopt;
    std::string bytes;
    char chunk[16384];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, got);
    if (std::ferror(file.get())) return std::nullopt;  // a directory, for one
    return bytes;
}

std::shared_ptr<const registry> load_registry() {
    static const auto empty = std::make_shared<const registry>();
    const char* file_name = std::getenv("KELVANE_REGISTRY");
    if (file_name == nullptr || *file_name == '\0') return empty;
    const auto bytes = read_file(file_name);
    if (!bytes) return empty;
    auto parsed = reg_file::parse(*bytes);
    if (!parsed) return empty;
    return std::make_shared<const registry>(std::move(*parsed));
}

// ANSI text as the registry's UTF-16, the ANSI code page being Latin-1.
std::u16string widen(const char* ansi) {
    std::u16string wide;
    for (; ansi != nullptr && *ansi != '\0'; ++ansi) wide += static_cast<char16_t>(static_cast<unsigned char>(*ansi));
    return wide;
}

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The data as the A call gives them: string types narrowed to Latin-1, one
// '?' for each char beyond it (a surrogate pair is one char); an odd last
// byte of stored UTF-16 has no char and is dropped.
std::vector<unsigned char> ansi_data(const reg_file::value& value) {
    if (value.type != reg_sz && value.type != reg_expand_sz && value.type != reg_multi_sz) return value.data;
    const auto& bytes = value.data;
    const auto unit_at = [&](std::size_t i) { return static_cast<unsigned>(bytes[i] | bytes[i + 1] << 8); };
    std::vector<unsigned char> ansi;
    ansi.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned unit = unit_at(i);
        if (is_high_surrogate(unit) && i + 3 < bytes.size() && is_low_surrogate(unit_at(i + 2))) i += 2;
        ansi.push_back(unit <= 0xFF ? static_cast<unsigned char>(unit) : static_cast<unsigned char>('?'));
    }
    return ansi;
}

LONG open_key_a(HKEY key, const char* sub_key, REGSAM sam_desired, HKEY* result) {
    const auto predefined = predefined_root(key);
    reg_file::root root;
    std::vector<std::u16string> path;
    if (predefined) {
        root = *predefined;
    } else {
        const auto parent = handles().find(key);
        if (parent == nullptr) return error_invalid_handle;
        root = parent->root;
        path = parent->path;
    }

    const std::string_view sub = sub_key == nullptr ? "" : sub_key;
    if (sub.empty() || sub == "\\") {
        if (predefined) {
            *result = key;
            return error_success;
        }
    } else if (sub.front() == '\\') {
        return error_bad_pathname;
    }

    const auto snapshot = load_registry();
    const reg_file::key& top = snapshot->at(root);
    if (!predefined && reg_file::find(top, path) == nullptr) return error_key_deleted;
    for (auto& name : reg_file::path_names(widen(sub_key))) path.push_back(std::move(name));
    const reg_file::key* opened = reg_file::find(top, path);
    if (opened == nullptr) return error_file_not_found;
    *result = handles().add({root, std::move(path), snapshot, opened, sam_desired});
    return error_success;
}

LONG query_value_a(HKEY key, const char* value_name, DWORD* reserved, DWORD* type, unsigned char* data,
                   DWORD* data_size) {
    std::shared_ptr<const registry> snapshot;
    const reg_file::key* source;
    if (const auto root = predefined_root(key)) {
        snapshot = load_registry();
        source = &snapshot->at(*root);
    } else {
        const auto open = handles().find(key);
        if (open == nullptr) return error_invalid_handle;
        if ((open->access & query_rights) == 0) return error_access_denied;
        snapshot = open->snapshot;
        source = open->key;
    }
    if (reserved != nullptr || (data != nullptr && data_size == nullptr)) return error_invalid_parameter;

    const auto found = source->values.find(widen(value_name));
    if (found == source->values.end()) return error_file_not_found;
    const std::vector<unsigned char> bytes = ansi_data(found->second);

    if (type != nullptr) *type = found->second.type;
    if (data_size == nullptr) return error_success;
    if (data != nullptr && *data_size < bytes.size()) {
        *data_size = static_cast<DWORD>(bytes.size());
        return error_more_data;
    }
    if (data != nullptr && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    *data_size = static_cast<DWORD>(bytes.size());
    return error_success;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* sub_key, DWORD /*options*/, REGSAM sam_desired, HKEY* result) {
    if (result == nullptr) return error_invalid_parameter;
    *result = nullptr;
    // Only allocation can throw below; callers of a C interface get a code.
    try {
        return open_key_a(key, sub_key, sam_desired, result);
    } catch (const std::exception&) {
        return error_not_enough_memory;
    }
}

LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD* reserved, DWORD* type, unsigned char* data,
                      DWORD* data_size) {
    try {
        return query_value_a(key, value_name, reserved, type, data, data_size);
    } catch (const std::exception&) {
        return error_not_enough_memory;
    }
}

LONG RegCloseKey(HKEY key) {
    if (predefined_root(key)) return error_success;
    return handles().remove(key) ? error_success : error_invalid_handle;
}

}  // namespace win32
