// The Access data source over the maker's ADO wrapper.
#include "database/QXDbSource.h"

#include <new>

#include "database/QXDbSource_p.h"
#include "foundation/QXException.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Locale.h"
#include "platform/win32/Crt.h"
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
  try {
    if (m_pDatabase == NULL) {
      m_pDatabase = new (std::nothrow) Zelkor::CADODatabase;
      if (m_pDatabase == NULL) throw CQXException::CreateQXExp(kSourceFile, 35);
    }
    if (m_pDatabase->IsOpen()) {
      // Never let a host run SQL on a database other than the one it named.
      const bool same = path == NULL || m_pDatabase->GetConnectionString() == CreateAccessConnectStr(path, NULL);
      return same ? 1 : 0;
    }
    if (path != NULL) {
      if (!m_pDatabase->Open(CreateAccessConnectStr(path, NULL), L"", L""))
        throw CQXException::CreateQXExp(kSourceFile, 42);
      return 1;
    }
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(NULL, program, MAX_PATH);
    // A cut name would put the database somewhere else.
    if (length == 0 || length >= MAX_PATH) throw CQXException::CreateQXExp(kSourceFile, 56);
    const CString defaultPath = QX::detail::DefaultDatabasePath(program);
    if (!m_pDatabase->Open(CreateAccessConnectStr(defaultPath, NULL), L"", L""))
      throw CQXException::CreateQXExp(kSourceFile, 56);
    return 1;
  } catch (CQXException) {
    return 0;
  }
}

int CQxDataSource::ExecuteSQL(const wchar_t* sql, Zelkor::CADORecordset& recordset) {
  if (m_pDatabase == NULL) return 0;
  try {
    return recordset.Open(m_pDatabase->GetActiveConnection(), sql, 0) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int CQxDataSource::ExecuteSQL(const wchar_t* sql) {
  if (m_pDatabase == NULL) return 0;
  try {
    return m_pDatabase->Execute(sql) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int CQxDataSource::IsOpen() { return m_pDatabase != NULL && m_pDatabase->IsOpen() ? 1 : 0; }

void CQxDataSource::Close() {
  if (m_pDatabase != NULL) {
    delete m_pDatabase;
    m_pDatabase = NULL;
  }
}
