// What activation and registration share inside the platform library:
// reading a key's default text from the registry.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/Registry.h"

namespace zeqx {

// The default value of a key as text, when it is one (REG_SZ or
// REG_EXPAND_SZ).
std::optional<std::wstring> ReadDefaultText(HKEY root, const std::wstring& path);

}  // namespace zeqx
