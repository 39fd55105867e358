// CQxDataSource: an Access-style database opened by path, or by default
// beside the calling program, through the maker's ADO wrapper; it runs SQL
// statements and opens recordsets on queries for the host.
//
// Every operation answers 0 on failure (failures inside Open are raised as
// CQXException values of the file "QXDbSource" and caught here), and gives
// the reason beside it: Open and both ExecuteSQL set the thread's last
// error (GetLastError: ERROR_SUCCESS after a success, the ADO wrapper's
// HRESULT after a failure) and write one line on stderr naming the path or
// the SQL and the reason ("no ADO connection object: ...", "near "SELEC":
// syntax error", ...). A data source is used on the thread that opened it,
// which enters COM at the first Open and leaves it at Close.
#pragma once

#include "foundation/QXBaseLibApi.h"
#include "platform/mfc/CString.h"
#include "platform/win32/LastError.h"

namespace Zelkor {
class CADODatabase;
class CADORecordset;
}  // namespace Zelkor

class QXBASELIB_API CQxDataSource {
 public:
  // The kind of database that Open is asked for; Open does not read it.
  enum EnQXDataBaseType { QXDB_ACCESS = 0 };

  CQxDataSource();
  ~CQxDataSource();  // as Close()
  CQxDataSource(const CQxDataSource&) = delete;  // it owns its wrapper
  CQxDataSource& operator=(const CQxDataSource&) = delete;

  // "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=<path>;Persist Security
  // Info=False;" and, when password is not NULL, "Jet OLEDB:Database
  // Password=<password>". A path or password holding ';' or '"', starting
  // with '\'', or with a blank at either end, is put in double quotes (inner
  // '"' doubled), so that it cannot add attributes and names exactly that
  // file; any other text is used as it stands.
  static CString CreateAccessConnectStr(const wchar_t* path, const wchar_t* password);

  // 1 when the database is open. A NULL path opens the database named
  // after the calling program, its extension replaced by ".mdb"
  // (/opt/app/host gives /opt/app/host.mdb). While one is open, Open with
  // NULL or the same path answers 1 and Open with another path answers 0;
  // either way the open database stays as it is.
  virtual int Open(const wchar_t* path, EnQXDataBaseType type);

  // 1 when recordset was opened on the statement; the host reads it.
  int ExecuteSQL(const wchar_t* sql, Zelkor::CADORecordset& recordset);
  // 1 when the statement was executed. One statement per call: a text with
  // a second one (after blanks and one ';' nothing may follow) is refused
  // and nothing of it runs.
  int ExecuteSQL(const wchar_t* sql);
  // 1 when the database is open.
  int IsOpen();
  // Closes the database and lets the wrapper go; nothing when there is none.
  void Close();

 private:
  Zelkor::CADODatabase* m_pDatabase;
};
