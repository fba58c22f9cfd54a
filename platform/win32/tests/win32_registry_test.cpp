#include "win32_registry.h"

#include "reg_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace win32;
using namespace std::string_literals;

// --- registry files as the tests write them ---------------------------------

std::string utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string utf16le(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::u16string crlf(std::u16string text) {
    for (std::size_t at = 0; (at = text.find(u'\n', at)) != std::u16string::npos; at += 2) text.insert(at, 1, u'\r');
    return text;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Each test gets its own registry file, named by KELVANE_REGISTRY.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ::testing::TempDir() + "kelvane_registry_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".reg";
        ::setenv("KELVANE_REGISTRY", path_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KELVANE_REGISTRY");
        std::remove(path_.c_str());
    }
    void write(const std::string& bytes) { write_file(path_, bytes); }

    std::string path_;
};

// --- reading one value the way a caller does ---------------------------------

struct reading {
    LONG open_status = -1;
    LONG query_status = -1;
    DWORD type = 0xFFFF;
    std::string data;  // what was copied, on success
    DWORD size = 0;
};

// The registry calls return LONG; the codes are DWORD, as the loader's are.
constexpr LONG status(DWORD code) { return static_cast<LONG>(code); }

constexpr unsigned char untouched = 0xCC;

reading read_value(HKEY root, const char* sub_key, const char* value_name, DWORD capacity = 4096) {
    reading r;
    HKEY key = nullptr;
    r.open_status = RegOpenKeyExA(root, sub_key, 0, key_query_value, &key);
    if (r.open_status != status(error_success)) {
        EXPECT_EQ(key, nullptr);
        return r;
    }
    std::vector<unsigned char> buffer(capacity + 1, untouched);
    r.size = capacity;
    r.query_status = RegQueryValueExA(key, value_name, nullptr, &r.type, buffer.data(), &r.size);
    if (r.query_status == status(error_success)) {
        r.data.assign(reinterpret_cast<const char*>(buffer.data()), r.size);
        EXPECT_EQ(buffer[r.size], untouched) << "wrote beyond the size it reported";
    }
    EXPECT_EQ(RegCloseKey(key), status(error_success));
    return r;
}

struct lookup {
    const char* what;
    HKEY root;
    const char* sub_key;
    const char* value_name;
    DWORD open_status;
    DWORD query_status;
    DWORD type;
    std::string data;
};

void check(const lookup& l) {
    SCOPED_TRACE(l.what);
    const reading r = read_value(l.root, l.sub_key, l.value_name);
    ASSERT_EQ(r.open_status, status(l.open_status));
    if (l.open_status != error_success) return;
    ASSERT_EQ(r.query_status, status(l.query_status));
    if (l.query_status != error_success) return;
    EXPECT_EQ(r.type, l.type);
    EXPECT_EQ(r.data, l.data);
    EXPECT_EQ(r.size, l.data.size());
}

// --- every syntax form, in every encoding ------------------------------------

const std::u16string version5_file = uR"(Windows Registry Editor Version 5.00

; a comment, and blank lines around it

[HKEY_CURRENT_USER]
"AtRoot"="root value"

[HKEY_CURRENT_USER\Software\Kelvane\Plain]
"Text"="hello"
"Escapes"="a\\b \"q\""
@="the default"
"Empty"=""
"Latin"="café"
"Beyond"="Ω→x😀"
"Expand"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00
"Count"=dword:0000000a
"Big"=dword:FFFFFFFF
"Blob"=hex:00,01,fe,\
  ff,10
"NoBytes"=hex:
"Qword"=hex(b):01,02,00,00,00,00,00,80
"Multi"=hex(7):61,00,00,00,62,00,00,00,00,00
"Gone"="soon deleted"
"Gone"=-
"Later"="first"
"Later"="second"
  "Indented" = "blanks around"	

[HKEY_CURRENT_USER\Software\Kelvane\Deep\Er\Est]
"Leaf"="leaf"

[HKEY_CURRENT_USER\Software\Kelvane\Removed]
"V"="v"

[HKEY_CURRENT_USER\Software\Kelvane\Removed\Child]

[-HKEY_CURRENT_USER\Software\Kelvane\Removed]
"Dropped"="below a deleting section"

[hkey_current_user\SOFTWARE\kelvane\PLAIN]
"Mixed"="case"

[HKEY_USERS\SOFTWARE\Tektronix\TekVisa\Alias]
"Current"="GPIB0::1::INSTR;scope1"

[HKEY_LOCAL_MACHINE\Software\Kelvane]
"Machine"="local machine"
)";

