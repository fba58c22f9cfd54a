// The library's version texts: tovanish_version, tovanish_build_date (month
// abbreviation, day, year) and tovanish_relative_path (its path in the
// install tree, ending in its file name; set by the build).
#include <jni.h>

extern "C" {
JNIEXPORT extern const char tovanish_version[] = KELVANE_VERSION;
JNIEXPORT extern const char tovanish_build_date[] = __DATE__;
JNIEXPORT extern const char tovanish_relative_path[] = KELVANE_RELATIVE_PATH;
}
