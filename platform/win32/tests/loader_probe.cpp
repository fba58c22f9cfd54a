// A library for the loader tests to find by name.
extern "C" __attribute__((visibility("default"))) int loader_probe_answer() { return 42; }