const std::vector<lookup> version5_lookups = {
    {"REG_SZ", hkey_current_user, "Software\\Kelvane\\Plain", "Text", error_success, error_success, reg_sz, "hello\0"s},
    {"escapes", hkey_current_user, "Software\\Kelvane\\Plain", "Escapes", error_success, error_success, reg_sz,
     "a\\b \"q\"\0"s},
    {"default value by null name", hkey_current_user, "Software\\Kelvane\\Plain", nullptr, error_success,
     error_success, reg_sz, "the default\0"s},
    {"default value by empty name", hkey_current_user, "Software\\Kelvane\\Plain", "", error_success, error_success,
     reg_sz, "the default\0"s},
    {"empty text", hkey_current_user, "Software\\Kelvane\\Plain", "Empty", error_success, error_success, reg_sz,
     "\0"s},
    {"Latin-1 char", hkey_current_user, "Software\\Kelvane\\Plain", "Latin", error_success, error_success, reg_sz,
     "caf\xE9\0"s},
    {"chars beyond Latin-1", hkey_current_user, "Software\\Kelvane\\Plain", "Beyond", error_success, error_success,
     reg_sz, "??x?\0"s},
    {"REG_EXPAND_SZ", hkey_current_user, "Software\\Kelvane\\Plain", "Expand", error_success, error_success,
     reg_expand_sz, "%PATH%\0"s},
    {"REG_DWORD", hkey_current_user, "Software\\Kelvane\\Plain", "Count", error_success, error_success, reg_dword,
     "\x0a\0\0\0"s},
    {"REG_DWORD upper-case digits", hkey_current_user, "Software\\Kelvane\\Plain", "Big", error_success,
     error_success, reg_dword, "\xFF\xFF\xFF\xFF"s},
    {"REG_BINARY over a continuation line", hkey_current_user, "Software\\Kelvane\\Plain", "Blob", error_success,
     error_success, reg_binary, "\x00\x01\xFE\xFF\x10"s},
    {"REG_BINARY without bytes", hkey_current_user, "Software\\Kelvane\\Plain", "NoBytes", error_success,
     error_success, reg_binary, ""},
    {"hex(b) is REG_QWORD", hkey_current_user, "Software\\Kelvane\\Plain", "Qword", error_success, error_success,
     reg_qword, "\x01\x02\0\0\0\0\0\x80"s},
    {"REG_MULTI_SZ narrowed", hkey_current_user, "Software\\Kelvane\\Plain", "Multi", error_success, error_success,
     reg_multi_sz, "a\0b\0\0"s},
    {"deleted value", hkey_current_user, "Software\\Kelvane\\Plain", "Gone", error_success, error_file_not_found, 0,
     ""},
    {"later value replaces earlier", hkey_current_user, "Software\\Kelvane\\Plain", "Later", error_success,
     error_success, reg_sz, "second\0"s},
    {"blanks around a value line", hkey_current_user, "Software\\Kelvane\\Plain", "Indented", error_success,
     error_success, reg_sz, "blanks around\0"s},
    {"missing value", hkey_current_user, "Software\\Kelvane\\Plain", "Nothing", error_success, error_file_not_found,
     0, ""},
    {"value name in other case", hkey_current_user, "Software\\Kelvane\\Plain", "tEXT", error_success, error_success,
     reg_sz, "hello\0"s},
    {"key path in other case", hkey_current_user, "SOFTWARE\\KELVANE\\plain", "Text", error_success, error_success,
     reg_sz, "hello\0"s},
    {"section in other case reaches the same key", hkey_current_user, "Software\\Kelvane\\Plain", "Mixed",
     error_success, error_success, reg_sz, "case\0"s},
    {"repeated and trailing backslashes", hkey_current_user, "Software\\\\Kelvane\\Plain\\", "Text", error_success,
     error_success, reg_sz, "hello\0"s},
    {"leading backslash", hkey_current_user, "\\Software\\Kelvane\\Plain", "Text", error_bad_pathname, 0, 0, ""},
    {"value of the root itself", hkey_current_user, "", "AtRoot", error_success, error_success, reg_sz,
     "root value\0"s},
    {"several levels at once", hkey_current_user, "Software\\Kelvane\\Deep\\Er\\Est", "Leaf", error_success,
     error_success, reg_sz, "leaf\0"s},
    {"key that is only a parent opens", hkey_current_user, "Software\\Kelvane\\Deep", "Leaf", error_success,
     error_file_not_found, 0, ""},
    {"deleted key", hkey_current_user, "Software\\Kelvane\\Removed", "V", error_file_not_found, 0, 0, ""},
    {"key below a deleted key", hkey_current_user, "Software\\Kelvane\\Removed\\Child", nullptr,
     error_file_not_found, 0, 0, ""},
    {"missing key", hkey_current_user, "Software\\Kelvane\\Nowhere", "Text", error_file_not_found, 0, 0, ""},
    {"HKEY_USERS key", hkey_users, "SOFTWARE\\Tektronix\\TekVisa\\Alias", "Current", error_success, error_success,
     reg_sz, "GPIB0::1::INSTR;scope1\0"s},
    {"the HKEY_USERS key is not below HKEY_CURRENT_USER", hkey_current_user, "SOFTWARE\\Tektronix\\TekVisa\\Alias",
     "Current", error_file_not_found, 0, 0, ""},
    {"HKEY_LOCAL_MACHINE has its own tree", hkey_local_machine, "Software\\Kelvane", "Machine", error_success,
     error_success, reg_sz, "local machine\0"s},
    {"nor is it below HKEY_CURRENT_USER", hkey_current_user, "Software\\Kelvane", "Machine", error_success,
     error_file_not_found, 0, ""},
};

