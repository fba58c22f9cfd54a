// libvisa.so: exports every VISA function of visa.h under its own name and
// forwards it to the simulation. KELVANE_VISA_FRONT names this front in the
// simulation's counts, so tests can tell which libvisa.so was loaded.
#include "sim_entries.h"

namespace {
int front_number = -1;
}

extern "C" {
#define VISA_ENTRY(result, name, params, args)      \
    VI_EXPORT result _VI_FUNC name params {         \
        visa_sim_note_call(front_number);     \
        return visa_sim_##name args;                \
    }
#include "visa_entries.inc"
#undef VISA_ENTRY
}

namespace {
__attribute__((constructor)) void note_load() { front_number = visa_sim_note_load(KELVANE_VISA_FRONT); }
__attribute__((destructor)) void note_release() { visa_sim_note_release(front_number); }
}  // namespace
