// The Windows C runtime's wide helpers over glibc: the Windows wide format
// rules, bounded formatting that always terminates, number reading and case maps.
#include "platform/win32/Crt.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fcntl.h>
#include <locale.h>
#include <string_view>
#include <sys/types.h>
#include <sys/stat.h>

#include "platform/base/Locale.h"
#include "platform/base/TextCodec.h"

namespace {

using zeqx::CLocale;

// Formats in the "C" locale on this thread for its lifetime, so that a
// host's setlocale never turns the decimal point of a stored "%f" into a
// comma that _wtof would not read back.
class ScopedCLocale {
 public:
  ScopedCLocale() : m_old(uselocale(CLocale())) {}
  ~ScopedCLocale() { uselocale(m_old); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t m_old;
};

// The result of a format is refused beyond this many characters: a width
// or precision taken from outside input must not exhaust memory.
constexpr size_t kMaxFormatted = size_t{1} << 26;

// One conversion of a Windows wide format, as parsed.
struct Spec {
  std::wstring flags;
  int width = -1;      // -1: none
  int precision = -1;  // -1: none
  enum class Size { Default, Char, Short, Long, LongLong, Pointer, IntMax, PtrDiff, LongDouble } size = Size::Default;
  bool narrow = false;  // h on s/c, or S/C without l or w
  wchar_t conversion = 0;
};

// Appends count copies of c, or false when the result would grow past the bound.
bool Pad(std::wstring& out, size_t count, wchar_t c) {
  if (out.size() + count > kMaxFormatted) return false;
  out.append(count, c);
  return true;
}

// Text placed in its field: cut to the precision, padded to the width.
bool PutText(std::wstring& out, const Spec& spec, std::wstring_view text) {
  if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) text = text.substr(0, spec.precision);
  const size_t pad = spec.width > 0 && text.size() < static_cast<size_t>(spec.width) ? spec.width - text.size() : 0;
  const bool left = spec.flags.find(L'-') != std::wstring::npos;
  if (!left && !Pad(out, pad, L' ')) return false;
  if (out.size() + text.size() > kMaxFormatted) return false;
  out += text;
  return left ? Pad(out, pad, L' ') : true;
}

// A character that is no Unicode scalar value shows as U+FFFD, as the text
// codec does for bytes that are not text.
wchar_t Scalar(wint_t c) {
  const auto v = static_cast<unsigned long>(c);
  return v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) ? L'\xFFFD' : static_cast<wchar_t>(v);
}

// A number through glibc, one conversion at a time: the buffer is sized from
// the field, so it always fits.
template <class T>
bool PutNumber(std::wstring& out, const Spec& spec, const wchar_t* length, T value) {
  std::wstring format = L"%" + spec.flags;
  if (spec.width >= 0) format += std::to_wstring(spec.width);
  if (spec.precision >= 0) format += L"." + std::to_wstring(spec.precision);
  format += length;
  format += spec.conversion;
  const size_t room = static_cast<size_t>(spec.width > 0 ? spec.width : 0) +
                      static_cast<size_t>(spec.precision > 0 ? spec.precision : 0) + 5000;  // %Lf of LDBL_MAX
  if (out.size() + room > kMaxFormatted) return false;
  const size_t at = out.size();
  out.resize(at + room);
  const int n = std::swprintf(out.data() + at, room, format.c_str(), value);
  out.resize(n < 0 ? at : at + static_cast<size_t>(n));
  return n >= 0;
}

bool PutSigned(std::wstring& out, const Spec& spec, va_list& args) {
  switch (spec.size) {
    case Spec::Size::LongLong: return PutNumber(out, spec, L"ll", va_arg(args, long long));
    case Spec::Size::Long: return PutNumber(out, spec, L"l", va_arg(args, long));
    case Spec::Size::Pointer: return PutNumber(out, spec, L"z", va_arg(args, ssize_t));
    case Spec::Size::IntMax: return PutNumber(out, spec, L"j", va_arg(args, intmax_t));
    case Spec::Size::PtrDiff: return PutNumber(out, spec, L"t", va_arg(args, ptrdiff_t));
    case Spec::Size::Short: return PutNumber(out, spec, L"h", va_arg(args, int));
    case Spec::Size::Char: return PutNumber(out, spec, L"hh", va_arg(args, int));
    default: return PutNumber(out, spec, L"", va_arg(args, int));
  }
}

