// The ini-file cache: whatever a file holds, every key that a cached section
// lists is found again by its name with the value listed.
#include <cwchar>
#include <string>
#include <vector>

#include "foundation/IniFile_p.h"
#include "platform/win32/Profile.h"
#include "platform/base/TextCodec.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = zeqx_fuzz::ScratchFile("cache.ini");
  zeqx_fuzz::WriteBytes(path, data, size);
  CIniFile cache(zeqx::Utf8ToWide(path).c_str());
  std::vector<wchar_t> names(1 << 16);
  const DWORD n = GetPrivateProfileSectionNamesW(names.data(), names.size(), zeqx::Utf8ToWide(path).c_str());
  for (const wchar_t* section = names.data(); section < names.data() + n && *section;
       section += std::wcslen(section) + 1) {
    CStringArray keys, values;
    const int count = cache.GetSection(section, keys, values);
    for (int i = 0; i < count; ++i)
      FUZZ_CHECK(cache.GetString(keys[i], L"\x1", section) == values[i], "a listed key is found with its value");
  }
  return 0;
}