struct encoding {
    const char* name;
    std::string (*encode)(const std::u16string&);
};

const encoding encodings[] = {
    {"UTF-8", [](const std::u16string& t) { return utf8(t); }},
    {"UTF-8 with BOM", [](const std::u16string& t) { return "\xEF\xBB\xBF" + utf8(t); }},
    {"UTF-8 with CR LF", [](const std::u16string& t) { return utf8(crlf(t)); }},
    {"UTF-16LE with BOM", [](const std::u16string& t) { return utf16le(t); }},
    {"UTF-16LE with BOM and CR LF", [](const std::u16string& t) { return utf16le(crlf(t)); }},
};

TEST_F(RegistryTest, ReadsEverySyntaxFormInEveryEncoding) {
    for (const encoding& e : encodings) {
        SCOPED_TRACE(e.name);
        write(e.encode(version5_file));
        for (const lookup& l : version5_lookups) check(l);
    }
}

TEST_F(RegistryTest, ReadsRegedit4FilesInTheAnsiCodePage) {
    // REGEDIT4 files hold 8-bit text; hex(2) lists are ANSI bytes, not UTF-16.
    write("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvane]\r\n"
          "\"Text\"=\"caf\xE9\"\r\n"
          "\"Expand\"=hex(2):25,50,41,54,48,25,00\r\n"
          "\"Sz\"=hex(1):e9,00\r\n"
          "\"Blob\"=hex:e9,00\r\n"
          "\"Count\"=dword:00000100\r\n");
    const std::vector<lookup> lookups = {
        {"text in Latin-1", hkey_current_user, "Software\\Kelvane", "Text", error_success, error_success, reg_sz,
         "caf\xE9\0"s},
        {"hex(2) of 8-bit chars", hkey_current_user, "Software\\Kelvane", "Expand", error_success, error_success,
         reg_expand_sz, "%PATH%\0"s},
        {"hex(1) of 8-bit chars", hkey_current_user, "Software\\Kelvane", "Sz", error_success, error_success, reg_sz,
         "\xE9\0"s},
        {"binary stays as given", hkey_current_user, "Software\\Kelvane", "Blob", error_success, error_success,
         reg_binary, "\xE9\0"s},
        {"dword", hkey_current_user, "Software\\Kelvane", "Count", error_success, error_success, reg_dword,
         "\0\x01\0\0"s},
    };
    for (const lookup& l : lookups) check(l);
}

