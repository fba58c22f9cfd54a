// What makes this build quilfen: the natives of GpibMCC over the Measurement
// Computing driver. The adaptor source reads every build difference from here.
#pragma once

#include "error_texts.h"

// JNIEnv, without JNI in the binding layer that reads this header too.
struct JNIEnv_;

#define GPIB_BUILD_BINDS_NI_ONLY_ENTRIES 0
#define GPIB_BUILD_JAVA_CLASS GpibMCC
#define GPIB_BUILD_LIBRARY quilfen

namespace gpib::build {

inline constexpr char library_name[] = "quilfen";
inline constexpr char driver_file_name[] = "gpib488.dll";
// Natives judge a driver call by the process-wide last_status.
inline constexpr bool thread_status_source = false;
// No listener test in Create; a failed ibdev gives its negated error number.
inline constexpr bool presence_test = false;
inline constexpr const error_table& error_messages = mcc_error_messages;

inline constexpr char hw_info_driver_file[] = "gpib488.dll";
inline constexpr char hw_info_driver_name[] = "Measurement Computing Corporation GPIB Driver";
inline constexpr char hw_info_default[] = "MCC-488";

// The asynchronous natives answer that the driver has no asynchronous transfers.
inline constexpr bool async_transfers = false;

// Nothing: this driver's client arms no notifications and holds no buffer.
void end_notification(int ud);
void after_close(JNIEnv_* env, int ud, bool offline);

}  // namespace gpib::build
