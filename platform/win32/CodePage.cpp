// MultiByteToWideChar and lstrlenA over the text codecs.
#include "platform/win32/CodePage.h"

#include <climits>
#include <cstring>
#include <string>

#include "platform/base/TextCodec.h"

// Measures byte strings and converts them to wide text, decoding the whole input first and copying
// it out only if it fits.
int lstrlenA(LPCSTR text) {
  if (text == nullptr) return 0;
  const size_t length = std::strlen(text);
  return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount, LPWSTR wide, int wideCount) {
  if (bytes == nullptr || byteCount == 0 || byteCount < -1 || wideCount < 0 || (wideCount > 0 && wide == nullptr)) {
    return 0;
  }
  // With -1 the terminator is converted too: "abc" gives 4 characters. An explicit count adds no
  // terminator.
  const std::string_view input(bytes, byteCount == -1 ? std::strlen(bytes) + 1 : static_cast<size_t>(byteCount));
  std::wstring text;
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
      // The choice is made for the whole input, so one malformed byte sends all of it through code
      // page 936.
      text = zeqx::IsValidUtf8(input) ? zeqx::Utf8ToWide(input) : zeqx::Cp936ToWide(input);
      break;
    case CP_UTF8:
      if ((flags & MB_ERR_INVALID_CHARS) != 0 && !zeqx::IsValidUtf8(input)) return 0;
      text = zeqx::Utf8ToWide(input);
      break;
    case 936: text = zeqx::Cp936ToWide(input); break;
    default: return 0;
  }
  if (text.size() > INT_MAX) return 0;
  const int needed = static_cast<int>(text.size());
  if (wideCount == 0) return needed;
  // Nothing is written, not even a prefix.
  if (needed > wideCount) return 0;
  std::wmemcpy(wide, text.data(), text.size());
  return needed;
}
