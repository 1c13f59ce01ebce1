/*
 * Checks the sub-task list filter against table cases: condition order, fields it ignores, and how
 * present-but-empty and partly empty identifier lists are bound.
 */
#include "orm/list_filters/operate_sub_task.h"

#include <gtest/gtest.h>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;
using ::kestrun::orm::testing::Ids;
using ::kestrun::orm::testing::kNoBytes;

// The every-field case shows that the list keeps its given order (2 then 1) and goes before zone
// and next version. An element without bytes is bound in place as an empty value, not dropped.
TEST(SubTaskFilters, SubTask) {
  ExpectFilterCases<ListSubTaskReq>(
      BeforeListSubTask,
      {
          {"every field",
           "filter { ids { uuids @2 uuids @1 } type: 1 ZoneID @1 NextVersion @2 }",
           {{"id in (?)", {Ids({2, 1})}}, {"zone_id = " + IdLit(1), {}}, {"next_version = " + IdLit(2), {}}}},
          {"no filter", "", {}},
          {"empty filter", "filter {}", {}},
          {"type adds nothing", "filter { type: 2 }", {}},
          // A present list without identifiers still filters, and matches nothing.
          {"ids present but empty", "filter { ids {} }", {{"id in (?)", {Ids({})}}}},
          {"absent element binds an empty value",
           "filter { ids { uuids {} uuids @1 } }",
           {{"id in (?)", {Ids({kNoBytes, 1})}}}},
      });
}

}  // namespace
}  // namespace manage_task_map
