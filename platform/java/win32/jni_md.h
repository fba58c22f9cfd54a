/*
 * The machine-dependent part of the JNI headers for Windows targets, which
 * the JDK's jni.h includes as "jni_md.h": the export and import attributes,
 * the calling convention of every JNI function and native method, and the
 * three primitive types whose C spelling depends on the platform.
 *
 * This folder goes on the include path before the JDK's include folder, and
 * the JDK's own platform subfolder (linux/) does not go on it at all.
 */
#ifndef KELVANE_WIN32_JNI_MD_H
#define KELVANE_WIN32_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
/* Only 32-bit x86 has more than one convention; elsewhere this is a no-op. */
#define JNICALL __stdcall

/* Signed 32 bits: long is 32 bits wide on Windows, in 32- and 64-bit code. */
typedef long jint;
/* Signed 64 bits. */
typedef __int64 jlong;
/* Signed 8 bits. */
typedef signed char jbyte;

#endif
