// Registry hive files: any bytes that parse as a hive are written back in a
// form that parses to the same hive and is then stable, byte for byte.
#include <string>
#include <string_view>

#include "platform/win32/RegistryHive_p.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = zeqx::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
  zeqx::reg::Hive hive(L"HKEY_CURRENT_USER");
  std::string error;
  if (!zeqx::reg::ParseHive(text, hive, error)) return 0;
  const std::wstring written = zeqx::reg::WriteHive(hive);
  zeqx::reg::Hive again(L"HKEY_CURRENT_USER");
  FUZZ_CHECK(zeqx::reg::ParseHive(written, again, error), "a written hive parses");
  FUZZ_CHECK(zeqx::reg::WriteHive(again) == written, "a written hive is written again unchanged");
  return 0;
}
