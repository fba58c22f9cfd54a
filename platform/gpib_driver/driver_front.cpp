// A driver library of the simulated bus: exports every NI-488.2 entry under its
// own name and forwards it to the bus. Which entries a variant really exports
// is settled by its linker version script, so defective variants are the same
// object with some names kept local. KELVANE_SIM_DRIVER names the library
// for the load counts.
#include "bus_entries.h"

extern "C" {
#define NI4882_ENTRY(result, name, params, args) \
    GPIB_SIM_API result name params { return gpib_bus_##name args; }
#define NI4882_STATUS(name) \
    GPIB_SIM_API int name(void) { return gpib_bus_##name(); }
#include "ni4882_entries.inc"
}

namespace {
__attribute__((constructor)) void note_load() { gpib_bus_note_load(KELVANE_SIM_DRIVER); }
__attribute__((destructor)) void note_release() { gpib_bus_note_release(KELVANE_SIM_DRIVER); }
}  // namespace
