/*
 * Tests CreateTableSql and QuoteIdentifier by rendering a fixed column list into CREATE TABLE text
 * for the MySQL 8 and MariaDB dialects. The MySQL 8 output is compared in full. The MariaDB output
 * is checked for its dialect-specific replacements and for its trailing collation. Columns that
 * share an index name are gathered into one KEY clause in column order, and the primary key gets
 * its own clause after the columns. QuoteIdentifier wraps names in backticks and doubles any
 * backtick inside them.
 */
#include "orm/ddl.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrun::orm {
namespace {

// One column of every kind the records use, reserved words among the names.
constexpr Column kColumns[] = {
    {"CustomerId", "customer_id", "binary(16)", "", "idx_customer_id"},
    {"Data", "data", "bytea", "", "", false, false, true},
    {"Desc", "desc", "text", "", "", false, false, false},
    {"Id", "id", "binary(16)", "(UUID_TO_BIN(UUID()))", "", true},
    {"MapId", "map_id", "binary(16)", "", "idx_customer_id"},
    {"Order", "order", "int", "", ""},
    {"StartPoint", "start_point", "tinyblob", "", "", false, false, true},
    {"UpdatedAt", "updated_at", "datetime(6)", "", "", false, false, true},
};

// In this expectation, the three columns whose third flag is set print NULL and the rest print NOT
// NULL. customer_id and map_id both name idx_customer_id, so they share one KEY clause in column
// order. The column with the first flag set becomes the PRIMARY KEY, and its default is printed
// unchanged.
TEST(OrmDdl, MySql8KeepsTypesAndDefaults) {
  EXPECT_EQ(CreateTableSql("zone_infos", kColumns, Dialect::kMySql8),
            "CREATE TABLE `zone_infos` (\n"
            "  `customer_id` binary(16) NOT NULL,\n"
            "  `data` bytea NULL,\n"
            "  `desc` text NOT NULL,\n"
            "  `id` binary(16) NOT NULL DEFAULT (UUID_TO_BIN(UUID())),\n"
            "  `map_id` binary(16) NOT NULL,\n"
            "  `order` int NOT NULL,\n"
            "  `start_point` tinyblob NULL,\n"
            "  `updated_at` datetime(6) NULL,\n"
            "  PRIMARY KEY (`id`),\n"
            "  KEY `idx_customer_id` (`customer_id`, `map_id`)\n"
            ") DEFAULT CHARSET=utf8mb4");
}

// The substring checks pin only the lines this dialect rewrites. The two npos checks prove that no
// bytea type and no UUID_TO_BIN call is left anywhere in the text.
TEST(OrmDdl, MariaDbReplacesUuidDefaultAndBytea) {
  const std::string sql = CreateTableSql("zone_infos", kColumns, Dialect::kMariaDb);
  EXPECT_NE(sql.find("  `data` longblob NULL,\n"), std::string::npos) << sql;
  EXPECT_NE(sql.find("  `id` binary(16) NOT NULL DEFAULT (UNHEX(REPLACE(UUID(),'-',''))),\n"), std::string::npos)
      << sql;
  EXPECT_EQ(sql.find("bytea"), std::string::npos) << sql;
  EXPECT_EQ(sql.find("UUID_TO_BIN"), std::string::npos) << sql;
}

// The second flag adds AUTO_INCREMENT. With no index names there is no KEY clause, so the PRIMARY
// KEY line is the last one and carries no comma. MariaDB adds a COLLATE clause after the charset.
TEST(OrmDdl, AutoIncrementKeyWithoutIndexes) {
  constexpr Column kTrace[] = {{"Id", "id", "bigint", "", "", true, true}, {"Name", "name", "longtext", "", ""}};
  EXPECT_EQ(CreateTableSql("sub_task_traces", kTrace, Dialect::kMariaDb),
            "CREATE TABLE `sub_task_traces` (\n"
            "  `id` bigint NOT NULL AUTO_INCREMENT,\n"
            "  `name` longtext NOT NULL,\n"
            "  PRIMARY KEY (`id`)\n"
            ") DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_520_ci");
}

// A backtick inside the name is doubled, so a`b becomes `a``b`. An empty name still gets its pair
// of quotes.
TEST(OrmDdl, QuoteIdentifierDoublesBackQuotes) {
  EXPECT_EQ(QuoteIdentifier("order"), "`order`");
  EXPECT_EQ(QuoteIdentifier("a`b"), "`a``b`");
  EXPECT_EQ(QuoteIdentifier(""), "``");
}

}  // namespace
}  // namespace kestrun::orm
