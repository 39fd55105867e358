// The ADO wrapper classes over the connection and recordset interfaces.
#include "platform/zevfc/ADODatabase.h"

#include "platform/win32/Crt.h"

namespace Zelkor {
namespace {

// The object's own message for its last failure, or one made of hr.
template <class I>
CString ErrorOf(I* object, HRESULT hr) {
  // The text stays empty when there is no object, when the call fails or when the object has
  // nothing to say. The IsEmpty test below then makes a message of hr, so a failure such as E_FAIL
  // still reads "... HRESULT 0x80004005".
  CString message;
  BSTR text = NULL;
  if (object != NULL && SUCCEEDED(object->get_ErrorDescription(&text)) && text != NULL) message = text;
  // The caller owns the returned BSTR and message has its own copy by now. SysFreeString accepts
  // NULL, so the paths without a text need no test.
  SysFreeString(text);
  if (message.IsEmpty()) message.Format(L"ADO call failed with HRESULT 0x%08X", static_cast<unsigned>(hr));
  return message;
}

const wchar_t kNoConnection[] = L"no ADO connection object: is \"ADODB.Connection\" registered?";

}  // namespace

// --- CADODatabase

BOOL CADODatabase::Fail(HRESULT hr, const CString& message, LPCTSTR sql) {
  // Sets code, message and statement together, so they describe the same failure. A caller without
  // a statement replaces the one kept from an earlier failure. The FALSE lets callers write return
  // Fail(...).
  m_nLastError = hr;
  m_strLastError = message;
  m_strLastSql = sql;
  return FALSE;
}

BOOL CADODatabase::Succeed() {
  m_nLastError = 0;
  m_strLastError.Empty();
  m_strLastSql.Empty();
  return TRUE;
}

BOOL CADODatabase::Open(LPCTSTR connection, LPCTSTR user, LPCTSTR password) {
  if (!m_pConnection) return Fail(REGDB_E_CLASSNOTREG, kNoConnection);
  // Ends the earlier session first. As Close also empties m_strConnection and only a successful
  // Open fills it, a failed Open leaves it empty.
  Close();
  const HRESULT hr = m_pConnection->Open(_bstr_t(connection), _bstr_t(user), _bstr_t(password), 0);
  if (FAILED(hr)) return Fail(hr, ErrorOf(m_pConnection.GetInterfacePtr(), hr));
  m_strConnection = connection;
  return Succeed();
}

BOOL CADODatabase::IsOpen() {
  // Asks the connection object itself rather than looking at m_strConnection. No object or a
  // failed get_State counts as closed.
  LONG state = adStateClosed;
  return m_pConnection && SUCCEEDED(m_pConnection->get_State(&state)) && state == adStateOpen;
}

BOOL CADODatabase::Execute(LPCTSTR sql) {
  if (!m_pConnection) return Fail(REGDB_E_CLASSNOTREG, kNoConnection, sql);
  LONG affected = 0;
  // The count goes to a local, so a failing statement leaves m_nRecordsAffected as it was. The
  // last NULL asks for no recordset; CADORecordset::Open passes a pointer there to get the rows.
  const HRESULT hr = m_pConnection->Execute(_bstr_t(sql), &affected, 0, NULL);
  if (FAILED(hr)) return Fail(hr, ErrorOf(m_pConnection.GetInterfacePtr(), hr), sql);
  m_nRecordsAffected = affected;
  return Succeed();
}

void CADODatabase::Close() {
  // Closes the session but keeps the object, so Open can use it again. The result is dropped and
  // the last error is left untouched.
  if (m_pConnection) m_pConnection->Close();
  m_strConnection.Empty();
}

BOOL CADODatabase::SetBusyTimeout(long milliseconds) {
  m_nBusyTimeout = static_cast<int32_t>(milliseconds);
  if (!m_pConnection) return Fail(REGDB_E_CLASSNOTREG, kNoConnection);
  const HRESULT hr = m_pConnection->put_BusyTimeout(m_nBusyTimeout);
  if (FAILED(hr)) return Fail(hr, ErrorOf(m_pConnection.GetInterfacePtr(), hr));
  return Succeed();
}

// --- CADORecordset

CADORecordset::CADORecordset() = default;

CADORecordset::~CADORecordset() { Close(); }

BOOL CADORecordset::Fail(const CString& message) {
  // Later successful reads do not clear this text. It stays until another failure replaces it or
  // an Open succeeds.
  m_strLastError = message;
  return FALSE;
}

BOOL CADORecordset::Open(_ConnectionPtr connection, LPCTSTR sql, int /*option*/) {
  // Dropping the old rows first means that a failed Open leaves the recordset closed, not still on
  // the earlier query.
  Close();
  if (!connection) return Fail(L"no connection");
  _Recordset* recordset = NULL;
  const HRESULT hr = connection->Execute(_bstr_t(sql), NULL, 0, &recordset);
  if (FAILED(hr)) return Fail(ErrorOf(connection.GetInterfacePtr(), hr));
  // Execute hands over a reference with the raw pointer. Attach takes it without adding another,
  // so one Release frees the recordset.
  m_pRecordset.Attach(recordset);
  m_strLastError.Empty();
  return TRUE;
}

BOOL CADORecordset::IsOpen() const { return m_pRecordset ? TRUE : FALSE; }

void CADORecordset::Close() {
  if (m_pRecordset) m_pRecordset.Release();
}

BOOL CADORecordset::IsEOF() {
  // Starts as true so that a closed recordset or a failed call counts as the end, and a reading
  // loop stops instead of running forever.
  VARIANT_BOOL eof = VARIANT_TRUE;
  return !m_pRecordset || FAILED(m_pRecordset->get_EOF(&eof)) || eof != VARIANT_FALSE;
}

BOOL CADORecordset::MoveNext() {
  if (!m_pRecordset) return Fail(L"the recordset is closed");
  const HRESULT hr = m_pRecordset->MoveNext();
  return FAILED(hr) ? Fail(ErrorOf(m_pRecordset.GetInterfacePtr(), hr)) : TRUE;
}

BOOL CADORecordset::MoveFirst() {
  if (!m_pRecordset) return Fail(L"the recordset is closed");
  const HRESULT hr = m_pRecordset->MoveFirst();
  return FAILED(hr) ? Fail(ErrorOf(m_pRecordset.GetInterfacePtr(), hr)) : TRUE;
}

long CADORecordset::GetRecordCount() {
  LONG count = 0;
  return m_pRecordset && SUCCEEDED(m_pRecordset->get_RecordCount(&count)) ? count : 0;
}

int CADORecordset::GetFieldCount() {
  LONG count = 0;
  return m_pRecordset && SUCCEEDED(m_pRecordset->get_FieldCount(&count)) ? count : 0;
}

CString CADORecordset::GetFieldName(int index) {
  CString name;
  BSTR text = NULL;
  if (m_pRecordset && SUCCEEDED(m_pRecordset->GetFieldName(index, &text)) && text != NULL) name = text;
  SysFreeString(text);
  return name;
}

int CADORecordset::GetFieldIndex(LPCTSTR name) {
  // Searches from field 0, so the first of several equal names wins. Each step asks the recordset
  // for a name; in a long reading loop it is cheaper to look the index up once.
  const int count = GetFieldCount();
  for (int i = 0; i < count; ++i)
    if (_wcsicmp(GetFieldName(i), name != NULL ? name : L"") == 0) return i;
  return -1;
}

BOOL CADORecordset::ReadField(int index, _variant_t& value) {
  if (!m_pRecordset) return Fail(L"the recordset is closed");
  VARIANT raw;
  VariantInit(&raw);
  const HRESULT hr = m_pRecordset->GetValue(index, &raw);
  if (FAILED(hr)) return Fail(ErrorOf(m_pRecordset.GetInterfacePtr(), hr));
  // value takes over the contents of raw, including any BSTR, and frees them later; raw must not
  // be cleared here. On the failure path above value is untouched.
  value.Attach(raw);
  return TRUE;
}

BOOL CADORecordset::ReadAs(int index, VARTYPE type, _variant_t& value) {
  if (!ReadField(index, value)) return FALSE;
  // Tested before the conversion, which would refuse a NULL too but with the less exact message
  // below.
  if (value.vt == VT_NULL) return Fail(L"the field is NULL");
  // Truth values read as "True" and "False", as the library writes them.
  const HRESULT hr = VariantChangeType(&value, &value, type == VT_BSTR ? VARIANT_ALPHABOOL : 0, type);
  return FAILED(hr) ? Fail(L"the field's value does not convert to the type asked for") : TRUE;
}

template <class T, class Take>
BOOL CADORecordset::GetAs(int index, VARTYPE type, T& value, Take take) {
  // Conversion happens in a local, so the caller's value changes only after every step has worked.
  // take must read the VARIANT member that belongs to type, such as lVal for VT_I4.
  _variant_t field;
  if (!ReadAs(index, type, field)) return FALSE;
  value = take(field);
  return TRUE;
}

BOOL CADORecordset::GetFieldValue(int index, CString& value) {
  return GetAs(index, VT_BSTR, value, [](const VARIANT& v) { return CString(v.bstrVal); });
}
BOOL CADORecordset::GetFieldValue(int index, int& value) {
  return GetAs(index, VT_I4, value, [](const VARIANT& v) { return static_cast<int>(v.lVal); });
}
BOOL CADORecordset::GetFieldValue(int index, long& value) {
  // A long is 64 bits wide here, hence VT_I8: 3000000000 is read by this overload, while the int
  // one fails on it because it does not fit VT_I4.
  return GetAs(index, VT_I8, value, [](const VARIANT& v) { return static_cast<long>(v.llVal); });
}
BOOL CADORecordset::GetFieldValue(int index, double& value) {
  return GetAs(index, VT_R8, value, [](const VARIANT& v) { return v.dblVal; });
}
BOOL CADORecordset::GetFieldValue(int index, bool& value) {
  return GetAs(index, VT_BOOL, value, [](const VARIANT& v) { return v.boolVal != VARIANT_FALSE; });
}

template <class T>
BOOL CADORecordset::GetByName(LPCTSTR name, T& value) {
  const int index = GetFieldIndex(name);
  // Stops an unknown name here, so the message can name the field. Otherwise the type of value
  // picks the overload that reads by index.
  if (index < 0) return Fail(CString(L"no field named ") + (name != NULL ? name : L""));
  return GetFieldValue(index, value);
}

BOOL CADORecordset::GetFieldValue(LPCTSTR name, CString& value) { return GetByName(name, value); }
BOOL CADORecordset::GetFieldValue(LPCTSTR name, int& value) { return GetByName(name, value); }
BOOL CADORecordset::GetFieldValue(LPCTSTR name, long& value) { return GetByName(name, value); }
BOOL CADORecordset::GetFieldValue(LPCTSTR name, double& value) { return GetByName(name, value); }
BOOL CADORecordset::GetFieldValue(LPCTSTR name, bool& value) { return GetByName(name, value); }

BOOL CADORecordset::IsFieldNull(int index) {
  // A field that cannot be read answers FALSE as well, so FALSE alone does not prove that there is
  // a value.
  _variant_t field;
  return ReadField(index, field) && field.vt == VT_NULL;
}

BOOL CADORecordset::IsFieldNull(LPCTSTR name) {
  const int index = GetFieldIndex(name);
  return index >= 0 && IsFieldNull(index);
}

}  // namespace Zelkor
