// The library's version texts: <library>_version, <library>_build_date
// (month abbreviation, day, year) and <library>_relative_path (its path in
// the install tree, ending in its file name; set by the build).
#include "gpib_build.h"

#include <jni.h>

#define GPIB_VERSION_NAME_OF(library, what) library##_##what
#define GPIB_VERSION_NAME(library, what) GPIB_VERSION_NAME_OF(library, what)

extern "C" {
JNIEXPORT extern const char GPIB_VERSION_NAME(GPIB_BUILD_LIBRARY, version)[] = KELVANE_VERSION;
JNIEXPORT extern const char GPIB_VERSION_NAME(GPIB_BUILD_LIBRARY, build_date)[] = __DATE__;
JNIEXPORT extern const char GPIB_VERSION_NAME(GPIB_BUILD_LIBRARY, relative_path)[] = KELVANE_RELATIVE_PATH;
}
