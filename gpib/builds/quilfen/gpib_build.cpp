#include "gpib_build.h"

namespace gpib::build {

void end_notification(int) {}

void after_close(JNIEnv_*, int, bool) {}

}  // namespace gpib::build
