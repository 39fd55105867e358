// The COM face of the ADO server: the "ADODB.Connection" class, the
// recordsets it hands out, and the entry points that COM activation and
// registration call.
#include <climits>
#include <memory>
#include <string>

#include "platform/base/TextCodec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComServer.h"
#include "platform/interfaces/ADO.h"
#include "servers/ado/SqliteDatabase.h"

namespace zeqx::ado {
namespace {

// Wraps a SQLite database in two COM objects, turning engine exceptions into HRESULTs and UTF-8
// text into BSTRs. A Connection opens the database and runs SQL; when its caller asks for rows, it
// hands the query's result to a new Recordset, which owns it and steps a row index through it.
// Calls that go through Guard or Fail leave their message in the object's own m_error, and
// Describe copies it out, so a caller should ask for the description before the next call replaces
// or empties it.
std::wstring_view Text(BSTR text) { return text ? std::wstring_view(text, SysStringLen(text)) : std::wstring_view(); }

// Runs f, turning an engine failure into E_FAIL with its message kept in
// *error, which a success empties.
template <class F>
HRESULT Guard(std::wstring* error, F&& f) {
  try {
    f();
    error->clear();
    return S_OK;
  } catch (const Error& e) {
    *error = Utf8ToWide(e.what());
    return E_FAIL;
  } catch (const std::bad_alloc&) {
    *error = L"out of memory";
    return E_OUTOFMEMORY;
  }
}

// An empty message still allocates a zero-length BSTR, so a null result can only mean that memory
// ran out. The caller frees the string.
HRESULT Describe(const std::wstring& error, BSTR* description) {
  if (description == nullptr) return E_POINTER;
  *description = SysAllocStringLen(error.data(), static_cast<UINT>(error.size()));
  return *description ? S_OK : E_OUTOFMEMORY;
}

// The cursor starts on the first row, so a fresh recordset can be read before any MoveNext; one
// without rows is at its end at once.
class Recordset final : public ComObject<_Recordset> {
 public:
  explicit Recordset(std::unique_ptr<ResultSet> rows) : m_rows(std::move(rows)) {}

