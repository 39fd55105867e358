// The Access data source: its connection strings, the default database of
// the calling program, and the open, execute and close states end to end
// through the ADO server, checked with the sqlite3 program.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "database/QXDbSource.h"
#include "database/QXDbSource_p.h"
#include "platform/base/TextCodec.h"
#include "platform/com/ComRuntime.h"
#include "platform/zevfc/ADODatabase.h"
#include "support/ServerRegistry.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::TempDir;

// Each row pairs a path and password with the exact string expected. A null password leaves the
// password attribute out, while an empty one still writes "Jet OLEDB:Database Password=" with
// nothing after it. The rows also set the quoting rule: a quote inside a path stays bare, as in
// o'brien, but one at the start forces double quotes around the value, and a double quote inside
// such a value is doubled.
TEST(QxDataSource, ConnectionStrings) {
  struct Case {
    const wchar_t* path;
    const wchar_t* password;
    const wchar_t* text;
  } cases[] = {
      {L"D:\\db\\a.mdb", nullptr,
       L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=D:\\db\\a.mdb;Persist Security Info=False;"},
      {L"D:\\db\\a.mdb", L"",
       L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=D:\\db\\a.mdb;Persist Security Info=False;"
       L"Jet OLEDB:Database Password="},
      {L"/srv/a.mdb", L"s3cret",
       L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/srv/a.mdb;Persist Security Info=False;"
       L"Jet OLEDB:Database Password=s3cret"},
      {L"", nullptr, L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=;Persist Security Info=False;"},
      {L"/home/o'brien/a.mdb", nullptr,
       L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/home/o'brien/a.mdb;Persist Security Info=False;"},
      // Text that would end the value or start a quoted one is quoted.
      {L"/x/a.mdb;Mode=Read", nullptr,
       L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"/x/a.mdb;Mode=Read\";Persist Security Info=False;"},
      {L"/x/say \"hi\".mdb", nullptr,
       L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"/x/say \"\"hi\"\".mdb\";Persist Security Info=False;"},
      // Blanks at an end are part of a file name, so they are kept in quotes.
      {L" /x/a.mdb ", nullptr,
       L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\" /x/a.mdb \";Persist Security Info=False;"},
      {L" 'q'", nullptr, L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\" 'q'\";Persist Security Info=False;"},
      {L"'q.mdb", L"a;b",
       L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"'q.mdb\";Persist Security Info=False;"
       L"Jet OLEDB:Database Password=\"a;b\""},
  };
  for (const Case& c : cases) EXPECT_STREQ(CQxDataSource::CreateAccessConnectStr(c.path, c.password), c.text);
}

// Only a dot after the last slash starts an extension. "/opt/my.apps/host" has its dot in a folder
// name, so ".mdb" is appended, and "/a/b.c/d.e.f" loses just ".f" to become "/a/b.c/d.e.mdb".
TEST(QxDataSource, DefaultDatabaseReplacesTheProgramsExtension) {
  struct Case {
    const wchar_t* program;
    const wchar_t* database;
  } cases[] = {
      {L"/opt/app/host.exe", L"/opt/app/host.mdb"},
      {L"/opt/my.apps/host", L"/opt/my.apps/host.mdb"},
      {L"/opt/my.apps/host.bin", L"/opt/my.apps/host.mdb"},
      {L"/a/b.c/d.e.f", L"/a/b.c/d.e.mdb"},
      {L"host", L"host.mdb"},
  };
  for (const Case& c : cases) EXPECT_STREQ(QX::detail::DefaultDatabasePath(c.program), c.database);
}

// Gives each test its own folder and a registry that knows the ADO server library. Files are
// written through the data source and read back with the sqlite3 program, so a fault shared by the
// wrapper's writing and reading cannot hide itself.
class QxDataSourceOnServer : public ::testing::Test {
 protected:
  // The data source enters COM itself: the fixture only registers the server.
  void SetUp() override { ASSERT_TRUE(m_servers.Register(zeqx_test::ServerRegistry::Library("libZeQxAdoServer.so"))); }
  std::wstring File(const char* name) { return zeqx::Utf8ToWide(m_dir.file(name)); }
  // Both the file name and the SQL are shell-quoted, because tests use names holding ';' and
  // blanks. A non-zero exit is recorded as a failure but does not stop the test, and whatever was
  // printed is still returned.
  std::string Sqlite3(const char* name, const std::string& sql) {
    std::string out;
    EXPECT_EQ(zeqx_test::Run("sqlite3 " + zeqx_test::ShellQuote(m_dir.file(name)) + " " + zeqx_test::ShellQuote(sql), &out), 0);
    return out;
  }

  // Members are destroyed in reverse order, so the server registration goes first and the folder
  // with the databases last.
  TempDir m_dir;
  zeqx_test::ServerRegistry m_servers;
};

// The second round repeats the checks after a Close, so a closed source must answer just like one
// that was never opened, and must be able to open the same file again.
TEST_F(QxDataSourceOnServer, EmptyAndClosedAnswerZero) {
  CQxDataSource source;
  Zelkor::CADORecordset rows;
  source.Close();  // nothing to do
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(source.IsOpen(), 0);
    // Answers 0 in both rounds because no database is open at this point, so table t is never
    // created.
    EXPECT_EQ(source.ExecuteSQL(L"CREATE TABLE t(v)"), 0);
    EXPECT_EQ(source.ExecuteSQL(L"SELECT 1", rows), 0);
    ASSERT_EQ(source.Open(File("a.mdb").c_str(), CQxDataSource::QXDB_ACCESS), 1);
    EXPECT_EQ(source.IsOpen(), 1);
    source.Close();
  }
}

TEST_F(QxDataSourceOnServer, StatementsAndARecordsetLoop) {
  CQxDataSource source;
  ASSERT_EQ(source.Open(File("calc.mdb").c_str(), CQxDataSource::QXDB_ACCESS), 1);
  EXPECT_EQ(source.ExecuteSQL(L"CREATE TABLE result(id INTEGER PRIMARY KEY, name TEXT, load REAL, passed YESNO, note TEXT)"), 1);
  EXPECT_EQ(source.ExecuteSQL(L"INSERT INTO result(name, load, passed) VALUES('梁 B1', 12.5, 1)"), 1);
  EXPECT_EQ(source.ExecuteSQL(L"INSERT INTO result(name, load, passed, note) VALUES('col C2', 30.25, 0, 'x')"), 1);
  EXPECT_EQ(source.ExecuteSQL(L"UPDATE result SET load = load * 2 WHERE id = 2"), 1);
  // A failed statement answers 0 but leaves the connection usable: the SELECT that follows runs on
  // the same source.
  EXPECT_EQ(source.ExecuteSQL(L"INSERT INTO missing VALUES(1)"), 0);

  Zelkor::CADORecordset rows;
  ASSERT_EQ(source.ExecuteSQL(L"SELECT id, name, load, passed, note FROM result ORDER BY id", rows), 1);
  EXPECT_EQ(rows.GetRecordCount(), 2);
  ASSERT_EQ(rows.GetFieldCount(), 5);
  EXPECT_STREQ(rows.GetFieldName(1), L"name");
  std::wstring seen;
  // IsEOF is tested before any field is read, so an empty result would skip the body, and MoveNext
  // comes last so that no row is missed.
  while (!rows.IsEOF()) {
    int id = 0;
    long idLong = 0;
    // The starting text shows whether a NULL field touches its target: it must still read
    // "unchanged" after the first row, whose note was never set.
    CString name, note = L"unchanged";
    double load = 0;
    bool passed = false;
    EXPECT_TRUE(rows.GetFieldValue(0, id));
    // The column was selected as "id", so this read by "ID" shows that field names are matched
    // without regard to case.
    EXPECT_TRUE(rows.GetFieldValue(L"ID", idLong));
    EXPECT_TRUE(rows.GetFieldValue(L"name", name));
    EXPECT_TRUE(rows.GetFieldValue(2, load));
    EXPECT_TRUE(rows.GetFieldValue(L"passed", passed));
    const bool noteRead = rows.GetFieldValue(L"note", note);
    // Reading a NULL answers false, and here that is the only reason for a false: the two calls
    // must agree on both rows.
    EXPECT_EQ(noteRead, !rows.IsFieldNull(L"note"));
    seen += std::to_wstring(id) + L"," + std::to_wstring(idLong) + L"," + name.GetString() + L"," +
            std::to_wstring(load) + L"," + (passed ? L"yes" : L"no") + L"," + note.GetString() + L";";
    rows.MoveNext();
  }
  // Row 2 was stored with load 30.25 and doubled by the UPDATE to 60.5. std::to_wstring prints six
  // decimals, hence 60.500000.
  EXPECT_EQ(seen, L"1,1,梁 B1,12.500000,yes,unchanged;2,2,col C2,60.500000,no,x;");
  // Moving on from the end answers false. MoveFirst then returns to row 1, whose load is the 12.5
  // read as text below.
  EXPECT_FALSE(rows.MoveNext());
  EXPECT_TRUE(rows.MoveFirst());
  CString text;
  EXPECT_TRUE(rows.GetFieldValue(2, text));  // a number read as text
  EXPECT_STREQ(text, L"12.5");
  int missing = 7;
  EXPECT_FALSE(rows.GetFieldValue(L"nope", missing));
  EXPECT_FALSE(rows.GetFieldValue(1, missing));  // "梁 B1" is no number
  // Neither the unknown column nor the text that is no number may write to the target, so it keeps
  // its 7.
  EXPECT_EQ(missing, 7);

  source.Close();
  // The source is closed before another process reads the file. ifnull makes the NULL visible,
  // since sqlite3 would print it as an empty column.
  EXPECT_EQ(Sqlite3("calc.mdb", "SELECT id, name, load, passed, ifnull(note, 'NULL') FROM result ORDER BY id"),
            "1|梁 B1|12.5|1|NULL\n2|col C2|60.5|0|x\n");
}

// While a database is open, Open answers 1 only for the same path or for null, and 0 for another
// path. In each case the first connection stays as it was, which the table names read back at the
// end confirm.
TEST_F(QxDataSourceOnServer, ASecondOpenNeverSwitchesDatabases) {
  CQxDataSource source;
  ASSERT_EQ(source.Open(File("first.mdb").c_str(), CQxDataSource::QXDB_ACCESS), 1);
  EXPECT_EQ(source.Open(File("second.mdb").c_str(), CQxDataSource::QXDB_ACCESS), 0);
  EXPECT_EQ(source.Open(File("first.mdb").c_str(), CQxDataSource::QXDB_ACCESS), 1);
  // With a database already open, null means the one in use and not the program's default.
  EXPECT_EQ(source.Open(nullptr, CQxDataSource::QXDB_ACCESS), 1);
  EXPECT_EQ(source.IsOpen(), 1);
  EXPECT_EQ(source.ExecuteSQL(L"CREATE TABLE here(v)"), 1);
  // The refused Open must not leave an empty file behind; second.mdb appears only after the Close
  // and the new Open below.
  EXPECT_FALSE(zeqx_test::FileExists(m_dir.file("second.mdb")));
  source.Close();
  ASSERT_EQ(source.Open(File("second.mdb").c_str(), CQxDataSource::QXDB_ACCESS), 1);
  EXPECT_EQ(source.ExecuteSQL(L"CREATE TABLE there(v)"), 1);
  source.Close();
  EXPECT_EQ(Sqlite3("first.mdb", "SELECT name FROM sqlite_master"), "here\n");
  EXPECT_EQ(Sqlite3("second.mdb", "SELECT name FROM sqlite_master"), "there\n");
}

TEST_F(QxDataSourceOnServer, AFailedOpenKeepsTheWrapperAndTheFile) {
  // The length 20 is given explicitly because the literal holds zero bytes, and a plain C string
  // would end at the first. The filler brings the file to 2048 bytes.
  const std::string access = std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(2028, 'j');
  zeqx_test::WriteFile(m_dir.file("old.mdb"), access);
  CQxDataSource source;
  EXPECT_EQ(source.Open(File("old.mdb").c_str(), CQxDataSource::QXDB_ACCESS), 0);
  // An empty path is a failure, unlike null, which asks for the default database.
  EXPECT_EQ(source.Open(L"", CQxDataSource::QXDB_ACCESS), 0);
  EXPECT_EQ(source.IsOpen(), 0);
  EXPECT_EQ(source.ExecuteSQL(L"CREATE TABLE t(v)"), 0);
  // The file that could not be opened must be byte for byte what it was, neither converted nor
  // overwritten.
  EXPECT_EQ(zeqx_test::ReadFile(m_dir.file("old.mdb")), access);
  // The same object can still open a database after two failures.
  EXPECT_EQ(source.Open(File("new.mdb").c_str(), CQxDataSource::QXDB_ACCESS), 1);
}

// A path that holds ';' or ends in a blank names exactly that file and adds
// no attribute.
TEST_F(QxDataSourceOnServer, APathIsOneFileAsNamed) {
  for (const char* name : {"a.mdb;Mode=Read", "a.mdb "}) {
    CQxDataSource source;
    ASSERT_EQ(source.Open(File(name).c_str(), CQxDataSource::QXDB_ACCESS), 1) << name;
    EXPECT_EQ(source.ExecuteSQL(L"CREATE TABLE t(v)"), 1) << name;
    source.Close();
    EXPECT_TRUE(zeqx_test::FileExists(m_dir.file(name))) << name;
  }
  // This is the file that would appear if ';' ended the path in the first round or the trailing
  // blank were trimmed in the second.
  EXPECT_FALSE(zeqx_test::FileExists(m_dir.file("a.mdb")));
}

// A null path on a closed source opens the .mdb file named after the running program, beside it.
// That lies outside the temporary folder, so the test removes it itself.
TEST_F(QxDataSourceOnServer, OpensTheProgramsDefaultDatabase) {
  const std::string database = std::string(ZEQX_BIN_DIR) + "/test_database.mdb";
  // A file left by an earlier run would already hold table t, and the CREATE TABLE below would
  // then answer 0.
  std::remove(database.c_str());
  {
    // There is no Close here: the end of the scope destroys the source, and sqlite3 reads the file
    // only after that.
    CQxDataSource source;
    ASSERT_EQ(source.Open(nullptr, CQxDataSource::QXDB_ACCESS), 1);
    EXPECT_EQ(source.ExecuteSQL(L"CREATE TABLE t(v)"), 1);
  }
  std::string out;
  EXPECT_EQ(zeqx_test::Run("sqlite3 " + zeqx_test::ShellQuote(database) + " 'SELECT name FROM sqlite_master'", &out), 0);
  EXPECT_EQ(out, "t\n");
  std::remove(database.c_str());
}

// Uses no fixture, because the server must not be registered: the environment variable points the
// registry at an empty folder until the test ends.
TEST(QxDataSource, WithoutTheServerOpenAnswersZero) {
  TempDir registry, dir;
  zeqx_test::ScopedEnv env("ZEQX_REGISTRY_DIR", registry.path().c_str());
  CQxDataSource source;
  EXPECT_EQ(source.Open(zeqx::Utf8ToWide(dir.file("a.mdb")).c_str(), CQxDataSource::QXDB_ACCESS), 0);
  EXPECT_EQ(source.IsOpen(), 0);
  EXPECT_FALSE(zeqx_test::FileExists(dir.file("a.mdb")));
}

// The wrapper leaves COM once for each time it entered, and not at all
// when the thread was already in another apartment.
TEST_F(QxDataSourceOnServer, LeavesComOnlyAsItEnteredIt) {
  {
    CQxDataSource source;
    ASSERT_EQ(source.Open(File("a.mdb").c_str(), CQxDataSource::QXDB_ACCESS), 1);
    source.Close();
  }
  // S_OK is returned only for the first entry on a thread. If the source had left COM entered,
  // this would be S_FALSE.
  EXPECT_EQ(CoInitialize(NULL), S_OK);  // nothing was left entered
  CoUninitialize();

  ASSERT_EQ(CoInitializeEx(NULL, COINIT_MULTITHREADED), S_OK);
  {
    CQxDataSource source;
    EXPECT_EQ(source.Open(File("b.mdb").c_str(), CQxDataSource::QXDB_ACCESS), 1);
  }
  // If the source had wrongly left an apartment it did not enter, this call would be a first entry
  // again and answer S_OK.
  EXPECT_EQ(CoInitializeEx(NULL, COINIT_MULTITHREADED), S_FALSE);  // still in the apartment
  // S_FALSE counts as an entry too, so the two successful CoInitializeEx calls need two calls to
  // leave.
  CoUninitialize();
  CoUninitialize();
}

// What a 0 leaves for the host: the last error and one line on stderr.
struct Reported : zeqx_test::Reported {
  int result;
};

// Runs the call while its report is captured and returns both together. The result starts at -1,
// which none of the tests expects, so a call that never ran cannot pass for a 0 or a 1.
template <class Call>
Reported Report(Call call) {
  int result = -1;
  const zeqx_test::Reported r = zeqx_test::CaptureReport([&] { result = call(); });
  return {r, result};
}

TEST_F(QxDataSourceOnServer, AFailureSaysWhyBesideItsZero) {
  CQxDataSource source;
  Zelkor::CADORecordset rows;
  const std::wstring missing = zeqx::Utf8ToWide(m_dir.file("none/a.mdb"));
  const std::wstring other = File("other.mdb");
  // The rows share one source and run in order, so each depends on the state left by those before
  // it. "no database yet" must come first, and "another database while one is open" needs the row
  // "open" ahead of it.
  struct Case {
    const char* what;
    std::function<int()> call;
    // Text the reported line must contain, or null when the call must succeed and report nothing.
    const char* reason;
  } cases[] = {
      {"no database yet", [&] { return source.ExecuteSQL(L"SELECT 1"); }, "Open one first"},
      {"a missing folder", [&] { return source.Open(missing.c_str(), CQxDataSource::QXDB_ACCESS); },
       "unable to open database file"},
      {"open", [&] { return source.Open(File("a.mdb").c_str(), CQxDataSource::QXDB_ACCESS); }, nullptr},
      {"another database while one is open",
       [&] { return source.Open(other.c_str(), CQxDataSource::QXDB_ACCESS); }, "another database is open"},
      {"a syntax error", [&] { return source.ExecuteSQL(L"SELEC 1"); }, "near \"SELEC\": syntax error"},
      {"SQL over two lines", [&] { return source.ExecuteSQL(L"SELECT *\nFROM nowhere"); }, "SELECT * FROM nowhere"},
      {"a recordset on a missing table", [&] { return source.ExecuteSQL(L"SELECT * FROM nowhere", rows); },
       "no such table: nowhere"},
      {"a statement that runs", [&] { return source.ExecuteSQL(L"CREATE TABLE t(v)"); }, nullptr},
  };
  for (const Case& c : cases) {
    const Reported r = Report(c.call);
    if (c.reason == nullptr) {
      EXPECT_EQ(r.result, 1) << c.what << ": " << r.line;
      EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_SUCCESS)) << c.what;
      EXPECT_EQ(r.line, "") << c.what;
      continue;
    }
    EXPECT_EQ(r.result, 0) << c.what;
    EXPECT_NE(r.error, static_cast<DWORD>(ERROR_SUCCESS)) << c.what;
    // Exactly one line break is allowed, the one ending the line. For the SQL over two lines this
    // means its own break must be replaced, which is why the reason sought there is "SELECT * FROM
    // nowhere" with a blank.
    EXPECT_EQ(std::count(r.line.begin(), r.line.end(), '\n'), 1) << c.what << ": " << r.line;
    EXPECT_NE(r.line.find(c.reason), std::string::npos) << c.what << ": " << r.line;
    EXPECT_NE(r.line.find("CQxDataSource::"), std::string::npos) << r.line;
  }
  // The line names what was asked: the path, or the SQL.
  EXPECT_NE(Report([&] { return source.ExecuteSQL(L"SELEC 2"); }).line.find("\"SELEC 2\""), std::string::npos);
}