TEST_F(RegistryTest, NamesMatchLatin1Bytes) {
    write(utf8(u"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Café]\n\"Größe\"=\"x\"\n"));
    check({"Latin-1 bytes name non-ASCII chars", hkey_current_user, "Software\\Caf\xE9", "Gr\xF6\xDF" "e",
           error_success, error_success, reg_sz, "x\0"s});
    // Only ASCII letters fold; É is not é.
    check({"no case folding beyond ASCII", hkey_current_user, "SOFTWARE\\CAF\xC9", nullptr, error_file_not_found, 0, 0,
           ""});
}

// --- sizes and the out-parameters ---------------------------------------------

TEST_F(RegistryTest, ValueOfExactlyTheBufferSizeFitsAndOneMoreDoesNot) {
    const std::string fits(1023, 'a');
    const std::string too_long(1024, 'b');
    write("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Kelvane]\n\"Fits\"=\"" + fits +
          "\"\n\"TooLong\"=\"" + too_long + "\"\n");

    reading r = read_value(hkey_current_user, "Software\\Kelvane", "Fits", 1024);
    ASSERT_EQ(r.query_status, status(error_success));
    EXPECT_EQ(r.size, 1024u);
    EXPECT_EQ(r.data, fits + '\0');

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(hkey_current_user, "Software\\Kelvane", 0, key_query_value, &key),
              status(error_success));
    std::vector<unsigned char> buffer(1024, untouched);
    DWORD type = 0;
    DWORD size = 1024;
    EXPECT_EQ(RegQueryValueExA(key, "TooLong", nullptr, &type, buffer.data(), &size),
              status(error_more_data));
    EXPECT_EQ(size, 1025u);
    EXPECT_EQ(type, reg_sz);
    EXPECT_EQ(buffer, std::vector<unsigned char>(1024, untouched)) << "the buffer is left as it was";

    // A null data pointer asks for the size only.
    type = 0;
    size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "TooLong", nullptr, &type, nullptr, &size), status(error_success));
    EXPECT_EQ(size, 1025u);
    EXPECT_EQ(type, reg_sz);
    // Or for the type only.
    type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Fits", nullptr, &type, nullptr, nullptr), status(error_success));
    EXPECT_EQ(type, reg_sz);
    // A zero-sized buffer holds nothing.
    size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Fits", nullptr, nullptr, buffer.data(), &size),
              status(error_more_data));
    EXPECT_EQ(size, 1024u);

    // Parameters Windows rejects.
    DWORD reserved = 0;
    size = 1024;
    EXPECT_EQ(RegQueryValueExA(key, "Fits", &reserved, &type, buffer.data(), &size),
              status(error_invalid_parameter));
    EXPECT_EQ(RegQueryValueExA(key, "Fits", nullptr, &type, buffer.data(), nullptr),
              status(error_invalid_parameter));
    EXPECT_EQ(RegCloseKey(key), status(error_success));
}

// --- where the registry comes from -----------------------------------------

TEST_F(RegistryTest, NoFileIsAnEmptyRegistry) {
    const auto expect_empty = [](const char* why) {
        SCOPED_TRACE(why);
        check({"key", hkey_current_user, "Software", nullptr, error_file_not_found, 0, 0, ""});
        check({"root value", hkey_current_user, "", "AtRoot", error_success, error_file_not_found, 0, ""});
        check({"HKEY_USERS", hkey_users, "SOFTWARE\\Tektronix\\TekVisa\\Alias", "Current", error_file_not_found, 0, 0,
               ""});
    };
    const std::string content = utf8(version5_file);

    ::unsetenv("KELVANE_REGISTRY");
    write(content);  // at the path the variable would name
    expect_empty("variable unset");
    ::setenv("KELVANE_REGISTRY", "", 1);
    expect_empty("variable empty");
    ::setenv("KELVANE_REGISTRY", (path_ + ".absent").c_str(), 1);
    expect_empty("file absent");
    ::setenv("KELVANE_REGISTRY", ::testing::TempDir().c_str(), 1);
    expect_empty("a directory");

    ::setenv("KELVANE_REGISTRY", path_.c_str(), 1);
    check({"the file once named", hkey_current_user, "", "AtRoot", error_success, error_success, reg_sz,
           "root value\0"s});
}

