// Export control for libZeQxPlatform.so. The library is built with hidden
// visibility; only what carries ZEQX_PLATFORM_API is reachable from outside.
#pragma once

#if defined(ZEQX_PLATFORM_BUILDING)
#define ZEQX_PLATFORM_API __attribute__((visibility("default")))
#else
#define ZEQX_PLATFORM_API
#endif
