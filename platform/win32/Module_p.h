// A test seam for module file names: a test can pretend that every module
// other than the running program lies at a path of its choosing.
#pragma once

#include "platform/PlatformApi.h"

namespace zeqx {

// With a path, GetModuleFileNameW answers it for every non-NULL handle;
// NULL restores the loader's answers.
ZEQX_PLATFORM_API void SetModuleFileNameForTesting(const wchar_t* path);

}  // namespace zeqx
