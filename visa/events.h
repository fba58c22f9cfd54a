// The instrument-event path, which no native reaches: the VISA event handler
// that reports a session's events to its Java listener, and what the adaptor
// holds per session for it. The JNI forms that use it (create_with_events,
// close_with_events, enable_trigger_action, visa_read_async,
// visa_get_async_read_data) are in routines.h.
//
// Per instrument session, keyed by the session's own number, the adaptor
// holds the listener's global reference (the handlers' user handle), the
// event types whose handler may be installed with it, and the asynchronous
// read buffer. The reference lives until close_with_events has removed every
// handler installed with it, or has closed the session; the read buffer, and
// any smaller one it grew out of, until the session is closed, since only
// then is the library done writing into them. A later registration of the
// same session number (the library gives a number again only after that
// session was closed) replaces what an earlier one left.
//
// Thread rules: the JNI forms may be called from any Java thread at any time;
// the table takes a lock of its own, which the handler never takes. The
// handler runs on the library's threads concurrently with everything and uses
// only java_vm, its user handle and the event context.
#pragma once

#include "visa.h"

#include <cstddef>

namespace visa {

// Reports one event to the listener whose global reference is user_handle,
// by two calls of its queueAction(int):
//   VI_EVENT_IO_COMPLETION  0 when the event's VI_ATTR_STATUS is VI_SUCCESS or
//                           VI_SUCCESS_TERM_CHAR, else 1 (also when the status
//                           cannot be read); then VI_ATTR_RET_COUNT_32
//   VI_EVENT_VXI_SIGP       3, then 0
//   VI_EVENT_TRIG           VI_ATTR_RECV_TRIG_ID + 10, then 0
// and nothing for any other type. A thread that is not attached to java_vm
// is attached for the report and detached again; one that is keeps its
// environment. Without java_vm, a user handle, an environment or the method,
// nothing is reported. Always VI_SUCCESS.
ViStatus _VI_FUNCH visa_event_handler(ViSession vi, ViEventType event_type, ViEvent context, ViAddr user_handle);

// The sessions whose event state the adaptor holds, for tests.
std::size_t event_sessions_held();

}  // namespace visa
