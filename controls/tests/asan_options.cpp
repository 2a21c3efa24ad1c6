// The platform and Qt keep allocations until the process ends; only wrong
// accesses count here, so leak reports are off.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
