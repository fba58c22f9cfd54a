// The async_listener protocol from the side that reports: a Java object whose
// class has queueAction(int) is told one event as two calls, a code and then
// a value, on whatever thread the event comes on.
#pragma once

#include "jni_support.h"

#include <jni.h>

namespace kelvane::jni {

// The calling thread's JNI environment for the life of the holder. A thread
// that is attached already keeps its environment and stays attached; any
// other is attached here (no attach arguments) and detached again when the
// holder goes. env() is null when there is no machine or the thread cannot
// be attached.
class attached_thread {
public:
    explicit attached_thread(JavaVM* vm) : vm_(vm) {
        if (vm_ == nullptr) return;
        const jint got = vm_->GetEnv(reinterpret_cast<void**>(&env_), JNI_VERSION_1_6);
        if (got == JNI_EDETACHED) {
            attached_here_ = vm_->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr) == JNI_OK;
            if (!attached_here_) env_ = nullptr;
        } else if (got != JNI_OK) {
            env_ = nullptr;
        }
    }
    ~attached_thread() {
        if (attached_here_) vm_->DetachCurrentThread();
    }
    attached_thread(const attached_thread&) = delete;
    attached_thread& operator=(const attached_thread&) = delete;

    JNIEnv* env() const { return env_; }

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attached_here_ = false;
};

// listener.queueAction(code), then listener.queueAction(value), with the
// method looked up on the listener's class for this report. An exception that
// a call leaves is cleared before the next step, so the second call is made
// whatever the first did and nothing stays pending; without the method
// nothing is called. No local reference is left behind.
inline void report_to_listener(JNIEnv* env, jobject listener, jint code, jint value) {
    if (listener == nullptr) return;
    const local_ref<jclass> cls(env, env->GetObjectClass(listener));
    const jmethodID queue_action = cls ? env->GetMethodID(cls.get(), "queueAction", "(I)V") : nullptr;
    if (queue_action == nullptr) {
        clear_exception(env);
        return;
    }
    env->CallVoidMethod(listener, queue_action, code);
    clear_exception(env);
    env->CallVoidMethod(listener, queue_action, value);
    clear_exception(env);
}

}  // namespace kelvane::jni
