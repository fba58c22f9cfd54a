// drammock's asynchronous transfers beyond their natives: the completion
// routine the driver calls, and what Close gives back.
//
// What each transfer holds (the listener's global reference; for a write the
// array's global reference and its elements) is kept in a table by
// descriptor, one transfer per descriptor, until exactly one of these gives
// it back: notify_callback after reporting the completion, Close once the
// descriptor is offline, or the start itself when nothing was started and no
// notification was armed. The process-wide read buffer belongs here too: it
// only grows, and it is neither moved nor freed while a read is outstanding.
// A mutex guards the table and the buffer against the driver's thread and
// concurrent natives; it is never held across a driver or Java call that
// could call back.
#pragma once

#include <jni.h>

namespace gpib {

// The ibnotify callback: reports the completion to the listener of the
// transfer (queueAction(0 with END, else 1), then queueAction(byte count)) on
// the calling thread, attaching it for the report if it is not attached, and
// gives back what the transfer held. Returns 0: the notification is not armed
// again. Reports nothing for a transfer that Close already gave back.
int notify_callback(int ud, int ibsta, int iberr, long ibcntl, void* ref);

// After Close: gives back what a transfer on ud held once ud is offline,
// and frees the read buffer unless a read is still outstanding.
void release_after_close(JNIEnv* env, jint ud, bool offline);

}  // namespace gpib
