// GUID texts: any text that reads as a GUID is written in the canonical
// form, which reads back as the same GUID and equals the input but for case.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/com/ComBase.h"
#include "platform/win32/Crt.h"
#include "platform/base/TextCodec.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = zeqx::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  GUID guid;
  if (!zeqx::ParseGuid(text.c_str(), &guid)) {
    IID iid;
    FUZZ_CHECK(IIDFromString(text.c_str(), &iid) == E_INVALIDARG, "IIDFromString refuses what ParseGuid refuses");
    return 0;
  }
  const std::wstring written = zeqx::FormatGuid(guid);
  GUID again;
  FUZZ_CHECK(zeqx::ParseGuid(written.c_str(), &again) && std::memcmp(&guid, &again, sizeof guid) == 0,
             "a written GUID reads back");
  FUZZ_CHECK(_wcsicmp(written.c_str(), text.c_str()) == 0, "the written form is the input but for case");
  return 0;
}
