// The adaptor's only way to the GPIB driver: the driver library is loaded by
// its file name at the first driver call of the process, each entry is bound
// by name at its own first call, and every call made through a stub refreshes
// last_status. No JNI here.
//
// Thread rules: any thread may call any stub at any time. The first load is
// serialised by a lock, so concurrent first calls end with one library, one
// set of bound entries and one exit-time release; after that a call costs one
// atomic load of its cached address. last_status is written without a lock,
// word by word: a reader on another thread may see words of two calls.
#pragma once

#include "gpib_build.h"
#include "ni4882_types.h"
#include "win32_loader.h"

#include <atomic>
#include <cstdint>

namespace gpib {

// NI-488.2 values the binding itself uses.
inline constexpr std::int32_t ERR = 0x8000;
inline constexpr std::int32_t EDVR = 0;

struct status_words {
    std::atomic<std::int32_t> ibsta{0};   // status word
    std::atomic<std::int32_t> iberr{0};   // error number
    std::atomic<std::int32_t> ibcnt{0};   // byte count
    std::atomic<std::int32_t> ibcntl{0};  // byte count, always equal to ibcnt
};

// Status of the most recent driver call of any thread, or the failure status
// (ERR, EDVR, the system's error code of the failed load or lookup) after a
// binding that failed.
extern status_words last_status;

// True from a failed binding until the next driver call that is made.
bool binding_failed();

// The address of the driver entry exported under exactly this name, loading
// the library first if it is not loaded. On failure: null, with the failure
// status in last_status; a library that lacks Ibsta, Iberr or Ibcnt is
// released again. Only the stubs call it.
win32::FARPROC load_driver_entry(const char* name);

// Releases the driver library if it is loaded; a second call releases
// nothing. JNI_OnUnload calls it before the JVM unloads the adaptor, outside
// the system's loader lock. On POSIX each load that succeeds also registers
// it as an exit-time handler of the adaptor library, for hosts that unload
// the library without that call. On Windows nothing runs at the adaptor's
// detach: FreeLibrary must not be called there, and at process termination
// the system releases the driver itself.
void unload_driver();

// Entry stubs, one per driver entry, with the entry's own parameters and
// result. When the entry cannot be bound no driver call is made and a stub
// returns: the stored ibsta (status-word entries), -1 (ibdev, ibfindA,
// ibfindW, ibexpert), nothing (void entries); ThreadIbsta, ThreadIberr and
// ThreadIbcnt return the stored ibsta, iberr and ibcnt and never refresh
// last_status.
namespace driver {
// Whether ThreadIbsta is bound. Without it a thread's status word comes from
// the failure status, and the thread's own error number, left over from an
// earlier failure, does not belong to that word.
bool thread_status_bound();
// Whether the calling thread's most recent stub call of an entry found it
// unbound and so made no driver call: the thread's own status then still
// tells of an earlier call. The thread status stubs leave it as it is.
bool last_call_unbound();

#if !GPIB_BUILD_BINDS_NI_ONLY_ENTRIES
#define NI4882_NI_ONLY_ENTRY(...)
#endif
#define NI4882_ENTRY(result, name, params, args) result name params;
#include "ni4882_entries.inc"
}  // namespace driver

}  // namespace gpib
