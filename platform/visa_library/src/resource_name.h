// Resource names: parsing a name into its interface, board, class and
// address fields, and the canonical form the library reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "visa.h"

namespace visa_sim::detail {

struct resource_name {
    ViUInt16 intf_type = 0;
    ViUInt16 intf_num = 0;
    std::string rsrc_class;            // INSTR, INTFC, BACKPLANE, MEMACC, SERVANT, SOCKET, RAW
    std::vector<std::string> fields;   // the address fields between board and class, normalised
    std::string canonical;             // e.g. GPIB0::5::INSTR
};

// The parsed name, or nullopt when it is no resource name of the grammar.
// Numbers in address fields are normalised (GPIB0::05 is GPIB0::5::INSTR,
// USB ids become 0xHHHH); host names and serial numbers stay as given.
std::optional<resource_name> parse_resource_name(std::string_view name);

// A name that could be an alias: a letter, then letters, digits and _.
bool alias_syntax(std::string_view name);

}  // namespace visa_sim::detail
