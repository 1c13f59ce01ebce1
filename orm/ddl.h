// CREATE TABLE statements from record column metadata.
#ifndef KESTRUN_ORM_DDL_H_
#define KESTRUN_ORM_DDL_H_

#include <string>
#include <string_view>

#include "absl/types/span.h"
#include "orm/record.h"

namespace kestrun::orm {

enum class Dialect {
  kMySql8,   // the types and defaults as the records state them
  kMariaDb,  // the test server: MySQL-only defaults and types replaced
};

// `name` as a back-quoted identifier (a back-quote inside is doubled), so
// that reserved words such as `order` and `desc` work as column names.
std::string QuoteIdentifier(std::string_view name);

// CREATE TABLE `table` (...) with one line per column in the given order,
// the primary key and a non-unique KEY per index name. Columns are NOT NULL
// unless nullable. For MariaDB the key default "(UUID_TO_BIN(UUID()))"
// becomes "(UNHEX(REPLACE(UUID(),'-','')))" and the type "bytea", which
// neither database defines, becomes "longblob".
//
// Every table states its character set, utf8mb4, so that its text columns
// hold any UTF-8 text (emoji and CJK included) whatever the database's
// default: a MariaDB server with default settings makes latin1 tables, which
// refuse such text. MySQL 8 keeps its default utf8mb4 collation,
// utf8mb4_0900_ai_ci, which MariaDB lacks. MariaDB gets
// utf8mb4_unicode_520_ci, which compares like it where the list filters
// look: "=" and LIKE ignore case and accents, and every character weighs on
// its own. utf8mb4_general_ci gives all characters beyond U+FFFF (every
// emoji) one weight, so that a search for one emoji would find any other;
// the UCA 14 collations are in MariaDB 10.10 and later only.
std::string CreateTableSql(std::string_view table, absl::Span<const Column> columns, Dialect dialect);

}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_DDL_H_
