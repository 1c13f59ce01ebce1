/*
 * Runs statements on the test server through the MySQL C client. Connect opens a socket connection
 * and creates a database for this object, and every other operation ends in Run. Run prepares the
 * SQL and binds each Scalar parameter into a ParamBuffer by its variant alternative. It executes,
 * then binds one ResultBuffer per result column by the column's kind, stores the result and turns
 * each fetched row into Values. Insert and Select only build SQL text of quoted identifiers and ?
 * placeholders, and the destructor drops the database before closing the connection.
 */
#include "orm/testing/database.h"

#include <mysql.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/time/civil_time.h"
#include "absl/time/time.h"
#include "orm/ddl.h"

namespace kestrun::orm::testing {
namespace {

// Produces text such as "prepare: <client message> [SELECT ...]", so a failure shows both the step
// and the statement.
absl::Status StatementError(MYSQL_STMT* stmt, std::string_view what, std::string_view sql) {
  return absl::InternalError(absl::StrCat(std::string(what), ": ", mysql_stmt_error(stmt), " [", std::string(sql), "]"));
}

// DATETIME holds years 0 to 9999 with microseconds; finer nanoseconds are cut.
absl::StatusOr<MYSQL_TIME> ToMysqlTime(const TimePoint& t) {
  // Nanoseconds must be a fraction of one second; the whole seconds carry the rest.
  if (t.nanos < 0 || t.nanos > 999'999'999) {
    return absl::InvalidArgumentError(absl::StrFormat("time nanoseconds %d out of range", t.nanos));
  }
  // Converted in UTC, so the stored DATETIME is the UTC wall clock of the instant, and
  // FromMysqlTime reads it back the same way.
  const absl::CivilSecond cs = absl::ToCivilSecond(absl::FromUnixSeconds(t.seconds), absl::UTCTimeZone());
  if (cs.year() < 0 || cs.year() > 9999) {
    return absl::OutOfRangeError(absl::StrFormat("time %d s is outside the DATETIME range", t.seconds));
  }
  MYSQL_TIME out;
  // Zeroing clears the sign flag and the other fields not set below.
  std::memset(&out, 0, sizeof(out));
  out.year = static_cast<unsigned>(cs.year());
  out.month = static_cast<unsigned>(cs.month());
  out.day = static_cast<unsigned>(cs.day());
  out.hour = static_cast<unsigned>(cs.hour());
  out.minute = static_cast<unsigned>(cs.minute());
  out.second = static_cast<unsigned>(cs.second());
  // Microseconds: 1'500'000 nanoseconds become second_part 1500, and 1'999 nanoseconds become 1.
  out.second_part = static_cast<unsigned long>(t.nanos / 1000);
  out.time_type = MYSQL_TIMESTAMP_DATETIME;
  return out;
}

// Reverses ToMysqlTime: the parts are read as a UTC civil time and microseconds become
// nanoseconds, so a value written with 1'500'999 ns reads back as 1'500'000.
TimePoint FromMysqlTime(const MYSQL_TIME& t) {
  const absl::CivilSecond cs(t.year, t.month, t.day, t.hour, t.minute, t.second);
  return TimePoint{absl::ToUnixSeconds(absl::FromCivil(cs, absl::UTCTimeZone())),
                   static_cast<int32_t>(t.second_part * 1000)};
}

// The bound form of each parameter, kept at fixed addresses while the
// statement runs.
struct ParamBuffer {
  signed char tiny = 0;
  long long integer = 0;
  double real = 0;
  MYSQL_TIME time{};
  // Byte count of a string or Bytes parameter; the bind's length points here, so the buffer must
  // live as long as the bind.
  unsigned long length = 0;
};

// Fills bind for one parameter by the Scalar's alternative, copying numbers and times into buf.
// For strings and Bytes the bind points at the value's own characters, so value must stay alive
// until the statement has executed.
absl::Status BindParam(const Scalar& value, ParamBuffer& buf, MYSQL_BIND& bind) {
  // Zeroed first so every field not set below, such as is_null and is_unsigned, keeps its zero
  // default.
  std::memset(&bind, 0, sizeof(bind));
  return std::visit(
      [&](const auto& v) -> absl::Status {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          // std::monostate is SQL NULL, and the NULL buffer type needs no buffer.
          bind.buffer_type = MYSQL_TYPE_NULL;
        } else if constexpr (std::is_same_v<T, bool>) {
          // A boolean goes to the server as a one-byte integer, 0 or 1.
          buf.tiny = v ? 1 : 0;
          bind.buffer_type = MYSQL_TYPE_TINY;
          bind.buffer = &buf.tiny;
        } else if constexpr (std::is_same_v<T, int64_t>) {
          buf.integer = v;
          bind.buffer_type = MYSQL_TYPE_LONGLONG;
          bind.buffer = &buf.integer;
        } else if constexpr (std::is_same_v<T, double>) {
          buf.real = v;
          bind.buffer_type = MYSQL_TYPE_DOUBLE;
          bind.buffer = &buf.real;
        } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Bytes>) {
          const std::string* data;
          if constexpr (std::is_same_v<T, Bytes>) {
            data = &v.data;
            bind.buffer_type = MYSQL_TYPE_BLOB;
          } else {
            data = &v;
            bind.buffer_type = MYSQL_TYPE_STRING;
          }
          // Both buffer_length and the length pointer carry the full byte count, so embedded zero
          // bytes are sent too.
          buf.length = data->size();
          bind.buffer = const_cast<char*>(data->data());
          bind.buffer_length = buf.length;
          bind.length = &buf.length;
        } else {
          static_assert(std::is_same_v<T, TimePoint>);
          // A time outside the DATETIME range fails the whole statement before anything is sent.
          absl::StatusOr<MYSQL_TIME> time = ToMysqlTime(v);
          if (!time.ok()) return time.status();
          buf.time = *time;
          bind.buffer_type = MYSQL_TYPE_DATETIME;
          bind.buffer = &buf.time;
        }
        return absl::OkStatus();
      },
      value);
}

