// The registry export file that the Windows registry editor writes, read into
// key trees, one per root.
//
// Accepted form:
//   - encoding: UTF-16LE with its byte-order mark, or UTF-8 with or without
//     one; a byte that is not part of a valid UTF-8 sequence stands for the
//     Latin-1 char of its value, so REGEDIT4 files written in that ANSI code
//     page read as well. Lines end in LF or CR LF.
//   - the first line "Windows Registry Editor Version 5.00" or "REGEDIT4";
//   - blank lines, and comment lines whose first char (after blanks) is ';';
//   - sections "[ROOT\path]" that create the key and every key above it, and
//     "[-ROOT\path]" that delete the key with everything below it. ROOT is
//     HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS or
//     HKEY_CURRENT_CONFIG; a root itself is never deleted;
//   - value lines below a section, "NAME=DATA", NAME being "text" or @ (the
//     default value) and DATA one of
//       "text"        reg_sz: the text with a terminating zero;
//       dword:hhhhhhhh  reg_dword: 1 to 8 hex digits, stored least
//                     significant byte first;
//       hex:bb,bb,..  reg_binary;
//       hex(t):bb,..  type t (hex): the bytes as given, except that in a
//                     REGEDIT4 file the string types 1, 2 and 7 hold 8-bit
//                     chars, which are widened to UTF-16;
//       -             the value is deleted.
//     In quoted text \\ stands for a backslash and \" for a quote; any other
//     backslash pair is an error. A hex list continues on the next line when
//     its line ends in a backslash. Values below a deleting section are read
//     and dropped. A later value or section replaces what an earlier one set.
// Key and value names compare without regard to the case of ASCII letters.
// Anything else (a missing or other first line, a value before any section,
// an unknown root, an unclosed section or quote, a bad hex digit, a list cut
// off by the end of the file, a key more than the 512 levels deep that
// Windows allows, an odd UTF-16 length, a zero char) makes the whole file
// unreadable.
#pragma once

#include "win32_loader.h"  // DWORD

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32::reg_file {

// Orders names by their UTF-16 units with ASCII letters folded to lower case.
struct name_less {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
};

struct value {
    DWORD type = 0;
    // As the registry stores them: string types in UTF-16LE.
    std::vector<unsigned char> data;
};

struct key {
    std::map<std::u16string, value, name_less> values;
    std::map<std::u16string, std::unique_ptr<key>, name_less> subkeys;
};

enum class root { classes_root, current_user, local_machine, users, current_config };
inline constexpr std::size_t root_count = 5;

struct registry {
    std::array<key, root_count> roots;

    key& at(root r) { return roots[static_cast<std::size_t>(r)]; }
    const key& at(root r) const { return roots[static_cast<std::size_t>(r)]; }
};

// The registry the file's bytes describe, or none when they are not such a
// file (see above). Reads nothing outside bytes.
std::optional<registry> parse(std::string_view bytes);

// The names of a backslash-separated path; repeated, leading and trailing
// backslashes are passed over.
std::vector<std::u16string> path_names(std::u16string_view path);

// The key below from at the path of names, or null when one is missing.
const key* find(const key& from, const std::vector<std::u16string>& path);

}  // namespace win32::reg_file
