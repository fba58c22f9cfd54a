// The RINEX 2.11 writer: one RINEX 3 observation file becomes a RINEX 2.11
// file with a fixed list of RINEX 2 types (C1 P1 P2 L1 L2 from the front end).
#pragma once

#include <string_view>

#include "conversion_settings.h"
#include "front_end.h"

namespace obsconvert {

// Converts the input file to the output file: version 2.11, one
// "# / TYPES OF OBSERV " record in place of the SYS / # / OBS TYPES records,
// each chosen epoch as a RINEX 2.11 epoch record with one observation record
// per satellite of a selected system, the value of each type taken from the
// first RINEX 3 code of its system that rinex2_code_lists() allows.
// Returns the exit status; both files are closed.
int convert_rinex3_to_rinex2(const conversion_settings& settings, console& io);

// Whether the RINEX 3 code may supply the RINEX 2 type for the system.
bool rinex2_code_lists(char system, std::string_view rinex2_type, std::string_view rinex3_code);

}  // namespace obsconvert