// The ways a result column is bound and turned into a Value.
enum class ColumnKind { kInteger, kReal, kTime, kText, kBinary };

// Maps the server's declared column type to a fetch kind. Types not listed, DECIMAL among them,
// fall to the default case and are told apart only by character set.
ColumnKind KindOf(const MYSQL_FIELD& field) {
  switch (field.type) {
    // TINY covers boolean columns too, which therefore come back as int64_t 0 or 1.
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
      return ColumnKind::kInteger;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      return ColumnKind::kReal;
    // DATE is fetched through a DATETIME buffer with zero time parts, so a date comes back as
    // midnight UTC.
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      return ColumnKind::kTime;
    default:
      // Character set 63 is "binary": BINARY, VARBINARY and the BLOB types.
      return field.charsetnr == 63 ? ColumnKind::kBinary : ColumnKind::kText;
  }
}

// The result buffer of one column of the current row.
struct ResultBuffer {
  ColumnKind kind = ColumnKind::kText;
  long long integer = 0;
  double real = 0;
  MYSQL_TIME time{};
  // For text and binary columns this receives the value's full byte length on each fetch, even
  // though no data buffer is bound.
  unsigned long length = 0;
  // is_null, length and error are written by the client on every fetch through the bind's
  // pointers.
  my_bool is_null = 0;
  my_bool error = 0;
};

// Quoted names joined by ", " in the given order; two columns give their two quoted names with a
// comma and space between.
std::string ColumnList(absl::Span<const Column> columns) {
  std::string out;
  for (const Column& c : columns) {
    if (!out.empty()) out.append(", ");
    out.append(QuoteIdentifier(c.name));
  }
  return out;
}

