#include "orm/list_filters/operate_sub_task.h"

#include <string>

#include "gtest/gtest.h"
#include "orm/hooks/hooks_testing.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::Bytes;
using ::kestrun::orm::List;
using ::kestrun::orm::testing::BytesA;
using ::kestrun::orm::testing::BytesB;
using ::kestrun::orm::testing::ExpectConditions;
using ::kestrun::orm::testing::kIdA;
using ::kestrun::orm::testing::kIdB;
using ::kestrun::orm::testing::kLiteralA;
using ::kestrun::orm::testing::kLiteralB;
using std::string;

TEST(BeforeListSubTask, AppendsConditionsInOrder) {
  ExpectConditions<ListSubTaskReq>(
      BeforeListSubTask, {
                             {"every field",
                              string("filter { ids { uuids { uuid: ") + kIdB + " } uuids { uuid: " + kIdA +
                                  " } } type: 1 ZoneID { uuid: " + kIdA + " } NextVersion { uuid: " + kIdB + " } }",
                              {{"id in (?)", {List{{BytesB(), BytesA()}}}},
                               {string("zone_id = ") + kLiteralA, {}},
                               {string("next_version = ") + kLiteralB, {}}}},
                             {"no filter", "", {}},
                             {"empty filter", "filter {}", {}},
                             {"type adds nothing", "filter { type: 2 }", {}},
                             // A present list without identifiers still filters, and matches nothing.
                             {"ids present but empty", "filter { ids {} }", {{"id in (?)", {List{}}}}},
                             {"absent element binds an empty value",
                              string("filter { ids { uuids {} uuids { uuid: ") + kIdA + " } } }",
                              {{"id in (?)", {List{{Bytes{}, BytesA()}}}}}},
                         });
}

}  // namespace
}  // namespace manage_task_map
