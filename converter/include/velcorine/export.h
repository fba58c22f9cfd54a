// Marks what the plug-in exports; everything else stays inside the library.
#pragma once

#if defined(_WIN32)
#  if defined(VELCORINE_BUILDING)
#    define VELCORINE_API __declspec(dllexport)
#  else
#    define VELCORINE_API __declspec(dllimport)
#  endif
#else
#  define VELCORINE_API __attribute__((visibility("default")))
#endif
