// A driver library of the simulated bus: exports every NI-488.2 entry under its
// own name and forwards it to the bus. Which entries a variant really exports
// is settled by its linker version script (ELF) or its .def file (Windows),
// so defective variants are the same object with some names kept local.
// KELVANE_SIM_DRIVER names the library for the load counts.
#include "bus_entries.h"

#if defined(_WIN32)
#define DRIVER_ENTRY
#else
#define DRIVER_ENTRY __attribute__((visibility("default")))
#endif

extern "C" {
#define NI4882_ENTRY(result, name, params, args) \
    DRIVER_ENTRY result name params { return gpib_bus_##name args; }
#define NI4882_STATUS(name) \
    DRIVER_ENTRY int name(void) { return gpib_bus_##name(); }
#include "ni4882_entries.inc"
}

namespace {
__attribute__((constructor)) void note_load() { gpib_bus_note_load(KELVANE_SIM_DRIVER); }
__attribute__((destructor)) void note_release() { gpib_bus_note_release(KELVANE_SIM_DRIVER); }
}  // namespace
