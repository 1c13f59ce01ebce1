/*
 * Renders CREATE TABLE statements in MySQL 8 or MariaDB form from Column metadata. CreateTableSql
 * writes one line per column while collecting primary-key columns and index memberships. It then
 * adds the PRIMARY KEY and KEY lines and the charset clause. TypeIn and DefaultIn apply the
 * MariaDB substitutions column by column, and QuoteIdentifier quotes every name.
 */
#include "orm/ddl.h"

#include <utility>
#include <vector>

namespace kestrun::orm {
namespace {

constexpr std::string_view kMySqlUuidDefault = "(UUID_TO_BIN(UUID()))";
constexpr std::string_view kMariaDbUuidDefault = "(UNHEX(REPLACE(UUID(),'-','')))";

std::string_view TypeIn(std::string_view type, Dialect dialect) {
  // Only the exact type text "bytea" changes; every other type passes through.
  if (dialect == Dialect::kMariaDb && type == "bytea") return "longblob";
  return type;
}

std::string_view DefaultIn(std::string_view value, Dialect dialect) {
  // Only this exact default text is replaced; any other default is kept verbatim.
  if (dialect == Dialect::kMariaDb && value == kMySqlUuidDefault) return kMariaDbUuidDefault;
  return value;
}

}  // namespace

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "`";
  for (char c : name) {
    // For example, a`b becomes `a``b`.
    if (c == '`') out.push_back('`');
    out.push_back(c);
  }
  out.push_back('`');
  return out;
}

std::string CreateTableSql(std::string_view table, absl::Span<const Column> columns, Dialect dialect) {
  std::vector<std::string> lines;
  // Primary-key columns in column order, forming one composite key.
  std::vector<std::string_view> keys;
  // Index names in first-use order, each with its columns.
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> indexes;
  for (const Column& c : columns) {
    std::string line = "  " + QuoteIdentifier(c.name);
    line.push_back(' ');
    line.append(TypeIn(c.type, dialect));
    line.append(c.nullable ? " NULL" : " NOT NULL");
    // An empty default_value means no DEFAULT clause.
    if (!c.default_value.empty()) {
      line.append(" DEFAULT ");
      line.append(DefaultIn(c.default_value, dialect));
    }
    if (c.auto_increment) line.append(" AUTO_INCREMENT");
    lines.push_back(std::move(line));
    if (c.primary_key) keys.push_back(c.name);
    if (!c.index.empty()) {
      // A linear search keeps first-use order. Columns a (i1), b (i2), c (i1) give KEY `i1` (`a`,
      // `c`) then KEY `i2` (`b`).
      auto it = indexes.begin();
      while (it != indexes.end() && it->first != c.index) ++it;
      if (it == indexes.end()) it = indexes.insert(it, {c.index, {}});
      it->second.push_back(c.name);
    }
  }
  auto column_list = [](const std::vector<std::string_view>& names) {
    std::string out = "(";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) out.append(", ");
      out.append(QuoteIdentifier(names[i]));
    }
    out.push_back(')');
    return out;
  };
  // With no primary-key column, no PRIMARY KEY line is written.
  if (!keys.empty()) lines.push_back("  PRIMARY KEY " + column_list(keys));
  for (const auto& [index, names] : indexes) lines.push_back("  KEY " + QuoteIdentifier(index) + " " + column_list(names));

  std::string sql = "CREATE TABLE " + QuoteIdentifier(table) + " (\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    sql.append(lines[i]);
    // A comma ends every line but the last, so no trailing comma reaches the closing parenthesis.
    sql.append(i + 1 < lines.size() ? ",\n" : "\n");
  }
  sql.append(dialect == Dialect::kMariaDb ? ") DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_520_ci"
                                          : ") DEFAULT CHARSET=utf8mb4");
  return sql;
}

}  // namespace kestrun::orm
