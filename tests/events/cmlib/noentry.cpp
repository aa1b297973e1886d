// A test library without the init routine: its one export has another name.
#include <cstdint>

#if defined(_WIN32)
#define NOENTRY_EXPORT extern "C" __declspec(dllexport)
#else
#define NOENTRY_EXPORT extern "C" __attribute__((visibility("default")))
#endif

NOENTRY_EXPORT int32_t InitCodeModelLibrary() { return 1; }
