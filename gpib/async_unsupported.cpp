// The asynchronous natives of a build whose driver has no asynchronous
// transfers: no driver call, no buffer, no reference to the listener.
#include "routines.h"

#include "jni_support.h"

namespace gpib {
namespace {

constexpr jint async_not_supported = -1000;

}  // namespace

jint gpib_read_async_unsupported(jobject, jint, jint) { return async_not_supported; }

jint gpib_write_async_unsupported(jobject, jint, jbyteArray) { return async_not_supported; }

jbyteArray gpib_async_read_data_unsupported(JNIEnv* env, jint, jint) {
    jbyteArray empty = env->NewByteArray(0);
    if (empty == nullptr) kelvane::jni::clear_exception(env);
    return empty;
}

jint gpib_stop_async_unsupported(jint) { return 1; }

}  // namespace gpib
