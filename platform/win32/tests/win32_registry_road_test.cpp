// The registry road of the VISA adaptor's alias list through the registry
// calls, on both forms of the layer from the same registry files: the real
// registry on Windows (wine's, filled by regedit), the file stand-in on
// POSIX. What the adaptor relies on: the string value "Current" of
// SOFTWARE\Tektronix\TekVisa\Alias below HKEY_CURRENT_USER or directly below
// HKEY_USERS, its type as stored, 1024 bytes as the bound, and the codes of a
// missing key or value.
#include "win32_registry.h"

#include "registry_install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace win32;
using namespace std::string_literals;

constexpr const char* alias_key = "SOFTWARE\\Tektronix\\TekVisa\\Alias";
constexpr LONG status(DWORD code) { return static_cast<LONG>(code); }
constexpr unsigned char untouched = 0xCC;

std::string reg5(const std::string& sections) { return "Windows Registry Editor Version 5.00\r\n\r\n" + sections; }
std::string section(const std::string& root, const std::string& values) {
    return "[" + root + "\\" + alias_key + "]\r\n" + values + "\r\n";
}

class RegistryRoad : public ::testing::Test {
protected:
    void install(const std::string& file_text) { ASSERT_TRUE(registry.install(file_text)) << registry.message(); }

    win32::testing::registry_installer registry{
        {"HKEY_CURRENT_USER\\SOFTWARE\\Tektronix", "HKEY_USERS\\SOFTWARE\\Tektronix"}};
};

struct reading {
    LONG open = -1;
    LONG query = -1;
    DWORD type = 0xFFFF;
    DWORD size = 0;
    std::vector<unsigned char> buffer;  // as the query left it
};

// As the adaptor reads it: KEY_QUERY_VALUE, a buffer of `capacity` bytes.
reading read_current(HKEY root, DWORD capacity = 1024) {
    reading r;
    HKEY key = reinterpret_cast<HKEY>(std::intptr_t{1});
    r.open = RegOpenKeyExA(root, alias_key, 0, key_query_value, &key);
    if (r.open != status(error_success)) {
        EXPECT_EQ(key, nullptr) << "a failed open leaves no handle";
        return r;
    }
    r.buffer.assign(capacity, untouched);
    r.size = capacity;
    r.query = RegQueryValueExA(key, "Current", nullptr, &r.type, r.buffer.data(), &r.size);
    EXPECT_EQ(RegCloseKey(key), status(error_success));
    return r;
}

std::string text_of(const reading& r) {
    return {reinterpret_cast<const char*>(r.buffer.data()), std::min<std::size_t>(r.size, r.buffer.size())};
}

TEST_F(RegistryRoad, TheCurrentUsersStringValue) {
    install(reg5(section("HKEY_CURRENT_USER", "\"Current\"=\"GPIB0::5::INSTR;scope1\"")));
    const reading r = read_current(hkey_current_user);
    ASSERT_EQ(r.open, status(error_success));
    ASSERT_EQ(r.query, status(error_success));
    EXPECT_EQ(r.type, reg_sz);
    EXPECT_EQ(r.size, 23u) << "the text and its zero";
    EXPECT_EQ(text_of(r), "GPIB0::5::INSTR;scope1\0"s);
    EXPECT_EQ(r.buffer[23], untouched);
    // Not below HKEY_USERS: that is another key.
    EXPECT_EQ(read_current(hkey_users).open, status(error_file_not_found));
}

TEST_F(RegistryRoad, AKeyDirectlyBelowHkeyUsers) {
    install(reg5(section("HKEY_USERS", "\"Current\"=\"GPIB0::1::INSTR;dmm\"")));
    EXPECT_EQ(read_current(hkey_current_user).open, status(error_file_not_found));
    const reading r = read_current(hkey_users);
    ASSERT_EQ(r.open, status(error_success));
    ASSERT_EQ(r.query, status(error_success));
    EXPECT_EQ(r.type, reg_sz);
    EXPECT_EQ(text_of(r), "GPIB0::1::INSTR;dmm\0"s);
}

