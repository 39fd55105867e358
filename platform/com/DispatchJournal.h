// The call journal: every call that any DispatchObject of the process
// receives while recording, with the object's label, the arguments as
// passed and as read, the value returned and the HRESULT answered. Tests
// read it to check exactly what a client sent and what it got back.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/OleAuto.h"

namespace zeqx {

// One value as the journal keeps it: an argument or a returned value.
struct ZEQX_PLATFORM_API DispatchJournalArg {
  VARTYPE passed;      // as passed, e.g. VT_BYREF | VT_VARIANT; VT_EMPTY for no value
  VARTYPE type;        // of the value read through
  std::wstring value;  // numbers in the C locale, texts as they are, "0x80020004" for an error value,
                       // "(object)" or "(null)" for an object

  // The journal's record of v, read through a reference.
  static DispatchJournalArg Of(const VARIANT& v);
};

struct DispatchJournalEntry {
  std::wstring object;  // the interface's name
  std::wstring label;   // what the object calls itself: "Range Sheet1!$B$4", "Worksheet Sheet2"
  std::wstring member;  // empty for a DISPID the object lacks
  WORD kind;            // the flags the caller passed
  DISPID id;
  std::vector<DispatchJournalArg> args;  // in natural order; a put's value last
  DispatchJournalArg returned;           // VT_EMPTY when the call returned nothing
  HRESULT result;
};

// Thread-safe; recording is off until Start, and then costs one atomic
// load per call.
class ZEQX_PLATFORM_API DispatchJournal {
 public:
  static DispatchJournal& Instance();
  void Start();  // forgets what was recorded and records from now on
  void Stop();
  bool IsRecording() const noexcept { return m_recording.load(std::memory_order_relaxed); }
  std::vector<DispatchJournalEntry> Entries() const;
  void Record(DispatchJournalEntry entry);

 private:
  std::atomic<bool> m_recording{false};
  mutable std::mutex m_mutex;
  std::vector<DispatchJournalEntry> m_entries;
};

// The text of a VARTYPE: "VT_I4", "VT_BYREF|VT_VARIANT", ...
ZEQX_PLATFORM_API std::wstring VarTypeName(VARTYPE vt);

}  // namespace zeqx
