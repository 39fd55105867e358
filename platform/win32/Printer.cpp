// The default printer's name from the environment.
#include "platform/win32/Printer.h"

#include <cstdlib>

#include "platform/base/TextCodec.h"

namespace zeqx {

std::wstring DefaultPrinterName() {
  const char* named = std::getenv("ZEQX_ACTIVE_PRINTER");
  return named != nullptr ? Utf8ToWide(named) : L"ZeQx Virtual Printer on Ne00:";
}

}  // namespace zeqx