TEST(QxDataSource, WithoutTheServerOpenSaysWhatIsMissing) {
  TempDir registry, dir;
  zeqx_test::ScopedEnv env("ZEQX_REGISTRY_DIR", registry.path().c_str());
  CQxDataSource source;
  const std::string file = dir.file("a.mdb");
  const Reported r = Report([&] { return source.Open(zeqx::Utf8ToWide(file).c_str(), CQxDataSource::QXDB_ACCESS); });
  EXPECT_EQ(r.result, 0);
  // The last error carries the COM code for a class that is not registered, so a host can tell a
  // missing server from a bad path.
  EXPECT_EQ(r.error, static_cast<DWORD>(REGDB_E_CLASSNOTREG));
  EXPECT_NE(r.line.find("\"ADODB.Connection\" registered?"), std::string::npos) << r.line;
  EXPECT_NE(r.line.find(file), std::string::npos) << r.line;
}

// One call runs one statement: a text with a second is refused whole, so a
// retry never applies its first part twice and a value spliced into the
// text cannot stack a statement of its own.
TEST_F(QxDataSourceOnServer, OneStatementPerCall) {
  CQxDataSource source;
  ASSERT_EQ(source.Open(File("one.mdb").c_str(), CQxDataSource::QXDB_ACCESS), 1);
  // UNIQUE makes the first row's second INSERT fail by itself. Had its first part been run, a 1
  // would stay in the table and show in the final check.
  ASSERT_EQ(source.ExecuteSQL(L"CREATE TABLE t(v UNIQUE)"), 1);
  struct Case {
    const wchar_t* sql;
    int result;
  } cases[] = {
      {L"INSERT INTO t VALUES(1); INSERT INTO t VALUES(1)", 0},
      {L"INSERT INTO t VALUES(2);INSERT INTO t VALUES(3)", 0},
      {L"INSERT INTO t VALUES('x'); DROP TABLE t", 0},
      {L"INSERT INTO t VALUES(4); -- a comment may follow", 1},
      {L"INSERT INTO t VALUES(5);  \n ", 1},
      {L"INSERT INTO t VALUES(6)", 1},
  };
  for (const Case& c : cases) {
    const Reported r = Report([&] { return source.ExecuteSQL(c.sql); });
    EXPECT_EQ(r.result, c.result) << zeqx::WideToUtf8(c.sql) << ": " << r.line;
    if (c.result == 0) {
      EXPECT_NE(r.line.find("one statement per call"), std::string::npos) << r.line;
    }
  }
  Zelkor::CADORecordset rows;
  // The form that fills a recordset refuses a second statement as well.
  EXPECT_EQ(source.ExecuteSQL(L"SELECT v FROM t; SELECT 2", rows), 0);
  source.Close();
  // Only the three accepted rows left a value. The absence of 1, 2 and 'x' shows that no refused
  // text ran in part, and the table still being there shows that the DROP did not run.
  EXPECT_EQ(Sqlite3("one.mdb", "SELECT group_concat(v) FROM t"), "4,5,6\n");
}

}  // namespace
