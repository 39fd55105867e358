// The SQLite engine of the ADO server.
#include "servers/ado/SqliteDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>

#include "platform/base/TextCodec.h"
#include "platform/win32/Crt.h"
#include "servers/ado/ConnectionString.h"

namespace zeqx::ado {

void Database::StatementCloser::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

namespace {

// Hosts written for Access name its providers; any other provider expects
// a database this engine cannot be.
bool IsAccessProvider(const std::wstring& provider) {
  return _wcsnicmp(provider.c_str(), L"Microsoft.ACE.OLEDB.", 20) == 0 ||
         _wcsnicmp(provider.c_str(), L"Microsoft.Jet.OLEDB.", 20) == 0;
}

// Refuses, before SQLite touches it, any existing file that is not a
// SQLite database. A missing file is for SQLite to create; an empty one is
// an empty SQLite database.
void CheckDatabaseFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) throw Error("the Data Source is a folder, not a database file: " + path);
  // A device or a pipe reports no size, so it would pass for an empty
  // database while it swallows or garbles what is written to it.
  if (!S_ISREG(st.st_mode)) throw Error("the Data Source is not a regular file; it was left unchanged: " + path);
  if (st.st_size == 0) return;
  char head[20] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(head, sizeof head);
  const auto got = static_cast<size_t>(in.gcount());
  if (got >= 16 && std::memcmp(head, "SQLite format 3", 16) == 0) return;
  // Jet 3/4 (.mdb) and ACE (.accdb) files: 00 01 00 00, then the engine's name.
  if (got == sizeof head && std::memcmp(head, "\0\1\0\0", 4) == 0 &&
      (std::memcmp(head + 4, "Standard Jet DB", 16) == 0 || std::memcmp(head + 4, "Standard ACE DB", 16) == 0))
    throw Error("the Data Source is a Microsoft Access (Jet/ACE) database, which this engine cannot open; "
                "it was left unchanged: " + path);
  throw Error("the Data Source is not a SQLite database; it was left unchanged: " + path);
}

bool IsBooleanType(const char* declared) {
  if (declared == nullptr) return false;
  static const char* const kNames[] = {"BIT", "BOOL", "BOOLEAN", "LOGICAL", "YESNO"};
  for (const char* name : kNames)
    if (sqlite3_stricmp(declared, name) == 0) return true;
  return false;
}

}  // namespace

Database::~Database() { Close(); }

void Database::Open(const std::wstring& connectionString, const std::wstring& userId, const std::wstring& password) {
  (void)userId;  // Access's default user; SQLite has no users
  if (m_db != nullptr) throw Error("the connection is already open");
  ConnectionString attributes;
  std::wstring error;
  if (!attributes.Parse(connectionString, &error)) throw Error("invalid connection string: " + WideToUtf8(error));
  if (const std::wstring* provider = attributes.Find(L"Provider"); provider && !IsAccessProvider(*provider))
    throw Error("provider not supported: " + WideToUtf8(*provider));
  bool secret = !password.empty();
  for (const wchar_t* name : {L"Jet OLEDB:Database Password", L"Password", L"Pwd"}) {
    const std::wstring* given = attributes.Find(name);
    secret = secret || (given && !given->empty());
  }
  if (secret) throw Error("a database password cannot be enforced on a SQLite database; open it without one");
  const std::wstring* source = attributes.Find(L"Data Source");
  if (source == nullptr || source->empty()) throw Error("the connection string names no Data Source");

  const std::string path = WideToUtf8(*source);
  CheckDatabaseFile(path);
  // "./" keeps SQLite from reading a relative name as a URI ("file:...")
  // or as its in-memory database (":memory:").
  const std::string name = path[0] == '/' ? path : "./" + path;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw Error(message + ": " + path);
  }
  // Reading the schema proves the file is a database SQLite can use.
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    throw Error(message + ": " + path);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, m_busyTimeout);
  m_db = db;
}

void Database::Close() {
  // Result sets are snapshots, so no statement outlives its call.
  sqlite3_close_v2(m_db);
  m_db = nullptr;
}

void Database::SetBusyTimeout(int milliseconds) {
  m_busyTimeout = milliseconds < 0 ? 0 : milliseconds;
  if (m_db) sqlite3_busy_timeout(m_db, m_busyTimeout);
}

sqlite3* Database::Handle() const {
  if (m_db == nullptr) throw Error("the connection is closed");
  return m_db;
}

void Database::Fail() const { throw Error(sqlite3_errmsg(m_db)); }

// The one statement of sql, prepared. A text with a second statement is
// refused before anything of it runs, so that a failure can never leave
// half of it applied (and a value spliced into the text cannot stack a
// statement of its own); blanks, comments and ';' may follow the one.
Database::Statement Database::PrepareOne(const std::string& sql) const {
  sqlite3* db = Handle();
  // SQLite reads a statement only up to a NUL, so that is where the text ends.
  const char* const begin = sql.c_str();
  const char* const end = begin + std::strlen(begin);
  const char* tail = nullptr;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, begin, static_cast<int>(end - begin), &raw, &tail) != SQLITE_OK) Fail();
  if (raw == nullptr) throw Error("the statement is empty");
  Statement statement(raw);
  // Usually nothing but blanks follows; only a comment or more asks SQLite.
  while (tail < end && std::isspace(static_cast<unsigned char>(*tail))) ++tail;
  if (tail == end) return statement;
  sqlite3_stmt* rest = nullptr;
  const int restRc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &rest, nullptr);
  sqlite3_finalize(rest);
  if (restRc != SQLITE_OK || rest != nullptr)
    throw Error("one statement per call: the SQL text holds a second statement after the first, so none of it was run");
  return statement;
}

int64_t Database::Execute(const std::string& sql) {
  const Statement statement = PrepareOne(sql);
  sqlite3* db = Handle();
  const int64_t before = sqlite3_total_changes64(db);
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) Fail();
  return sqlite3_total_changes64(db) - before;
}

std::unique_ptr<ResultSet> Database::Query(const std::string& sql) {
  const Statement statement = PrepareOne(sql);
  sqlite3_stmt* const raw = statement.get();

  auto result = std::make_unique<ResultSet>();
  const int columns = sqlite3_column_count(raw);
  for (int i = 0; i < columns; ++i)
    result->m_columns.push_back({sqlite3_column_name(raw, i), IsBooleanType(sqlite3_column_decltype(raw, i))});
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) {
      switch (sqlite3_column_type(raw, i)) {
        case SQLITE_INTEGER:
          result->m_cells.emplace_back(static_cast<int64_t>(sqlite3_column_int64(raw, i)));
          break;
        case SQLITE_FLOAT:
          result->m_cells.emplace_back(sqlite3_column_double(raw, i));
          break;
        case SQLITE_TEXT: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
          result->m_cells.emplace_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(raw, i)))
                                            : std::string());
          break;
        }
        case SQLITE_BLOB: {
          const auto* bytes = static_cast<const char*>(sqlite3_column_blob(raw, i));
          result->m_cells.emplace_back(Blob{std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(raw, i)))});
          break;
        }
        default:
          result->m_cells.emplace_back(std::monostate{});
      }
    }
  }
  if (rc != SQLITE_DONE) Fail();
  return result;
}

}  // namespace zeqx::ado
