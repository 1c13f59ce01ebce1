// A connection to the private database server of the database tests.
//
// The server is started and stopped around the tests by a CTest fixture
// (tests registered with kestrun_db_test), which passes its Unix socket in
// the environment variable KESTRUN_TEST_DB_SOCKET. Every statement goes to
// the server as a server-side prepared statement with binary parameters; no
// value is ever written into SQL text.
#ifndef KESTRUN_ORM_TESTING_DATABASE_H_
#define KESTRUN_ORM_TESTING_DATABASE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "orm/query.h"
#include "orm/record.h"

struct st_mysql;

namespace kestrun::orm::testing {

// The environment variable that names the server's Unix socket.
inline constexpr char kSocketVariable[] = "KESTRUN_TEST_DB_SOCKET";

class Database {
 public:
  // Connects to the fixture's server and creates a fresh database of its own
  // (dropped in the destructor), so that test binaries may run in parallel.
  // The database has the server's default character set, latin1; the tables
  // of CreateTable state their own.
  static absl::StatusOr<std::unique_ptr<Database>> Connect();

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The name of this connection's database.
  const std::string& name() const { return name_; }

  // A statement without parameters.
  absl::Status Exec(std::string_view sql);

  // CREATE TABLE in the MariaDB dialect.
  absl::Status CreateTable(std::string_view table, absl::Span<const Column> columns);

  // INSERT of one row: one value per column. Columns named in `omit` are left
  // out of the statement, so that their database default applies.
  absl::Status Insert(std::string_view table, absl::Span<const Column> columns, absl::Span<const Value> values,
                      absl::Span<const std::string_view> omit = {});

  // SELECT <columns> FROM <table> [WHERE <where>] ORDER BY <first column>.
  // Values read back: NULL as std::monostate, integer columns (booleans
  // included) as int64_t, floating point as double, text as std::string,
  // binary columns as Bytes, date and time as TimePoint.
  absl::StatusOr<std::vector<std::vector<Value>>> Select(std::string_view table, absl::Span<const Column> columns,
                                                         const Query& where = Query());

  // The session's SQL mode.
  absl::StatusOr<std::string> SqlMode();

  // Runs a prepared statement with the given parameters and returns its rows
  // (none for a statement without a result set).
  absl::StatusOr<std::vector<std::vector<Value>>> Run(std::string_view sql, absl::Span<const Scalar> params = {});

 private:
  Database(st_mysql* connection, std::string name);

  st_mysql* connection_;
  std::string name_;
};

// Typed helpers over a record type R with TableName(), Columns(),
// ColumnValues() and SetColumnValues().
template <typename R>
absl::Status CreateTable(Database& db) {
  return db.CreateTable(R::TableName(), R::Columns());
}

template <typename R>
absl::Status Insert(Database& db, const R& record, absl::Span<const std::string_view> omit = {}) {
  const std::vector<Value> values = record.ColumnValues();
  return db.Insert(R::TableName(), R::Columns(), values, omit);
}

template <typename R>
absl::StatusOr<std::vector<R>> Select(Database& db, const Query& where = Query()) {
  absl::StatusOr<std::vector<std::vector<Value>>> rows = db.Select(R::TableName(), R::Columns(), where);
  if (!rows.ok()) return rows.status();
  std::vector<R> records(rows->size());
  for (size_t i = 0; i < rows->size(); ++i) {
    if (absl::Status st = records[i].SetColumnValues((*rows)[i]); !st.ok()) return st;
  }
  return records;
}

}  // namespace kestrun::orm::testing

#endif  // KESTRUN_ORM_TESTING_DATABASE_H_
