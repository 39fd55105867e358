// The ADO server as COM activation finds it: registration, the connection
// and recordset interfaces, the VARIANT types of values and the HRESULTs
// and messages of failures.
#include <gtest/gtest.h>

#include <iterator>

#include "platform/base/TextCodec.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ComSupport.h"
#include "platform/interfaces/ADO.h"
#include "support/ServerRegistry.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::TempDir;
// Smart pointers that call Release when they go out of scope, so a test that stops early still
// gives its interfaces back.
typedef _com_ptr_t<_Connection> ConnectionPtr;
typedef _com_ptr_t<_Recordset> RecordsetPtr;

const std::string kServer = zeqx_test::ServerRegistry::Library("libZeQxAdoServer.so");

// Registers the server library and creates the connection by its CLSID, as a client would, so each
// test goes through COM activation instead of linking to the classes. The connection starts
// closed; tests that need a database call Open.
class AdoServer : public zeqx_test::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    ASSERT_TRUE(m_servers.Register(kServer));
    ASSERT_EQ(m_connection.CreateInstance(CLSID_ADOConnection, NULL, CLSCTX_INPROC_SERVER), S_OK);
  }
  // The connection is let go before the base teardown, so that no object of the server is still
  // held by the fixture when the registration is cleared up.
  void TearDown() override {
    m_connection.Release();
    ServerTest::TearDown();
  }
  // Opens s.mdb in the test's own directory. The file is an SQLite database in spite of its
  // extension and the provider named, as the sqlite3 tool reads it later on.
  void Open() {
    const std::wstring text = L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + zeqx::Utf8ToWide(m_dir.file("s.mdb"));
    ASSERT_EQ(m_connection->Open(_bstr_t(text.c_str()), NULL, NULL, 0), S_OK) << Description();
  }
  std::wstring Description() {
    _bstr_t text;
    EXPECT_EQ(m_connection->get_ErrorDescription(text.GetAddress()), S_OK);
    // A BSTR may be a null pointer, and building a std::wstring from null is undefined, so null
    // becomes an empty text.
    return std::wstring(static_cast<const wchar_t*>(text) ? static_cast<const wchar_t*>(text) : L"");
  }
  // Returns an empty pointer if the statement failed; the failure is recorded here with the
  // server's message, but the caller has to test the pointer before using it.
  RecordsetPtr Query(const wchar_t* sql) {
    RecordsetPtr rows;
    EXPECT_EQ(m_connection->Execute(_bstr_t(sql), NULL, 0, &rows), S_OK) << Description();
    return rows;
  }

  // Declared before the connection and therefore destroyed after it: the directory outlasts
  // whatever has a file open in it.
  TempDir m_dir;
  ConnectionPtr m_connection;
};

TEST_F(AdoServer, IsRegisteredUnderItsProgId) {
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(L"ADODB.Connection", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_ADOConnection);
  // Starts as a non-null value so that the check for nullptr proves something: QueryInterface has
  // to clear its output when it refuses an interface.
  IDispatch* dispatch = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(m_connection->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), E_NOINTERFACE);
  EXPECT_EQ(dispatch, nullptr);
  ASSERT_TRUE(m_servers.Unregister(kServer));
  // Unregistering takes the ProgID away, while the connection created earlier stays alive until
  // TearDown.
  EXPECT_EQ(CLSIDFromProgID(L"ADODB.Connection", &clsid), CO_E_CLASSSTRING);
}

