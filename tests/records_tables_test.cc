// The generated records against the committed descriptions of their tables
// (tests/data/orm_tables/<file>.tables, one per schema file): table names,
// column names in order, SQL types, keys, defaults and indexes. Each record's
// block is compared on its own, and each file as a whole, so that a file
// holds exactly the blocks of its schema's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/strings/str_join.h"
#include "orm/record.h"
#include "robot_libs/base/file.h"
#include "tests/records_catalogue.h"

namespace kestrun::records_test {
namespace {

// The description of record R under the name `record`.
template <typename R>
std::string Describe(std::string_view record) {
  return orm::DescribeTable(R::TableName(), record, R::Columns());
}

using DescribeFn = std::string (*)(std::string_view record);

struct RecordEntry {
  std::string_view type;  // as the records list spells it: "::manage_task_map::ZoneInfoORM"
  std::string_view table;
  DescribeFn describe;

  // The record's name in the description: its type without the namespace.
  std::string_view name() const { return type.substr(type.rfind("::") + 2); }
  std::string Block() const { return describe(name()); }
};

struct SchemaFile {
  std::string_view stem;  // "cloud/operate_zone"
  std::vector<RecordEntry> records;

  std::string TablesPath() const {
    return std::string(KESTRUN_ORM_TABLES_DIR) + "/" + std::string(stem.substr(stem.rfind('/') + 1)) + ".tables";
  }
};

#define KESTRUN_RECORD_ENTRY(record, message) RecordEntry{#record, record::TableName(), &Describe<record>},
#define KESTRUN_SCHEMA_FILE(stem, records) SchemaFile{stem, {records(KESTRUN_RECORD_ENTRY)}},

std::vector<SchemaFile> SchemaFiles() { return {KESTRUN_RECORDS_EACH_FILE(KESTRUN_SCHEMA_FILE)}; }

#undef KESTRUN_SCHEMA_FILE
#undef KESTRUN_RECORD_ENTRY

// Where in a description file the block of `table` starts: at its line
// "table <table> ...". npos when the file has none.
size_t BlockStart(const std::string& text, std::string_view table) {
  const std::string head = "table " + std::string(table) + " ";
  if (text.compare(0, head.size(), head) == 0) return 0;
  const size_t at = text.find("\n" + head);
  return at == std::string::npos ? at : at + 1;
}

// The block of `table`: from its first line to the empty line after it (the
// block's last "\n" included) or to the end of the file; empty when none.
std::string BlockOf(const std::string& text, std::string_view table) {
  const size_t begin = BlockStart(text, table);
  if (begin == std::string::npos) return "";
  const size_t end = text.find("\n\n", begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
}

template <typename R>
class RecordTables : public ::testing::Test {};
TYPED_TEST_SUITE(RecordTables, AllRecords, orm::testing::TableNames);

TYPED_TEST(RecordTables, DescriptionMatchesTheCommittedBlock) {
  for (const SchemaFile& file : SchemaFiles()) {
    for (const RecordEntry& record : file.records) {
      if (record.describe != &Describe<TypeParam>) continue;
      SCOPED_TRACE(file.TablesPath());
      const absl::StatusOr<std::string> text = base::ReadWholeFile(file.TablesPath());
      ASSERT_TRUE(text.ok()) << text.status();
      EXPECT_EQ(record.Block(), BlockOf(*text, record.table));
      return;
    }
  }
  FAIL() << TypeParam::TableName() << ": the record is in no schema file of the records lists";
}

// The blocks of a file's records, in the order of the file and separated by
// an empty line, are the whole file: no block is missing, none is extra and
// nothing stands between them.
TEST(RecordsTables, EachFileIsTheBlocksOfItsRecords) {
  for (const SchemaFile& file : SchemaFiles()) {
    SCOPED_TRACE(file.TablesPath());
    EXPECT_FALSE(file.records.empty()) << file.stem << " has no records";
    const absl::StatusOr<std::string> text = base::ReadWholeFile(file.TablesPath());
    ASSERT_TRUE(text.ok()) << text.status();
    std::vector<std::pair<size_t, std::string>> blocks;  // start in the file, block
    for (const RecordEntry& record : file.records) blocks.emplace_back(BlockStart(*text, record.table), record.Block());
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> in_order;
    for (auto& [start, block] : blocks) in_order.push_back(std::move(block));
    EXPECT_EQ(absl::StrJoin(in_order, "\n"), *text);
  }
}

// No description is left behind by a schema file that left the lists, and no
// two schema files share one description.
TEST(RecordsTables, EachDescriptionFileBelongsToOneSchemaFile) {
  std::set<std::string> paths;
  for (const SchemaFile& file : SchemaFiles()) {
    EXPECT_TRUE(paths.insert(file.TablesPath()).second) << file.TablesPath() << " serves two schema files";
  }
  for (const auto& entry : std::filesystem::directory_iterator(KESTRUN_ORM_TABLES_DIR)) {
    if (entry.path().extension() != ".tables") continue;
    EXPECT_EQ(paths.count(entry.path().string()), 1u) << entry.path() << " belongs to no schema file";
  }
}

}  // namespace
}  // namespace kestrun::records_test
