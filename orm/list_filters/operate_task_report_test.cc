/*
 * Table tests for the three report list filters, checking which fields add conditions, in what
 * order, and how times and identifier lists are bound. Each case pairs a filter in text form with
 * the exact conditions expected.
 */
#include "orm/list_filters/operate_task_report.h"

#include <gtest/gtest.h>

#include "orm/testing/filter_cases.h"
#include "orm/testing/ids.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::TimePoint;
using ::kestrun::orm::testing::ExpectFilterCases;
using ::kestrun::orm::testing::IdLit;
using ::kestrun::orm::testing::Ids;
using ::kestrun::orm::testing::kNoBytes;

// The every-field case traces the full order: customer, schedule, time range, single device, then
// the device list. In that list an element without bytes stays in place, as an empty value between
// 1 and 2.
TEST(TaskReportFilters, TaskReport) {
  // A time range needs both bounds, and either one alone adds no condition. An unset nanos field
  // binds as 0, so finish_time { seconds: 200 } gives TimePoint{200, 0}.
  ExpectFilterCases<ListTaskReportReq>(
      BeforeListTaskReport,
      {
          {"every field",
           "filter { customer_id @1 task_schedule_id @2 start_time { seconds: 100 nanos: 5 } "
           "finish_time { seconds: 200 } device_id @3 device_ids { uuids @1 uuids {} uuids @2 } }",
           {{"customer_id = " + IdLit(1), {}},
            {"task_schedule_id = " + IdLit(2), {}},
            {"start_time > ? AND start_time < ?", {TimePoint{100, 5}, TimePoint{200, 0}}},
            {"device_id = " + IdLit(3), {}},
            {"device_id IN ?", {Ids({1, kNoBytes, 2})}}}},
          {"no filter", "", {}},
          {"empty filter", "filter {}", {}},
          {"start alone", "filter { start_time { seconds: 100 } }", {}},
          {"finish alone", "filter { finish_time { seconds: 100 } }", {}},
          {"equal bounds",
           "filter { start_time { seconds: 100 } finish_time { seconds: 100 } }",
           {{"start_time > ? AND start_time < ?", {TimePoint{100, 0}, TimePoint{100, 0}}}}},
          // A present list without identifiers adds nothing.
          {"device list present but empty", "filter { device_id @1 device_ids {} }", {{"device_id = " + IdLit(1), {}}}},
      });
}

// Each identifier is optional on its own; setting only the sub-task adds just that condition.
TEST(TaskReportFilters, SubTaskReport) {
  ExpectFilterCases<ListSubTaskReportReq>(
      BeforeListSubTaskReport, {
                                   {"every field",
                                    "filter { task_report_id @1 sub_task_id @2 }",
                                    {{"task_report_id = " + IdLit(1), {}}, {"sub_task_id = " + IdLit(2), {}}}},
                                   {"no filter", "", {}},
                                   {"empty filter", "filter {}", {}},
                                   {"sub-task only", "filter { sub_task_id @1 }", {{"sub_task_id = " + IdLit(1), {}}}},
                               });
}

// Only the sub-task report identifier filters; the timestamp is ignored whether or not the
// identifier is set.
TEST(TaskReportFilters, SubTaskTrace) {
  ExpectFilterCases<ListSubTaskTraceReq>(BeforeListSubTaskTrace,
                                         {
                                             {"every field",
                                              "filter { sub_task_report_id @2 timestamp { seconds: 7 } }",
                                              {{"sub_task_report_id = " + IdLit(2), {}}}},
                                             {"no filter", "", {}},
                                             {"timestamp adds nothing", "filter { timestamp { seconds: 7 } }", {}},
                                         });
}

}  // namespace
}  // namespace manage_task_map