TEST_F(AdoServer, ConnectionStatesAndStatements) {
  // An impossible state, so an output that was never written can't pass for adStateClosed.
  LONG state = -1;
  ASSERT_EQ(m_connection->get_State(&state), S_OK);
  EXPECT_EQ(state, adStateClosed);
  EXPECT_EQ(m_connection->get_State(NULL), E_POINTER);
  EXPECT_EQ(m_connection->Execute(_bstr_t(L"SELECT 1"), NULL, 0, NULL), E_FAIL);
  EXPECT_EQ(Description(), L"the connection is closed");
  Open();
  ASSERT_EQ(m_connection->get_State(&state), S_OK);
  EXPECT_EQ(state, adStateOpen);
  EXPECT_EQ(Description(), L"");
  LONG affected = -1;
  EXPECT_EQ(m_connection->Execute(_bstr_t(L"CREATE TABLE t(v)"), &affected, 0, NULL), S_OK);
  // The row counts can be followed through the test: three rows go in, the first DELETE takes 2,
  // the next takes 3, and only 1 is left for the check at the end.
  EXPECT_EQ(m_connection->Execute(_bstr_t(L"INSERT INTO t VALUES(1),(2),(3);"), &affected, 0, NULL), S_OK);
  EXPECT_EQ(affected, 3);
  EXPECT_EQ(m_connection->Execute(_bstr_t(L"DELETE FROM t WHERE v = 2"), &affected, 0, NULL), S_OK);
  EXPECT_EQ(affected, 1);
  // A BSTR may hold a NUL: the statement ends there, as SQLite reads it.
  const wchar_t withNul[] = L"DELETE FROM t WHERE v = 3;\0DELETE FROM t";
  // The length is given, less the literal's own terminator, so that the text after the NUL is part
  // of the BSTR. Passing false makes _bstr_t take over the string instead of copying it, so it is
  // freed once.
  _bstr_t cut(SysAllocStringLen(withNul, static_cast<UINT>(std::size(withNul) - 1)), false);
  EXPECT_EQ(m_connection->Execute(cut, &affected, 0, NULL), S_OK);
  // One row and not two: had the second DELETE run, the row with 1 would be gone as well.
  EXPECT_EQ(affected, 1);
  EXPECT_EQ(m_connection->Execute(_bstr_t(L"SELEC 1"), &affected, 0, NULL), E_FAIL);
  EXPECT_EQ(Description(), L"near \"SELEC\": syntax error");
  EXPECT_EQ(m_connection->Close(), S_OK);
  ASSERT_EQ(m_connection->get_State(&state), S_OK);
  EXPECT_EQ(state, adStateClosed);
  // Closing a connection that is already closed counts as success.
  EXPECT_EQ(m_connection->Close(), S_OK);
  std::string out;
  // Another process reads the file after Close, which shows that the changes reached the disk and
  // not just the connection.
  zeqx_test::Run("sqlite3 " + zeqx_test::ShellQuote(m_dir.file("s.mdb")) + " 'SELECT v FROM t'", &out);
  EXPECT_EQ(out, "1\n");
}

TEST_F(AdoServer, OpenFailuresSayWhy) {
  // Built with an explicit length of 20, since the header begins with a zero byte and would
  // otherwise give an empty string. The server has to recognise such a file by its contents.
  const std::string access = std::string("\0\1\0\0Standard ACE DB\0", 20) + std::string(100, 'a');
  zeqx_test::WriteFile(m_dir.file("a.accdb"), access);
  const std::wstring path = zeqx::Utf8ToWide(m_dir.file("a.accdb"));
  EXPECT_EQ(m_connection->Open(_bstr_t((L"Data Source=" + path).c_str()), NULL, NULL, 0), E_FAIL);
  EXPECT_NE(Description().find(L"Microsoft Access (Jet/ACE) database"), std::wstring::npos);
  // The refused file must be the same byte for byte: opening may not turn it into a new database.
  EXPECT_EQ(zeqx_test::ReadFile(m_dir.file("a.accdb")), access);
  const std::wstring fresh = L"Data Source=" + zeqx::Utf8ToWide(m_dir.file("p.mdb"));
  // A password is turned down with a message that names it, rather than ignored. The same path
  // opens in the next call, so the refusal leaves the connection usable.
  EXPECT_EQ(m_connection->Open(_bstr_t(fresh.c_str()), _bstr_t(L"Admin"), _bstr_t(L"pw"), 0), E_FAIL);
  EXPECT_NE(Description().find(L"password"), std::wstring::npos);
  EXPECT_EQ(m_connection->Open(_bstr_t(fresh.c_str()), _bstr_t(L"Admin"), _bstr_t(L""), 0), S_OK);
}

