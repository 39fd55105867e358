// Export control for libZeQxBaseLib.so: exported classes and functions carry
// QXBASELIB_API; everything else stays inside the library.
#pragma once

#if defined(QXBASELIB_BUILDING)
#define QXBASELIB_API __attribute__((visibility("default")))
#else
#define QXBASELIB_API
#endif
