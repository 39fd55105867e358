// The ADO connection and recordset interfaces as the "ADODB.Connection"
// server of this platform answers them: vtable interfaces (no dispatch
// names), each member an HRESULT. S_OK is success; a failure answers
// E_FAIL (E_POINTER for a NULL out-argument, E_INVALIDARG for an index out
// of range) and leaves its message in get_ErrorDescription.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/OleAuto.h"

#define adStateClosed 0L
#define adStateOpen 1L

struct _Recordset;

// {00000550-0000-0010-8000-00AA006D2EA4}, created from the class
// {00000514-0000-0010-8000-00AA006D2EA4} ("ADODB.Connection").
struct _Connection : IUnknown {
  // adStateOpen while a database is open, else adStateClosed.
  virtual HRESULT STDMETHODCALLTYPE get_State(LONG* state) = 0;
  // Opens the database that the OLE DB connection string names ("Data
  // Source" is the file). userId and password may be NULL.
  virtual HRESULT STDMETHODCALLTYPE Open(BSTR connectionString, BSTR userId, BSTR password, LONG options) = 0;
  // Closes the database; S_OK also when none was open.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // Runs commandText. With recordset NULL every statement in it runs and
  // *recordsAffected (when given) counts the rows the last one changed;
  // otherwise it must be one statement, whose rows *recordset receives.
  // options is kept for ADO's signature and not read.
  virtual HRESULT STDMETHODCALLTYPE Execute(BSTR commandText, LONG* recordsAffected, LONG options,
                                            _Recordset** recordset) = 0;
  // How long (ms) a statement waits on a lock held by another connection
  // before it fails; 0, the default, fails at once.
  virtual HRESULT STDMETHODCALLTYPE put_BusyTimeout(LONG milliseconds) = 0;
  // The message of this connection's last failure (SQLite's own where
  // SQLite failed); empty after a success.
  virtual HRESULT STDMETHODCALLTYPE get_ErrorDescription(BSTR* description) = 0;
};
DECLARE_INTERFACE_ID(_Connection, 0x00000550, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4);

// The rows of one query, read when it ran (its count is known, MoveFirst
// reads it again from the start without running the query again).
// {5A0C0E71-3B4D-4F2A-9C61-7E2B8D4A1F03}, this platform's own.
struct _Recordset : IUnknown {
  // VARIANT_TRUE once the position has passed the last row (at once when
  // there is none).
  virtual HRESULT STDMETHODCALLTYPE get_EOF(VARIANT_BOOL* eof) = 0;
  // E_FAIL at the end.
  virtual HRESULT STDMETHODCALLTYPE MoveNext() = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveFirst() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RecordCount(LONG* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FieldCount(LONG* count) = 0;
  // Fields count from 0.
  virtual HRESULT STDMETHODCALLTYPE GetFieldName(LONG index, BSTR* name) = 0;
  // The field of the current row: VT_NULL, VT_I4 (VT_I8 beyond its range),
  // VT_BOOL (a field declared BIT, BOOLEAN, YESNO and the like), VT_R8 or
  // VT_BSTR. E_FAIL at the end; DISP_E_TYPEMISMATCH for a blob, which has
  // no VARIANT form here.
  virtual HRESULT STDMETHODCALLTYPE GetValue(LONG index, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ErrorDescription(BSTR* description) = 0;
};
DECLARE_INTERFACE_ID(_Recordset, 0x5A0C0E71, 0x3B4D, 0x4F2A, 0x9C, 0x61, 0x7E, 0x2B, 0x8D, 0x4A, 0x1F, 0x03);

// {00000514-0000-0010-8000-00AA006D2EA4}
inline constexpr CLSID CLSID_ADOConnection = {0x00000514, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