TEST_F(AdoServer, RecordsetValuesAndTheirTypes) {
  Open();
  // Just one column declares a type, BOOLEAN; for the others the type of the stored value decides
  // which VARIANT comes back.
  ASSERT_EQ(m_connection->Execute(_bstr_t(L"CREATE TABLE t(i, big, r, s, flag BOOLEAN, n, b)"), NULL, 0, NULL), S_OK);
  ASSERT_EQ(m_connection->Execute(_bstr_t(L"INSERT INTO t VALUES(-7, 9000000000, 2.5, '文字', 1, NULL, x'01')"), NULL,
                                  0, NULL),
            S_OK);
  RecordsetPtr rows = Query(L"SELECT * FROM t");
  ASSERT_TRUE(rows);
  m_connection.Release();  // the rows were read when the query ran
  LONG count = 0;
  ASSERT_EQ(rows->get_RecordCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(rows->get_FieldCount(&count), S_OK);
  EXPECT_EQ(count, 7);
  _bstr_t name;
  ASSERT_EQ(rows->GetFieldName(3, name.GetAddress()), S_OK);
  EXPECT_EQ(name, L"s");
  // Indexes start at 0, so with seven fields 6 is the last and 7 is out of range.
  EXPECT_EQ(rows->GetFieldName(7, name.GetAddress()), E_INVALIDARG);

  struct Case {
    LONG index;
    VARTYPE vt;
  } cases[] = {{0, VT_I4}, {1, VT_I8}, {2, VT_R8}, {3, VT_BSTR}, {4, VT_BOOL}, {5, VT_NULL}};
  for (const Case& c : cases) {
    _variant_t value;
    ASSERT_EQ(rows->GetValue(c.index, value.GetAddress()), S_OK) << c.index;
    EXPECT_EQ(value.vt, c.vt) << c.index;
  }
  _variant_t value;
  ASSERT_EQ(rows->GetValue(0, value.GetAddress()), S_OK);
  EXPECT_EQ(value.lVal, -7);
  ASSERT_EQ(rows->GetValue(1, value.GetAddress()), S_OK);
  EXPECT_EQ(value.llVal, 9000000000LL);
  ASSERT_EQ(rows->GetValue(3, value.GetAddress()), S_OK);
  EXPECT_STREQ(value.bstrVal, L"文字");
  ASSERT_EQ(rows->GetValue(4, value.GetAddress()), S_OK);
  // VARIANT_TRUE is -1, so the stored 1 has to be converted and not merely copied.
  EXPECT_EQ(value.boolVal, VARIANT_TRUE);
  // The blob in the last column has no VARIANT form here: reading it fails for that field, and the
  // row's other fields stay readable.
  EXPECT_EQ(rows->GetValue(6, value.GetAddress()), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(rows->GetValue(-1, value.GetAddress()), E_INVALIDARG);
  EXPECT_EQ(rows->GetValue(0, NULL), E_POINTER);

  // Set to the opposite of what is expected, so that a call that wrote nothing would be noticed.
  VARIANT_BOOL eof = VARIANT_TRUE;
  ASSERT_EQ(rows->get_EOF(&eof), S_OK);
  EXPECT_EQ(eof, VARIANT_FALSE);
  // Stepping off the last row succeeds and sets EOF; only a further step, or reading a value
  // there, is an error.
  EXPECT_EQ(rows->MoveNext(), S_OK);
  ASSERT_EQ(rows->get_EOF(&eof), S_OK);
  EXPECT_EQ(eof, VARIANT_TRUE);
  EXPECT_EQ(rows->MoveNext(), E_FAIL);
  EXPECT_EQ(rows->GetValue(0, value.GetAddress()), E_FAIL);
  _bstr_t why;
  // The recordset keeps its own error text, which it must, as the connection was released above.
  ASSERT_EQ(rows->get_ErrorDescription(why.GetAddress()), S_OK);
  EXPECT_EQ(why, L"the recordset is at its end");
  // The end is not final: MoveFirst goes back to the first row, and its values can be read again
  // without the connection.
  EXPECT_EQ(rows->MoveFirst(), S_OK);
  ASSERT_EQ(rows->GetValue(0, value.GetAddress()), S_OK);
  EXPECT_EQ(value.lVal, -7);
}

TEST_F(AdoServer, ARecordsetTakesOneStatement) {
  Open();
  RecordsetPtr rows;
  EXPECT_EQ(m_connection->Execute(_bstr_t(L"SELECT 1; SELECT 2"), NULL, 0, &rows), E_FAIL);
  // A refused query leaves the caller's pointer empty, so no half-made recordset gets out.
  EXPECT_FALSE(rows);
  EXPECT_NE(Description().find(L"one statement"), std::wstring::npos);
  // A query without rows is still a success: the recordset exists and is at its end from the
  // start, which tells it apart from a failed query.
  RecordsetPtr none = Query(L"SELECT 1 AS one WHERE 0");
  ASSERT_TRUE(none);
  VARIANT_BOOL eof = VARIANT_FALSE;
  ASSERT_EQ(none->get_EOF(&eof), S_OK);
  EXPECT_EQ(eof, VARIANT_TRUE);
}

}  // namespace
