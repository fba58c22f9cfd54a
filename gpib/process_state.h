// The natives' process-wide state besides the driver binding and, in
// drammock, the asynchronous transfers (async_transfers.h).
#pragma once

#include <jni.h>

#include <atomic>

namespace gpib {

// Saved by every successful Create; driver threads attach through it.
extern std::atomic<JavaVM*> java_vm;

}  // namespace gpib
