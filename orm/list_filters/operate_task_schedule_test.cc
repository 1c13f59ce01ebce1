/*
 * Table test of the task schedule list filter: the order of identifier conditions, and the
 * schedule type bound on every present filter.
 */
#include "orm/list_filters/operate_task_schedule.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;

// Robot is given before next version in the text but appended after it. An identifier without
// bytes renders as the literal 0x00, and the schedule type still follows with 0.
TEST(TaskScheduleFilters, TaskSchedule) {
  ExpectFilterCases<ListTaskScheduleReq>(
      BeforeListTaskSchedule,
      {
          {"every field",
           "filter { TaskId @1 RobotId @2 NextVersion @3 CustomerId @4 ScheduleType: ScheduleTypeNormal }",
           {{"task_id = " + IdLit(1), {}},
            {"next_version = " + IdLit(3), {}},
            {"robot_id = " + IdLit(2), {}},
            {"customer_id = " + IdLit(4), {}},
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
