/*
 * Table tests of the task and sub-task relation list filters, checking condition order, which
 * values are written into the SQL text and which are bound as parameters.
 */
#include "orm/list_filters/operate_task.h"

#include <gtest/gtest.h>

#include <string>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;
using std::string;

// Schedule type and disabled state are written into the text as numbers (Normal 1, Able 2,
// Disabled 1), while the name is bound. Most cases set ScheduleTypeUnknow so that only the field
// under test shows.
TEST(TaskFilters, Task) {
  // A zero identifier renders as 32 hex zeros, which shows that every byte is inlined and zero is
  // not treated as unset.
  ExpectFilterCases<ListTaskReq>(
      BeforeListTask,
      {
          {"every field",
           R"(filter { NextVersion @1 CustomerId @2 RobotId @3 ScheduleType: ScheduleTypeNormal IsDisabled: Able )"
           R"(Name: "lobby" })",
           {{"customer_id = " + IdLit(2), {}},
            {"next_version = " + IdLit(1), {}},
            {"robot_id = " + IdLit(3), {}},
            {"schedule_type = 1", {}},
            {"name LIKE ? ", {string("%lobby%")}},
            {"is_disabled = 2", {}}}},
          {"no filter", "", {}},
          // An unset schedule type selects immediate tasks; only 2 stands for any.
          {"empty filter", "filter {}", {{"schedule_type = 0", {}}}},
          {"any schedule type", "filter { ScheduleType: ScheduleTypeUnknow }", {}},
          {"disabled", "filter { ScheduleType: ScheduleTypeUnknow IsDisabled: Disabled }", {{"is_disabled = 1", {}}}},
          {"wildcards are not escaped",
           R"(filter { ScheduleType: ScheduleTypeUnknow Name: "a_b%c" })",
           {{"name LIKE ? ", {string("%a_b%c%")}}}},
          {"zero identifier",
           "filter { NextVersion @0 ScheduleType: ScheduleTypeUnknow }",
           {{"next_version = 0x00000000000000000000000000000000", {}}}},
      });
}

// The deletion mark follows the identifiers, and task comes before sub-task regardless of their
// order in the text.
TEST(TaskFilters, SubTaskRelation) {
  ExpectFilterCases<ListSubTaskRelationReq>(
      BeforeListSubTaskRelation,
      {
          {"every field",
           "filter { sub_task_id @1 task_id @2 IsDeleted: true }",
           {{"task_id = " + IdLit(2), {}}, {"sub_task_id = " + IdLit(1), {}}, {"NOT (deleted_at IS NULL)", {}}}},
          {"no filter", "", {}},
          // A present filter always tests the deletion mark.
          {"empty filter keeps rows not deleted", "filter {}", {{"deleted_at IS NULL", {}}}},
          {"task only", "filter { task_id @1 }", {{"task_id = " + IdLit(1), {}}, {"deleted_at IS NULL", {}}}},
      });
}

}  // namespace
}  // namespace manage_task_map
