// Typed test suites over records named by the X-macros of generated headers:
// KESTRUN_ORM_RECORDS_<STEM>(X) of a <stem>.orm.h, or <LIBRARY>_EACH_RECORD(X)
// of a records library's aggregate header (cmake/KestrunOrm.cmake):
//
//   using Records = kestrun::orm::testing::RecordTypes<void
//       KESTRUN_ORM_RECORDS_CLOUD_OPERATE_ZONE(KESTRUN_ORM_TESTING_RECORD_TYPE)>;
//   TYPED_TEST_SUITE(ZoneRecords, Records, kestrun::orm::testing::TableNames);
//
// The list starts with `void`, which the macro's leading commas follow and
// which RecordTypes drops, so that an empty list gives an empty Types<>.
#ifndef KESTRUN_ORM_TESTING_RECORD_TYPES_H_
#define KESTRUN_ORM_TESTING_RECORD_TYPES_H_

#include <string>

#include "gtest/gtest.h"

// X of the record lists: ", <record type>".
#define KESTRUN_ORM_TESTING_RECORD_TYPE(record, message) , record

namespace kestrun::orm::testing {

template <typename Void, typename... Records>
using RecordTypes = ::testing::Types<Records...>;

// Names each typed instance after its record's table, e.g.
// "RecordsDb/zone_infos.KeyOnlyRoundTrips".
struct TableNames {
  template <typename Record>
  static std::string GetName(int) {
    return std::string(Record::TableName());
  }
};

}  // namespace kestrun::orm::testing

#endif  // KESTRUN_ORM_TESTING_RECORD_TYPES_H_
