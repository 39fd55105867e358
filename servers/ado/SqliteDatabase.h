// The engine behind the ADO connection: one SQLite database opened from an
// OLE DB connection string, statements run on it, and query results read
// into a snapshot. Plain C++; the COM objects of this server wrap it.
//
// Failures throw Error, whose text is SQLite's own message where SQLite
// reported the failure, so that the host sees what went wrong.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zeqx::ado {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;  // UTF-8 text
};

// One cell of a result. Text is UTF-8 as SQLite keeps it.
struct Blob {
  std::string bytes;
  bool operator==(const Blob& other) const { return bytes == other.bytes; }
};
using Value = std::variant<std::monostate, int64_t, double, std::string, Blob>;

// The whole result of one query, read when the query ran: its count is
// known, it can be read again from the start, and a statement with side
// effects (INSERT ... RETURNING) runs exactly once.
class ResultSet {
 public:
  struct Column {
    std::string name;
    // Declared BIT, BOOL, BOOLEAN, LOGICAL or YESNO (Access's Yes/No): its
    // integers are truth values.
    bool isBoolean = false;
  };

  const std::vector<Column>& Columns() const { return m_columns; }
  size_t RowCount() const { return m_columns.empty() ? 0 : m_cells.size() / m_columns.size(); }
  const Value& Cell(size_t row, size_t column) const { return m_cells[row * m_columns.size() + column]; }

 private:
  friend class Database;
  std::vector<Column> m_columns;
  std::vector<Value> m_cells;  // row after row
};

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens the file that "Data Source" names: a missing file is created, a
  // SQLite file is opened, anything else (an Access file in particular) is
  // refused and left as it is. A password cannot be enforced on a SQLite
  // file, so a non-empty one is refused rather than ignored. Throws Error;
  // an open database must be closed first.
  void Open(const std::wstring& connectionString, const std::wstring& userId, const std::wstring& password);
  void Close();
  bool IsOpen() const { return m_db != nullptr; }

  // How long a statement waits for a lock held by another connection
  // before it fails; 0 fails at once.
  void SetBusyTimeout(int milliseconds);

  // Runs the one statement of sql (a text with a second one is refused and
  // nothing of it runs; the text ends at a NUL); returns the rows it changed.
  int64_t Execute(const std::string& sql);
  // Runs the one statement of sql, as Execute does, and keeps its rows.
  std::unique_ptr<ResultSet> Query(const std::string& sql);

 private:
  struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

  Statement PrepareOne(const std::string& sql) const;
  [[noreturn]] void Fail() const;
  sqlite3* Handle() const;

  sqlite3* m_db = nullptr;
  int m_busyTimeout = 0;
};

}  // namespace zeqx::ado