// Deleters for unique_ptr, so every early return in Run closes the statement and frees the
// metadata.
struct StmtCloser {
  void operator()(MYSQL_STMT* stmt) const { mysql_stmt_close(stmt); }
};
struct ResultFreer {
  void operator()(MYSQL_RES* res) const { mysql_free_result(res); }
};

}  // namespace

// The object owns connection from here on; the destructor closes it.
Database::Database(MYSQL* connection, std::string name) : connection_(connection), name_(std::move(name)) {}

// The database is dropped over the still-open connection and any failure is ignored; only then is
// the connection closed.
Database::~Database() {
  (void)Run("DROP DATABASE IF EXISTS " + QuoteIdentifier(name_));
  mysql_close(connection_);
}

absl::StatusOr<std::unique_ptr<Database>> Database::Connect() {
  // An unset or empty variable fails before any client handle is made.
  const char* socket = std::getenv(kSocketVariable);
  if (socket == nullptr || socket[0] == '\0') {
    return absl::FailedPreconditionError(
        absl::StrCat(kSocketVariable, " is not set: database tests run through ctest, which starts the server"));
  }
  MYSQL* connection = mysql_init(nullptr);
  if (connection == nullptr) return absl::ResourceExhaustedError("mysql_init failed");
  // Set before connecting, so the session uses utf8mb4 from the start.
  mysql_options(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // Logs in as root without a password and without a default database; host "localhost" makes the
  // client use the socket path.
  if (mysql_real_connect(connection, "localhost", "root", nullptr, nullptr, 0, socket, 0) == nullptr) {
    absl::Status st = absl::UnavailableError(absl::StrCat("connecting to ", socket, ": ", mysql_error(connection)));
    // Closed here, because no Database owns the handle yet.
    mysql_close(connection);
    return st;
  }
  // Unique among the processes of one run; a name left by a crashed process
  // whose pid comes round again is dropped first.
  static std::atomic<int> counter{0};
  // For example "kestrun_test_4242_0", then "kestrun_test_4242_1" for the next Connect in the same
  // process.
  const std::string name = absl::StrCat("kestrun_test_", getpid(), "_", counter++);
  // Wrapped before the statements below, so any failure from here on runs the destructor, which
  // drops the database and closes the connection.
  std::unique_ptr<Database> db(new Database(connection, name));
  const std::string quoted = QuoteIdentifier(name);
  if (absl::Status st = db->Exec("DROP DATABASE IF EXISTS " + quoted); !st.ok()) return st;
  if (absl::Status st = db->Exec("CREATE DATABASE " + quoted); !st.ok()) return st;
  // Selected so that unqualified table names in later statements refer to this database.
  if (mysql_select_db(connection, name.c_str()) != 0) {
    return absl::InternalError(absl::StrCat("selecting ", name, ": ", mysql_error(connection)));
  }
  return db;
}

// Goes through Run, so it too is a prepared statement; any rows it returns are discarded.
absl::Status Database::Exec(std::string_view sql) { return Run(sql).status(); }

absl::Status Database::CreateTable(std::string_view table, absl::Span<const Column> columns) {
  return Exec(CreateTableSql(table, columns, Dialect::kMariaDb));
}

// Emits one placeholder per kept column and binds the values in that same order; with every column
// omitted the column and value lists are empty.
absl::Status Database::Insert(std::string_view table, absl::Span<const Column> columns,
                              absl::Span<const Value> values, absl::Span<const std::string_view> omit) {
  if (values.size() != columns.size()) {
    return absl::InvalidArgumentError(
        absl::StrFormat("%d values for %d columns of %s", values.size(), columns.size(), std::string(table)));
  }
  std::string names;
  std::string marks;
  std::vector<Scalar> params;
  for (size_t i = 0; i < columns.size(); ++i) {
    bool omitted = false;
    // A plain scan of omit; a name listed twice still omits its column only once.
    for (std::string_view o : omit) omitted = omitted || o == columns[i].name;
    if (omitted) continue;
    // A value with no Scalar form is refused, naming its column.
    std::optional<Scalar> scalar = AsScalar(values[i]);
    if (!scalar) {
      return absl::InvalidArgumentError(absl::StrCat("a list cannot be stored in column ", std::string(columns[i].name)));
    }
    // params counts the columns written so far, so separators fall only between entries, even when
    // leading columns are omitted.
    if (!params.empty()) {
      names.append(", ");
      marks.append(", ");
    }
    names.append(QuoteIdentifier(columns[i].name));
    marks.push_back('?');
    params.push_back(*std::move(scalar));
  }
  return Run("INSERT INTO " + QuoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ")", params).status();
}

absl::StatusOr<std::vector<std::vector<Value>>> Database::Select(std::string_view table,
                                                                 absl::Span<const Column> columns,
                                                                 const Query& where) {
  // An empty column list would leave no first column for ORDER BY.
  if (columns.empty()) return absl::InvalidArgumentError("select of no columns");
  absl::StatusOr<Query::Rendered> rendered = where.RenderWhere();
  if (!rendered.ok()) return rendered.status();
  std::string sql = "SELECT " + ColumnList(columns) + " FROM " + QuoteIdentifier(table);
  // An empty rendered condition selects every row.
  if (!rendered->sql.empty()) sql.append(" WHERE " + rendered->sql);
  // Rows come back sorted by the first column, so their order does not vary between runs.
  sql.append(" ORDER BY " + QuoteIdentifier(columns[0].name));
  // The rendered parameters are bound in the order their ? marks appear.
  return Run(sql, rendered->params);
}

absl::StatusOr<std::string> Database::SqlMode() {
  absl::StatusOr<std::vector<std::vector<Value>>> rows = Run("SELECT @@SESSION.sql_mode");
  if (!rows.ok()) return rows.status();
  // Anything but one row holding one text value is reported as an error.
  if (rows->size() != 1 || (*rows)[0].size() != 1 || !std::holds_alternative<std::string>((*rows)[0][0])) {
    return absl::InternalError("unexpected answer to SELECT @@SESSION.sql_mode");
  }
  return std::get<std::string>((*rows)[0][0]);
}

// Each call prepares a fresh statement, which StmtCloser closes on every return path.
absl::StatusOr<std::vector<std::vector<Value>>> Database::Run(std::string_view sql, absl::Span<const Scalar> params) {
  std::unique_ptr<MYSQL_STMT, StmtCloser> stmt(mysql_stmt_init(connection_));
  if (stmt == nullptr) return absl::ResourceExhaustedError("mysql_stmt_init failed");
  if (mysql_stmt_prepare(stmt.get(), sql.data(), sql.size()) != 0) {
    return StatementError(stmt.get(), "prepare", sql);
  }
  // A count mismatch is caught before binding, so a missing or extra parameter never reaches
  // execute.
  if (mysql_stmt_param_count(stmt.get()) != params.size()) {
    return absl::InvalidArgumentError(absl::StrFormat("%d parameters for %d placeholders [%s]", params.size(),
                                                      mysql_stmt_param_count(stmt.get()), std::string(sql)));
  }
  // Sized once and never resized, so the addresses held by the binds stay valid through execute.
  std::vector<ParamBuffer> param_buffers(params.size());
  std::vector<MYSQL_BIND> param_binds(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    if (absl::Status st = BindParam(params[i], param_buffers[i], param_binds[i]); !st.ok()) return st;
  }
  // With no parameters nothing is bound.
  if (!params.empty() && mysql_stmt_bind_param(stmt.get(), param_binds.data()) != 0) {
    return StatementError(stmt.get(), "bind", sql);
  }
  if (mysql_stmt_execute(stmt.get()) != 0) return StatementError(stmt.get(), "execute", sql);

  std::vector<std::vector<Value>> rows;
  // Null metadata with no error means the statement, such as INSERT or CREATE TABLE, has no result
  // set, and the empty row list is returned.
  std::unique_ptr<MYSQL_RES, ResultFreer> meta(mysql_stmt_result_metadata(stmt.get()));
  if (meta == nullptr) {
    if (mysql_stmt_errno(stmt.get()) != 0) return StatementError(stmt.get(), "result metadata", sql);
    return rows;  // no result set
  }
  const unsigned columns = mysql_num_fields(meta.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());
  // Sized once, so the pointers stored in binds keep pointing at these buffers for every fetch.
  std::vector<ResultBuffer> buffers(columns);
  std::vector<MYSQL_BIND> binds(columns);
  for (unsigned c = 0; c < columns; ++c) {
    ResultBuffer& buf = buffers[c];
    MYSQL_BIND& bind = binds[c];
    std::memset(&bind, 0, sizeof(bind));
    buf.kind = KindOf(fields[c]);
    bind.is_null = &buf.is_null;
    bind.length = &buf.length;
    bind.error = &buf.error;
    switch (buf.kind) {
      case ColumnKind::kInteger:
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &buf.integer;
        break;
      case ColumnKind::kReal:
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &buf.real;
        break;
      case ColumnKind::kTime:
        bind.buffer_type = MYSQL_TYPE_DATETIME;
        bind.buffer = &buf.time;
        break;
      case ColumnKind::kText:
      case ColumnKind::kBinary:
        // No buffer: the length comes with the row, the bytes by fetch_column.
        bind.buffer_type = buf.kind == ColumnKind::kBinary ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
        break;
    }
  }
  // Result binds must be in place before any fetch.
  if (mysql_stmt_bind_result(stmt.get(), binds.data()) != 0) return StatementError(stmt.get(), "bind result", sql);
  // Buffers the whole result on the client before the first row is fetched.
  if (mysql_stmt_store_result(stmt.get()) != 0) return StatementError(stmt.get(), "store result", sql);
  for (;;) {
    const int rc = mysql_stmt_fetch(stmt.get());
    if (rc == MYSQL_NO_DATA) break;
    // MYSQL_DATA_TRUNCATED is expected: text and binary columns are bound without a buffer, so a
    // non-empty one reports truncation, and its bytes are read below.
    if (rc != 0 && rc != MYSQL_DATA_TRUNCATED) return StatementError(stmt.get(), "fetch", sql);
    std::vector<Value>& row = rows.emplace_back();
    row.reserve(columns);
    for (unsigned c = 0; c < columns; ++c) {
      const ResultBuffer& buf = buffers[c];
      // A NULL in any column becomes std::monostate, whatever its kind.
      if (buf.is_null) {
        row.emplace_back(std::monostate());
        continue;
      }
      switch (buf.kind) {
        case ColumnKind::kInteger:
          row.emplace_back(int64_t{buf.integer});
          break;
        case ColumnKind::kReal:
          row.emplace_back(buf.real);
          break;
        case ColumnKind::kTime:
          row.emplace_back(FromMysqlTime(buf.time));
          break;
        case ColumnKind::kText:
        case ColumnKind::kBinary: {
          // Sized from the length the fetch reported; an empty value needs no second read.
          std::string data(buf.length, '\0');
          if (buf.length > 0) {
            MYSQL_BIND part;
            std::memset(&part, 0, sizeof(part));
            part.buffer_type = binds[c].buffer_type;
            part.buffer = data.data();
            part.buffer_length = buf.length;
            // Copies column c of the current row, from offset 0, into data, exactly buf.length
            // bytes.
            if (mysql_stmt_fetch_column(stmt.get(), &part, c, 0) != 0) {
              return StatementError(stmt.get(), "fetch column", sql);
            }
          }
          if (buf.kind == ColumnKind::kBinary) {
            row.emplace_back(Bytes{std::move(data)});
          } else {
            row.emplace_back(std::move(data));
          }
          break;
        }
      }
    }
  }
  return rows;
}

}  // namespace kestrun::orm::testing