bool PutUnsigned(std::wstring& out, const Spec& spec, va_list& args) {
  switch (spec.size) {
    case Spec::Size::LongLong: return PutNumber(out, spec, L"ll", va_arg(args, unsigned long long));
    case Spec::Size::Long: return PutNumber(out, spec, L"l", va_arg(args, unsigned long));
    case Spec::Size::Pointer: return PutNumber(out, spec, L"z", va_arg(args, size_t));
    case Spec::Size::IntMax: return PutNumber(out, spec, L"j", va_arg(args, uintmax_t));
    case Spec::Size::PtrDiff: return PutNumber(out, spec, L"t", va_arg(args, size_t));
    case Spec::Size::Short: return PutNumber(out, spec, L"h", va_arg(args, unsigned int));
    case Spec::Size::Char: return PutNumber(out, spec, L"hh", va_arg(args, unsigned int));
    default: return PutNumber(out, spec, L"", va_arg(args, unsigned int));
  }
}

// Reads flags, width, precision and length at p (just past the '%'); the
// conversion character is left in spec.conversion (0 at the end of the
// format). A '*' takes its value from the arguments, as printf does.
const wchar_t* ParseSpec(const wchar_t* p, Spec& spec, va_list& args) {
  while (*p && std::wcschr(L"-+ #0", *p)) spec.flags += *p++;
  // Whether a number stands at p; a '*' takes it from the arguments.
  auto number = [&](int& into) {
    if (*p == L'*') {
      into = va_arg(args, int);
      ++p;
      return true;
    }
    if (*p < L'0' || *p > L'9') return false;
    long long v = 0;
    while (*p >= L'0' && *p <= L'9') v = std::min<long long>(v * 10 + (*p++ - L'0'), INT_MAX);
    into = static_cast<int>(v);
    return true;
  };
  int width = 0;
  if (number(width)) {
    if (width < 0) {  // a negative '*' width left-justifies
      spec.flags += L'-';
      width = width == INT_MIN ? INT_MAX : -width;
    }
    spec.width = width;
  }
  if (*p == L'.') {
    ++p;
    int precision = 0;
    number(precision);
    spec.precision = precision < 0 ? -1 : precision;  // a negative '*' precision is none
  }
  bool wide = false;
  for (;;) {
    if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
      spec.size = Spec::Size::LongLong;
      p += 3;
    } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
      p += 3;
    } else if (*p == L'I' || *p == L'z') {
      spec.size = Spec::Size::Pointer;
      ++p;
    } else if (*p == L'h') {
      spec.size = spec.size == Spec::Size::Short ? Spec::Size::Char : Spec::Size::Short;
      spec.narrow = true;
      ++p;
    } else if (*p == L'l') {
      spec.size = spec.size == Spec::Size::Long ? Spec::Size::LongLong : Spec::Size::Long;
      wide = true;
      ++p;
    } else if (*p == L'w') {
      wide = true;
      ++p;
    } else if (*p == L'q') {
      spec.size = Spec::Size::LongLong;
      ++p;
    } else if (*p == L'L') {
      spec.size = Spec::Size::LongDouble;
      ++p;
    } else if (*p == L'j') {
      spec.size = Spec::Size::IntMax;
      ++p;
    } else if (*p == L't') {
      spec.size = Spec::Size::PtrDiff;
      ++p;
    } else {
      break;
    }
  }
  spec.conversion = *p;
  // Windows: %S and %C are the other width of %s and %c; l and w mean wide.
  if (*p == L'S' || *p == L'C') spec.narrow = !wide;
  else if (wide) spec.narrow = false;
  return *p ? p + 1 : p;
}

