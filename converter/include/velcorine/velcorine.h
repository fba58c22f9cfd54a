// The entry points of the converter plug-in velcorine, all under plain C
// names so that a host finds them by name after loading the library.
#pragma once

#include "velcorine/export.h"
#include "vintrelo/interfaces/converter/IConverter.h"

extern "C" {

// Stores a new converter through `out` and returns true. The converter ends
// through its destroy(). When `out` is null nothing is made and the result is
// false. Throws std::bad_alloc when memory runs out, and then stores nothing.
VELCORINE_API bool createConverter(vintrelo::interfaces::converter::IConverter** out);

// The library's version, its build date ("Mmm dd yyyy") and its path below
// the installation root, ending in its file name.
VELCORINE_API extern const char velcorine_version[];
VELCORINE_API extern const char velcorine_build_date[];
VELCORINE_API extern const char velcorine_relative_path[];

}
