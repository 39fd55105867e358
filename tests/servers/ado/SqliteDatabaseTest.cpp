// The SQLite engine of the ADO server: which files it opens, creates and
// refuses, statements and typed query results, and SQLite's messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "servers/ado/SqliteDatabase.h"
#include "support/TestSupport.h"

namespace {

using zeqx::ado::Blob;
using zeqx::ado::Database;
using zeqx::ado::Error;
using zeqx::ado::Value;
using zeqx_test::TempDir;

// Drives the SQLite engine through its Database class: a connection string is opened, statements
// go through Execute or Query, and failures come back as Error with a message. The usual string
// comes from ConnectTo, which widens the path byte by byte and so needs plain ASCII paths. Files
// live in a temporary folder, and the sqlite3 command-line tool makes or reads some of them, so
// that the engine is not checked only against itself. For refusals, OpenError expects Open to
// throw, checks that the database stayed closed and hands the message on.
std::wstring ConnectTo(const std::string& path) {
  return L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + std::wstring(path.begin(), path.end()) +
         L";Persist Security Info=False;";
}

// Runs the sqlite3 tool and returns what it printed. A non-zero exit is recorded as a failure, but
// the caller still gets the output and goes on.
std::string Sqlite3(const std::string& path, const std::string& sql) {
  std::string out;
  EXPECT_EQ(zeqx_test::Run("sqlite3 " + zeqx_test::ShellQuote(path) + " " + zeqx_test::ShellQuote(sql), &out), 0);
  return out;
}

std::string OpenError(const std::wstring& connection, const std::wstring& password = L"") {
  Database db;
  try {
    db.Open(connection, L"", password);
  } catch (const Error& e) {
    EXPECT_FALSE(db.IsOpen());
    return e.what();
  }
  // Reached only when Open did not throw. The empty string returned next contains none of the
  // expected messages, so the caller's own check fails too.
  ADD_FAILURE() << "opened";
  return "";
}

TEST(SqliteDatabase, CreatesAMissingFileAndWritesWhatSqlite3Reads) {
  TempDir dir;
  const std::string path = dir.file("new.mdb");
  Database db;
  db.Open(ConnectTo(path), L"", L"");
  EXPECT_TRUE(db.IsOpen());
  EXPECT_TRUE(zeqx_test::FileExists(path));
  db.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, x REAL)");
  EXPECT_EQ(db.Execute("INSERT INTO t(name, x) VALUES('a', 1.5)"), 1);
  // Execute returns the number of rows changed, so one INSERT with two value lists gives 2. The
  // semicolon at the end does not count as a second statement.
  EXPECT_EQ(db.Execute("INSERT INTO t(name, x) VALUES('b', 2.5), ('c', 3);"), 2);
  EXPECT_EQ(db.Execute("UPDATE t SET x = x * 2"), 3);
  db.Close();
  // The column x is REAL, so the integer 3 was stored as 3.0, and doubling gives 6.0.
  EXPECT_EQ(Sqlite3(path, "SELECT name, x FROM t ORDER BY id"), "a|3.0\nb|5.0\nc|6.0\n");
}

TEST(SqliteDatabase, OpensAFileThatSqlite3Made) {
  TempDir dir;
  const std::string path = dir.file("made.db");
  Sqlite3(path, "CREATE TABLE t(v); INSERT INTO t VALUES(42);");
  Database db;
  // The string has no Provider and a lower-case name, and a user name without a password is
  // accepted.
  db.Open(L"data source=" + std::wstring(path.begin(), path.end()), L"Admin", L"");
  EXPECT_EQ(std::get<int64_t>(db.Query("SELECT v FROM t")->Cell(0, 0)), 42);
  EXPECT_THROW(db.Open(ConnectTo(path), L"", L""), Error);  // already open
}

// A relative name is a file in the working folder, whatever SQLite would
// otherwise make of it.
TEST(SqliteDatabase, RelativeNamesAreFiles) {
  TempDir dir;
  // With a null buffer getcwd allocates the text itself, which is why it is freed at the end. The
  // working folder belongs to the whole process, so it must be put back for later tests.
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // To SQLite, :memory: means a database without a file and file: can begin a URI. Each must end
  // up here as a file of exactly that name.
  for (const char* name : {":memory:", "file:x.db"}) {
    Database db;
    db.Open(L"Data Source=" + std::wstring(name, name + strlen(name)), L"", L"");
    db.Execute("CREATE TABLE t(v)");
    db.Close();
    EXPECT_TRUE(zeqx_test::FileExists(dir.file(name))) << name;
  }
  ASSERT_EQ(chdir(old), 0);
  free(old);
}

TEST(SqliteDatabase, RefusesFilesItCannotOpenAndLeavesThemUnchanged) {
  TempDir dir;
  // The explicit length of 20 is needed because the headers contain null bytes: 4 bytes, 15
  // letters and blanks, and a closing null. Without it the string would stop at the first byte.
  std::string jet("\0\1\0\0Standard Jet DB\0", 20), ace("\0\1\0\0Standard ACE DB\0", 20);
  jet += std::string(2028, '\x5a');
  ace += std::string(4076, '\x17');
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"a.mdb", jet, "Microsoft Access (Jet/ACE) database"},
      {"a.accdb", ace, "Microsoft Access (Jet/ACE) database"},
      {"notes.txt", "just some text, long enough to look like a header", "not a SQLite database"},
      {"short", "x", "not a SQLite database"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    zeqx_test::WriteFile(path, c.bytes);
    EXPECT_NE(OpenError(ConnectTo(path)).find(c.says), std::string::npos) << c.name;
    // Open creates missing files, so a refusal must also be shown not to have written into a file
    // that was already there.
    EXPECT_EQ(zeqx_test::ReadFile(path), c.bytes) << c.name;
  }
  EXPECT_NE(OpenError(ConnectTo(dir.path())).find("folder"), std::string::npos);
  // Devices and pipes have no size to tell them from an empty database.
  const std::string pipe = dir.file("pipe");
  // Opening a pipe for reading normally waits for a writer, and there is none here, so the refusal
  // has to come without such a wait.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {pipe, std::string("/dev/null")})
    EXPECT_NE(OpenError(ConnectTo(path)).find("not a regular file"), std::string::npos) << path;
}

