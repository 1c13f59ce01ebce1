#include "orm/list_filters/operate_task_report.h"

#include <string>

#include "gtest/gtest.h"
#include "orm/hooks/hooks_testing.h"

namespace manage_task_map {
namespace {

using ::kestrun::orm::Bytes;
using ::kestrun::orm::List;
using ::kestrun::orm::TimePoint;
using ::kestrun::orm::testing::BytesA;
using ::kestrun::orm::testing::BytesB;
using ::kestrun::orm::testing::ExpectConditions;
using ::kestrun::orm::testing::kIdA;
using ::kestrun::orm::testing::kIdB;
using ::kestrun::orm::testing::kIdC;
using ::kestrun::orm::testing::kLiteralA;
using ::kestrun::orm::testing::kLiteralB;
using ::kestrun::orm::testing::kLiteralC;
using std::string;

TEST(BeforeListTaskReport, AppendsConditionsInOrder) {
  ExpectConditions<ListTaskReportReq>(
      BeforeListTaskReport,
      {
          {"every field",
           string("filter { customer_id { uuid: ") + kIdA + " } task_schedule_id { uuid: " + kIdB +
               " } start_time { seconds: 100 nanos: 5 } finish_time { seconds: 200 } device_id { uuid: " + kIdC +
               " } device_ids { uuids { uuid: " + kIdA + " } uuids {} uuids { uuid: " + kIdB + " } } }",
           {{string("customer_id = ") + kLiteralA, {}},
            {string("task_schedule_id = ") + kLiteralB, {}},
            {"start_time > ? AND start_time < ?", {TimePoint{100, 5}, TimePoint{200, 0}}},
            {string("device_id = ") + kLiteralC, {}},
            {"device_id IN ?", {List{{BytesA(), Bytes{}, BytesB()}}}}}},
          {"no filter", "", {}},
          {"empty filter", "filter {}", {}},
          {"start alone", "filter { start_time { seconds: 100 } }", {}},
          {"finish alone", "filter { finish_time { seconds: 100 } }", {}},
          {"equal bounds",
           "filter { start_time { seconds: 100 } finish_time { seconds: 100 } }",
           {{"start_time > ? AND start_time < ?", {TimePoint{100, 0}, TimePoint{100, 0}}}}},
          // A present list without identifiers adds nothing.
          {"device list present but empty",
           string("filter { device_id { uuid: ") + kIdA + " } device_ids {} }",
           {{string("device_id = ") + kLiteralA, {}}}},
      });
}

TEST(BeforeListSubTaskReport, AppendsConditionsInOrder) {
  ExpectConditions<ListSubTaskReportReq>(
      BeforeListSubTaskReport,
      {
          {"every field",
           string("filter { task_report_id { uuid: ") + kIdA + " } sub_task_id { uuid: " + kIdB + " } }",
           {{string("task_report_id = ") + kLiteralA, {}}, {string("sub_task_id = ") + kLiteralB, {}}}},
          {"no filter", "", {}},
          {"empty filter", "filter {}", {}},
          {"sub-task only",
           string("filter { sub_task_id { uuid: ") + kIdA + " } }",
           {{string("sub_task_id = ") + kLiteralA, {}}}},
      });
}

TEST(BeforeListSubTaskTrace, AppendsConditionsInOrder) {
  ExpectConditions<ListSubTaskTraceReq>(
      BeforeListSubTaskTrace,
      {
          {"every field",
           string("filter { sub_task_report_id { uuid: ") + kIdB + " } timestamp { seconds: 7 } }",
           {{string("sub_task_report_id = ") + kLiteralB, {}}}},
          {"no filter", "", {}},
          {"timestamp adds nothing", "filter { timestamp { seconds: 7 } }", {}},
      });
}

}  // namespace
}  // namespace manage_task_map
