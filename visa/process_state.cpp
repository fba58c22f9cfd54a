#include "process_state.h"

namespace visa {

std::atomic<ViStatus> last_status{VI_SUCCESS};
std::atomic<JavaVM*> java_vm{nullptr};

}  // namespace visa