// One conversion appended to out; false when the result grows past the bound.
bool PutConversion(std::wstring& out, const Spec& spec, va_list& args) {
  switch (spec.conversion) {
    case L'd': case L'i': return PutSigned(out, spec, args);
    case L'o': case L'u': case L'x': case L'X': return PutUnsigned(out, spec, args);
    case L'e': case L'E': case L'f': case L'F': case L'g': case L'G': case L'a': case L'A':
      return spec.size == Spec::Size::LongDouble ? PutNumber(out, spec, L"L", va_arg(args, long double))
                                                 : PutNumber(out, spec, L"", va_arg(args, double));
    case L'p': return PutNumber(out, spec, L"", va_arg(args, void*));
    case L'c': case L'C': {
      if (spec.narrow) {
        const char byte = static_cast<char>(va_arg(args, int));
        return PutText(out, spec, zeqx::Utf8ToWide(std::string_view(&byte, 1)));
      }
      const wchar_t c = Scalar(va_arg(args, wint_t));
      return PutText(out, spec, std::wstring_view(&c, 1));
    }
    case L's': case L'S': {
      if (spec.narrow) {
        const char* text = va_arg(args, const char*);
        if (text == nullptr) return PutText(out, spec, L"(null)");
        // A precision counts bytes of narrow text, as in C; what is not
        // UTF-8 shows as U+FFFD instead of failing the whole format.
        const size_t bytes = spec.precision >= 0 ? strnlen(text, spec.precision) : std::strlen(text);
        Spec whole = spec;
        whole.precision = -1;
        return PutText(out, whole, zeqx::Utf8ToWide(std::string_view(text, bytes)));
      }
      const wchar_t* text = va_arg(args, const wchar_t*);
      if (text == nullptr) return PutText(out, spec, L"(null)");
      return PutText(out, spec, spec.precision >= 0 ? std::wstring_view(text, wcsnlen(text, spec.precision))
                                                    : std::wstring_view(text));
    }
    case L'n':
      // Writing through an argument pointer is refused, as Windows does by
      // default: a format from outside must not store into memory.
      (void)va_arg(args, void*);
      return true;
    case L'%': return PutText(out, Spec{}, L"%");
    default:  // not a conversion: shown as written
      return PutText(out, Spec{}, std::wstring(1, L'%') + spec.flags + std::wstring(1, spec.conversion));
  }
}

}  // namespace

namespace zeqx {

bool FormatWide(std::wstring& out, const wchar_t* format, va_list args) {
  out.clear();
  if (format == nullptr) return true;
  const ScopedCLocale c;
  va_list copy;
  va_copy(copy, args);
  bool fits = true;
  for (const wchar_t* p = format; *p && fits;) {
    const wchar_t* text = p;
    while (*p && *p != L'%') ++p;
    fits = out.size() + (p - text) <= kMaxFormatted;
    if (!fits) break;
    out.append(text, p);
    if (!*p) break;
    Spec spec;
    p = ParseSpec(p + 1, spec, copy);
    if (spec.conversion == 0) break;  // a lone '%' at the end shows nothing
    fits = PutConversion(out, spec, copy);
  }
  va_end(copy);
  if (!fits) out.clear();
  return fits;
}

}  // namespace zeqx

int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args) {
  if (count == 0 || buffer == nullptr) return -1;
  std::wstring whole;
  const bool complete = zeqx::FormatWide(whole, format, args);
  const size_t keep = whole.size() < count - 1 ? whole.size() : count - 1;
  whole.copy(buffer, keep);
  buffer[keep] = L'\0';
  // Did not fit: the prefix that fits stays, terminated.
  return complete && whole.size() < count ? static_cast<int>(whole.size()) : -1;
}

int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = _vsnwprintf(buffer, count, format, args);
  va_end(args);
  return n;
}

long _wtol(const wchar_t* text) {
  if (text == nullptr) return 0;
  errno = 0;
  const long long v = std::wcstoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<long>(v);
}

int _wtoi(const wchar_t* text) { return static_cast<int>(_wtol(text)); }

double _wtof(const wchar_t* text) {
  if (text == nullptr) return 0.0;
  return wcstod_l(text, nullptr, CLocale());
}

int _wremove(const wchar_t* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return std::remove(zeqx::WideToUtf8(path).c_str());
}

int _wrename(const wchar_t* oldName, const wchar_t* newName) {
  if (oldName == nullptr || newName == nullptr) {
    errno = EINVAL;
    return -1;
  }
  // RENAME_NOREPLACE makes "never replace" atomic; a file system without it
  // gets the same rule by a check just before the rename.
  const std::string from = zeqx::WideToUtf8(oldName);
  const std::string to = zeqx::WideToUtf8(newName);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return std::rename(from.c_str(), to.c_str());
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const wchar_t ca = zeqx::ToLower(a[i]);
    const wchar_t cb = zeqx::ToLower(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == L'\0') return 0;
  }
  return 0;
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) { return _wcsnicmp(a, b, static_cast<size_t>(-1)); }