TEST_F(RegistryTest, FileIsReadAfreshAtEachOpen) {
    const auto file_with = [](const std::string& section_and_value) {
        return "Windows Registry Editor Version 5.00\n" + section_and_value + "\n";
    };
    write(file_with("[HKEY_CURRENT_USER\\Software\\Kelvane\\Child]\n\"V\"=\"one\""));
    HKEY parent = nullptr;
    HKEY child = nullptr;
    ASSERT_EQ(RegOpenKeyExA(hkey_current_user, "Software\\Kelvane", 0, key_read, &parent),
              status(error_success));
    ASSERT_EQ(RegOpenKeyExA(parent, "Child", 0, key_read, &child), status(error_success));

    write(file_with("[HKEY_CURRENT_USER\\Software\\Kelvane\\Child]\n\"V\"=\"two\""));
    char text[16] = {};
    DWORD size = sizeof text;
    ASSERT_EQ(RegQueryValueExA(child, "V", nullptr, nullptr, reinterpret_cast<unsigned char*>(text), &size),
              status(error_success));
    EXPECT_STREQ(text, "one") << "an open handle keeps what its key held when it was opened";
    check({"a new open reads the new file", hkey_current_user, "Software\\Kelvane\\Child", "V", error_success,
           error_success, reg_sz, "two\0"s});
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(parent, "Child", 0, key_read, &again), status(error_success));
    size = sizeof text;
    ASSERT_EQ(RegQueryValueExA(again, "V", nullptr, nullptr, reinterpret_cast<unsigned char*>(text), &size),
              status(error_success));
    EXPECT_STREQ(text, "two") << "an open below a handle reads the new file too";
    EXPECT_EQ(RegCloseKey(again), status(error_success));

    write(file_with("[HKEY_CURRENT_USER\\Software\\Other]"));
    again = child;
    EXPECT_EQ(RegOpenKeyExA(parent, "Child", 0, key_read, &again), status(error_key_deleted));
    EXPECT_EQ(again, nullptr);

    EXPECT_EQ(RegCloseKey(child), status(error_success));
    EXPECT_EQ(RegCloseKey(parent), status(error_success));
}

// --- handles --------------------------------------------------------------

TEST_F(RegistryTest, HandlesBehaveAsOnWindows) {
    write(utf8(version5_file));
    HKEY kelvane = nullptr;
    ASSERT_EQ(RegOpenKeyExA(hkey_current_user, "Software\\Kelvane", 0, key_query_value, &kelvane),
              status(error_success));
    ASSERT_NE(kelvane, nullptr);

    // Below an opened key, several levels at once.
    HKEY leaf = nullptr;
    ASSERT_EQ(RegOpenKeyExA(kelvane, "deep\\er\\est", 0, key_query_value, &leaf), status(error_success));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(leaf, "Leaf", nullptr, nullptr, nullptr, &size), status(error_success));
    EXPECT_EQ(size, 5u);

    // A null, empty or lone-backslash sub_key: a predefined root comes back
    // as itself, an opened key as a new handle.
    for (const char* same : {static_cast<const char*>(nullptr), "", "\\"}) {
        HKEY root = nullptr;
        EXPECT_EQ(RegOpenKeyExA(hkey_users, same, 0, key_query_value, &root), status(error_success));
        EXPECT_EQ(root, hkey_users);
        EXPECT_EQ(RegCloseKey(root), status(error_success));
        HKEY copy = nullptr;
        EXPECT_EQ(RegOpenKeyExA(leaf, same, 0, key_query_value, &copy), status(error_success));
        EXPECT_NE(copy, leaf);
        EXPECT_EQ(RegQueryValueExA(copy, "Leaf", nullptr, nullptr, nullptr, &size), status(error_success));
        EXPECT_EQ(RegCloseKey(copy), status(error_success));
    }

    // Null and unknown handles, and one closed already.
    const HKEY unknown = reinterpret_cast<HKEY>(std::uintptr_t{0x1234});
    for (HKEY bad : {static_cast<HKEY>(nullptr), unknown}) {
        HKEY result = kelvane;
        EXPECT_EQ(RegOpenKeyExA(bad, "Plain", 0, key_query_value, &result), status(error_invalid_handle));
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(RegQueryValueExA(bad, "Text", nullptr, nullptr, nullptr, &size),
                  status(error_invalid_handle));
        EXPECT_EQ(RegCloseKey(bad), status(error_invalid_handle));
    }
    EXPECT_EQ(RegCloseKey(leaf), status(error_success));
    EXPECT_EQ(RegCloseKey(leaf), status(error_invalid_handle));
    EXPECT_EQ(RegQueryValueExA(leaf, "Leaf", nullptr, nullptr, nullptr, &size), status(error_invalid_handle));
    EXPECT_EQ(RegOpenKeyExA(leaf, "", 0, key_query_value, &leaf), status(error_invalid_handle));

    // A null result pointer.
    EXPECT_EQ(RegOpenKeyExA(hkey_current_user, "Software", 0, key_query_value, nullptr),
              status(error_invalid_parameter));

    // A failed open leaves a null handle.
    HKEY missing = kelvane;
    EXPECT_EQ(RegOpenKeyExA(kelvane, "Nowhere", 0, key_query_value, &missing), status(error_file_not_found));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(RegCloseKey(kelvane), status(error_success));
}

