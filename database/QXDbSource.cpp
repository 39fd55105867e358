// The Access data source over the maker's ADO wrapper.
#include "database/QXDbSource.h"

#include <new>

#include "database/QXDbSource_p.h"
#include "foundation/QXException.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Locale.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/Crt.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Module.h"
#include "platform/zevfc/ADODatabase.h"

namespace {

const wchar_t kSourceFile[] = L"QXDbSource";

// A value that could end its attribute or open a quoted one goes in double
// quotes, the connection-string way, and so does one with blanks at an end,
// which a reader drops from an unquoted value (file names keep them here),
// and one that begins with '=', which a reader would take as "==", a '='
// inside the attribute's name; the rest stays exactly as given (a quote
// inside an unquoted value is an ordinary character).
CString ConnectValue(const wchar_t* value) {
  CString text(value);
  const int length = text.GetLength();
  const bool plain = text.FindOneOf(L";\"") < 0 &&
                     !(length > 0 && (text[0] == L'\'' || text[0] == L'=' || zeqx::IsSpace(text[0]) ||
                                      zeqx::IsSpace(text[length - 1])));
  if (plain) return text;
  text.Replace(L"\"", L"\"\"");
  return L"\"" + text + L"\"";
}

// The data source answers only 0, so the reason goes beside it: the
// thread's last error (the wrapper's HRESULT) and one line on stderr.
int Refuse(HRESULT hr, const CString& what, const CString& reason) {
  zeqx::ReportFailure(static_cast<DWORD>(FAILED(hr) ? hr : E_FAIL),
                      "ZeQx data source: " + zeqx::WideToUtf8(what.GetString()) + ": " +
                          zeqx::WideToUtf8(reason.IsEmpty() ? L"failed" : reason.GetString()));
  return 0;
}

int Succeed() {
  SetLastError(ERROR_SUCCESS);
  return 1;
}

CString Quoted(const wchar_t* text) { return CString(L"\"") + text + L"\""; }

// Built only on failure, so that a statement that runs pays nothing for it.
CString SqlCall(const wchar_t* sql, const wchar_t* more) {
  return L"CQxDataSource::ExecuteSQL(" + Quoted(sql != NULL ? sql : L"") + more + L")";
}

}  // namespace

namespace QX::detail {

CString DefaultDatabasePath(const CString& programFile) {
  const int dot = programFile.ReverseFind(L'.');
  const bool hasExtension = dot > programFile.ReverseFind(PATH_SEPARATOR);
  return (hasExtension ? programFile.Left(dot) : programFile) + L".mdb";
}

}  // namespace QX::detail

CQxDataSource::CQxDataSource() : m_pDatabase(NULL) {}

CQxDataSource::~CQxDataSource() { Close(); }

CString CQxDataSource::CreateAccessConnectStr(const wchar_t* path, const wchar_t* password) {
  CString text = L"Provider=Microsoft.ACE.OLEDB.12.0;";
  text += L"Data Source=";
  text += ConnectValue(path);
  text += L";";
  text += L"Persist Security Info=False";
  text += L";";
  if (password != NULL) text += L"Jet OLEDB:Database Password=" + ConnectValue(password);
  return text;
}

int CQxDataSource::Open(const wchar_t* path, EnQXDataBaseType /*type*/) {
  const CString what = L"CQxDataSource::Open(" + (path != NULL ? Quoted(path) : CString(L"NULL")) + L")";
  CString reason;  // when the wrapper has none of its own
  try {
    if (m_pDatabase == NULL) {
      m_pDatabase = new (std::nothrow) Zelkor::CADODatabase;
      if (m_pDatabase == NULL) {
        reason = L"no memory for the ADO wrapper";
        throw CQXException::CreateQXExp(kSourceFile, 35);
      }
    }
    if (m_pDatabase->IsOpen()) {
      // Never let a host run SQL on a database other than the one it named.
      const bool same = path == NULL || m_pDatabase->GetConnectionString() == CreateAccessConnectStr(path, NULL);
      if (same) return Succeed();
      return Refuse(E_FAIL, what, L"another database is open on this data source (" +
                                      m_pDatabase->GetConnectionString() + L"); Close it first");
    }
    if (path != NULL) {
      if (!m_pDatabase->Open(CreateAccessConnectStr(path, NULL), L"", L""))
        throw CQXException::CreateQXExp(kSourceFile, 42);
      return Succeed();
    }
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(NULL, program, MAX_PATH);
    // A cut name would put the database somewhere else.
    if (length == 0 || length >= MAX_PATH) {
      reason = L"the calling program's file name is unknown or too long to name its default database";
      throw CQXException::CreateQXExp(kSourceFile, 56);
    }
    const CString defaultPath = QX::detail::DefaultDatabasePath(program);
    if (!m_pDatabase->Open(CreateAccessConnectStr(defaultPath, NULL), L"", L""))
      throw CQXException::CreateQXExp(kSourceFile, 56);
    return Succeed();
  } catch (CQXException) {
    if (m_pDatabase == NULL) return Refuse(E_OUTOFMEMORY, what, reason);
    if (!reason.IsEmpty()) return Refuse(E_FAIL, what, reason);
    return Refuse(m_pDatabase->GetLastError(), what, m_pDatabase->GetLastErrorString());
  }
}

int CQxDataSource::ExecuteSQL(const wchar_t* sql, Zelkor::CADORecordset& recordset) {
  if (m_pDatabase == NULL) return Refuse(E_FAIL, SqlCall(sql, L", recordset"), L"no database: Open one first");
  try {
    if (recordset.Open(m_pDatabase->GetActiveConnection(), sql, 0)) return Succeed();
    return Refuse(E_FAIL, SqlCall(sql, L", recordset"), recordset.GetLastErrorString());
  } catch (...) {
    return Refuse(E_UNEXPECTED, SqlCall(sql, L", recordset"), L"an exception was raised");
  }
}

int CQxDataSource::ExecuteSQL(const wchar_t* sql) {
  if (m_pDatabase == NULL) return Refuse(E_FAIL, SqlCall(sql, L""), L"no database: Open one first");
  try {
    if (m_pDatabase->Execute(sql)) return Succeed();
    return Refuse(m_pDatabase->GetLastError(), SqlCall(sql, L""), m_pDatabase->GetLastErrorString());
  } catch (...) {
    return Refuse(E_UNEXPECTED, SqlCall(sql, L""), L"an exception was raised");
  }
}

int CQxDataSource::IsOpen() { return m_pDatabase != NULL && m_pDatabase->IsOpen() ? 1 : 0; }

void CQxDataSource::Close() {
  if (m_pDatabase != NULL) {
    delete m_pDatabase;
    m_pDatabase = NULL;
  }
}
