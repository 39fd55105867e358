// The system's default printer, as the Office applications report it in
// ActivePrinter. There is no print spooler here: the environment variable
// ZEQX_ACTIVE_PRINTER names the printer, its empty text means that there is
// none, and without it a virtual printer stands in.
#pragma once

#include <string>

#include "platform/PlatformApi.h"

namespace zeqx {

ZEQX_PLATFORM_API std::wstring DefaultPrinterName();

}  // namespace zeqx