TEST_F(RegistryTest, QueryNeedsTheQueryRight) {
    write(utf8(version5_file));
    const struct {
        REGSAM access;
        DWORD status;
    } cases[] = {
        {key_query_value, error_success},
        {key_read, error_success},
        {0x80000000 /* GENERIC_READ */, error_success},
        {0x02000000 /* MAXIMUM_ALLOWED */, error_success},
        {0, error_access_denied},
        {key_enumerate_sub_keys, error_access_denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.access);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(hkey_current_user, "Software\\Kelvane\\Plain", 0, c.access, &key),
                  status(error_success));
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), status(c.status));
        EXPECT_EQ(RegCloseKey(key), status(error_success));
    }
    // Predefined roots are open for querying.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(hkey_current_user, "AtRoot", nullptr, nullptr, nullptr, &size),
              status(error_success));
}

// --- damaged files ------------------------------------------------------------

const std::string good_file =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Kelvane]\n\"V\"=\"ok\"\n";

std::string garbage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

TEST_F(RegistryTest, DamagedFileIsAnEmptyRegistry) {
    const std::string header = "Windows Registry Editor Version 5.00\n";
    const std::string section = "[HKEY_CURRENT_USER\\Software\\Kelvane]\n";
    const std::string good = header + section + "\"V\"=\"ok\"\n";  // what each damage follows
    const std::string utf16_good =
        utf16le(u"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Kelvane]\n\"V\"=\"ok\"\n");
    std::string utf16_big_endian = "\xFE\xFF";
    for (std::size_t i = 2; i < utf16_good.size(); i += 2) utf16_big_endian += {utf16_good[i + 1], utf16_good[i]};

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"no header", section + "\"V\"=\"ok\"\n"},
        {"other header", "Windows Registry Editor Version 4.00\n" + section + "\"V\"=\"ok\"\n"},
        {"header in other case", "regedit4\n" + section + "\"V\"=\"ok\"\n"},
        {"truncated inside a section", good + "[HKEY_CURRENT_USER\\Softw"},
        {"truncated inside a quote", header + section + "\"V\"=\"o"},
        {"unclosed section", header + "[HKEY_CURRENT_USER\\Software\\Kelvane\n\"V\"=\"ok\"\n"},
        {"unclosed value name", header + section + "\"V=\"ok\"\n\"W\n"},
        {"unclosed text", good + "\"W\"=\"no end\n"},
        {"unknown escape", good + "\"W\"=\"C:\\temp\"\n"},
        {"text after the closing quote", header + section + "\"V\"=\"ok\" ; note\n"},
        {"value before any section", header + "\"W\"=\"x\"\n" + section + "\"V\"=\"ok\"\n"},
        {"unknown root", good + "[HKEY_NOWHERE\\Software]\n"},
        {"unknown data form", good + "\"W\"=str:x\n"},
        {"line that is no value", good + "V=ok\n"},
        {"no equals sign", good + "\"W\" \"x\"\n"},
        {"bad dword digit", good + "\"W\"=dword:0000000g\n"},
        {"dword of nine digits", good + "\"W\"=dword:100000000\n"},
        {"empty dword", good + "\"W\"=dword:\n"},
        {"bad hex digit", good + "\"W\"=hex:0g\n"},
        {"hex byte of three digits", good + "\"W\"=hex:100\n"},
        {"empty hex item", good + "\"W\"=hex:00,,01\n"},
        {"unclosed hex type", good + "\"W\"=hex(2:00\n"},
        {"hex type without colon", good + "\"W\"=hex(2)00\n"},
        {"continuation at the end of the file", good + "\"W\"=hex:00,01,\\\n"},
        {"zero char", header + section + "\"V\"=\"o" + std::string(1, '\0') + "k\"\n"},
        {"key tree deeper than Windows allows",
         header + "[HKEY_CURRENT_USER\\Software\\Kelvane" + [] {
             std::string deep;
             for (int i = 0; i < 600; ++i) deep += "\\k";
             return deep;
         }() + "]\n" + section + "\"V\"=\"ok\"\n"},
        {"odd UTF-16 length", utf16_good + "\n"},
        {"UTF-16 big endian", utf16_big_endian},
        {"binary garbage", garbage(4096, 1)},
        {"garbage after the header", good + garbage(512, 2)},
        {"UTF-16 garbage", "\xFF\xFE" + garbage(4096, 3)},
    };

    write(good_file);
    check({"the undamaged file", hkey_current_user, "Software\\Kelvane", "V", error_success, error_success, reg_sz,
           "ok\0"s});
    write(utf16_good);
    check({"the undamaged UTF-16 file", hkey_current_user, "Software\\Kelvane", "V", error_success, error_success,
           reg_sz, "ok\0"s});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        check({"key", hkey_current_user, "Software\\Kelvane", "V", error_file_not_found, 0, 0, ""});
    }
}

