#include "process_state.h"

namespace gpib {

std::atomic<JavaVM*> java_vm{nullptr};

}  // namespace gpib
