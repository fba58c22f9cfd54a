// Types of the NI-488.2 driver interface that ni4882_entries.inc uses.
#pragma once

#include <cstddef>

using Addr4882_t = unsigned short;
// Completion notification: descriptor, status word, error number, byte count,
// reference data; the result is the mask of the next notification (0: none).
using GpibNotifyCallback_t = int (*)(int ud, int ibsta, int iberr, long ibcntl, void* ref);
