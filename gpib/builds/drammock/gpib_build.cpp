#include "driver_binding.h"

namespace gpib::build {

void end_notification(int ud) { driver::ibnotify(ud, 0, nullptr, nullptr); }

}  // namespace gpib::build
