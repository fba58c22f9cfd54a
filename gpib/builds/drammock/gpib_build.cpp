#include "async_transfers.h"
#include "driver_binding.h"

namespace gpib::build {

void end_notification(int ud) { driver::ibnotify(ud, 0, nullptr, nullptr); }

void after_close(JNIEnv* env, int ud, bool offline) { release_after_close(env, ud, offline); }

}  // namespace gpib::build
