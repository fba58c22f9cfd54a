#include "reg_file.h"

#include "win32_registry.h"  // the value types

#include <algorithm>
#include <cstddef>
#include <utility>

namespace win32::reg_file {
namespace {

using text = std::u16string;
using view = std::u16string_view;

// Windows keeps a key tree at most this deep; it also bounds the recursion
// with which a key tree is destroyed.
constexpr std::size_t max_key_depth = 512;

char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

bool equal_folded(view a, std::string_view ascii) {
    if (a.size() != ascii.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(static_cast<char16_t>(ascii[i]))) return false;
    }
    return true;
}

bool starts_folded(view a, std::string_view ascii) {
    return a.size() >= ascii.size() && equal_folded(a.substr(0, ascii.size()), ascii);
}

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

view trim(view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

int hex_digit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// 1 to max_digits hex digits, all of s.
std::optional<std::uint32_t> hex_number(view s, std::size_t max_digits) {
    if (s.empty() || s.size() > max_digits) return std::nullopt;
    std::uint32_t n = 0;
    for (char16_t c : s) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        n = n << 4 | static_cast<std::uint32_t>(d);
    }
    return n;
}

void append_utf16(text& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Length of the valid UTF-8 sequence at s[i] with its code point, or 0.
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0Fu;
        if (b == 0xE0) low = 0xA0;   // overlong
        if (b == 0xED) high = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07u;
        if (b == 0xF0) low = 0x90;   // overlong
        if (b == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (s.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
        cp = cp << 6 | (c & 0x3Fu);
    }
    return length;
}

// The file's chars as UTF-16, or none for an odd UTF-16 length.
std::optional<text> decode(std::string_view bytes) {
    text out;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        bytes.remove_prefix(2);
        if (bytes.size() % 2 != 0) return std::nullopt;
        out.reserve(bytes.size() / 2);
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8);
        }
        return out;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = static_cast<unsigned char>(bytes[i]) < 0x80 ? 0 : utf8_sequence(bytes, i, cp);
        if (length == 0) {
            out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));  // ASCII, or Latin-1
            ++i;
        } else {
            append_utf16(out, cp);
            i += length;
        }
    }
    return out;
}

// The lines of s; a line end closes its line, so none follows the last one.
std::vector<view> split_lines(view s) {
    std::vector<view> lines;
    while (!s.empty() || lines.empty()) {
        const std::size_t end = s.find(u'\n');
        view line = s.substr(0, end);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == view::npos) break;
        s.remove_prefix(end + 1);
    }
    return lines;
}

void append_le(std::vector<unsigned char>& out, char16_t unit) {
    out.push_back(static_cast<unsigned char>(unit & 0xFF));
    out.push_back(static_cast<unsigned char>(unit >> 8));
}

// The quoted text that starts at s[pos] (a '"'); pos moves past its closing quote.
std::optional<text> quoted(view s, std::size_t& pos) {
    text out;
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        if (s[i] == u'"') {
            pos = i + 1;
            return out;
        }
        if (s[i] == u'\\') {
            if (i + 1 == s.size() || (s[i + 1] != u'\\' && s[i + 1] != u'"')) return std::nullopt;
            ++i;
        }
        out += s[i];
    }
    return std::nullopt;
}

std::optional<root> root_named(view name) {
    static constexpr std::pair<std::string_view, root> names[] = {
        {"HKEY_CLASSES_ROOT", root::classes_root}, {"HKEY_CURRENT_USER", root::current_user},
        {"HKEY_LOCAL_MACHINE", root::local_machine}, {"HKEY_USERS", root::users},
        {"HKEY_CURRENT_CONFIG", root::current_config},
    };
    for (const auto& [spelling, r] : names) {
        if (equal_folded(name, spelling)) return r;
    }
    return std::nullopt;
}

class parser {
public:
    explicit parser(std::vector<view> lines) : lines_(std::move(lines)) {}

    std::optional<registry> run() {
        const view header = trim(lines_[0]);
        if (header == u"Windows Registry Editor Version 5.00") {
            regedit4_ = false;
        } else if (header == u"REGEDIT4") {
            regedit4_ = true;
        } else {
            return std::nullopt;
        }
        for (next_ = 1; next_ < lines_.size();) {
            const view line = trim(lines_[next_++]);
            if (line.empty() || line.front() == u';') continue;
            const bool ok = line.front() == u'[' ? section(line) : value_line(line);
            if (!ok) return std::nullopt;
        }
        return std::move(registry_);
    }

private:
    bool section(view line) {
        if (line.back() != u']' || line.size() < 2) return false;
        view path = line.substr(1, line.size() - 2);
        const bool deleting = !path.empty() && path.front() == u'-';
        if (deleting) path.remove_prefix(1);

        const view root_name = path.substr(0, path.find(u'\\'));
        const auto r = root_named(root_name);
        if (!r) return false;
        std::vector<text> names = path_names(path.substr(root_name.size()));
        if (names.size() > max_key_depth) return false;

        in_section_ = true;
        key* k = &registry_.at(*r);
        if (deleting) {
            current_ = nullptr;
            if (names.empty()) return true;  // a root is never deleted
            const text last = std::move(names.back());
            names.pop_back();
            for (const text& name : names) {
                const auto it = k->subkeys.find(name);
                if (it == k->subkeys.end()) return true;
                k = it->second.get();
            }
            k->subkeys.erase(last);
            return true;
        }
        for (const text& name : names) {
            auto& slot = k->subkeys[name];
            if (!slot) slot = std::make_unique<key>();
            k = slot.get();
        }
        current_ = k;
        return true;
    }

