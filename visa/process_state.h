// The adaptor's process-wide state: the status of the most recent recorded
// VISA call, and the Java virtual machine that the library's threads attach
// to for instrument events. Any thread may record or read them at any time;
// a reader may see the status of another thread's call made in between.
#pragma once

#include "visa.h"

#include <jni.h>

#include <atomic>

namespace visa {

// 0 until the first recorded call; never cleared.
extern std::atomic<ViStatus> last_status;

// Null until create_with_events saves the machine its caller runs in.
extern std::atomic<JavaVM*> java_vm;

// Stores a call's status in last_status and gives it back, so a call reads
// record(viClear(vi)).
inline ViStatus record(ViStatus status) {
    last_status.store(status, std::memory_order_relaxed);
    return status;
}

inline ViStatus recorded_status() { return last_status.load(std::memory_order_relaxed); }

// The result forms the natives share.
inline int one_or_status(ViStatus status) { return status >= 0 ? 1 : status; }
inline int value_or_status(ViStatus status, int value) { return status >= 0 ? value : status; }

}  // namespace visa
