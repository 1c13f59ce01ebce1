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
std::string CreateTableSql(std::string_view table, absl::Span<const Column> columns, Dialect dialect);

}  // namespace kestrun::orm

#endif  // KESTRUN_ORM_DDL_H_