  HRESULT STDMETHODCALLTYPE get_EOF(VARIANT_BOOL* eof) override {
    if (eof == nullptr) return E_POINTER;
    *eof = AtEnd() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext() override {
    if (AtEnd()) return Fail(L"the recordset is at its end");
    // The check above keeps m_row at or below the row count: with 2 rows it goes 0, 1, 2, and a
    // third call fails without moving it.
    ++m_row;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFirst() override {
    m_row = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RecordCount(LONG* count) override {
    return Count(m_rows->RowCount(), count);
  }
  HRESULT STDMETHODCALLTYPE get_FieldCount(LONG* count) override {
    return Count(m_rows->Columns().size(), count);
  }
  HRESULT STDMETHODCALLTYPE GetFieldName(LONG index, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    if (!IsField(index)) return E_INVALIDARG;
    const std::wstring text = Utf8ToWide(m_rows->Columns()[static_cast<size_t>(index)].name);
    *name = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetValue(LONG index, VARIANT* value) override {
    if (value == nullptr) return E_POINTER;
    // Sets VT_EMPTY without freeing what the VARIANT held, so a caller reusing one must clear it
    // first. The failure returns below leave it empty.
    VariantInit(value);
    if (!IsField(index)) return Fail(L"no field with that index", E_INVALIDARG);
    if (AtEnd()) return Fail(L"the recordset is at its end");
    const size_t column = static_cast<size_t>(index);
    const Value& cell = m_rows->Cell(m_row, column);
    if (const auto* number = std::get_if<int64_t>(&cell)) {
      // The column decides, not the number: in a boolean column 5 reads as VARIANT_TRUE, elsewhere
      // as the integer 5.
      if (m_rows->Columns()[column].isBoolean) {
        value->vt = VT_BOOL;
        value->boolVal = *number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      } else if (*number >= INT32_MIN && *number <= INT32_MAX) {
        value->vt = VT_I4;
        value->lVal = static_cast<LONG>(*number);
      } else {
        // Integers outside the 32-bit range keep their full value: 2147483647 goes out as VT_I4,
        // 2147483648 as VT_I8.
        value->vt = VT_I8;
        value->llVal = *number;
      }
    } else if (const auto* real = std::get_if<double>(&cell)) {
      value->vt = VT_R8;
      value->dblVal = *real;
    } else if (const auto* text = std::get_if<std::string>(&cell)) {
      const std::wstring wide = Utf8ToWide(*text);
      value->bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
      if (value->bstrVal == nullptr) return E_OUTOFMEMORY;
      // Set only once the string exists, so a failed allocation never leaves a VT_BSTR with a null
      // pointer.
      value->vt = VT_BSTR;
    } else if (std::holds_alternative<Blob>(cell)) {
      return Fail(L"a blob field cannot be read as a value", DISP_E_TYPEMISMATCH);
    } else {
      value->vt = VT_NULL;
    }
    m_error.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ErrorDescription(BSTR* description) override {
    return Describe(m_error, description);
  }

 private:
  bool AtEnd() const { return m_row >= m_rows->RowCount(); }
  bool IsField(LONG index) const { return index >= 0 && static_cast<size_t>(index) < m_rows->Columns().size(); }
  HRESULT Fail(const wchar_t* message, HRESULT hr = E_FAIL) {
    m_error = message;
    return hr;
  }
  // Counts too large for a LONG are reported as INT32_MAX instead of wrapping to a negative
  // number.
  static HRESULT Count(size_t n, LONG* count) {
    if (count == nullptr) return E_POINTER;
    *count = n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<LONG>(n);
    return S_OK;
  }

  std::unique_ptr<ResultSet> m_rows;
  size_t m_row = 0;
  // Emptied only by a successful GetValue; moving the cursor successfully leaves an older message
  // in place.
  std::wstring m_error;
};

class Connection final : public ComObject<_Connection> {
 public:
  HRESULT STDMETHODCALLTYPE get_State(LONG* state) override {
    if (state == nullptr) return E_POINTER;
    *state = m_db.IsOpen() ? adStateOpen : adStateClosed;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Open(BSTR connectionString, BSTR userId, BSTR password, LONG /*options*/) override {
    return Guard(&m_error, [&] {
      m_db.Open(std::wstring(Text(connectionString)), std::wstring(Text(userId)), std::wstring(Text(password)));
    });
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    m_db.Close();
    m_error.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Execute(BSTR commandText, LONG* recordsAffected, LONG /*options*/,
                                    _Recordset** recordset) override {
    // Cleared before anything can throw, so a failed query hands back null.
    if (recordset != nullptr) *recordset = nullptr;
    return Guard(&m_error, [&] {
      const std::string sql = WideToUtf8(Text(commandText));
      // The out pointer picks the path: with one, the SQL runs as a query and recordsAffected
      // stays untouched; without one, it runs as a statement and yields a change count.
      if (recordset != nullptr) {
        *recordset = new Recordset(m_db.Query(sql));
        return;
      }
      const int64_t changed = m_db.Execute(sql);
      // A count of 3000000000 is reported as 2147483647.
      if (recordsAffected != nullptr) *recordsAffected = changed > INT32_MAX ? INT32_MAX : static_cast<LONG>(changed);
    });
  }
  HRESULT STDMETHODCALLTYPE put_BusyTimeout(LONG milliseconds) override {
    m_db.SetBusyTimeout(milliseconds);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ErrorDescription(BSTR* description) override {
    return Describe(m_error, description);
  }

 private:
  Database m_db;
  std::wstring m_error;
};

// Returns null when the object's memory cannot be had, rather than throwing to the activation
// code.
IUnknown* CreateConnection() { return new (std::nothrow) Connection; }

}  // namespace
}  // namespace zeqx::ado

ZEQX_COM_SERVER(CLSID_ADOConnection, L"ADODB.Connection", L"ADO Connection over SQLite",
                zeqx::ado::CreateConnection)
