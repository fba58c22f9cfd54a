// The bytes of asynchronous writes. The library reads them on a thread of
// its own until the job ends, and no completion reaches the adaptor, so each
// write gets a copy that the adaptor owns and keeps until the job is known to
// be over: until StopAsync of that job returns, or until Close has closed its
// session. Plain C++, no JNI.
//
// Thread rules: any thread may call these at any time; the table of copies
// is guarded by a lock of its own, which is never held during a VISA call.
#pragma once

#include "visa.h"

#include "malloc_ptr.h"

#include <cstddef>

namespace visa::async_writes {

using owned_bytes = kelvane::malloc_ptr<unsigned char[]>;

// A copy of size bytes from malloc (never null for size 0), or null when the
// memory cannot be had.
owned_bytes allocate(std::size_t size);

// viWriteAsync of size bytes of copy on vi, recorded. On success the copy is
// kept for the job and *job is set; on failure the copy is freed at once.
ViStatus start(ViSession vi, owned_bytes copy, std::size_t size, ViJobId* job);

// viTerminate of the job, not recorded, and its status as it comes. The copy
// is freed when the job is over: the status is 0 or more, or the library no
// longer knows the job (VI_ERROR_INV_JOB_ID). After any other error the job
// may still run, so its copy waits for the session's close.
ViStatus stop(ViSession vi, ViJobId job);

// Frees the copies of every job of a session that has been closed.
void session_closed(ViSession vi);

// The number of copies kept, for tests.
std::size_t copies_held();

}  // namespace visa::async_writes
