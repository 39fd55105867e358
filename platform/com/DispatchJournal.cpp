// The process-wide journal of dispatch calls and the texts it records.
#include "platform/com/DispatchJournal.h"

#include <cwchar>

#include "platform/com/OleAuto_p.h"

namespace zeqx {

// Keeps one list of dispatch calls for the whole process and turns VARIANTs into the texts it
// stores. DispatchObject::Invoke asks IsRecording once a call is done, builds an entry with
// DispatchJournalArg::Of and hands it to Record; Entries gives a reader a copy. One mutex guards
// the list, and the flag is atomic so that it can be asked without the lock.
DispatchJournal& DispatchJournal::Instance() {
  static DispatchJournal* journal = new DispatchJournal();  // outlives every object, at exit too
  return *journal;
}

void DispatchJournal::Start() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.clear();
  m_recording.store(true);
}

void DispatchJournal::Stop() { m_recording.store(false); }

std::vector<DispatchJournalEntry> DispatchJournal::Entries() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_entries;
}

void DispatchJournal::Record(DispatchJournalEntry entry) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Asked again under the lock: a call that saw recording on may get here after Stop, and its
  // entry is then dropped.
  if (m_recording.load()) m_entries.push_back(std::move(entry));
}

std::wstring VarTypeName(VARTYPE vt) {
  static const struct {
    VARTYPE vt;
    const wchar_t* name;
  } kNames[] = {{VT_EMPTY, L"VT_EMPTY"}, {VT_NULL, L"VT_NULL"},       {VT_I2, L"VT_I2"},
                {VT_I4, L"VT_I4"},       {VT_R4, L"VT_R4"},           {VT_R8, L"VT_R8"},
                {VT_CY, L"VT_CY"},       {VT_DATE, L"VT_DATE"},       {VT_BSTR, L"VT_BSTR"},
                {VT_DISPATCH, L"VT_DISPATCH"}, {VT_ERROR, L"VT_ERROR"}, {VT_BOOL, L"VT_BOOL"},
                {VT_VARIANT, L"VT_VARIANT"}, {VT_UNKNOWN, L"VT_UNKNOWN"}, {VT_DECIMAL, L"VT_DECIMAL"},
                {VT_I1, L"VT_I1"},       {VT_UI1, L"VT_UI1"},         {VT_UI2, L"VT_UI2"},
                {VT_UI4, L"VT_UI4"},     {VT_I8, L"VT_I8"},           {VT_UI8, L"VT_UI8"},
                {VT_INT, L"VT_INT"},     {VT_UINT, L"VT_UINT"}};
  std::wstring prefix;
  if ((vt & VT_BYREF) != 0) prefix += L"VT_BYREF|";
  if ((vt & VT_ARRAY) != 0) prefix += L"VT_ARRAY|";
  // The flags are masked off before the lookup: 0x4003 gives "VT_BYREF|" and base 3, so
  // "VT_BYREF|VT_I4".
  const VARTYPE base = static_cast<VARTYPE>(vt & VT_TYPEMASK);
  for (const auto& n : kNames) {
    if (n.vt == base) return prefix + n.name;
  }
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"0x%04X", static_cast<unsigned>(base));
  return prefix + buffer;
}

namespace {

std::wstring ValueText(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: return L"";
    case VT_ERROR: {
      wchar_t buffer[16];
      std::swprintf(buffer, 16, L"0x%08X", static_cast<unsigned>(value.scode));
      return buffer;
    }
    case VT_DISPATCH:
    // Told by the pointer alone, so that recording never calls into the object.
    case VT_UNKNOWN: return value.punkVal != nullptr ? L"(object)" : L"(null)";
    default: break;
  }
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, &value, VARIANT_NOVALUEPROP, VT_BSTR))) return L"?";
  // The BSTR's own length keeps embedded nulls; it is 0 for a null BSTR.
  std::wstring result(text.bstrVal != nullptr ? text.bstrVal : L"", SysStringLen(text.bstrVal));
  VariantClear(&text);
  return result;
}

}  // namespace

DispatchJournalArg DispatchJournalArg::Of(const VARIANT& v) {
  VARIANT value;
  // A reference that cannot be read through is recorded as VT_EMPTY, while passed still shows the
  // caller's type.
  if (FAILED(DereferenceVariant(v, value))) VariantInit(&value);
  return {v.vt, value.vt, ValueText(value)};
}

}  // namespace zeqx
