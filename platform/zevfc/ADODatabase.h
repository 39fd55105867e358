// The maker's ADO wrapper classes: Zelkor::CADODatabase holds one ADO
// connection (the "ADODB.Connection" object that COM activation gives) and
// Zelkor::CADORecordset reads the rows of one query on it.
//
// No member throws: failures answer FALSE and leave their message in
// GetLastErrorString(). Each object is used on the thread that made it.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/com/ComSupport.h"
#include "platform/mfc/CString.h"
#include "platform/interfaces/ADO.h"

_COM_SMARTPTR_TYPEDEF(_Connection);
_COM_SMARTPTR_TYPEDEF(_Recordset);

namespace Zelkor {

class ZEQX_PLATFORM_API CADODatabase {
 public:
  // Enters COM on this thread and creates the connection object; when the
  // server is not registered the connection stays empty and Open fails.
  CADODatabase() {
    m_bComEntered = SUCCEEDED(CoInitialize(NULL));
    m_pConnection = NULL;
    m_strConnection = L"";
    m_strLastError = L"";
    m_nLastError = 0;
    m_pConnection.CreateInstance(CLSID_ADOConnection, NULL, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER |
                                                                 CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER);
    m_nRecordsAffected = 0;
    m_nBusyTimeout = 0;
  }
  // Closes the database, lets the connection go and leaves COM if the
  // constructor entered it.
  virtual ~CADODatabase() {
    Close();
    if (m_pConnection) m_pConnection.Release();
    m_pConnection = NULL;
    m_strConnection = L"";
    m_strLastError = L"";
    m_nLastError = 0;
    if (m_bComEntered) CoUninitialize();
  }
  CADODatabase(const CADODatabase&) = delete;
  CADODatabase& operator=(const CADODatabase&) = delete;

  // A copy of the connection pointer, holding its own reference.
  _ConnectionPtr GetActiveConnection() { return m_pConnection; }

  // Opens the database that the OLE DB connection string names. A user
  // name and a password may be given; SQLite has no users, and a
  // non-empty password is refused because it could not be enforced.
  BOOL Open(LPCTSTR connection, LPCTSTR user = L"", LPCTSTR password = L"");
  // Nonzero while the connection is open.
  BOOL IsOpen();
  // Runs the one SQL statement of sql (a text with a second statement is
  // refused and nothing of it runs); GetRecordsAffected() then counts the
  // rows it changed.
  BOOL Execute(LPCTSTR sql);
  // Closes the connection if it is open.
  void Close();

  // How long (ms) statements wait on a lock held by another connection
  // (another process) before they fail; 0 fails at once. Kept across Open.
  BOOL SetBusyTimeout(long milliseconds);

  // The connection string while the database is open, else empty.
  CString GetConnectionString() const { return m_strConnection; }
  long GetRecordsAffected() const { return m_nRecordsAffected; }
  // The message, HRESULT and statement of the last failure; empty, 0 and
  // empty after a success.
  CString GetLastErrorString() const { return m_strLastError; }
  long GetLastError() const { return m_nLastError; }
  CString GetLastFailedSql() const { return m_strLastSql; }

 private:
  BOOL Fail(HRESULT hr, const CString& message, LPCTSTR sql = L"");
  BOOL Succeed();

  _ConnectionPtr m_pConnection;
  CString m_strConnection;
  CString m_strLastError;
  CString m_strLastSql;
  int32_t m_nLastError;
  int32_t m_nRecordsAffected;
  int32_t m_nBusyTimeout;
  bool m_bComEntered;
};

class ZEQX_PLATFORM_API CADORecordset {
 public:
  // How Open reads its text: every kind is SQL text here.
  enum cadoOpenEnum { openUnknown = 0, openQuery = 1, openTable = 2, openStoredProc = 3 };

  CADORecordset();
  virtual ~CADORecordset();
  CADORecordset(const CADORecordset&) = delete;
  CADORecordset& operator=(const CADORecordset&) = delete;

  // Runs the query sql on connection and keeps its rows, positioned on
  // the first; a recordset that was open is closed first. option is one
  // of cadoOpenEnum.
  BOOL Open(_ConnectionPtr connection, LPCTSTR sql, int option = openUnknown);
  BOOL IsOpen() const;
  void Close();

  // The reading loop: while (!rs.IsEOF()) { ...; rs.MoveNext(); }
  BOOL IsEOF();
  BOOL MoveNext();
  BOOL MoveFirst();
  // Rows and fields of the result (0 when closed).
  long GetRecordCount();
  int GetFieldCount();
  // The name of field index (from 0); the empty text when there is none.
  CString GetFieldName(int index);
  // The field's index, its name compared without regard to case; -1 when
  // there is none.
  int GetFieldIndex(LPCTSTR name);

  // The field of the current row, converted to the type asked for (a
  // number from text, text from a number, ...). FALSE, with value left as
  // it was, when the field is NULL, does not exist, there is no current
  // row or the value does not convert; IsFieldNull tells a NULL apart.
  BOOL GetFieldValue(int index, CString& value);
  BOOL GetFieldValue(int index, int& value);
  BOOL GetFieldValue(int index, long& value);
  BOOL GetFieldValue(int index, double& value);
  BOOL GetFieldValue(int index, bool& value);
  BOOL GetFieldValue(LPCTSTR name, CString& value);
  BOOL GetFieldValue(LPCTSTR name, int& value);
  BOOL GetFieldValue(LPCTSTR name, long& value);
  BOOL GetFieldValue(LPCTSTR name, double& value);
  BOOL GetFieldValue(LPCTSTR name, bool& value);
  BOOL IsFieldNull(int index);
  BOOL IsFieldNull(LPCTSTR name);

  CString GetLastErrorString() const { return m_strLastError; }

 private:
  BOOL ReadField(int index, _variant_t& value);
  // The field converted to type; FALSE for NULL or a value that does not convert.
  BOOL ReadAs(int index, VARTYPE type, _variant_t& value);
  template <class T, class Take>
  BOOL GetAs(int index, VARTYPE type, T& value, Take take);
  template <class T>
  BOOL GetByName(LPCTSTR name, T& value);
  BOOL Fail(const CString& message);

  _RecordsetPtr m_pRecordset;
  CString m_strLastError;
};

}  // namespace Zelkor