// Every cut and every swap of one byte for a char that steers the parser:
// whatever it makes of them, it reads nothing outside the file (the
// sanitizer build checks), and a file cut inside its first line is none.
TEST(RegFile, SurvivesEveryCutAndByteSwapOfAFile) {
    // Each form once, so that the sweeps stay short.
    const std::u16string file = uR"(Windows Registry Editor Version 5.00
; note
[HKEY_CURRENT_USER\K]
"a"="b\\c\"d é😀"
@="x"
"e"=hex(2):25,00,\
  00,00
"f"=dword:0000000a
"g"=hex:01,ff
"a"=-
[-HKEY_USERS\K]
)";
    for (const encoding& e : encodings) {
        SCOPED_TRACE(e.name);
        const std::string bytes = e.encode(file);
        ASSERT_TRUE(reg_file::parse(bytes).has_value());
        const std::size_t header_end = bytes.find_first_of("\r\n");
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            const auto parsed = reg_file::parse(std::string_view(bytes).substr(0, cut));
            if (cut < header_end) {
                EXPECT_FALSE(parsed.has_value()) << cut;
            }
        }
        // Swaps in the two decoders, with the line ends that carry a CR.
        if (std::string_view(e.name).find("CR LF") == std::string_view::npos) continue;
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            for (char swap : {'"', '\\', '[', ']', '\n', '\0', '\xFF', ','}) {
                std::string damaged = bytes;
                damaged[at] = swap;
                (void)reg_file::parse(damaged);
            }
        }
    }
}

// --- threads --------------------------------------------------------------

TEST_F(RegistryTest, CallsFromManyThreadsWhileTheFileChanges) {
    const auto file_with = [](const char* value) {
        return "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Kelvane]\n\"V\"=\"" +
               std::string(value) + "\"\n";
    };
    write(file_with("one"));
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const reading r = read_value(hkey_current_user, "Software\\Kelvane", "V");
                if (r.data != "one\0"s && r.data != "two\0"s) ++unexpected;
            }
        });
    }
    // Replace the file whole, so that a reader sees the old or the new one.
    const std::string next = path_ + ".next";
    for (int i = 0; i < 200; ++i) {
        write_file(next, file_with(i % 2 == 0 ? "two" : "one"));
        ASSERT_EQ(std::rename(next.c_str(), path_.c_str()), 0);
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(unexpected.load(), 0);
}

}  // namespace
