#include "orm/list_filters/operate_task_schedule.h"

#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "orm/hooks/hooks_testing.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectConditions;
using ::kestrun::orm::testing::kIdA;
using ::kestrun::orm::testing::kIdB;
using ::kestrun::orm::testing::kIdC;
using ::kestrun::orm::testing::kIdD;
using ::kestrun::orm::testing::kLiteralA;
using ::kestrun::orm::testing::kLiteralB;
using ::kestrun::orm::testing::kLiteralC;
using ::kestrun::orm::testing::kLiteralD;
using std::string;

TEST(BeforeListTaskSchedule, AppendsConditionsInOrder) {
  ExpectConditions<ListTaskScheduleReq>(
      BeforeListTaskSchedule,
      {
          {"every field",
           string("filter { TaskId { uuid: ") + kIdA + " } RobotId { uuid: " + kIdB + " } NextVersion { uuid: " + kIdC +
               " } CustomerId { uuid: " + kIdD + " } ScheduleType: ScheduleTypeNormal }",
           {{string("task_id = ") + kLiteralA, {}},
            {string("next_version = ") + kLiteralC, {}},
            {string("robot_id = ") + kLiteralB, {}},
            {string("customer_id = ") + kLiteralD, {}},
            {"schedule_type = ?", {int64_t{1}}}}},
          {"no filter", "", {}},
          // No value stands for any schedule type: an unset one binds 0.
          {"empty filter binds the immediate type", "filter {}", {{"schedule_type = ?", {int64_t{0}}}}},
          {"unknown type is bound too",
           "filter { ScheduleType: ScheduleTypeUnknow }",
           {{"schedule_type = ?", {int64_t{2}}}}},
          {"empty identifier", "filter { RobotId {} }", {{"robot_id = 0x00", {}}, {"schedule_type = ?", {int64_t{0}}}}},
      });
}

}  // namespace
}  // namespace manage_task_map