TEST(SqliteDatabase, RefusesPasswordsAndBadConnectionStrings) {
  TempDir dir;
  const std::wstring connect = ConnectTo(dir.file("p.mdb"));
  // A password is refused from either place, the connection string or the separate argument, and
  // its name in the string is matched without regard to case.
  struct Case {
    std::wstring connection;
    std::wstring password;
    const char* says;
  } cases[] = {
      {connect + L"Jet OLEDB:Database Password=secret", L"", "password"},
      {connect + L"jet oledb:database password=\"a;b\"", L"", "password"},
      {connect, L"secret", "password"},
      {L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=;Persist Security Info=False;", L"", "no Data Source"},
      {L"Provider=Microsoft.ACE.OLEDB.12.0;Persist Security Info=False;", L"", "no Data Source"},
      {L"Provider=SQLOLEDB;Data Source=server", L"", "provider not supported"},
      {L"Data Source=\"unclosed", L"", "invalid connection string"},
  };
  for (const Case& c : cases)
    EXPECT_NE(OpenError(c.connection, c.password).find(c.says), std::string::npos);
  // Open would create p.mdb if it got that far, so its absence shows that the password is refused
  // before the file is touched.
  EXPECT_FALSE(zeqx_test::FileExists(dir.file("p.mdb")));

  Database db;  // an empty password is no password
  db.Open(connect + L"Jet OLEDB:Database Password=", L"", L"");
  EXPECT_TRUE(db.IsOpen());
}

TEST(SqliteDatabase, ErrorsCarrySqlitesMessage) {
  TempDir dir;
  Database db;
  db.Open(ConnectTo(dir.file("e.mdb")), L"", L"");
  // Only part of each message is compared. Two statements in one text are refused although each
  // would run alone.
  struct Case {
    const char* sql;
    const char* message;
  } cases[] = {
      {"SELEC 1", "near \"SELEC\": syntax error"},
      {"SELECT * FROM missing", "no such table: missing"},
      {"SELECT 1; SELECT 2", "one statement"},
      {"  ", "empty"},
  };
  for (const Case& c : cases) {
    try {
      db.Query(c.sql);
      ADD_FAILURE() << c.sql;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  db.Execute("CREATE TABLE u(v UNIQUE)");
  db.Execute("INSERT INTO u VALUES(1)");
  try {
    db.Execute("INSERT INTO u VALUES(1)");
    ADD_FAILURE();
  } catch (const Error& e) {
    // Here the whole message is compared: nothing may be added around SQLite's own words.
    EXPECT_STREQ(e.what(), "UNIQUE constraint failed: u.v");
  }
  EXPECT_THROW(db.Execute(" -- nothing"), Error);
  db.Close();
  EXPECT_THROW(db.Execute("SELECT 1"), Error);
}

TEST(SqliteDatabase, QueryKeepsTypedValues) {
  TempDir dir;
  Database db;
  db.Open(ConnectTo(dir.file("q.mdb")), L"", L"");
  db.Execute("CREATE TABLE t(i INTEGER, r REAL, s TEXT, b BLOB, flag YESNO, n)");
  db.Execute("INSERT INTO t VALUES(9000000000, 0.25, '中文', x'00ff', 1, NULL), (-1, -2.5, '', x'', 0, 7)");
  // The descending order fixes the rows: 9000000000, which needs more than 32 bits, is row 0 and
  // -1 is row 1.
  auto result = db.Query("SELECT * FROM t ORDER BY i DESC");
  ASSERT_EQ(result->Columns().size(), 6u);
  EXPECT_EQ(result->Columns()[2].name, "s");
  // The value stored is a plain 1, so the boolean mark comes from the declared column type, YESNO.
  EXPECT_TRUE(result->Columns()[4].isBoolean);
  EXPECT_FALSE(result->Columns()[0].isBoolean);
  ASSERT_EQ(result->RowCount(), 2u);
  EXPECT_EQ(result->Cell(0, 0), Value(int64_t{9000000000}));
  EXPECT_EQ(result->Cell(0, 1), Value(0.25));
  EXPECT_EQ(result->Cell(0, 2), Value(std::string("中文")));
  EXPECT_EQ(std::get<Blob>(result->Cell(0, 3)).bytes, std::string("\0\xff", 2));
  EXPECT_EQ(result->Cell(0, 5), Value());
  // An empty text stays a text and must not turn into the empty Value that stands for NULL above.
  EXPECT_EQ(result->Cell(1, 2), Value(std::string()));
  EXPECT_EQ(std::get<Blob>(result->Cell(1, 3)).bytes, "");

  auto none = db.Query("SELECT * FROM t WHERE i = 5");
  EXPECT_EQ(none->Columns().size(), 6u);
  EXPECT_EQ(none->RowCount(), 0u);
  // A statement without rows still runs once.
  EXPECT_EQ(db.Query("DELETE FROM t WHERE i = -1")->RowCount(), 0u);
  // One of the two rows is gone, which proves that the DELETE given to Query ran.
  EXPECT_EQ(db.Query("SELECT count(*) FROM t")->Cell(0, 0), Value(int64_t{1}));
}

}  // namespace
