// CString: MFC's wide-character string, as the library's interfaces use it.
//
// The text is wchar_t (UTF-32 here) held in a std::wstring. Positions and
// lengths are int, as in MFC, and out-of-range arguments are clamped the way
// MFC clamps them. Formatting follows the Windows wide printf rules ("%s"
// takes a wide string; see platform/win32/Crt.h). A CString is never passed
// through "..." itself: pass GetString() or a cast to LPCWSTR.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

struct tagVARIANT;

class ZEQX_PLATFORM_API CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(const wchar_t* text);  // NOLINT: implicit, as in MFC; NULL is empty
  CString(const wchar_t* text, int length);
  CString(wchar_t ch, int repeat = 1);
  explicit CString(std::wstring text) : m_str(std::move(text)) {}
  // The value as text (VariantChangeType to VT_BSTR); a value that does not
  // convert raises COleException* with the conversion's SCODE.
  explicit CString(const tagVARIANT& value);

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const wchar_t* text);
  CString& operator=(wchar_t ch);

  // --- Access
  operator const wchar_t*() const { return m_str.c_str(); }  // NOLINT
  const wchar_t* GetString() const { return m_str.c_str(); }
  const std::wstring& str() const { return m_str; }
  int GetLength() const { return static_cast<int>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  wchar_t GetAt(int index) const { return m_str.at(static_cast<size_t>(index)); }
  wchar_t operator[](int index) const { return GetAt(index); }
  void SetAt(int index, wchar_t ch) { m_str.at(static_cast<size_t>(index)) = ch; }

  // A writable buffer of at least minLength characters plus a terminator;
  // ReleaseBuffer(-1) then takes the length up to the first NUL.
  wchar_t* GetBuffer();
  wchar_t* GetBuffer(int minLength);
  wchar_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // --- Parts
  CString Left(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Right(int count) const;

  // --- Search: the index found, or -1
  int Find(wchar_t ch, int start = 0) const;
  int Find(const wchar_t* sub, int start = 0) const;
  int ReverseFind(wchar_t ch) const;
  int FindOneOf(const wchar_t* chars) const;

  // --- Changes in place; each returns *this
  CString& TrimLeft();
  CString& TrimLeft(wchar_t ch);
  CString& TrimLeft(const wchar_t* chars);
  CString& TrimRight();
  CString& TrimRight(wchar_t ch);
  CString& TrimRight(const wchar_t* chars);
  CString& Trim();
  CString& Trim(wchar_t ch);
  CString& Trim(const wchar_t* chars);
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  // The number of replacements or removals made.
  int Replace(wchar_t from, wchar_t to);
  int Replace(const wchar_t* from, const wchar_t* to);
  int Remove(wchar_t ch);
  // The new length.
  int Insert(int index, wchar_t ch);
  int Insert(int index, const wchar_t* text);
  int Delete(int index, int count = 1);

  // --- Comparison: <0, 0, >0, ordinal; NoCase with full Unicode case mapping
  int Compare(const wchar_t* other) const;
  int CompareNoCase(const wchar_t* other) const;

  // --- Formatting: the whole result, whatever its length
  void Format(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, va_list args);
  void AppendFormat(const wchar_t* format, ...);

  CString& operator+=(const CString& other);
  CString& operator+=(const wchar_t* text);
  CString& operator+=(wchar_t ch);

 private:
  std::wstring m_str;
};

ZEQX_PLATFORM_API CString operator+(const CString& a, const CString& b);
ZEQX_PLATFORM_API CString operator+(const CString& a, const wchar_t* b);
ZEQX_PLATFORM_API CString operator+(const wchar_t* a, const CString& b);
ZEQX_PLATFORM_API CString operator+(const CString& a, wchar_t b);
ZEQX_PLATFORM_API CString operator+(wchar_t a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
inline bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
inline bool operator!=(const wchar_t* a, const CString& b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }

typedef CString CStringW;
