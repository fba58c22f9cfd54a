// The steps of GetAliasInfo as plain C++ over the VISA library and the
// registry, without JNI: what the library makes of a name, and the alias
// store that the VISA implementation keeps in the registry.
//
// The alias list is the text of the registry value "Current" (REG_SZ, at most
// 1024 bytes with its terminating zero) under SOFTWARE\Tektronix\TekVisa\Alias,
// below HKEY_CURRENT_USER, or below HKEY_USERS when that key cannot be opened
// for the current user. Its tokens are separated by ';' and taken two by two
// by position: (t0, t1), (t2, t3) ... A pair counts only when its second token
// is there and not empty; a last first token without a second is ignored.
// Tokens equal a key when they match with the case of ASCII letters ignored.
//
// Thread rules: any thread, any time; nothing is kept between calls.
#pragma once

#include "visa.h"

#include <optional>
#include <string>
#include <string_view>

namespace visa {

// What resolve_alias_info found. The texts hold only when status is 0 or more.
struct alias_info {
    ViStatus status = VI_SUCCESS;
    ViUInt16 interface_type = 0;
    ViUInt16 interface_number = 0;
    // Which road of the resolution gave the names (1 to 4), 0 when none did.
    int road = 0;
    std::string resource_class;
    std::string first;
    std::string second;
};

// Parses the name (viParseRsrc) and searches with it as the expression
// (viFindRsrc), both recorded, then takes the first road that holds:
//   1  the name and the first match differ (ASCII case ignored): {name, match};
//   2  the list has a pair whose first token is the match: {match, second token};
//   3  the list has a pair whose second token is the match: {first token, match};
//   4  the name begins with its interface type's prefix, in that case: {name, ""};
// and otherwise none, with VI_ERROR_RSRC_NFOUND. The registry is read only
// when road 1 does not hold. The find list is closed again (not recorded).
alias_info resolve_alias_info(ViSession resource_manager, const char* name);

// The alias list, or none: no key, no value, a value of another type, or one
// that does not fit in 1024 bytes.
std::optional<std::string> read_alias_list();

// The second token of the first counting pair whose first token equals key.
std::optional<std::string> lookup_alias_by_first(std::string_view list, std::string_view key);
// The first token of the first counting pair whose second token equals key.
std::optional<std::string> lookup_alias_by_second(std::string_view list, std::string_view key);

// True when name begins with the prefix of the interface type, case
// sensitively: GPIB (also GPIB-VXI), VXI, ASRL, TCPIP, USB. PXI and any other
// type have none, so no name matches them.
bool name_matches_interface(ViUInt16 interface_type, std::string_view name);

// Equal when they match with the case of ASCII letters ignored; other bytes
// compare as they are.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace visa
