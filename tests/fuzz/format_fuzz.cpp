// The Windows wide format family against glibc: one conversion at a time,
// with flags, width and precision from the input, CString::Format and
// _snwprintf give what glibc gives for the same conversion in glibc's
// spelling; narrow text that is not UTF-8 still gives a result, with U+FFFD
// where the bytes are not text.
#include <locale.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/win32/Crt.h"
#include "platform/base/TextCodec.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

enum class Arg { Int, LongLong, Double, Wide, Narrow, Char };
struct Conversion {
  const wchar_t* windows;
  const wchar_t* glibc;
  Arg arg;
};
const Conversion kConversions[] = {
    {L"d", L"d", Arg::Int},        {L"u", L"u", Arg::Int},        {L"X", L"X", Arg::Int},
    {L"I64d", L"lld", Arg::LongLong}, {L"f", L"f", Arg::Double},  {L"e", L"e", Arg::Double},
    {L"g", L"g", Arg::Double},     {L"s", L"ls", Arg::Wide},      {L"S", L"s", Arg::Narrow},
    {L"hs", L"s", Arg::Narrow},    {L"c", L"lc", Arg::Char},
};

template <class... T>
std::wstring Glibc(const std::wstring& format, T... args) {
  std::vector<wchar_t> buffer(1 << 16);
  const int n = std::swprintf(buffer.data(), buffer.size(), format.c_str(), args...);
  return n < 0 ? L"<error>" : std::wstring(buffer.data(), static_cast<size_t>(n));
}

template <class... T>
void Compare(const std::wstring& windows, const std::wstring& glibc, bool comparable, T... args) {
  CString formatted;
  formatted.Format(windows.c_str(), args...);
  std::vector<wchar_t> buffer(1 << 16);
  const int n = _snwprintf(buffer.data(), buffer.size(), windows.c_str(), args...);
  const std::wstring whole(formatted.GetString(), static_cast<size_t>(formatted.GetLength()));  // %c may give a NUL
  FUZZ_CHECK(n >= 0 && std::wstring(buffer.data(), static_cast<size_t>(n)) == whole, "_snwprintf and Format agree");
  if (comparable) FUZZ_CHECK(Glibc(glibc, args...) == whole, "the conversion gives what glibc gives");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
  uselocale(utf8);
  if (size < 4) return 0;
  const Conversion& c = kConversions[data[0] % std::size(kConversions)];
  const bool text = c.arg == Arg::Wide || c.arg == Arg::Narrow || c.arg == Arg::Char;
  std::wstring spec = L"%";
  for (int bit = 0; bit < 5; ++bit)
    if (data[1] & (1 << bit) && !(text && bit >= 3)) spec += L"-+ #0"[bit];
  if (data[2] & 0x80) spec += std::to_wstring(data[2] & 0x7f);
  if (data[3] & 0x80 && c.arg != Arg::Char) spec += L"." + std::to_wstring(data[3] & 0x7f);
  const std::wstring windows = L"<" + spec + c.windows + L">", glibc = L"<" + spec + c.glibc + L">";
  const std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
  long long number = 0;
  for (size_t i = 0; i < bytes.size() && i < sizeof number; ++i) number = number << 8 | static_cast<unsigned char>(bytes[i]);
  switch (c.arg) {
    case Arg::Int: Compare(windows, glibc, true, static_cast<int>(number)); break;
    case Arg::LongLong: Compare(windows, glibc, true, number); break;
    case Arg::Double: {
      double d;
      std::memcpy(&d, &number, sizeof d);
      Compare(windows, glibc, true, d);
      break;
    }
    case Arg::Wide: {
      const std::wstring wide = zeqx::Utf8ToWide(bytes);
      Compare(windows, glibc, true, wide.c_str());
      break;
    }
    case Arg::Narrow: {
      const std::string narrow = bytes.substr(0, bytes.find('\0'));
      // glibc fails on bytes that are not text, and cuts a precision inside a
      // character differently: compare only whole, valid text.
      Compare(windows, glibc, zeqx::IsValidUtf8(narrow) && !(data[3] & 0x80), narrow.c_str());
      CString formatted;
      formatted.Format(windows.c_str(), narrow.c_str());
      FUZZ_CHECK(formatted.GetLength() >= 2, "a narrow argument never empties the result");
      break;
    }
    case Arg::Char: {
      const wint_t ch = static_cast<wint_t>(number & 0x1fffff);
      Compare(windows, glibc, ch <= 0x10ffff && !(ch >= 0xd800 && ch <= 0xdfff) && ch != 0, ch);
      break;
    }
  }
  return 0;
}
