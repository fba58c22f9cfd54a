// Registry files holding the VISA implementation's alias list, as the alias
// tests write them (the text form of the Windows registry editor).
#pragma once

#include <cstddef>
#include <string>

namespace visa_testing {

inline constexpr const char* alias_section = "SOFTWARE\\Tektronix\\TekVisa\\Alias";
inline constexpr const char* reg5_header = "Windows Registry Editor Version 5.00\r\n\r\n";

// The alias key's section below a root, with its value lines.
inline std::string section(const std::string& root, const std::string& values) {
    return "[" + root + "\\" + alias_section + "]\r\n" + values + "\r\n";
}
// The value line "Current"="list", with the file's escapes.
inline std::string current(const std::string& list) {
    std::string quoted;
    for (char c : list) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    return "\"Current\"=\"" + quoted + "\"\r\n";
}
inline std::string user_list(const std::string& list) {
    return reg5_header + section("HKEY_CURRENT_USER", current(list));
}

// A list of exactly `bytes` bytes, its terminating zero included, whose last
// pair is GPIB0::5::INSTR;scope1, so that only the whole list finds it.
inline std::string list_of_size(std::size_t bytes) {
    const std::string last = ";GPIB0::5::INSTR;scope1";
    std::string list = "X;Y;";
    list += std::string(bytes - 1 - list.size() - 2 - last.size(), 'p') + ";q";
    return list + last;
}

}  // namespace visa_testing
