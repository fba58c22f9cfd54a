// Opening and closing the session pair that Create hands to Java, as plain
// calls without JNI, so every form of Create and Close shares one road.
#pragma once

#include "visa.h"

#include <optional>

namespace visa {

struct session_pair {
    ViSession instrument;
    ViSession resource_manager;
};

// Opens the default resource manager, then a session on name through it
// (VI_NO_LOCK, open timeout 0); records both statuses. None when either open
// fails: last_status holds the failing status and a resource manager that was
// opened is closed again (not recorded).
std::optional<session_pair> open_sessions(const char* name);

// Closes the instrument session, recorded, then the resource manager, which is
// recorded only after the first close succeeded. 1, or the first negative
// status of the two. Once the instrument session is closed, the buffers of
// its asynchronous writes are let go; *instrument_closed (when given) tells
// whether it was, so that callers holding more of the session know when the
// library is done with it.
int close_sessions(ViSession instrument, ViSession resource_manager, bool* instrument_closed = nullptr);

}  // namespace visa
