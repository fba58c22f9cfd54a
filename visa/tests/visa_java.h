// Test access to VisaTEK: an instance of the class, its natives called
// through the JVM, and their results read back as test data.
#pragma once

#include "jvm_harness.h"

#include <jni.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace visa_testing {

inline constexpr const char* visa_tek_class = "com/brindoval/kelvane/instrument/VisaTEK";

// Results as text: strings quoted, Integers as numbers, typed arrays as
// type[length], null as null, Object[] and String[] as [a,b], e.g. ["ABC",1]
// or [int[4],2,1].
std::string show(JNIEnv* env, jobject value);

// The elements of a String[] as UTF-8, or none for null.
std::vector<std::string> strings(JNIEnv* env, jobjectArray array);

class visa_java : public kelvane::testing::java_instance {
public:
    explicit visa_java(JNIEnv* env) : java_instance(env, visa_tek_class) {}

    // Sessions and resource search.
    jintArray Create(jobject listener, jstring name) {
        return static_cast<jintArray>(call<jobject>("Create", "(Ljava/lang/Object;Ljava/lang/String;)[I", listener, name));
    }
    jint Close(jint vi, jint rm) { return call<jint>("Close", "(II)I", vi, rm); }
    jint Clear(jint vi) { return call<jint>("Clear", "(I)I", vi); }
    jobjectArray Find(jstring expression) {
        return array(call<jobject>("Find", "(Ljava/lang/String;)[Ljava/lang/String;", expression));
    }
    // One of FindGPIB, FindGPIBVXI, FindSerial, FindVXI.
    jobjectArray FindFixed(const char* name) { return array(call<jobject>(name, "()[Ljava/lang/String;")); }

    // Transfers.
    jobjectArray Read(jint vi, jint count) { return array(call<jobject>("Read", "(II)[Ljava/lang/Object;", vi, count)); }
    jobjectArray ReadBinary(jint vi, jint count, jint type) {
        return array(call<jobject>("ReadBinary", "(III)[Ljava/lang/Object;", vi, count, type));
    }
    jint Write(jint vi, jstring data, jint count) { return call<jint>("Write", "(ILjava/lang/String;I)I", vi, data, count); }
    // Writes with the native for the array's type, "Byte" ... "Short", or "ByteAsync".
    jint WriteBinary(const std::string& type, const std::string& signature, jint vi, jarray data) {
        return call<jint>(("WriteBinary" + type).c_str(), ("(I" + signature + ")I").c_str(), vi, data);
    }
    jint StopAsync(jint vi, jint job) { return call<jint>("StopAsync", "(II)I", vi, job); }
    jint SPoll(jint vi) { return call<jint>("SPoll", "(I)I", vi); }
    jint Trigger(jint vi) { return call<jint>("Trigger", "(I)I", vi); }
    jstring TranslateErrorCode(jint vi, jint status) {
        return static_cast<jstring>(call<jobject>("TranslateErrorCode", "(II)Ljava/lang/String;", vi, status));
    }
    jint EnableAction(jobject listener, jint vi, jint action, jint on) {
        return call<jint>("EnableAction", "(Ljava/lang/Object;III)I", listener, vi, action, on);
    }
    jint ReadBinaryByteAsync(jint vi, jint count) { return call<jint>("ReadBinaryByteAsync", "(II)I", vi, count); }
    jobject GetAsyncReadData(jint vi, jint count) { return call<jobject>("GetAsyncReadData", "(II)[B", vi, count); }

    // Attributes, vendor and hardware information.
    jint Get(jint vi, jint code) { return call<jint>("Get", "(II)I", vi, code); }
    jint Set(jint vi, jint code, jint value) { return call<jint>("Set", "(III)I", vi, code, value); }
    jint GetVendor() { return call<jint>("GetVendor", "()I"); }
    jobject HardwareInfo(jint unused, jint which) {
        return call<jobject>("HardwareInfo", "(II)Ljava/lang/Object;", unused, which);
    }

    // Alias resolution.
    jobjectArray GetAliasInfo(jstring name) {
        return array(call<jobject>("GetAliasInfo", "(Ljava/lang/String;)[Ljava/lang/String;", name));
    }

    // Register and memory access.
    jlong MapAddress(jint vi, jint space, jint offset, jint size) {
        return call<jlong>("MapAddress", "(IIII)J", vi, space, offset, size);
    }
    jint UnMapAddress(jint vi) { return call<jint>("UnMapAddress", "(I)I", vi); }
    jobjectArray MemRead(jint vi, jint space, jint offset, jint count, jint width) {
        return array(call<jobject>("MemRead", "(IIIII)[Ljava/lang/Object;", vi, space, offset, count, width));
    }
    // MemWriteByte, MemWriteShort or MemWriteInt by the array's signature, "[B", "[S" or "[I".
    jint MemWrite(const std::string& type, const std::string& signature, jint vi, jint space, jarray data,
                  jint offset) {
        return call<jint>(("MemWrite" + type).c_str(), ("(II" + signature + "I)I").c_str(), vi, space, data, offset);
    }
    jobject MemoryPeek(jint vi, jint width, jlong address, jlong index) {
        return call<jobject>("MemoryPeek", "(IIJJ)Ljava/lang/Object;", vi, width, address, index);
    }
    void MemoryPokeByte(jint vi, jlong address, jlong index, jbyte value) {
        call<void>("MemoryPokeByte", "(IJJB)V", vi, address, index, value);
    }
    void MemoryPokeShort(jint vi, jlong address, jlong index, jshort value) {
        call<void>("MemoryPokeShort", "(IJJS)V", vi, address, index, value);
    }
    void MemoryPokeInt(jint vi, jlong address, jlong index, jint value) {
        call<void>("MemoryPokeInt", "(IJJI)V", vi, address, index, value);
    }

private:
    static jobjectArray array(jobject o) { return static_cast<jobjectArray>(o); }
};

}  // namespace visa_testing
