// Table-driven checks of list filters against the database server: rows
// seeded from their messages in text form (orm/testing/text_format.h), and
// for each List request the rows that the filter's conditions select.
#ifndef KESTRUN_ORM_TESTING_FILTER_SELECTIONS_H_
#define KESTRUN_ORM_TESTING_FILTER_SELECTIONS_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "gtest/gtest.h"
#include "orm/query.h"
#include "orm/testing/database.h"
#include "orm/testing/text_format.h"
#include "robot_libs/ormtype/uuid.h"

namespace kestrun::orm::testing {

struct SelectionCase {
  std::string name;
  std::string request;    // the List request in text form
  std::vector<int> want;  // the numbers of the rows selected, ascending
};

// The number that names a row: the last byte of its identifier key
// (identifier n of orm/testing/ids.h is row n), or its integer key.
inline int RowNumber(const ormtype::UUID& key) { return static_cast<unsigned char>(key.MarshalBinary().back()); }
inline int RowNumber(int64_t key) { return static_cast<int>(key); }

// The record type of a message type.
template <typename Message>
using RecordOf = typename decltype(ToORM(std::declval<const Message&>(), std::declval<const Context&>()))::value_type;

// Creates Message's table in a database of its own, seeds it with `rows`
// (messages in text form) and checks which rows each case's request selects.
template <typename Message, typename Request>
void ExpectSelections(absl::StatusOr<Query> (*filter)(const Request&, const Context&, Query),
                      const std::vector<std::string>& rows, const std::vector<SelectionCase>& cases) {
  using Record = RecordOf<Message>;
  absl::StatusOr<std::unique_ptr<Database>> db = Database::Connect();
  ASSERT_TRUE(db.ok()) << db.status();
  const absl::Status created = CreateTable<Record>(**db);
  ASSERT_TRUE(created.ok()) << created;
  for (const std::string& row : rows) {
    absl::StatusOr<Record> record = ToORM(ParseText<Message>(row), Context());
    ASSERT_TRUE(record.ok()) << record.status() << " " << row;
    const absl::Status inserted = Insert(**db, *record);
    ASSERT_TRUE(inserted.ok()) << inserted << " " << row;
  }
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    absl::StatusOr<Query> query = filter(ParseText<Request>(c.request), Context(), Query());
    ASSERT_TRUE(query.ok()) << query.status();
    absl::StatusOr<std::vector<Record>> selected = Select<Record>(**db, *query);
    ASSERT_TRUE(selected.ok()) << selected.status();
    std::vector<int> numbers;
    for (const Record& r : *selected) numbers.push_back(RowNumber(r.Id));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, c.want);
  }
}

}  // namespace kestrun::orm::testing

#endif  // KESTRUN_ORM_TESTING_FILTER_SELECTIONS_H_
