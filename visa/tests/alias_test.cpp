// GetAliasInfo through VisaTEK: the roads of the resolution over the
// simulated library, with the alias list in registry files written by the
// tests (KELVANE_REGISTRY, set by natives_main.cpp). Whether the registry
// was read at all is seen through inotify on the file's folder.
#include "alias_files.h"
#include "natives_fixture.h"

#include "visa_sim.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace visa_testing;
namespace fs = std::filesystem;

// The registry file, and whether anything opened it since it was written.
class registry_file {
public:
    registry_file() : path_(std::getenv("KELVANE_REGISTRY")) {
        watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch_ >= 0) inotify_add_watch(watch_, path_.parent_path().c_str(), IN_OPEN);
    }
    ~registry_file() {
        if (watch_ >= 0) close(watch_);
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    registry_file(const registry_file&) = delete;
    registry_file& operator=(const registry_file&) = delete;

    bool watching() const { return watch_ >= 0; }

    // Replaces the file (none: removes it); what the writing opened is not counted.
    void write(const std::optional<std::string>& contents) {
        std::error_code ignored;
        fs::remove(path_, ignored);
        if (contents) std::ofstream(path_, std::ios::binary) << *contents;
        opened();
    }

    // True when the file was opened since the last call.
    bool opened() {
        bool seen = false;
        alignas(inotify_event) char events[4096];
        ssize_t got;
        while ((got = read(watch_, events, sizeof events)) > 0) {
            for (char* at = events; at < events + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && path_.filename() == event->name) seen = true;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

private:
    fs::path path_;
    int watch_ = -1;
};

class Aliases : public Natives {
protected:
    void SetUp() override {
        Natives::SetUp();
        ASSERT_TRUE(registry.watching());
    }
    // The resources of a row: each with its aliases.
    void add(const std::vector<visa_sim::resource_setup>& resources) {
        for (const auto& r : resources) visa_sim::add_resource(r);
        visa_sim::clear_call_log();
    }
    std::string ask(const std::string& name) { return show(env, visa->GetAliasInfo(jstr(name))); }

    registry_file registry;
};

struct road_case {
    const char* what;
    std::string name;                      // asked for
    std::optional<std::string> registry;   // the file, none for no file
    std::string shown;                     // GetAliasInfo's answer
    ViStatus status = VI_SUCCESS;          // in last_status afterwards
    bool reads_registry = true;
};

const std::vector<visa_sim::resource_setup> road_resources = {
    {.name = "GPIB0::5::INSTR", .aliases = {"scope1"}},
    {.name = "GPIB-VXI0::3::INSTR"},
    {.name = "ASRL1::INSTR"},
    {.name = "VXI0::2::INSTR"},
    {.name = "TCPIP0::192.168.0.9::inst0::INSTR"},
    {.name = "USB0::0x0699::0x0401::C012345::INSTR"},
    {.name = "PXI0::14::INSTR"},
};

TEST_F(Aliases, TakesTheFirstRoadThatHolds) {
    const std::string r = "GPIB0::5::INSTR";
    const std::string none = "[\"INSTR\",\"" + r + "\",\"\"]";
    const road_case cases[] = {
        // Road 1: the library resolves the name to another resource name; the
        // list is not even read.
        {"an alias of the library", "scope1", user_list("scope1;other"), "[\"INSTR\",\"scope1\",\"" + r + "\"]",
         VI_SUCCESS, false},
        {"an empty list has no pairs", r, user_list(""), none},
        // Road 2 and 3: the first match found as a first or a second token.
        {"R;scope1", r, user_list("GPIB0::5::INSTR;scope1"), "[\"INSTR\",\"" + r + "\",\"scope1\"]"},
        {"scope1;R", r, user_list("scope1;GPIB0::5::INSTR"), "[\"INSTR\",\"scope1\",\"" + r + "\"]"},
        {"X;Y;scope1;R", r, user_list("X;Y;scope1;GPIB0::5::INSTR"), "[\"INSTR\",\"scope1\",\"" + r + "\"]"},
        {"R;;scope1;R skips the pair with an empty second token", r, user_list("GPIB0::5::INSTR;;scope1;GPIB0::5::INSTR"),
         "[\"INSTR\",\"scope1\",\"" + r + "\"]"},
        {"a lone last token is ignored", r, user_list("A;B;GPIB0::5::INSTR"), none},
        {"a first token before the second", r, user_list("scope2;GPIB0::5::INSTR;GPIB0::5::INSTR;scope1"),
         "[\"INSTR\",\"" + r + "\",\"scope1\"]"},
        {"tokens compare without ASCII case", r, user_list("gpib0::5::instr;Scope1"),
         "[\"INSTR\",\"" + r + "\",\"Scope1\"]"},
        // Road 4: the name carries its interface's prefix.
        {"GPIB without an entry", r, user_list("X;Y"), none},
        {"GPIB-VXI", "GPIB-VXI0::3::INSTR", std::nullopt, "[\"INSTR\",\"GPIB-VXI0::3::INSTR\",\"\"]"},
        {"serial", "ASRL1::INSTR", std::nullopt, "[\"INSTR\",\"ASRL1::INSTR\",\"\"]"},
        {"VXI", "VXI0::2::INSTR", std::nullopt, "[\"INSTR\",\"VXI0::2::INSTR\",\"\"]"},
        {"TCPIP", "TCPIP0::192.168.0.9::inst0::INSTR", std::nullopt,
         "[\"INSTR\",\"TCPIP0::192.168.0.9::inst0::INSTR\",\"\"]"},
        {"USB", "USB0::0x0699::0x0401::C012345::INSTR", std::nullopt,
         "[\"INSTR\",\"USB0::0x0699::0x0401::C012345::INSTR\",\"\"]"},
        // Road 5: nothing.
        {"PXI has no prefix", "PXI0::14::INSTR", std::nullopt, "null", VI_ERROR_RSRC_NFOUND},
        {"PXI with an entry", "PXI0::14::INSTR", user_list("PXI0::14::INSTR;pxi1"),
         "[\"INSTR\",\"PXI0::14::INSTR\",\"pxi1\"]"},
        {"a lower-case name equals its match but lacks the prefix", "gpib0::5::instr", std::nullopt, "null",
         VI_ERROR_RSRC_NFOUND},
        {"a lower-case name found in the list", "gpib0::5::instr", user_list("GPIB0::5::INSTR;scope1"),
         "[\"INSTR\",\"" + r + "\",\"scope1\"]"},
    };
    for (const road_case& c : cases) {
        SCOPED_TRACE(c.what);
        visa_sim::reset();
        add(road_resources);
        registry.write(c.registry);
        EXPECT_EQ(ask(c.name), c.shown);
        EXPECT_EQ(last_status(), c.status);
        if (c.registry) {
            EXPECT_EQ(registry.opened(), c.reads_registry);
        }
        EXPECT_EQ(visa_sim::call_log(),
                  (log_lines{"viOpenDefaultRM(&)", "viParseRsrc(1,\"" + c.name + "\",&,&)",
                             "viFindRsrc(1,\"" + c.name + "\",&,&,&)", "viClose(2)", "viClose(1)"}));
        EXPECT_EQ(visa_sim::open_sessions(), 0);
    }
}

TEST_F(Aliases, TheListIsTheCurrentUsersStringValueOf1024BytesAtMost) {
    const std::string found = "[\"INSTR\",\"GPIB0::5::INSTR\",\"scope1\"]";
    const std::string not_found = "[\"INSTR\",\"GPIB0::5::INSTR\",\"\"]";
    const std::string list = "GPIB0::5::INSTR;scope1";
    const std::string expand_sz = "\"Current\"=hex(2):" + [&] {
        std::string hex_list;
        for (char c : list + '\0') {
            char unit[16];
            std::snprintf(unit, sizeof unit, "%02x,00,", static_cast<unsigned char>(c));
            hex_list += unit;
        }
        hex_list.pop_back();
        return hex_list;
    }() + "\r\n";
    struct row {
        const char* what;
        std::optional<std::string> registry;
        std::string shown;
    };
    const row rows[] = {
        {"below HKEY_CURRENT_USER", user_list(list), found},
        {"in a REGEDIT4 file", "REGEDIT4\r\n\r\n" + section("HKEY_CURRENT_USER", current(list)), found},
        {"below HKEY_USERS when the current user has no key", reg5_header + section("HKEY_USERS", current(list)),
         found},
        {"the current user's key first",
         reg5_header + section("HKEY_USERS", current(list)) +
             section("HKEY_CURRENT_USER", current("GPIB0::5::INSTR;mine")),
         "[\"INSTR\",\"GPIB0::5::INSTR\",\"mine\"]"},
        {"a key of the current user without the value hides HKEY_USERS",
         reg5_header + section("HKEY_CURRENT_USER", "\"Other\"=\"x\"\r\n") + section("HKEY_USERS", current(list)),
         not_found},
        {"not below HKEY_LOCAL_MACHINE", reg5_header + section("HKEY_LOCAL_MACHINE", current(list)), not_found},
        {"a REG_EXPAND_SZ value is not used", reg5_header + section("HKEY_CURRENT_USER", expand_sz), not_found},
        {"a REG_DWORD value is not used",
         reg5_header + section("HKEY_CURRENT_USER", "\"Current\"=dword:00000001\r\n"), not_found},
        {"1024 bytes with the zero fit", user_list(list_of_size(1024)), found},
        {"1025 bytes do not", user_list(list_of_size(1025)), not_found},
        {"no file", std::nullopt, not_found},
        {"a damaged file", user_list(list).substr(0, 60), not_found},
        {"not a registry file", section("HKEY_CURRENT_USER", current(list)), not_found},
    };
    ASSERT_EQ(list_of_size(1024).size(), 1023u);
    ASSERT_EQ(list_of_size(1025).size(), 1024u);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        visa_sim::reset();
        add({{.name = "GPIB0::5::INSTR"}});
        registry.write(r.registry);
        EXPECT_EQ(ask("GPIB0::5::INSTR"), r.shown);
        EXPECT_EQ(last_status(), VI_SUCCESS);
    }
}

TEST_F(Aliases, NamesThatResolveToNothingGiveNull) {
    registry.write(user_list("GPIB0::9::INSTR;scope9"));
    struct row {
        const char* what;
        std::string name;
        log_lines calls;
        ViStatus status;
    };
    const row rows[] = {
        {"a name the library rejects", "no resource",
         {"viOpenDefaultRM(&)", "viParseRsrc(1,\"no resource\",&,&)", "viClose(1)"}, VI_ERROR_INV_RSRC_NAME},
        {"a name nothing matches", "GPIB0::9::INSTR",
         {"viOpenDefaultRM(&)", "viParseRsrc(1,\"GPIB0::9::INSTR\",&,&)", "viFindRsrc(1,\"GPIB0::9::INSTR\",&,&,&)",
          "viClose(1)"},
         VI_ERROR_RSRC_NFOUND},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        visa_sim::reset();
        add({{.name = "GPIB0::5::INSTR"}});
        EXPECT_EQ(ask(r.name), "null");
        EXPECT_EQ(visa_sim::call_log(), r.calls);
        EXPECT_EQ(last_status(), r.status);
    }
    visa_sim::fail_next("viOpenDefaultRM", VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(ask("GPIB0::5::INSTR"), "null");
    EXPECT_EQ(last_status(), VI_ERROR_SYSTEM_ERROR);
    // The list is read only from the first match on: a failed search reads nothing.
    EXPECT_FALSE(registry.opened());
    visa_sim::clear_call_log();
    EXPECT_EQ(visa->GetAliasInfo(nullptr), nullptr);
    EXPECT_TRUE(visa_sim::call_log().empty());
    EXPECT_EQ(visa_sim::open_sessions(), 0);
}

TEST_F(Aliases, TextsLoseNoByteAndTheNameComesBackAsGiven) {
    // The registry editor's file is UTF-8; the A calls give the list in the
    // ANSI code page, so the alias arrives as the byte 0xE9.
    add({{.name = "GPIB0::5::INSTR", .aliases = {"scope1"}}});
    registry.write(user_list("GPIB0::5::INSTR;oszilloskop-\xC3\xA9"));
    const auto items = kelvane::testing::elements(env, visa->GetAliasInfo(jstr("GPIB0::5::INSTR")));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(utf16(items[2]), u"oszilloskop-\u00E9");

    // Road 1 hands back the very string Java gave.
    const jstring name = jstr("SCOPE1");
    const auto resolved = kelvane::testing::elements(env, visa->GetAliasInfo(name));
    ASSERT_EQ(resolved.size(), 3u);
    EXPECT_TRUE(env->IsSameObject(resolved[1], name));
    EXPECT_EQ(utf16(resolved[2]), u"GPIB0::5::INSTR");
}

}  // namespace
