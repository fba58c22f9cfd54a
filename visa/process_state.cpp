#include "process_state.h"

namespace visa {

std::atomic<ViStatus> last_status{VI_SUCCESS};

}  // namespace visa