    bool value_line(view line) {
        text name;
        std::size_t pos = 1;
        if (line.front() == u'"') {
            pos = 0;
            auto quoted_name = quoted(line, pos);
            if (!quoted_name) return false;
            name = std::move(*quoted_name);
        } else if (line.front() != u'@') {
            return false;
        }
        view rest = trim(line.substr(pos));
        if (!in_section_ || rest.empty() || rest.front() != u'=') return false;
        rest = trim(rest.substr(1));

        if (rest == u"-") {
            if (current_ != nullptr) current_->values.erase(name);
            return true;
        }
        auto data = value_data(rest);
        if (!data) return false;
        if (current_ != nullptr) current_->values[name] = std::move(*data);
        return true;
    }

    std::optional<value> value_data(view data) {
        value v;
        if (!data.empty() && data.front() == u'"') {
            std::size_t pos = 0;
            const auto string = quoted(data, pos);
            if (!string || pos != data.size()) return std::nullopt;
            v.type = reg_sz;
            for (char16_t unit : *string) append_le(v.data, unit);
            append_le(v.data, 0);
            return v;
        }
        if (starts_folded(data, "dword:")) {
            const auto number = hex_number(data.substr(6), 8);
            if (!number) return std::nullopt;
            v.type = reg_dword;
            for (int shift = 0; shift < 32; shift += 8) v.data.push_back(static_cast<unsigned char>(*number >> shift));
            return v;
        }
        if (starts_folded(data, "hex:")) {
            v.type = reg_binary;
            data.remove_prefix(4);
        } else if (starts_folded(data, "hex(")) {
            const std::size_t close = data.find(u')');
            if (close == view::npos || close + 1 == data.size() || data[close + 1] != u':') return std::nullopt;
            const auto type = hex_number(data.substr(4, close - 4), 8);
            if (!type) return std::nullopt;
            v.type = *type;
            data.remove_prefix(close + 2);
        } else {
            return std::nullopt;
        }
        auto bytes = hex_list(data);
        if (!bytes) return std::nullopt;
        const bool ansi_string = regedit4_ && (v.type == reg_sz || v.type == reg_expand_sz || v.type == reg_multi_sz);
        if (ansi_string) {
            for (unsigned char b : *bytes) append_le(v.data, b);
        } else {
            v.data = std::move(*bytes);
        }
        return v;
    }

    // Bytes of a comma-separated list, taking the continuation lines that
    // follow a line ending in a backslash.
    std::optional<std::vector<unsigned char>> hex_list(view first) {
        text list;
        view part = trim(first);
        while (!part.empty() && part.back() == u'\\') {
            list += part.substr(0, part.size() - 1);
            if (next_ == lines_.size()) return std::nullopt;
            part = trim(lines_[next_++]);
        }
        list += part;

        std::vector<unsigned char> bytes;
        view rest = list;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(u',');
            const auto byte = hex_number(trim(rest.substr(0, comma)), 2);
            if (!byte) return std::nullopt;
            bytes.push_back(static_cast<unsigned char>(*byte));
            if (comma == view::npos) break;
            rest.remove_prefix(comma + 1);
            if (trim(rest).empty()) break;  // a trailing comma
        }
        return bytes;
    }

    std::vector<view> lines_;
    std::size_t next_ = 0;
    bool regedit4_ = false;
    bool in_section_ = false;
    key* current_ = nullptr;  // null below a deleting section
    registry registry_;
};

}  // namespace

bool name_less::operator()(const std::u16string& a, const std::u16string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return fold(x) < fold(y); });
}

std::optional<registry> parse(std::string_view bytes) {
    const auto chars = decode(bytes);
    if (!chars || chars->find(u'\0') != text::npos) return std::nullopt;
    return parser(split_lines(*chars)).run();
}

std::vector<std::u16string> path_names(std::u16string_view path) {
    std::vector<std::u16string> names;
    while (!path.empty()) {
        const std::size_t slash = path.find(u'\\');
        if (slash != 0) names.emplace_back(path.substr(0, slash));
        if (slash == view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return names;
}

const key* find(const key& from, const std::vector<std::u16string>& path) {
    const key* k = &from;
    for (const auto& name : path) {
        const auto it = k->subkeys.find(name);
        if (it == k->subkeys.end()) return nullptr;
        k = it->second.get();
    }
    return k;
}

}  // namespace win32::reg_file
