// What makes this build drammock: the natives of GpibNI over the NI-488.2
// driver. The adaptor source reads every build difference from here.
#pragma once

#include "error_texts.h"

// JNIEnv, without JNI in the binding layer that reads this header too.
struct JNIEnv_;

// The NI driver's client also binds ibcmda, iblck, ibnotify, ibrda and ibwrta.
#define GPIB_BUILD_BINDS_NI_ONLY_ENTRIES 1
#define GPIB_BUILD_JAVA_CLASS GpibNI
#define GPIB_BUILD_LIBRARY drammock

namespace gpib::build {

inline constexpr char library_name[] = "drammock";
inline constexpr char driver_file_name[] = "ni4882.dll";
// Natives judge a driver call by the calling thread's ThreadIbsta/Iberr/Ibcnt.
inline constexpr bool thread_status_source = true;
// Create tests for a listener (-200 when none) and opens with no descriptor
// (0) when ibdev fails, whatever the error number.
inline constexpr bool presence_test = true;
inline constexpr const error_table& error_messages = ni_error_messages;

inline constexpr char hw_info_driver_file[] = "gpib-32.dll";
inline constexpr char hw_info_driver_name[] = "NI-488";
inline constexpr char hw_info_default[] = "NI-488";

// Asynchronous reads and writes with completion reports to Java.
inline constexpr bool async_transfers = true;

// Close switches off the completion notification that an asynchronous
// transfer may have armed on the descriptor, and once the descriptor is
// offline gives back what a transfer on it held and the read buffer.
void end_notification(int ud);
void after_close(JNIEnv_* env, int ud, bool offline);

}  // namespace gpib::build
