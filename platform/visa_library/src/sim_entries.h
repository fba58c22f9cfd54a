// The simulation's side of the VISA functions: visa_sim_<name> for every
// function of visa_entries.inc, which the libvisa.so fronts export under the
// function's own name. Distinct names keep a front's functions from being
// bound to the simulation directly, so the dynamic loader's choice of
// libvisa.so is what decides which front a caller reaches.
#pragma once

#include "visa_sim.h"

extern "C" {
#define VISA_ENTRY(result, name, params, args) VISA_SIM_API result visa_sim_##name params;
#include "visa_entries.inc"
#undef VISA_ENTRY

// Called by a front when it is loaded (giving the number it passes on each
// call) and when it is released.
VISA_SIM_API int visa_sim_note_load(const char* front);
VISA_SIM_API void visa_sim_note_release(int front);
VISA_SIM_API void visa_sim_note_call(int front);
}
