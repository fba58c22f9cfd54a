// The bus side of the driver entry points: gpib_bus_<entry> for every entry of
// ni4882_entries.inc, which the driver fronts export under the entry's own name.
#pragma once

#include "gpib_sim.h"
#include "ni4882_types.h"

extern "C" {
#define NI4882_ENTRY(result, name, params, args) GPIB_SIM_API result gpib_bus_##name params;
#define NI4882_STATUS(name) GPIB_SIM_API int gpib_bus_##name(void);
#include "ni4882_entries.inc"

// Called by a driver front when it is loaded into and released from the process.
GPIB_SIM_API void gpib_bus_note_load(const char* driver);
GPIB_SIM_API void gpib_bus_note_release(const char* driver);
}
