// The maker's ADO wrapper classes over the ADO server: connection states,
// messages of failures, and the recordset's reading loop with typed values.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/base/TextCodec.h"
#include "platform/zevfc/ADODatabase.h"
#include "support/ServerRegistry.h"
#include "support/TestSupport.h"

namespace {

using Zelkor::CADODatabase;
using Zelkor::CADORecordset;
using zeqx_test::TempDir;

// The wrapper enters COM itself: the fixture only registers the server.
class ADOWrapper : public ::testing::Test {
 protected:
  // The fatal assertion sits in SetUp so that no test body runs when the server library could not
  // be registered.
  void SetUp() override { ASSERT_TRUE(m_servers.Register(zeqx_test::ServerRegistry::Library("libZeQxAdoServer.so"))); }
  // The same name gives the same file under m_dir, so a test can close a database and open it
  // again with its contents intact.
  CString Connect(const char* name) {
    return CString(L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + zeqx::Utf8ToWide(m_dir.file(name)).c_str();
  }

  // Members are destroyed in reverse order, so the registrations in m_servers go before the
  // directory that holds the databases.
  TempDir m_dir;
  zeqx_test::ServerRegistry m_servers;
};

TEST(ADOWrapperAlone, WithoutTheServerEverythingFailsQuietly) {
  TempDir registry;
  // Pointing the registry at an empty directory hides any registered server for this test. The
  // variable is restored before the directory is removed, because env is declared after registry.
  zeqx_test::ScopedEnv env("ZEQX_REGISTRY_DIR", registry.path().c_str());
  CADODatabase db;
  EXPECT_FALSE(db.GetActiveConnection());
  EXPECT_FALSE(db.Open(L"Data Source=/nowhere/a.mdb"));
  // The message names the class that could not be created, which shows that Open failed at that
  // step and not at the data source's path.
  EXPECT_NE(db.GetLastErrorString().Find(L"ADODB.Connection"), -1);
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(db.Execute(L"SELECT 1"));
  // Close has to be harmless on an object that never opened anything.
  db.Close();
  CADORecordset rows;
  // The connection handed over here is the null one checked above. The recordset must refuse it
  // and then look like an empty result, so that a reading loop over it ends at once.
  EXPECT_FALSE(rows.Open(db.GetActiveConnection(), L"SELECT 1"));
  EXPECT_TRUE(rows.IsEOF());
  EXPECT_EQ(rows.GetRecordCount(), 0);
  EXPECT_EQ(rows.GetFieldCount(), 0);
}

TEST_F(ADOWrapper, OpenExecuteClose) {
  CADODatabase db;
  EXPECT_FALSE(db.IsOpen());
  ASSERT_TRUE(db.Open(Connect("w.mdb"), L"", L"")) << db.GetLastErrorString().GetString();
  EXPECT_TRUE(db.IsOpen());
  EXPECT_STREQ(db.GetConnectionString(), Connect("w.mdb"));
  EXPECT_TRUE(db.Execute(L"CREATE TABLE t(v INTEGER UNIQUE)"));
  EXPECT_TRUE(db.Execute(L"INSERT INTO t VALUES(1),(2)"));
  // The count is that of the last statement: two value tuples, two rows.
  EXPECT_EQ(db.GetRecordsAffected(), 2);

  // The value 1 is already in the UNIQUE column, so the insert is refused and the table keeps its
  // two rows.
  EXPECT_FALSE(db.Execute(L"INSERT INTO t VALUES(1)"));
  EXPECT_STREQ(db.GetLastErrorString(), L"UNIQUE constraint failed: t.v");
  EXPECT_STREQ(db.GetLastFailedSql(), L"INSERT INTO t VALUES(1)");
  EXPECT_NE(db.GetLastError(), 0);
  // The rows 1 and 2 become 11 and 12. A statement that succeeds also clears the text and the code
  // left by the failed one.
  EXPECT_TRUE(db.Execute(L"UPDATE t SET v = v + 10"));
  EXPECT_STREQ(db.GetLastErrorString(), L"");
  EXPECT_EQ(db.GetLastError(), 0);

  db.Close();
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(db.Execute(L"SELECT 1"));
  // A second Close in a row must change nothing and must not prevent the next Open.
  db.Close();
  ASSERT_TRUE(db.Open(Connect("w.mdb")));
  CADORecordset rows;
  ASSERT_TRUE(rows.Open(db.GetActiveConnection(), L"SELECT sum(v) FROM t"));
  int sum = 0;
  EXPECT_TRUE(rows.GetFieldValue(0, sum));
  // 11 + 12 = 23 shows that the update reached the file and that the refused insert left nothing
  // behind.
  EXPECT_EQ(sum, 23);
}

TEST_F(ADOWrapper, FieldValuesConvertToTheTypeAskedFor) {
  CADODatabase db;
  ASSERT_TRUE(db.Open(Connect("v.mdb")));
  // Only flag has a declared type. It makes the stored 1 read as a boolean, hence "True" as text
  // and -1 as a number in the table below.
  ASSERT_TRUE(db.Execute(L"CREATE TABLE t(i, r, s, word, big, flag YESNO, n)"));
  ASSERT_TRUE(db.Execute(L"INSERT INTO t VALUES(42, 2.5, '12', 'abc', 9000000000, 1, NULL)"));
  CADORecordset rows;
  ASSERT_TRUE(rows.Open(db.GetActiveConnection(), L"SELECT * FROM t"));
  ASSERT_EQ(rows.GetFieldCount(), 7);

  // Each row gives the expected result of reading one field as text, int and double. The value
  // 9000000000 is beyond a 32-bit int, so big converts to double but not to int, while word
  // converts to neither.
  struct Case {
    const wchar_t* field;
    const wchar_t* text;  // nullptr: does not convert
    bool hasInt;
    int asInt;
    bool hasDouble;
    double asDouble;
  } cases[] = {
      {L"i", L"42", true, 42, true, 42},
      {L"r", L"2.5", true, 2, true, 2.5},  // rounded half to even, as VARIANTs round
      {L"s", L"12", true, 12, true, 12},
      {L"word", L"abc", false, 0, false, 0},
      {L"big", L"9000000000", false, 0, true, 9e9},
      {L"flag", L"True", true, -1, true, -1},
  };
  for (const Case& c : cases) {
    CString text;
    EXPECT_TRUE(rows.GetFieldValue(c.field, text)) << c.field;
    EXPECT_STREQ(text, c.text) << c.field;
    // 99 is a value that no field holds. Finding it unchanged after a failed read proves that the
    // caller's variable was left alone.
    int asInt = 99;
    EXPECT_EQ(rows.GetFieldValue(c.field, asInt), c.hasInt ? TRUE : FALSE) << c.field;
    EXPECT_EQ(asInt, c.hasInt ? c.asInt : 99) << c.field;
    double asDouble = 99;
    EXPECT_EQ(rows.GetFieldValue(c.field, asDouble), c.hasDouble ? TRUE : FALSE) << c.field;
    EXPECT_EQ(asDouble, c.hasDouble ? c.asDouble : 99) << c.field;
    // A field that cannot be converted is still not NULL, so callers can tell the two failures
    // apart.
    EXPECT_FALSE(rows.IsFieldNull(c.field)) << c.field;
  }
  // The test relies on a 64-bit long, which holds the value that int refused. The upper-case name
  // also checks that fields are found without regard to case.
  long big = 0;
  EXPECT_TRUE(rows.GetFieldValue(L"BIG", big));
  EXPECT_EQ(big, 9000000000L);
  bool flag = false;
  // Field indexes start at 0, so 5 is flag, the sixth column.
  EXPECT_TRUE(rows.GetFieldValue(5, flag));
  EXPECT_TRUE(flag);

  // NULL reads as no value, and says so.
  CString text = L"kept";
  int number = 5;
  bool truth = true;
  EXPECT_FALSE(rows.GetFieldValue(L"n", text));
  EXPECT_FALSE(rows.GetFieldValue(6, number));
  EXPECT_FALSE(rows.GetFieldValue(6, truth));
  EXPECT_STREQ(text, L"kept");
  EXPECT_EQ(number, 5);
  EXPECT_TRUE(truth);
  EXPECT_TRUE(rows.IsFieldNull(L"N"));
  EXPECT_TRUE(rows.IsFieldNull(6));

  // An unknown field fails like a NULL one but leaves its name in the error text, and IsFieldNull
  // answers false for it.
  EXPECT_FALSE(rows.GetFieldValue(L"missing", number));
  EXPECT_NE(rows.GetLastErrorString().Find(L"missing"), -1);
  EXPECT_FALSE(rows.IsFieldNull(L"missing"));
  // The valid indexes are 0 to 6, so 7 is the first one past the end.
  EXPECT_FALSE(rows.GetFieldValue(7, number));
  EXPECT_STREQ(rows.GetFieldName(7), L"");
  EXPECT_EQ(rows.GetFieldIndex(L"FLAG"), 5);
}

TEST_F(ADOWrapper, TheReadingLoop) {
  CADODatabase db;
  ASSERT_TRUE(db.Open(Connect("loop.mdb")));
  ASSERT_TRUE(db.Execute(L"CREATE TABLE t(v)"));
  ASSERT_TRUE(db.Execute(L"INSERT INTO t VALUES(1),(2),(3)"));
  CADORecordset rows;
  ASSERT_TRUE(rows.Open(db.GetActiveConnection(), L"SELECT v FROM t ORDER BY v", CADORecordset::openQuery));
  EXPECT_TRUE(rows.IsOpen());
  EXPECT_EQ(rows.GetRecordCount(), 3);
  // The second pass only finds rows if MoveFirst really rewinds a recordset that had reached its
  // end.
  for (int pass = 0; pass < 2; ++pass) {
    int total = 0;
    for (; !rows.IsEOF(); rows.MoveNext()) {
      int v = 0;
      ASSERT_TRUE(rows.GetFieldValue(L"v", v));
      // Appending digits checks order as well as count: 1, then 12, then 123. A skipped, repeated
      // or misplaced row would give another number.
      total = total * 10 + v;
    }
    EXPECT_EQ(total, 123);
    int v = 0;
    EXPECT_FALSE(rows.GetFieldValue(0, v));  // past the end
    EXPECT_FALSE(rows.MoveNext());
    EXPECT_TRUE(rows.MoveFirst());
  }
  // A failed open leaves the recordset closed.
  EXPECT_FALSE(rows.Open(db.GetActiveConnection(), L"SELECT * FROM nowhere"));
  // The same object was open on a good query before, so this also shows that Open drops the old
  // rows even when the new query fails.
  EXPECT_STREQ(rows.GetLastErrorString(), L"no such table: nowhere");
  EXPECT_FALSE(rows.IsOpen());
  EXPECT_TRUE(rows.IsEOF());
  rows.Close();
}

// Another process holds the database for a moment: without a busy timeout
// a statement fails at once, with one it waits for the lock.
TEST_F(ADOWrapper, BusyTimeoutWaitsForAnotherProcess) {
  CADODatabase db;
  ASSERT_TRUE(db.Open(Connect("busy.mdb")));
  ASSERT_TRUE(db.Execute(L"CREATE TABLE t(v)"));
  // The script creates this file only after it has taken the exclusive lock, so its existence
  // means that the database is locked.
  const std::string marker = m_dir.file("locked");
  const char* script =
      "import sqlite3, sys, time\n"
      "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
      "c.execute('BEGIN EXCLUSIVE')\n"
      "open(sys.argv[2], 'w').close()\n"
      "time.sleep(2)\n"
      "c.execute('COMMIT')\n";
  // The trailing ampersand puts the script in the background. The 0 checked here therefore only
  // says that the shell launched it, not that the lock is held.
  ASSERT_EQ(zeqx_test::Run(std::string(ZEQX_PYTHON3) + " -c " + zeqx_test::ShellQuote(script) + " " +
                           zeqx_test::ShellQuote(m_dir.file("busy.mdb")) + " " + zeqx_test::ShellQuote(marker) +
                           " >/dev/null 2>&1 &"),
            0);
  // Polls every 10 ms for at most 1000 rounds, about ten seconds.
  for (int i = 0; i < 1000 && !zeqx_test::FileExists(marker); ++i) usleep(10000);
  ASSERT_TRUE(zeqx_test::FileExists(marker));
  // This has to run within the two seconds for which the script sleeps while holding the lock.
  EXPECT_FALSE(db.Execute(L"INSERT INTO t VALUES(1)"));
  EXPECT_STREQ(db.GetLastErrorString(), L"database is locked");
  // The allowance is far longer than the script holds the lock, so the next insert can wait until
  // the COMMIT.
  ASSERT_TRUE(db.SetBusyTimeout(60000));
  EXPECT_TRUE(db.Execute(L"INSERT INTO t VALUES(2)")) << db.GetLastErrorString().GetString();
}

}  // namespace
