// The Windows C runtime's wide helpers over glibc: format translation,
// bounded formatting that always terminates, number reading and case maps.
#include "platform/win32/Crt.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <fcntl.h>
#include <locale.h>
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

bool IsConversion(wchar_t c) {
  return std::wcschr(L"diouxXeEfFgGaAcCsSpn%", c) != nullptr && c != 0;
}

// Rewrites a Windows wide format for glibc. Returns the format to use: the
// original when nothing needs to change, else scratch.
const wchar_t* TranslateFormat(const wchar_t* format, std::wstring& scratch) {
  bool needed = false;
  for (const wchar_t* p = format; *p; ++p) {
    if (*p != L'%') continue;
    const wchar_t* q = p + 1;
    while (*q && !IsConversion(*q) && *q != L'I') ++q;
    if (*q == L's' || *q == L'c' || *q == L'S' || *q == L'C' || *q == L'I') {
      needed = true;
      break;
    }
    if (*q == L'%') p = q;
    if (!*q) break;
  }
  if (!needed) return format;

  scratch.clear();
  for (const wchar_t* p = format; *p;) {
    if (*p != L'%') {
      scratch += *p++;
      continue;
    }
    scratch += *p++;  // '%'
    // Flags, width, precision: copied as they are.
    while (*p && std::wcschr(L"-+ #0123456789.*", *p)) scratch += *p++;
    // Length modifiers, with the Windows I64/I32/I spellings.
    bool narrow = false, wide = false;
    for (;;) {
      if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
        scratch += L"ll";
        p += 3;
      } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
        p += 3;
      } else if (p[0] == L'I') {
        scratch += L'z';
        p += 1;
      } else if (*p == L'h' && (p[1] == L's' || p[1] == L'c' || p[1] == L'S' || p[1] == L'C')) {
        narrow = true;
        ++p;
      } else if ((*p == L'l' || *p == L'w') && (p[1] == L's' || p[1] == L'c' || p[1] == L'S' || p[1] == L'C')) {
        wide = true;
        ++p;
      } else if (*p && std::wcschr(L"hlLqjzt", *p)) {
        scratch += *p++;
      } else {
        break;
      }
    }
    if (!*p) break;
    const wchar_t conv = *p++;
    switch (conv) {
      case L's': scratch += narrow ? L"s" : L"ls"; break;
      case L'S': scratch += wide ? L"ls" : L"s"; break;
      case L'c': scratch += narrow ? L"c" : L"lc"; break;
      case L'C': scratch += wide ? L"lc" : L"c"; break;
      default: scratch += conv; break;
    }
  }
  return scratch.c_str();
}

}  // namespace

namespace zeqx {

bool FormatWide(std::wstring& out, const wchar_t* format, va_list args) {
  std::wstring scratch;
  const wchar_t* fmt = TranslateFormat(format, scratch);
  const ScopedCLocale c;
  // glibc cannot tell how long a wide result would be, so grow until it
  // fits; an encoding error fails at every size, hence the bound.
  size_t size = 256;
  for (;;) {
    out.resize(size);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vswprintf(out.data(), size, fmt, copy);
    va_end(copy);
    if (n >= 0) {
      out.resize(static_cast<size_t>(n));
      return true;
    }
    if (size >= (size_t{1} << 26)) {
      out.clear();
      return false;
    }
    size *= 4;
  }
}

}  // namespace zeqx

int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args) {
  if (count == 0 || buffer == nullptr) return -1;
  std::wstring scratch;
  const wchar_t* fmt = TranslateFormat(format, scratch);
  va_list copy;
  va_copy(copy, args);
  const int n = [&] {
    const ScopedCLocale c;
    return std::vswprintf(buffer, count, fmt, copy);
  }();
  va_end(copy);
  if (n >= 0) return n;
  // Did not fit (or could not be encoded): keep the prefix that fits.
  std::wstring whole;
  zeqx::FormatWide(whole, format, args);
  const size_t keep = whole.size() < count - 1 ? whole.size() : count - 1;
  whole.copy(buffer, keep);
  buffer[keep] = L'\0';
  return -1;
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
