// Test access to GpibNI and GpibMCC: an instance of the class, its natives
// called through the JVM, and their results read back as test data.
#pragma once

#include "jvm_harness.h"

#include <jni.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace gpib_testing {

struct build_case {
    const char* name;        // the adaptor library
    const char* java_class;  // the class whose natives it holds
    const char* driver;      // the driver library it loads, as the bus counts it
    bool ni;                 // drammock: per-thread status, presence test, notification off in Close
};

inline const build_case drammock{"drammock", "com/brindoval/kelvane/instrument/GpibNI", "ni4882", true};
inline const build_case quilfen{"quilfen", "com/brindoval/kelvane/instrument/GpibMCC", "gpib488", false};

inline void PrintTo(const build_case& build, std::ostream* out) { *out << build.name; }

inline std::string case_name(const ::testing::TestParamInfo<build_case>& info) { return info.param.name; }

// Object[] results as text: strings quoted, Integers as numbers, typed
// arrays as type[length], null as null, e.g. ["ABC",1] or [int[4],2,1].
std::string show(JNIEnv* env, jobject value);

class gpib_java : public kelvane::testing::java_instance {
public:
    gpib_java(JNIEnv* env, const build_case& build) : java_instance(env, build.java_class) {}

    jint Create(jint board, jint pad, jint sad, jint eot, jint eos) {
        return call<jint>("Create", "(IIIIII)I", board, pad, sad, 0, eot, eos);
    }
    jint Close(jint ud) { return call<jint>("Close", "(I)I", ud); }
    jint Clear(jint ud) { return call<jint>("Clear", "(I)I", ud); }
    jint Trigger(jint ud) { return call<jint>("Trigger", "(I)I", ud); }
    jint SPoll(jint ud) { return call<jint>("SPoll", "(I)I", ud); }
    jint PPoll(jint ud) { return call<jint>("PPoll", "(II)I", 0, ud); }
    jint PPollConfig(jint ud, jint line, jint sense, jint board) {
        return call<jint>("PPollConfig", "(IIII)I", ud, line, sense, board);
    }
    jint Lines(jint ud, jint line) { return call<jint>("Lines", "(III)I", 0, ud, line); }
    std::string HwInfo(jint which) { return text(call<jobject>("HwInfo", "(I)Ljava/lang/String;", which)); }
    jint Find() { return call<jint>("Find", "()I"); }

    jobjectArray Read(jint ud, jint count) {
        return static_cast<jobjectArray>(call<jobject>("Read", "(II)[Ljava/lang/Object;", ud, count));
    }
    jobjectArray ReadBinary(jint ud, jint count, jint type) {
        return static_cast<jobjectArray>(call<jobject>("ReadBinary", "(III)[Ljava/lang/Object;", ud, count, type));
    }
    jint Write(jint ud, jstring data, jint count) {
        return call<jint>("Write", "(ILjava/lang/String;I)I", ud, data, count);
    }
    // Writes with the native for the array's type, "Byte" ... "Short".
    jint WriteBinary(const std::string& type, const std::string& signature, jint ud, jarray data) {
        return call<jint>(("WriteBinary" + type).c_str(), ("(I" + signature + ")I").c_str(), ud, data);
    }

    std::string TranslateErrorCode(jint unused, jint code) {
        return text(call<jobject>("TranslateErrorCode", "(II)Ljava/lang/String;", unused, code));
    }
    jint Set(jint ud, jint property, jint value) { return call<jint>("Set", "(III)I", ud, property, value); }
    jint SetDouble(jint ud, jint property, jdouble value) {
        return call<jint>("SetDouble", "(IID)I", ud, property, value);
    }
    jdouble GetDouble(jint ud, jint property) { return call<jdouble>("GetDouble", "(II)D", ud, property); }

    jintArray FindBoards() { return static_cast<jintArray>(call<jobject>("FindBoards", "()[I")); }
    jobjectArray FindInstruments(jintArray boards, jobjectArray queries) {
        return static_cast<jobjectArray>(
            call<jobject>("FindInstruments", "([I[Ljava/lang/String;)[Ljava/lang/Object;", boards, queries));
    }

    jint ReadBinaryByteAsync(jobject listener, jint ud, jint count) {
        return call<jint>("ReadBinaryByteAsync", "(Ljava/lang/Object;II)I", listener, ud, count);
    }
    jint WriteBinaryByteAsync(jobject listener, jint ud, jbyteArray data) {
        return call<jint>("WriteBinaryByteAsync", "(Ljava/lang/Object;I[B)I", listener, ud, data);
    }
    jbyteArray GetAsyncReadData(jint ud, jint count) {
        return static_cast<jbyteArray>(call<jobject>("GetAsyncReadData", "(II)[B", ud, count));
    }
    jint StopAsync(jint ud) { return call<jint>("StopAsync", "(I)I", ud); }


private:
    std::string text(jobject s) { return kelvane::testing::utf8(env_, static_cast<jstring>(s)); }
};

}  // namespace gpib_testing
