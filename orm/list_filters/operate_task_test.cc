#include "orm/list_filters/operate_task.h"

#include <string>

#include "gtest/gtest.h"
#include "orm/hooks/hooks_testing.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectConditions;
using ::kestrun::orm::testing::kIdA;
using ::kestrun::orm::testing::kIdB;
using ::kestrun::orm::testing::kIdC;
using ::kestrun::orm::testing::kLiteralA;
using ::kestrun::orm::testing::kLiteralB;
using ::kestrun::orm::testing::kLiteralC;
using std::string;

TEST(BeforeListTask, AppendsConditionsInOrder) {
  ExpectConditions<ListTaskReq>(
      BeforeListTask,
      {
          {"every field",
           string("filter { NextVersion { uuid: ") + kIdA + " } CustomerId { uuid: " + kIdB +
               " } RobotId { uuid: " + kIdC + " } ScheduleType: ScheduleTypeNormal IsDisabled: Able Name: \"lobby\" }",
           {{string("customer_id = ") + kLiteralB, {}},
            {string("next_version = ") + kLiteralA, {}},
            {string("robot_id = ") + kLiteralC, {}},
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
           R"(filter { NextVersion { uuid: "\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000" } ScheduleType: ScheduleTypeUnknow })",
           {{"next_version = 0x00000000000000000000000000000000", {}}}},
      });
}

TEST(BeforeListSubTaskRelation, AppendsConditionsInOrder) {
  ExpectConditions<ListSubTaskRelationReq>(
      BeforeListSubTaskRelation,
      {
          {"every field",
           string("filter { sub_task_id { uuid: ") + kIdA + " } task_id { uuid: " + kIdB + " } IsDeleted: true }",
           {{string("task_id = ") + kLiteralB, {}},
            {string("sub_task_id = ") + kLiteralA, {}},
            {"NOT (deleted_at IS NULL)", {}}}},
          {"no filter", "", {}},
          // A present filter always tests the deletion mark.
          {"empty filter keeps rows not deleted", "filter {}", {{"deleted_at IS NULL", {}}}},
          {"task only",
           string("filter { task_id { uuid: ") + kIdA + " } }",
           {{string("task_id = ") + kLiteralA, {}}, {"deleted_at IS NULL", {}}}},
      });
}

}  // namespace
}  // namespace manage_task_map
