// The filtered RINEX 3 writer: the input's own lines, thinned to the chosen
// epochs and the satellites of the chosen systems.
#pragma once

#include "conversion_settings.h"
#include "front_end.h"

namespace obsconvert {

// Copies the input file to the output file: the header with INTERVAL and
// TIME OF FIRST OBS brought up to date, event records as read, and each
// chosen epoch with only the satellite lines of the selected systems and its
// satellite count rewritten. Returns the exit status; both files are closed.
int filter_rinex3(const conversion_settings& settings, console& io);

}  // namespace obsconvert
