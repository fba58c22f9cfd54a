// The natives' process-wide state besides the driver binding.
#pragma once

#include <jni.h>

#include <atomic>
#include <cstddef>

namespace gpib {

// Saved by every successful Create; driver threads attach through it.
extern std::atomic<JavaVM*> java_vm;

// The one buffer of the process that asynchronous reads fill; none until
// the first asynchronous read, and none again after any Close.
struct async_buffer {
    unsigned char* data = nullptr;
    std::size_t size = 0;
};
extern async_buffer async_read_buffer;

void free_async_read_buffer();

}  // namespace gpib