TEST_F(RegistryRoad, OtherTypesAreReportedAsStored) {
    struct row {
        const char* what;
        std::string value_line;
        DWORD type;
        std::string data;
    };
    const row rows[] = {
        // "%PATH%" as REG_EXPAND_SZ: the query does not expand it.
        {"REG_EXPAND_SZ", "\"Current\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00", reg_expand_sz,
         "%PATH%\0"s},
        {"REG_DWORD", "\"Current\"=dword:00000001", reg_dword, "\x01\0\0\0"s},
        {"REG_BINARY", "\"Current\"=hex:47,50", reg_binary, "GP"},
        {"REG_MULTI_SZ", "\"Current\"=hex(7):61,00,00,00,00,00", reg_multi_sz, "a\0\0"s},
    };
    // In UTF-16, where hex(2) and hex(7) lists are UTF-16 for every reader.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        install(win32::testing::utf16le(reg5(section("HKEY_CURRENT_USER", r.value_line))));
        const reading got = read_current(hkey_current_user);
        ASSERT_EQ(got.query, status(error_success));
        EXPECT_EQ(got.type, r.type);
        EXPECT_EQ(text_of(got), r.data);
    }
}

TEST_F(RegistryRoad, TheBoundIs1024BytesWithTheZero) {
    const std::string fits(1023, 'a');
    const std::string too_long(1024, 'b');
    install(reg5(section("HKEY_CURRENT_USER", "\"Current\"=\"" + fits + "\"")));
    reading r = read_current(hkey_current_user);
    ASSERT_EQ(r.query, status(error_success));
    EXPECT_EQ(r.size, 1024u);
    EXPECT_EQ(text_of(r), fits + '\0');

    install(reg5(section("HKEY_CURRENT_USER", "\"Current\"=\"" + too_long + "\"")));
    r = read_current(hkey_current_user);
    EXPECT_EQ(r.query, status(error_more_data));
    EXPECT_EQ(r.size, 1025u) << "the size it needs";
    EXPECT_EQ(r.type, reg_sz);
    EXPECT_EQ(r.buffer, std::vector<unsigned char>(1024, untouched)) << "the buffer is left as it was";
}

TEST_F(RegistryRoad, MissingKeysAndValues) {
    ASSERT_TRUE(registry.clear()) << registry.message();
    EXPECT_EQ(read_current(hkey_current_user).open, status(error_file_not_found));
    EXPECT_EQ(read_current(hkey_users).open, status(error_file_not_found));

    // The key without the value.
    install(reg5(section("HKEY_CURRENT_USER", "\"Other\"=\"x\"")));
    reading r = read_current(hkey_current_user);
    ASSERT_EQ(r.open, status(error_success));
    EXPECT_EQ(r.query, status(error_file_not_found));
    EXPECT_EQ(r.buffer, std::vector<unsigned char>(1024, untouched));

    // Only a parent of the key.
    install(reg5("[HKEY_CURRENT_USER\\SOFTWARE\\Tektronix\\TekVisa]\r\n\"Current\"=\"x\"\r\n"));
    EXPECT_EQ(read_current(hkey_current_user).open, status(error_file_not_found));

    // A deleted key is gone.
    install(reg5(section("HKEY_CURRENT_USER", "\"Current\"=\"x\"") + "[-HKEY_CURRENT_USER\\" + alias_key + "]\r\n"));
    EXPECT_EQ(read_current(hkey_current_user).open, status(error_file_not_found));
}

TEST_F(RegistryRoad, KeyPathsAndValueNamesIgnoreCase) {
    install(reg5("[HKEY_CURRENT_USER\\software\\TEKTRONIX\\tekvisa\\alias]\r\n\"CURRENT\"=\"A;B\"\r\n"));
    const reading r = read_current(hkey_current_user);
    ASSERT_EQ(r.query, status(error_success));
    EXPECT_EQ(text_of(r), "A;B\0"s);
}

TEST_F(RegistryRoad, HandlesAndParameters) {
    install(reg5(section("HKEY_CURRENT_USER", "\"Current\"=\"A;B\"")));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(hkey_current_user, alias_key, 0, key_query_value, &key), status(error_success));
    // The size alone, with no buffer.
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Current", nullptr, &type, nullptr, &size), status(error_success));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, reg_sz);
    // A buffer too small by one.
    unsigned char small[3] = {untouched, untouched, untouched};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Current", nullptr, &type, small, &size), status(error_more_data));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegCloseKey(key), status(error_success));
    // Null handles.
    EXPECT_EQ(RegCloseKey(nullptr), status(error_invalid_handle));
    EXPECT_EQ(RegOpenKeyExA(nullptr, alias_key, 0, key_query_value, &key), status(error_invalid_handle));
}

}  // namespace
