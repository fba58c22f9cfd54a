#include "gpib_build.h"

namespace gpib::build {

void end_notification(int) {}

}  // namespace gpib::build
