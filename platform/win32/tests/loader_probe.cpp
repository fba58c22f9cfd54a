// Libraries for the loader tests to find by name. One source, three builds:
// the probe; a dependency kept off every search path; and a probe that needs
// that dependency, so that it is found but cannot be loaded.
#if defined(_WIN32)
#define PROBE_EXPORT extern "C" __declspec(dllexport)
#define PROBE_IMPORT extern "C" __declspec(dllimport)
#else
#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#define PROBE_IMPORT extern "C"
#endif

#if defined(LOADER_PROBE_DEPENDENCY)
PROBE_EXPORT int loader_probe_dependency_answer() { return 7; }
#elif defined(LOADER_PROBE_NEEDY)
PROBE_IMPORT int loader_probe_dependency_answer();
PROBE_EXPORT int loader_probe_answer() { return 6 * loader_probe_dependency_answer(); }
#else
PROBE_EXPORT int loader_probe_answer() { return 42; }
#endif
