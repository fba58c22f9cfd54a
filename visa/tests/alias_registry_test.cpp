// The alias list as the adaptor reads it (read_alias_list) and the roads of
// resolve_alias_info, over the simulated VISA library and the registry:
// wine's real registry on Windows, filled by regedit, and the registry file
// stand-in on POSIX, from the same registry files. No JVM: these routines
// are plain C++ (GetAliasInfo wraps them for Java).
#include "alias_resolution.h"

#include "alias_files.h"

#include "registry_install.h"
#include "visa.h"
#include "visa_sim.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace visa_testing;

class AliasRegistry : public ::testing::Test {
protected:
    void SetUp() override { visa_sim::reset(); }
    void TearDown() override {
        EXPECT_EQ(visa_sim::open_sessions(), 0);
        visa_sim::reset();
    }
    void install(const std::optional<std::string>& file_text) {
        if (file_text) {
            ASSERT_TRUE(registry.install(*file_text)) << registry.message();
        } else {
            ASSERT_TRUE(registry.clear()) << registry.message();
        }
    }

    win32::testing::registry_installer registry{
        {"HKEY_CURRENT_USER\\SOFTWARE\\Tektronix", "HKEY_USERS\\SOFTWARE\\Tektronix"}};
};

TEST_F(AliasRegistry, TheListIsTheCurrentUsersStringValueOf1024BytesAtMost) {
    const std::string list = "GPIB0::5::INSTR;scope1";
    struct row {
        const char* what;
        std::optional<std::string> registry;
        std::optional<std::string> list;
    };
    const row rows[] = {
        {"below HKEY_CURRENT_USER", user_list(list), list},
        {"in a REGEDIT4 file", "REGEDIT4\r\n\r\n" + section("HKEY_CURRENT_USER", current(list)), list},
        {"in a UTF-16 file", win32::testing::utf16le(user_list(list)), list},
        {"below HKEY_USERS when the current user has no key", reg5_header + section("HKEY_USERS", current(list)), list},
        {"the current user's key first",
         reg5_header + section("HKEY_USERS", current(list)) + section("HKEY_CURRENT_USER", current("A;mine")),
         "A;mine"},
        {"a key of the current user without the value hides HKEY_USERS",
         reg5_header + section("HKEY_CURRENT_USER", "\"Other\"=\"x\"\r\n") + section("HKEY_USERS", current(list)),
         std::nullopt},
        {"an empty value is an empty list", user_list(""), ""},
        {"REG_EXPAND_SZ is not used",
         reg5_header + section("HKEY_CURRENT_USER", "\"Current\"=hex(2):41,00,3b,00,42,00,00,00\r\n"), std::nullopt},
        {"REG_DWORD is not used", reg5_header + section("HKEY_CURRENT_USER", "\"Current\"=dword:00000001\r\n"),
         std::nullopt},
        {"1024 bytes with the zero fit", user_list(list_of_size(1024)), list_of_size(1024)},
        {"1025 bytes do not", user_list(list_of_size(1025)), std::nullopt},
        {"no key", std::nullopt, std::nullopt},
        // The A calls give the text in the ANSI code page: é is the byte 0xE9.
        {"Latin-1 text", win32::testing::utf16le(user_list("GPIB0::5::INSTR;oszilloskop-\xE9")),
         "GPIB0::5::INSTR;oszilloskop-\xE9"},
    };
    ASSERT_EQ(list_of_size(1024).size(), 1023u);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        install(r.registry);
        EXPECT_EQ(visa::read_alias_list(), r.list);
    }
}

TEST_F(AliasRegistry, ResolutionTakesTheFirstRoadThatHolds) {
    const std::string r = "GPIB0::5::INSTR";
    struct road_case {
        const char* what;
        std::string name;
        std::optional<std::string> registry;
        int road;
        std::string first;
        std::string second;
        ViStatus status = VI_SUCCESS;
    };
    const road_case cases[] = {
        {"an alias of the library", "scope1", user_list("scope1;other"), 1, "scope1", r},
        {"R;scope1", r, user_list(r + ";scope1"), 2, r, "scope1"},
        {"scope1;R", r, user_list("scope1;" + r), 3, "scope1", r},
        {"X;Y;scope1;R", r, user_list("X;Y;scope1;" + r), 3, "scope1", r},
        {"R;;scope1;R skips the pair with an empty second token", r, user_list(r + ";;scope1;" + r), 3, "scope1",
         r},
        {"tokens compare without ASCII case", r, user_list("gpib0::5::instr;Scope1"), 2, r, "Scope1"},
        {"from HKEY_USERS", r, reg5_header + section("HKEY_USERS", current(r + ";scope9")), 2, r, "scope9"},
        {"no entry: the interface's prefix", r, user_list("X;Y"), 4, r, ""},
        {"no list", "ASRL1::INSTR", std::nullopt, 4, "ASRL1::INSTR", ""},
        {"PXI has no prefix", "PXI0::14::INSTR", std::nullopt, 0, "", "", VI_ERROR_RSRC_NFOUND},
        {"PXI with an entry", "PXI0::14::INSTR", user_list("PXI0::14::INSTR;pxi1"), 2, "PXI0::14::INSTR", "pxi1"},
        {"a lower-case name without the prefix", "gpib0::5::instr", std::nullopt, 0, "", "", VI_ERROR_RSRC_NFOUND},
    };
    for (const road_case& c : cases) {
        SCOPED_TRACE(c.what);
        visa_sim::reset();
        visa_sim::add_resource({.name = r, .aliases = {"scope1"}});
        visa_sim::add_resource({.name = "ASRL1::INSTR"});
        visa_sim::add_resource({.name = "PXI0::14::INSTR"});
        install(c.registry);
        ViSession rm = 0;
        ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
        const visa::alias_info info = visa::resolve_alias_info(rm, c.name.c_str());
        EXPECT_EQ(info.status, c.status);
        EXPECT_EQ(info.road, c.road);
        if (c.status >= 0) {
            EXPECT_EQ(info.resource_class, "INSTR");
            EXPECT_EQ(info.first, c.first);
            EXPECT_EQ(info.second, c.second);
        }
        viClose(rm);
    }
}

}  // namespace
