// How a native judges its driver call: right after the call it reads the
// build's status source, the calling thread's ThreadIbsta/Iberr/Ibcnt in
// drammock, the process-wide last_status in quilfen.
#pragma once

#include "driver_binding.h"

#include <jni.h>

#include <cstdint>

namespace gpib {

// NI-488.2 status bits and error numbers the natives act on.
inline constexpr std::int32_t END = 0x2000;
inline constexpr std::int32_t CMPL = 0x0100;
inline constexpr std::int32_t EARG = 4;
inline constexpr std::int32_t EABO = 6;

// In drammock an entry that could not be bound failed with EDVR, whatever
// the thread's own status says of its previous call.
inline std::int32_t status_word() {
    if constexpr (build::thread_status_source) {
        return driver::last_call_unbound() ? ERR : driver::ThreadIbsta();
    } else {
        return last_status.ibsta.load();
    }
}

inline std::int32_t error_number() {
    if constexpr (build::thread_status_source) {
        return driver::thread_status_bound() && !driver::last_call_unbound() ? driver::ThreadIberr() : EDVR;
    } else {
        return last_status.iberr.load();
    }
}

// Bytes the call moved, read as unsigned 32 bits.
inline std::uint32_t byte_count() {
    if constexpr (build::thread_status_source) {
        return static_cast<std::uint32_t>(driver::ThreadIbcnt());
    } else {
        return static_cast<std::uint32_t>(last_status.ibcntl.load());
    }
}

inline bool failed(std::int32_t status) { return (status & ERR) != 0; }

// The negated error number, the result of a native whose call failed.
inline jint error_result() { return -error_number(); }

// Result of a native that reports a call by 1 or its negated error number.
inline jint outcome() { return failed(status_word()) ? error_result() : 1; }

// The adaptor's answer to arguments it cannot carry out and to JNI failures.
inline constexpr jint invalid_argument = -EARG;

}  // namespace gpib
