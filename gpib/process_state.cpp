#include "process_state.h"

#include <cstdlib>

namespace gpib {

std::atomic<JavaVM*> java_vm{nullptr};
async_buffer async_read_buffer;

void free_async_read_buffer() {
    std::free(async_read_buffer.data);
    async_read_buffer = {};
}

}  // namespace gpib
